#include "shell/app/LoginRecordFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/store/StoreTestFolder.h"

using namespace wz3;

namespace {

TEST(LoginRecordFile, TakesTheRecordOrADocumentHoldingIt) {
    const std::string record =
        R"({"username":"甲","server":"s1","flag":"0123456789012345678901234567890",)"
        R"("time":"1400000000","serverIP":"127.0.0.1","serverPort":"8002","agent":"7"})";
    for (const std::string& text : {record, R"({"info":)" + record + R"(,"set":{}})"}) {
        const LoginRecordRead read = ParseLoginRecord(text);
        ASSERT_EQ(read.error, "") << text;
        EXPECT_EQ(read.info["username"], "甲");
        EXPECT_EQ(read.info["serverPort"], "8002");  // kept as it is
        EXPECT_FALSE(read.info.isMember("set"));
    }
}

TEST(LoginRecordFile, RefusesWhatIsNoLoginRecord) {
    for (const char* text :
         {"", "[]", "not json", R"({"server":"s1"})", R"({"username":"a","server":""})",
          R"({"username":1,"server":"s1"})", R"({"info":{"username":"a"}})"}) {
        EXPECT_NE(ParseLoginRecord(text).error, "") << text;
    }
}

class LoginRecordFileRead : public StoreTestFolder {};

TEST_F(LoginRecordFileRead, NamesTheFileThatFailed) {
    Write("a.json", R"({"username":"a","server":"s1"})");
    EXPECT_EQ(ReadLoginRecordFile(Path("a.json")).info["username"], "a");

    const LoginRecordRead missing = ReadLoginRecordFile(Path("missing.json"));
    EXPECT_NE(missing.error.find("missing.json"), std::string::npos);
    Write("bad.json", "{");
    EXPECT_NE(ReadLoginRecordFile(Path("bad.json")).error.find("bad.json"), std::string::npos);
}

TEST_F(LoginRecordFileRead, AFolderIsCalledAFolder) {
    std::filesystem::create_directories(Path("logins"));
    EXPECT_EQ(ReadLoginRecordFile(Path("logins")).error,
              Path("logins").string() + " is a folder, not a file");
    Write("big.json", std::string((1 << 20) + 1, ' '));
    EXPECT_NE(ReadLoginRecordFile(Path("big.json")).error.find("is too large"), std::string::npos);
}

}  // namespace

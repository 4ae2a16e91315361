/*
 * Checks how a login record is read. ParseLoginRecord accepts the record object or a document
 * whose info member holds it, and returns the record in info or an error text. ReadLoginRecordFile
 * checks the file's type and size before parsing. Values keep their JSON form, and errors name the
 * member or the file at fault.
 */
#include "shell/app/LoginRecordFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "protocol/Json.h"
#include "shell/store/StoreTestFolder.h"

using namespace wz3;

namespace {

TEST(LoginRecordFile, TakesTheRecordOrADocumentHoldingIt) {
    const std::string record =
        R"({"username":"甲","server":"s1","flag":"0123456789012345678901234567890",)"
        R"("time":"1400000000","serverIP":"127.0.0.1","serverPort":"8002","agent":"7"})";
    // The bare record and the same record wrapped under info next to a set member both give the
    // same info, which has no set.
    for (const std::string& text : {record, R"({"info":)" + record + R"(,"set":{}})"}) {
        const LoginRecordRead read = ParseLoginRecord(text);
        ASSERT_EQ(read.error, "") << text;
        EXPECT_EQ(read.info["username"], "甲");
        EXPECT_EQ(read.info["serverPort"], "8002");  // kept as it is
        EXPECT_FALSE(read.info.isMember("set"));
    }
}

TEST(LoginRecordFile, RefusesWhatIsNoLoginRecord) {
    // Refused: empty text, a non-object, invalid JSON, a missing or empty username or server, a
    // non-string username, and an info member without a server.
    for (const char* text :
         {"", "[]", "not json", R"({"server":"s1"})", R"({"username":"a","server":""})",
          R"({"username":1,"server":"s1"})", R"({"info":{"username":"a"}})"}) {
        EXPECT_NE(ParseLoginRecord(text).error, "") << text;
    }
}

TEST(LoginRecordFile, TakesNumbersForTimeAndPortAndRefusesWhatNoLoginCanUse) {
    const std::string start = R"({"username":"a","server":"s1","flag":"k",)";
    // time may be a whole number, a double with a whole value or digit text, leading zero
    // included. serverPort may be a number or digit text, and a missing serverPort is accepted.
    for (const char* good :
         {R"("time":1400000000,"serverPort":8002})", R"("time":1400000000.0,"serverPort":"8002"})",
          R"("time":"0140","serverPort":8002.0})", R"("time":"1"})"}) {
        const LoginRecordRead read = ParseLoginRecord(start + good);
        EXPECT_EQ(read.error, "") << good;
        // The stored time equals the JSON value as parsed, so no form is converted.
        EXPECT_EQ(read.info["time"], ParseJson(start + good)["time"]) << "kept as it is";
    }
    struct Case {
        const char* members;
        const char* named;
    };
    // Each refusal names the member at fault. For time: negative, fractional, exponent text, empty
    // or boolean. For serverPort: non-numeric, above 65535, zero or an array.
    for (const Case& c : {Case{R"("time":-5})", "\"time\""}, Case{R"("time":1.5})", "\"time\""},
                          Case{R"("time":"14e8"})", "\"time\""},
                          Case{R"("time":"","serverPort":"8002"})", "\"time\""},
                          Case{R"("time":true})", "\"time\""},
                          Case{R"("time":"1","serverPort":"x"})", "\"serverPort\""},
                          Case{R"("time":"1","serverPort":70000})", "\"serverPort\""},
                          Case{R"("time":"1","serverPort":0})", "\"serverPort\""},
                          Case{R"("time":"1","serverPort":[8002]})", "\"serverPort\""}}) {
        const LoginRecordRead read = ParseLoginRecord(start + c.members);
        EXPECT_NE(read.error.find(c.named), std::string::npos) << c.members << ": " << read.error;
    }
}

class LoginRecordFileRead : public StoreTestFolder {};

TEST_F(LoginRecordFileRead, ReadsOnlyARegularFileOfAFewBytes) {
    // A pipe nobody writes to would block, a device never ends: neither is read.
    ASSERT_EQ(::mkfifo(Path("pipe.json").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Path("zero.json"));
    for (const char* file : {"pipe.json", "zero.json"}) {
        const LoginRecordRead read = ReadLoginRecordFile(Path(file));
        EXPECT_EQ(read.error, Path(file).string() + " is not a regular file");
    }

    const std::string record = R"({"username":"a","server":"s1"})";
    // One byte over 1 << 20 is refused as too large; exactly 1 << 20 bytes is accepted.
    Write("large.json", record + std::string((1 << 20) - record.size() + 1, ' '));
    EXPECT_NE(ReadLoginRecordFile(Path("large.json")).error.find("too large"), std::string::npos);
    Write("large.json", record + std::string((1 << 20) - record.size(), ' '));
    EXPECT_EQ(ReadLoginRecordFile(Path("large.json")).error, "");
}

TEST_F(LoginRecordFileRead, NamesTheFileThatFailed) {
    Write("a.json", R"({"username":"a","server":"s1"})");
    EXPECT_EQ(ReadLoginRecordFile(Path("a.json")).info["username"], "a");

    // A missing file, like a malformed one, gives an error that names the file.
    const LoginRecordRead missing = ReadLoginRecordFile(Path("missing.json"));
    EXPECT_NE(missing.error.find("missing.json"), std::string::npos);
    Write("bad.json", "{");
    EXPECT_NE(ReadLoginRecordFile(Path("bad.json")).error.find("bad.json"), std::string::npos);
}

TEST_F(LoginRecordFileRead, AFolderIsCalledAFolder) {
    std::filesystem::create_directories(Path("logins"));
    EXPECT_EQ(ReadLoginRecordFile(Path("logins")).error,
              Path("logins").string() + " is a folder, not a file");
    // The size limit also applies to content that is not a record at all.
    Write("big.json", std::string((1 << 20) + 1, ' '));
    EXPECT_NE(ReadLoginRecordFile(Path("big.json")).error.find("is too large"), std::string::npos);
}

}  // namespace

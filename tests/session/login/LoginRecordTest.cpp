// The login record's bodies and rules, without a connection.

#include "session/login/LoginRecord.h"

#include <gtest/gtest.h>

#include "protocol/Json.h"

namespace wz3 {
namespace {

// Builds a document whose info members are all strings, as the tests' baseline. Only flag and time
// vary.
Json::Value Document(const std::string& flag, const std::string& time = "1767225600") {
    Json::Value document(Json::objectValue);
    Json::Value& info = document["info"];
    info["username"] = "wolf";
    info["server"] = "s7";
    info["flag"] = flag;
    info["time"] = time;
    info["serverIP"] = "127.0.0.1";
    info["serverPort"] = "8001";
    return document;
}

TEST(LoginRecord, TheKeyMustBeLongerThan29Characters) {
    struct Case {
        std::string flag;
        bool usable;
    };
    // Usability counts characters, not bytes. 20 ASCII characters plus nine three-byte characters
    // make 29 characters (47 bytes) and fail; a tenth makes 30 and passes.
    const std::vector<Case> cases = {
        {"", false},
        {std::string(29, 'k'), false},
        {std::string(30, 'k'), true},
        {std::string(64, 'k'), true},
        // Characters count, not bytes: ten three-byte characters are ten.
        {std::string(20, 'k') + "一二三四五六七八九", false},
        {std::string(20, 'k') + "一二三四五六七八九十", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoginKeyUsable(ReadLoginRecord(Document(c.flag)).flag), c.usable) << c.flag;
    }
}

TEST(LoginRecord, BodiesFollowTheGamesTemplates) {
    const LoginRecord record = ReadLoginRecord(Document(std::string(32, 'a')));
    // The account is username and server joined by a dot. adult false and source 0 are fixed, and
    // key and timestamp come from the record.
    EXPECT_EQ(RoleCheckBody(record), R"({"account":"wolf.s7"})");
    EXPECT_EQ(BuildLoginBody(record), R"({"account":"wolf.s7","adult":false,"key":")" +
                                          std::string(32, 'a') +
                                          R"(","source":0,"timestamp":1767225600})");
    EXPECT_EQ(SetNameBody("刘备"), R"({"name":"刘备"})");
}

TEST(LoginRecord, OutsideTextCannotChangeWhatABodySays) {
    // Quotes in flag and time and a quote and backslash in the username must stay inside their
    // string values: the body parses as the same five-member object.
    Json::Value document = Document(R"(key","adult":true,"x":")", "1,\"adult\":true");
    document["info"]["username"] = "a\"b\\c";
    const LoginRecord record = ReadLoginRecord(document);
    const Json::Value login = ParseJson(BuildLoginBody(record));
    ASSERT_TRUE(login.isObject()) << BuildLoginBody(record);
    EXPECT_EQ(login["account"].asString(), "a\"b\\c.s7");
    EXPECT_EQ(login["key"].asString(), record.flag);
    EXPECT_FALSE(login["adult"].asBool());
    EXPECT_EQ(login["timestamp"].asInt(), 0) << "a timestamp that is no number is not inserted";
    EXPECT_EQ(login.size(), 5u);
    // The quote in the name is escaped, so the body parses to one name member holding x"}.
    EXPECT_EQ(ParseJson(SetNameBody(R"(x"})")), ParseJson(R"({"name":"x\"}"})"));
    EXPECT_EQ(ParseJson(RoleCheckBody(record))["account"].asString(), "a\"b\\c.s7");
}

TEST(LoginRecord, MissingOrOddMembersReadAsEmpty) {
    Json::Value document(Json::objectValue);
    // A flag that is a number, not a string, reads as empty. Port 99999 is out of range and gives
    // 0.
    document["info"]["flag"] = 12345;
    document["info"]["serverPort"] = "99999";
    const LoginRecord record = ReadLoginRecord(document);
    EXPECT_EQ(record.flag, "");
    EXPECT_EQ(record.username, "");
    EXPECT_EQ(LoginPort(record.serverPort), 0);
    // A document that is not an object yields empty members rather than failing.
    EXPECT_EQ(ReadLoginRecord(Json::Value("broken")).serverIP, "");
    // Only plain decimal text from 0 to 65535 gives a port. Empty text, trailing letters, a sign,
    // leading space and 65536 give 0.
    for (const char* text : {"", "80x", "-1", " 80", "65536"})
        EXPECT_EQ(LoginPort(text), 0) << text;
    EXPECT_EQ(LoginPort("65535"), 65535);
    EXPECT_EQ(LoginPort("8001"), 8001);
}

TEST(LoginRecord, TimeAndPortMayBeJsonNumbersAndAreWrittenAsNumbers) {
    struct Case {
        Json::Value time;
        Json::Value port;
        const char* timestamp;  // as the login body carries it
        uint16_t loginPort;
    };
    // Whole numbers in any JSON integer type, or whole doubles, are accepted. Strings with leading
    // zeros give the number they spell. Negative, fractional, boolean, 1e30 and 20-digit values
    // give timestamp 0 and port 0.
    const Case cases[] = {
        {Json::Value(Json::UInt64(1767225600)), Json::Value(8001), "1767225600", 8001},
        {Json::Value(1767225600.0), Json::Value(8001.0), "1767225600", 8001},
        {Json::Value(Json::Int64(1767225600)), Json::Value(Json::UInt(443)), "1767225600", 443},
        // Leading zeros are no JSON number: the number they spell is written.
        {Json::Value("0123"), Json::Value("08001"), "123", 8001},
        {Json::Value("0000"), Json::Value("8001"), "0", 8001},
        {Json::Value(0), Json::Value(8001), "0", 8001},
        // Nothing a login can use: no number at all.
        {Json::Value(-5), Json::Value(-1), "0", 0},
        {Json::Value(1.5), Json::Value(80.5), "0", 0},
        {Json::Value(true), Json::Value(true), "0", 0},
        {Json::Value(1e30), Json::Value(1e30), "0", 0},
        {Json::Value("12345678901234567890"), Json::Value("80x"), "0", 0},
    };
    for (const Case& c : cases) {
        Json::Value document = Document(std::string(32, 'a'));
        document["info"]["time"] = c.time;
        document["info"]["serverPort"] = c.port;
        const LoginRecord record = ReadLoginRecord(document);
        const std::string body = BuildLoginBody(record);
        // The timestamp must be the body's last member, followed directly by the closing brace.
        EXPECT_NE(body.find(std::string(R"("timestamp":)") + c.timestamp + "}"), std::string::npos)
            << JsonCompact(c.time) << " gives " << body;
        EXPECT_EQ(LoginPort(record.serverPort), c.loginPort) << JsonCompact(c.port);
        // Whatever the input, the login body must parse as a JSON object.
        EXPECT_TRUE(ParseJson(body).isObject()) << body;
    }
}

}  // namespace
}  // namespace wz3

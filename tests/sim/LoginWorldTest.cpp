// The simulated world's login side: accounts and their keys, the module 10
// flow, the answers to the requests a client makes right after logging in,
// and the login records a client imports.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "protocol/Json.h"
#include "sim/SimClient.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "world/Control.h"
#include "world/GameServer.h"
#include "world/LoginFiles.h"
#include "world/TeamRooms.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

std::string LoginBody(const std::string& account, const std::string& key) {
    Json::Value body(Json::objectValue);
    body["account"] = account;
    body["adult"] = false;
    body["key"] = key;
    body["source"] = 0;
    body["timestamp"] = 1767225600;
    return JsonCompact(body);
}

class LoginWorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.clock().SetLocal("2026-03-01 10:00:00"));
        ASSERT_EQ(server.Start(), "");
        AddDemoAccounts(world.accounts(), 3, world.clock().NowMs() / 1000);
    }

    Json::Value Control(const std::string& line) { return ExecuteControl(server, ParseJson(line)); }
    std::string KeyOf(const std::string& account) { return world.accounts().Find(account)->key; }

    // Sends a request and returns the next message on that client.
    std::optional<WireMessage> Ask(SimClient& client, int32_t module, int32_t action,
                                   const std::string& body) {
        if (!client.Send(module, action, body, ++seq)) return std::nullopt;
        return client.Receive();
    }

    // Logs `account` in on `client` with its current key.
    void LogIn(SimClient& client, const std::string& account) {
        auto reply = Ask(client, 10, 2, LoginBody(account, KeyOf(account)));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->body, "0");
    }

    ManualClock base;
    SimWorld world{base};
    GameServer server{world};
    double seq = 0;
};

TEST_F(LoginWorldTest, ARoleCheckAndALoginWithTheCurrentKeyOnly) {
    ASSERT_TRUE(
        Control(R"({"op":"addAccount","username":"fresh","server":"s1","role":false})")["ok"]
            .asBool());
    SimClient client(server.port());
    struct Case {
        const char* account;
        const char* answer;
    };
    for (const Case& c : {Case{"demo1.s1", "true"}, Case{"fresh.s1", "false"},
                          Case{"nobody.s1", "false"}, Case{"demo1.s2", "false"}}) {
        auto reply = Ask(client, 10, 4, std::string(R"({"account":")") + c.account + "\"}");
        ASSERT_TRUE(reply) << c.account;
        EXPECT_EQ(reply->body, c.answer) << c.account;
        EXPECT_EQ(reply->seq, seq);
    }

    const std::string oldKey = KeyOf("demo1.s1");
    EXPECT_GE(oldKey.size(), 30u);
    // Someone else's key, no key, and an account without a character are refused.
    for (const std::string& body :
         {LoginBody("demo1.s1", KeyOf("demo2.s1")), LoginBody("demo1.s1", ""),
          LoginBody("fresh.s1", KeyOf("fresh.s1")), std::string("not json")}) {
        auto reply = Ask(client, 10, 2, body);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "-1") << body;
    }
    // Refused, the connection still gets no player data.
    ASSERT_TRUE(client.Send(10, 7, LoginBody("demo1.s1", oldKey), ++seq));
    EXPECT_TRUE(client.socket().QuietFor(100));

    // A new key from the web page makes the old one worthless.
    const Json::Value changed = Control(R"({"op":"setKey","username":"demo1","server":"s1"})");
    ASSERT_TRUE(changed["ok"].asBool());
    const std::string newKey = changed["info"]["flag"].asString();
    EXPECT_NE(newKey, oldKey);
    EXPECT_EQ(Ask(client, 10, 2, LoginBody("demo1.s1", oldKey))->body, "-1");
    EXPECT_EQ(Ask(client, 10, 2, LoginBody("demo1.s1", newKey))->body, "0");
    EXPECT_TRUE(world.accounts().IsOnline("demo1.s1"));
}

TEST_F(LoginWorldTest, PlayerDataAgreesWithItself) {
    SimClient client(server.port());
    LogIn(client, "demo2.s1");
    auto reply = Ask(client, 10, 7, LoginBody("demo2.s1", KeyOf("demo2.s1")));
    ASSERT_TRUE(reply);
    const Json::Value data = ParseJson(reply->body);
    ASSERT_EQ(AsInt(data["code"]), 0);
    const Json::Value& content = data["content"];
    const SimPlayer player = world.accounts().Find("demo2.s1")->player;

    EXPECT_EQ(content["player"]["name"].asString(), player.name);
    EXPECT_EQ(AsInt(content["player"]["level"]), player.level);
    EXPECT_GE(player.level, 30);
    EXPECT_EQ(AsInt64(content["player"]["id"]), player.id);
    EXPECT_TRUE(content["player"]["country"]["name"].isString());
    for (const char* member : {"gold", "gift", "copper", "jade", "donate", "honour", "inter"}) {
        EXPECT_TRUE(content["wallet"][member].isIntegral()) << member;
    }
    EXPECT_EQ(AsInt(content["actionPoint"]["single"]), player.stamina);
    EXPECT_TRUE(content["mapId"].isString());

    // The lineup: the main general (type ordinal 0) with its skill list, the
    // starter heroes on distinct positions, all with "current" set.
    const Json::Value& heroes = content["heros"];
    ASSERT_GE(heroes.size(), 2u);
    std::set<std::string> positions;
    int mains = 0;
    for (const Json::Value& hero : heroes) {
        if (AsInt(hero["type"]["ordinal"]) == 0) {
            ++mains;
            ASSERT_GE(hero["skill"]["skills"].size(), 1u);
            bool listed = false;
            for (const Json::Value& s : hero["skill"]["skills"])
                listed |= s == hero["skill"]["current"];
            EXPECT_TRUE(listed) << "the current skill is one of the list";
        }
        ASSERT_TRUE(hero["point"].isString());
        EXPECT_TRUE(positions.insert(hero["point"].asString()).second);
        EXPECT_FALSE(hero["current"].asString().empty());
    }
    EXPECT_EQ(mains, 1);

    EXPECT_LE(content["items"].size(), Json::ArrayIndex(AsInt(content["pack"]["limit"])));
    // In a corps at this level, and the membership names the player.
    EXPECT_EQ(content["corps"]["name"].asString(), player.corpsName);
    EXPECT_FALSE(player.corpsName.empty());
    EXPECT_EQ(AsInt64(content["corpsMember"]["player"]["id"]), player.id);

    // The fight ranking the client asks for at login holds the player with
    // the fight power its lineup gives.
    auto rank = Ask(client, 28, 2, "");
    ASSERT_TRUE(rank);
    bool found = false;
    const Json::Value ranking = ParseJson(rank->body);
    for (const Json::Value& entry : ranking["content"]["ranks"]) {
        if (AsInt64(entry["id"]) != player.id) continue;
        found = true;
        EXPECT_EQ(AsInt64(entry["score"]), player.FightPower());
    }
    EXPECT_TRUE(found);
}

TEST_F(LoginWorldTest, TheLoginBurstIsAnsweredOnceLoggedIn) {
    // Every request a client sends as its login completes, and what the
    // answer must carry for the client's handlers.
    struct Case {
        int32_t module, action;
        const char* body;
        const char* member;  // a member the reply carries
    };
    const std::vector<Case> burst = {
        {19, 1, "", "content"},  {49, 11, "", "content"}, {49, 1, "", "content"},
        {30, 8, "", "code"},     {62, 6, "", "content"},  {64, 1, "", "countVO"},
        {34, 30, "", "content"}, {22, 23, "", "code"},    {28, 2, "", "content"},
        {34, 21, "", "content"}, {62, 1, "", "content"},  {39, 30, "9057", "content"},
        {22, 1, "", "battles"},  {0, 3, "", "code"},      {0, 2, "", "time"},
    };
    SimClient client(server.port());
    // Before the login only the server time answers.
    for (const Case& c : burst) {
        ASSERT_TRUE(client.Send(c.module, c.action, c.body, ++seq));
        if (c.module != 0) {
            EXPECT_TRUE(client.socket().QuietFor(30)) << c.module << "_" << c.action;
        } else {
            EXPECT_TRUE(client.Receive());
        }
    }

    LogIn(client, "demo3.s1");
    for (const Case& c : burst) {
        auto reply = Ask(client, c.module, c.action, c.body);
        ASSERT_TRUE(reply) << c.module << "_" << c.action;
        EXPECT_EQ(reply->module, c.module);
        EXPECT_EQ(reply->action, c.action);
        const Json::Value body = ParseJson(reply->body);
        ASSERT_TRUE(body.isObject()) << reply->body;
        EXPECT_TRUE(body.isMember(c.member)) << c.module << "_" << c.action << " " << reply->body;
    }

    // The friend list is the rest of the server and the world's other
    // players; the ladder is the rest of the server.
    auto friends = Ask(client, 19, 1, "");
    EXPECT_EQ(ParseJson(friends->body)["content"]["friends"].size(),
              2u + std::size(sim::kOtherPlayers));
    auto ladder = Ask(client, 49, 1, "");
    EXPECT_EQ(ParseJson(ladder->body)["content"]["challengeList"].size(), 2u);
}

// A large world keeps the game's cap of a friend list: the characters within
// 24 places either side, and friendship goes both ways.
TEST_F(LoginWorldTest, AFriendListHoldsTheCharactersWithin24PlacesEitherSide) {
    AddDemoAccounts(world.accounts(), 400, world.clock().NowMs() / 1000);
    SimClient client(server.port());
    struct Case {
        const char* account;
        size_t characters;  // friends besides the world's other players
    };
    for (const Case& c : {Case{"demo1.s1", 24}, Case{"demo30.s1", 48}, Case{"demo400.s1", 24}}) {
        SimClient own(server.port());
        LogIn(own, c.account);
        auto friends = Ask(own, 19, 1, "");
        ASSERT_TRUE(friends);
        EXPECT_EQ(ParseJson(friends->body)["content"]["friends"].size(),
                  c.characters + std::size(sim::kOtherPlayers))
            << c.account;
    }

    // A message goes to a friend only: demo26 is 25 places from demo1.
    LogIn(client, "demo1.s1");
    const int64_t near = world.accounts().Find("demo25.s1")->player.id;
    const int64_t far = world.accounts().Find("demo26.s1")->player.id;
    EXPECT_EQ(Ask(client, 19, 9, R"({"friendId":)" + std::to_string(near) + R"(,"message":"hi"})")
                  ->body,
              R"({"code":0})");
    EXPECT_EQ(ParseJson(Ask(client, 19, 9,
                            R"({"friendId":)" + std::to_string(far) + R"(,"message":"hi"})")
                            ->body)["code"]
                  .asInt(),
              -2);
}

TEST(DemoAccountsTest, ACorpsTakesFiftyDemoAccountsAndTheRestStayOutOfCorps) {
    for (const int count : {9, 150, 200}) {
        SCOPED_TRACE(count);
        AccountBook book;
        AddDemoAccounts(book, count, 0);
        std::map<int64_t, int> members;
        int outside = 0;
        for (const SimAccount& account : book.All()) {
            if (account.player.corpsId == 0) {
                EXPECT_EQ(account.player.corpsName, "");
                ++outside;
            } else {
                ++members[account.player.corpsId];
            }
        }
        EXPECT_EQ(members.size(), 3u);
        for (const auto& [corps, n] : members) EXPECT_EQ(n, std::min(count / 3, 50)) << corps;
        EXPECT_EQ(outside, std::max(0, count - 150));
    }
}

TEST_F(LoginWorldTest, ASecondLoginPushesTheFirstConnectionOut) {
    SimClient first(server.port()), second(server.port());
    LogIn(first, "demo1.s1");
    LogIn(second, "demo1.s1");

    auto push = first.Receive();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->module, 10);
    EXPECT_EQ(push->action, -1);
    EXPECT_EQ(push->seq, 0.0);
    // The account now answers on the second connection only.
    ASSERT_TRUE(first.Send(10, 7, "", ++seq));
    EXPECT_TRUE(first.socket().QuietFor(100));
    EXPECT_TRUE(Ask(second, 10, 7, ""));
    EXPECT_TRUE(second.socket().QuietFor(50)) << "no push to the connection that logged in";

    // Logging in again on the same connection pushes nobody.
    LogIn(second, "demo1.s1");
    EXPECT_TRUE(first.socket().QuietFor(50));

    // A dropped connection lets go of its account.
    ASSERT_EQ(server.Drop(0), 2);
    EXPECT_TRUE(WaitUntil([&] { return !world.accounts().IsOnline("demo1.s1"); }));
}

TEST_F(LoginWorldTest, NamesAreSetUnlessTaken) {
    ASSERT_TRUE(
        Control(R"({"op":"addAccount","username":"new","server":"s1","level":3})")["ok"].asBool());
    ASSERT_TRUE(Control(R"({"op":"reserveName","name":"诸葛亮"})")["ok"].asBool());
    SimClient client(server.port());

    // Not logged in: no answer.
    ASSERT_TRUE(client.Send(10, 8, R"({"name":"刘备"})", ++seq));
    EXPECT_TRUE(client.socket().QuietFor(50));

    LogIn(client, "new.s1");
    auto data = Ask(client, 10, 7, "");
    ASSERT_TRUE(data);
    const Json::Value content = ParseJson(data->body)["content"];
    EXPECT_EQ(content["player"]["name"].asString(), "");
    EXPECT_EQ(content["heros"].size(), 1u) << "a newcomer has only the main general";

    const std::string demoName = world.accounts().Find("demo1.s1")->player.name;
    struct Case {
        std::string body;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {R"({"name":")" + demoName + "\"}", "-3"},  // another character's name
        {R"({"name":"诸葛亮"})", "-3"},             // reserved
        {R"({"name":"   "})", "-3"},
        {R"({"name":""})", "-3"},
        {"not json", "-3"},
        {R"({"name":"刘备"})", "0"},
        {R"({"name":"刘备"})", "0"},  // its own name again
    };
    for (const Case& c : cases) {
        auto reply = Ask(client, 10, 8, c.body);
        ASSERT_TRUE(reply) << c.body;
        EXPECT_EQ(reply->body, c.answer) << c.body;
    }
    data = Ask(client, 10, 7, "");
    EXPECT_EQ(ParseJson(data->body)["content"]["player"]["name"].asString(), "刘备");

    // Now it is taken for everyone else.
    SimClient other(server.port());
    LogIn(other, "demo2.s1");
    EXPECT_EQ(Ask(other, 10, 8, R"({"name":"刘备"})")->body, "-3");
}

TEST_F(LoginWorldTest, LoginRecordsAreWrittenForTheClientToImport) {
    const TempFolder base("wz3-login-records");
    const std::filesystem::path dir = base / "logins";
    ASSERT_TRUE(
        Control(R"({"op":"addAccount","username":"../x","server":"s 2","name":"孙权"})")["ok"]
            .asBool());
    ASSERT_TRUE(
        Control(R"({"op":"addAccount","username":"nochar","server":"s1","role":false})")["ok"]
            .asBool());

    std::string error;
    const auto files = WriteLoginRecords(world.accounts(), dir, "127.0.0.1", server.port(), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(files.size(), 4u) << "the account without a character has no record";
    EXPECT_EQ(files[3].filename(), "___x.s_2.json");
    std::set<std::string> keys;
    for (const auto& file : files) {
        EXPECT_EQ(file.parent_path(), dir);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "login keys are for the owner only";
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_EQ(text.str().back(), '\n');
        const Json::Value info = ParseJson(text.str());
        for (const char* member :
             {"username", "server", "flag", "time", "serverIP", "serverPort"}) {
            EXPECT_TRUE(info[member].isString()) << member;
        }
        EXPECT_GE(info["flag"].asString().size(), 30u);
        EXPECT_TRUE(keys.insert(info["flag"].asString()).second) << "every account has its own key";
        EXPECT_EQ(info["serverPort"].asString(), std::to_string(server.port()));
        EXPECT_EQ(info["time"].asString(), std::to_string(world.clock().NowMs() / 1000));

        // The record is all a client needs to log in.
        SimClient client(uint16_t(std::stoi(info["serverPort"].asString())));
        const std::string account = info["username"].asString() + "." + info["server"].asString();
        auto reply = Ask(client, 10, 2, LoginBody(account, info["flag"].asString()));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "0") << account;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "nochar.s1.json"));
}

}  // namespace

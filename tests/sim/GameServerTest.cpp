/*
 * These tests run a GameServer over real sockets through SimClient. Before Start, the world's
 * clock is pinned to a fixed local time, so every time reply and push can be checked against
 * startMs. Control commands are parsed JSON passed to ExecuteControl on the same server. Through
 * them, tests script answers, rename reply members, push to or drop connections, and move the
 * clock, then watch what the clients receive. The server's request journal, read through Requests
 * and WaitForRequests, shows which connection asked what.
 */
#include "world/GameServer.h"

#include <gtest/gtest.h>

#include "protocol/Json.h"
#include "sim/SimClient.h"
#include "world/Control.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

// Members are built in declaration order: base first, then world on base, then server on world.
// Reordering them would hand an unbuilt object to a constructor.
class GameServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.clock().SetLocal("2026-03-01 20:00:00"));
        startMs = world.clock().NowMs();
        // Start returns an empty string on success; otherwise the assertion shows its error text.
        ASSERT_EQ(server.Start(), "");
    }

    Json::Value Control(const std::string& line) { return ExecuteControl(server, ParseJson(line)); }

    ManualClock base;  // UTC+8
    SimWorld world{base};
    GameServer server{world};
    int64_t startMs = 0;
};

TEST_F(GameServerTest, AnswersServerTimeFromItsOwnClock) {
    // 2026-03-01 20:00:00 at UTC+8 is 12:00:00 UTC.
    EXPECT_EQ(startMs, 1772366400000);
    SimClient client(server.port());
    // The arguments are module, action, body and seq. The reply must echo module, action and seq
    // 5.0 unchanged.
    ASSERT_TRUE(client.Send(0, 2, "", 5.0));
    auto reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->module, 0);
    EXPECT_EQ(reply->action, 2);
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(reply->seq, 5.0);
    EXPECT_EQ(AsInt64(ParseJson(reply->body)["time"]), startMs);

    // Advancing the base clock moves the server's answer by exactly the same 1500 ms, since the
    // server reads time from the world built on base.
    base.Advance(1500);
    ASSERT_TRUE(client.Send(0, 2, "", 6.0));
    reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(AsInt64(ParseJson(reply->body)["time"]), startMs + 1500);

    // With one client connected the call returns 1. The push it sends has action -1, seq 0 and a
    // bare millisecond number as its body, not a JSON object.
    EXPECT_EQ(server.PushTime(0), 1);
    auto push = client.Receive();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->action, -1);
    EXPECT_EQ(push->seq, 0.0);
    EXPECT_EQ(push->body, std::to_string(startMs + 1500));
}

TEST_F(GameServerTest, ScriptedAnswersComeFirstAndRunOut) {
    // Answers are keyed by a "module_action" code. Here, result becomes the reply code, and
    // "times":1 lets the answer serve a single request.
    ASSERT_TRUE(
        Control(R"({"op":"answer","code":"22_1","body":{"list":[1,2]},"result":3,"times":1})")["ok"]
            .asBool());
    ASSERT_TRUE(Control(R"({"op":"answer","code":"0_2","body":"fixed"})")["ok"].asBool());
    SimClient client(server.port());
    ASSERT_TRUE(client.Send(22, 1, "{}", 1));
    auto reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 3);
    EXPECT_EQ(reply->body, R"({"list":[1,2]})");

    // Used up: module 22 has no handler yet, so nothing answers.
    ASSERT_TRUE(client.Send(22, 1, "{}", 2));
    // QuietFor succeeds only if nothing arrives within 150 ms.
    EXPECT_TRUE(client.socket().QuietFor(150));

    for (double seq : {3.0, 4.0}) {  // an answer without a count stays
        ASSERT_TRUE(client.Send(0, 2, "", seq));
        reply = client.Receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "fixed");
        EXPECT_EQ(reply->seq, seq);
    }
    // Once the standing answer is cleared, the ordinary time handler replies again.
    Control(R"({"op":"clearAnswers"})");
    ASSERT_TRUE(client.Send(0, 2, "", 5));
    reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->body, "fixed");
}

TEST_F(GameServerTest, ASimulatedUpdateRenamesAMemberOfOneCodeFromThenOn) {
    SimClient client(server.port());
    // Refused: no path, no new name, no code.
    for (const char* bad : {R"({"op":"rename","code":"0_2","member":"","to":"x"})",
                            R"({"op":"rename","code":"0_2","member":"time"})",
                            R"({"op":"rename","member":"time","to":"x"})"})
        EXPECT_FALSE(Control(bad)["ok"].asBool()) << bad;
    ASSERT_TRUE(Control(R"({"op":"rename","code":"0_2","member":"time","to":"serverTime"})")["ok"]
                    .asBool());
    // A dotted member path reaches into nested objects. The expected result of the first push
    // below lists id before the renamed life.
    ASSERT_TRUE(Control(R"({"op":"rename","code":"32_-2","member":"boss.hp","to":"life"})")["ok"]
                    .asBool());

    ASSERT_TRUE(client.Send(0, 2, "", 1));
    auto reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"serverTime":)" + std::to_string(startMs) + "}");

    struct PushCase {
        const char* command;
        const char* body;
    };
    const PushCase pushes[] = {
        {R"({"op":"push","code":"32_-2","body":{"boss":{"hp":5,"id":1}}})",
         R"({"boss":{"id":1,"life":5}})"},
        // Without the member, or of another code, a message passes unchanged.
        {R"({"op":"push","code":"32_-2","body":{"boss":7}})", R"({"boss":7})"},
        {R"({"op":"push","code":"32_-3","body":{"boss":{"hp":5}}})", R"({"boss":{"hp":5}})"},
    };
    for (const PushCase& p : pushes) {
        // The count of connections reached must be 1 with a single client.
        ASSERT_EQ(Control(p.command)["sent"].asInt(), 1) << p.command;
        auto push = client.Receive();
        ASSERT_TRUE(push);
        EXPECT_EQ(push->body, p.body) << p.command;
    }

    // After clearRenames, replies use the original "time" member again.
    ASSERT_TRUE(Control(R"({"op":"clearRenames"})")["ok"].asBool());
    ASSERT_TRUE(client.Send(0, 2, "", 2));
    reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->body.find("\"time\""), std::string::npos) << reply->body;
}

TEST_F(GameServerTest, PushesAndDropsReachTheRightConnections) {
    SimClient a(server.port()), b(server.port());
    // One after the other, so that the first request in the journal is a's.
    ASSERT_TRUE(a.Send(0, 2, "", 1));
    ASSERT_TRUE(a.Receive());
    ASSERT_TRUE(b.Send(0, 2, "", 1));
    ASSERT_TRUE(b.Receive());
    auto ids = server.Connections();
    ASSERT_EQ(ids.size(), 2u);
    // Both requests completed one after the other, so the journal's first entry belongs to a, and
    // its connection id names a for the drop.
    const uint32_t idA = server.Requests()[0].connection;

    auto sent = Control(R"({"op":"push","code":"32_-2","body":{"hp":5}})");
    EXPECT_EQ(sent["sent"].asInt(), 2);
    for (SimClient* c : {&a, &b}) {
        auto push = c->Receive();
        ASSERT_TRUE(push);
        EXPECT_EQ(push->module, 32);
        EXPECT_EQ(push->action, -2);
        EXPECT_EQ(push->body, R"({"hp":5})");
    }

    // Dropping by id closes only a's socket. Afterwards a time push reaches b alone.
    auto dropped = Control(R"({"op":"drop","connection":)" + std::to_string(idA) + "}");
    EXPECT_EQ(dropped["dropped"].asInt(), 1);
    EXPECT_TRUE(a.socket().WaitClosed());
    EXPECT_EQ(server.Connections().size(), 1u);
    EXPECT_EQ(server.PushTime(0), 1);
    EXPECT_TRUE(b.Receive());
}

TEST_F(GameServerTest, ManyConnectionsAreServedAtOnce) {
    std::vector<std::unique_ptr<SimClient>> clients;
    // Each of the 64 clients sends its own seq. Matching each reply's seq to its sender shows no
    // reply reached another connection.
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<SimClient>(server.port()));
        ASSERT_TRUE(clients.back()->Send(0, 2, "", double(i)));
    }
    for (int i = 0; i < 64; ++i) {
        auto reply = clients[size_t(i)]->Receive();
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->seq, double(i));
    }
    // This waits up to 1000 ms for 64 journal entries with code 0_2.
    EXPECT_TRUE(server.WaitForRequests({0, 2}, 64, 1000));
    EXPECT_EQ(server.Requests().size(), 64u);
}

TEST_F(GameServerTest, ARequestStreamThatIsNoGameFrameIsHungUp) {
    SimClient client(server.port());
    // These nine bytes are not a valid game frame, and the server must close this connection.
    ASSERT_TRUE(client.socket().Write(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(client.socket().WaitClosed());

    // Others are not disturbed.
    SimClient other(server.port());
    ASSERT_TRUE(other.Send(0, 2, "", 1));
    EXPECT_TRUE(other.Receive());
}

TEST_F(GameServerTest, ControlCommandsAreCheckedAndAnswered) {
    struct Case {
        const char* command;
        bool ok;
    };
    // The refused cases are: a code without an action, module 300, a count of zero, a push without
    // a code, an unreadable or missing time, an unknown op, a non-object command, and a wait that
    // times out.
    const std::vector<Case> cases = {
        {R"({"op":"answer","code":"22"})", false},
        {R"({"op":"answer","code":"300_1"})", false},
        {R"({"op":"answer","code":"22_1","times":0})", false},
        {R"({"op":"push"})", false},
        {R"({"op":"setTime","local":"yesterday"})", false},
        {R"({"op":"setTime"})", false},
        {R"({"op":"fly"})", false},
        {R"(["op"])", false},
        {R"({"op":"waitRequests","code":"9_9","timeoutMs":10})", false},
        {R"({"op":"setTime","local":"2026-05-05 21:30"})", true},
        {R"({"op":"connections"})", true},
        {R"({"op":"requests","code":"0_2"})", true},
    };
    for (const auto& c : cases) {
        const Json::Value answer = Control(c.command);
        EXPECT_EQ(answer["ok"].asBool(), c.ok) << c.command;
        if (!c.ok) {
            EXPECT_TRUE(answer["error"].isString()) << c.command;
        }
    }
    // The time op answers in milliseconds, divided by 1000 into seconds for LocalTime. tm_mon
    // counts from 0, so 4 is May, matching the setTime case above.
    std::tm local = base.LocalTime(std::time_t(AsInt64(Control(R"({"op":"time"})")["ms"]) / 1000));
    EXPECT_EQ(local.tm_mon, 4);
    EXPECT_EQ(local.tm_hour, 21);
    EXPECT_EQ(local.tm_min, 30);
}

}  // namespace

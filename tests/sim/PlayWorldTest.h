#pragma once

// A logged-in player of an in-process world with a hand-stepped clock: asks
// the world and reads its answers, keeping the pushes that come in between.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "protocol/Clock.h"
#include "protocol/Json.h"
#include "sim/SimClient.h"
#include "world/Control.h"
#include "world/GameServer.h"
#include "world/SimWorld.h"

namespace wz3::test {

using sim::ExecuteControl;
using sim::GameServer;
using sim::SimWorld;

class PlayWorldTest : public ::testing::Test {
  protected:
    static constexpr const char* kAccount = "play.s1";

    void SetUp() override {
        ASSERT_TRUE(world.clock().SetLocal("2026-03-01 10:00:00"));
        ASSERT_EQ(server.Start(), "");
    }

    // A character of `level` with `stamina` and `silver`, logged in, its
    // player data fetched once (which offers the first tasks).
    void Enter(int level, int stamina, int64_t silver) {
        const Json::Value added =
            Control(R"({"op":"addAccount","username":"play","server":"s1","name":"试剑","level":)" +
                    std::to_string(level) + "}");
        ASSERT_TRUE(added["ok"].asBool());
        Json::Value set = ParseJson(R"({"op":"setPlayer","username":"play","server":"s1"})");
        set["stamina"] = stamina;
        set["silver"] = Json::Int64(silver);
        ASSERT_TRUE(Control(JsonCompact(set))["ok"].asBool());
        client.emplace(server.port());
        Json::Value login(Json::objectValue);
        login["account"] = kAccount;
        login["key"] = added["info"]["flag"];
        ASSERT_TRUE(client->Send(10, 2, JsonCompact(login), ++seq));
        auto reply = client->Receive();
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->body, "0");
        PlayerData();
    }

    Json::Value Control(const std::string& line) { return ExecuteControl(server, ParseJson(line)); }

    // The world's own view of the player (the control port's "player").
    Json::Value Model() {
        return Control(R"({"op":"player","username":"play","server":"s1"})")["player"];
    }
    Json::Value PlayerData() { return Ask(10, 7, "{}")["content"]; }

    // The reply to one request, parsed; pushes read on the way are kept.
    Json::Value Ask(int32_t module, int32_t action, const std::string& body) {
        const double mine = ++seq;
        if (!client->Send(module, action, body, mine)) return Json::Value("not sent");
        for (;;) {
            auto message = client->Receive(5000);
            if (!message) return Json::Value("no answer");
            if (message->seq == mine && message->module == module && message->action == action) {
                lastBody = message->body;
                return ParseJson(message->body);
            }
            pushes.push_back(*message);
        }
    }

    // The next push of `module`_`action`, parsed (null when none comes).
    Json::Value Push(int32_t module, int32_t action) {
        for (;;) {
            for (auto it = pushes.begin(); it != pushes.end(); ++it) {
                if (it->module == module && it->action == action) {
                    Json::Value body = ParseJson(it->body);
                    pushes.erase(it);
                    return body;
                }
            }
            auto message = client->Receive(2000);
            if (!message) return Json::Value();
            pushes.push_back(*message);
        }
    }

    void Advance(int64_t ms) { base.Advance(ms); }

    ManualClock base;
    SimWorld world{base};
    GameServer server{world};
    std::optional<SimClient> client;
    std::deque<WireMessage> pushes;
    std::string lastBody;
    double seq = 0;
};

}  // namespace wz3::test

#pragma once

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/worldboss/WorldBoss.h"
#include "gamedata-gen/GameDataGenerator.h"
#include "session/TimerJobTable.h"
#include "session/settings/SettingsDefaults.h"

namespace wz3::test {

// Siege monsters of the small game data, by their "fight.Enemy" rows.
inline constexpr const char* kFootman = "399001";    // 南蛮藤甲兵
inline constexpr const char* kWolfRider = "399003";  // 南蛮狼骑
inline constexpr const char* kWaveBoss = "399004";   // 兀突骨
inline constexpr const char* kLastBoss = "399006";   // 孟获

// One monster record as the list reply carries it.
inline Json::Value Monster(const std::string& id, const char* enemy, int hp, int hpMax,
                           bool boss = false) {
    Json::Value monster(Json::objectValue);
    monster["id"] = id;
    monster["monstId"] = enemy;
    monster["hp"] = hp;
    monster["hpMax"] = hpMax;
    monster["boss"] = boss;
    return monster;
}

inline std::string ListReply(const std::vector<Json::Value>& monsters) {
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["content"] = Json::Value(Json::arrayValue);
    for (const Json::Value& m : monsters) reply["content"].append(m);
    return JsonCompact(reply);
}

// A session at 21:00 server time inside the siege, its cooldown over.
class WorldBossTest : public ActivityTest {
  protected:
    WorldBossTest() { SetServerTime(*session, 21, 0, 0); }

    WorldBoss& Boss(CMainWz3& s) { return *s.FindActivity<WorldBoss>(); }
    WorldBoss& Boss() { return Boss(*session); }
    Json::Value& Nmrq() { return Set()["nmrq"]; }

    // The entry reply with the monsters appearing `waitMs` from now.
    std::string EnterReply(CMainWz3& s, int64_t waitMs) {
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["content"]["refreshTime"]["time"] = s.ServerTime().ServerNowMs() + double(waitMs);
        reply["content"]["coolTime"]["time"] = 0.0;
        return JsonCompact(reply);
    }
    // Enters and answers the entry; the list request is queued.
    void Enter(int64_t waitMs = 0) {
        Boss().EnterWorldBoss();
        Run(*session, 1000);
        ASSERT_EQ(PendingOf("32_2").size(), 0u);
        Deliver("32_2", EnterReply(*session, waitMs));
    }
    // Inside the siege with this list, nothing queued.
    void Fighting(const std::vector<Json::Value>& monsters) {
        Enter();
        Deliver("32_4", ListReply(monsters));
        session->Requests().Clear();
        NewLog();
        Sent();
    }
    // The id the queued attack names, empty when none is queued.
    std::string Attacked() {
        const std::vector<SENDSTRCT> attacks = PendingOf("32_5");
        if (attacks.empty()) return "";
        return ParseJson(attacks.back().body).asString();
    }
    std::optional<int64_t> DelayOf(const std::string& code) {
        const std::vector<SENDSTRCT> found = PendingOf(code);
        if (found.empty()) return std::nullopt;
        return found.back().dueTick - clock.TickMs();
    }
    std::string EnemyName(const char* id) { return SmallGameConfig().EnemyName(id); }

    // Another account of the same process, logged in and running.
    std::unique_ptr<CMainWz3> Account(uint32_t id, const std::string& server) {
        auto other = MakeSession(id);
        EXPECT_TRUE(ApplySettingsDefaults(other->Document(), "", 5));
        other->Document()["info"]["server"] = server;
        EXPECT_TRUE(AddAutomationActivities(*other, process));
        other->SetOnline(true);
        other->SetLoginState(LoginState::Running);
        other->PlayerField(9) = "2001";
        SetServerTime(*other, 21, 0, 0);
        return other;
    }
};

}  // namespace wz3::test

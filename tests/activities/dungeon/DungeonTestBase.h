#pragma once

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "gamedata/MapPoint.h"

namespace wz3::test {

// A session ready for dungeon runs in the small game data: battle 1001 with
// its points (the last one, 100110, is its boss), a level 30 player with
// stamina, and the dungeon switch on.
class DungeonTest : public ActivityTest {
  protected:
    static constexpr const char* kBattle = "1001";
    static constexpr const char* kBoss = "100110";

    DungeonTest() {
        Content()["player"]["level"] = 30;
        Content()["player"]["vip"] = 0;
        SetStamina(100);
        Set()["battle"]["auto"] = true;
        Set()["battle"]["count"] = 0;
        Set()["battle"]["count2"] = 1;
        name = SmallGameConfig().CampaignNameOfBattle(kBattle);
        EXPECT_FALSE(name.empty());
    }

    void SetStamina(int stamina) { Content()["actionPoint"]["single"] = stamina; }
    int Stamina() { return AsInt(Content()["actionPoint"]["single"]); }

    // The first point of the battle's map of the kind asked for.
    MATTLE_UCT PointOfKind(const std::string& kind, const std::string& battle = kBattle) {
        Json::Value ids(Json::arrayValue);
        for (int p = 1; p <= 10; ++p) ids.append(battle + (p < 10 ? "0" : "") + std::to_string(p));
        std::vector<MATTLE_UCT> points;
        SmallGameConfig().ClassifyMapPoints(ids, points);
        for (const MATTLE_UCT& point : points) {
            if (point.type == kind) return point;
        }
        return {};
    }
    // Any non-boss point of the battle.
    MATTLE_UCT Ordinary(int skip = 0) {
        Json::Value ids(Json::arrayValue);
        for (int p = 1; p <= 9; ++p) ids.append(std::string(kBattle) + "0" + std::to_string(p));
        std::vector<MATTLE_UCT> points;
        SmallGameConfig().ClassifyMapPoints(ids, points);
        return points[size_t(skip)];
    }

    // Starts a run and lets the chain watcher enter it: "22_2" goes out.
    void Enter(const std::string& type, int runs) {
        session->ArmTimer(timer::kChainWatcher, 0);
        Dungeon().StartDungeon(kBattle, type, runs);
        Run(*session, 100);
    }
    // The enter reply with these points remaining.
    bool EnterReply(std::initializer_list<std::string> remains) {
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        reply["content"]["mapId"] = "2001";
        reply["content"]["remains"] = Json::Value(Json::arrayValue);
        for (const std::string& id : remains) reply["content"]["remains"].append(id);
        return Answer("22_2", JsonCompact(reply));
    }
    std::vector<std::string> PointIds() {
        std::vector<std::string> ids;
        for (size_t i = 0; i < Dungeon().Points().Count(); ++i)
            ids.push_back(Dungeon().Points().At(int(i)).id);
        return ids;
    }
    std::string Fight(const std::string& point) { return "{\"point\":\"" + point + "\"}"; }

    std::string name;
};

}  // namespace wz3::test

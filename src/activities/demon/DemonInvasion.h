#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;

// The demon invasion ("魔神入侵", game module 68), open from 17:00 to 20:59:
// the account attacks its own summoned demon first, summons a new one with a
// "魔神令" while its settings ("moshen") allow, otherwise attacks the demons
// of the players it lists, claims the boxes of dead demons and the pass
// boxes its score has reached, and leaves when its energy ("精力") is gone or
// nothing is left to do. The calendar's trigger, status job and window check
// bring the account in; this group answers every reply of the module.
class DemonInvasion final : public Activity {
  public:
    // The summoning token's config id.
    static constexpr const char* kTokenItem = "10033";
    static constexpr int kPassBoxes = 29;
    static constexpr int32_t kPassBoxScores[kPassBoxes] = {
        100,    500,    1000,   2000,    3500,    5000,    7500,    10000,   15000,  20000,
        25000,  35000,  45000,  60000,   80000,   100000,  150000,  250000,  300000, 400000,
        500000, 650000, 800000, 1000000, 1200000, 1600000, 2000000, 2500000, 3000000};

    static constexpr int64_t kPassBoxesDelayMs = 100;
    static constexpr int64_t kSummonDelayMs = 1000;
    static constexpr int64_t kSecondLookMs = 500;
    static constexpr int64_t kOwnDemonLookMs = 50;
    static constexpr int64_t kEmptyListAgainMs = 10000;
    static constexpr int64_t kNoTargetAgainMs = 15000;
    static constexpr int64_t kAfterAttackMs = 5000;
    static constexpr int64_t kAfterSummonMs = 1000;
    static constexpr int64_t kAfterRefusedSummonMs = 10000;
    static constexpr int64_t kRankingAgainMs = 10000;
    static constexpr int64_t kMinuteMs = 60000;
    // Each full-power attack costs this much energy.
    static constexpr int32_t kFullPowerEnergy = 2;

    DemonInvasion(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kDemonInvasion; }
    bool Register(const SessionTables& tables) override;

    // Module 68.
    void Handle(const RECVSTRCT& message);

    // The page's "立即进入": the account joins at once when it is logged in
    // (the calendar's window check decides). "退出": leaves the invasion.
    void EnterNow();
    void LeaveNow();

    // For the page, under the session's document lock.
    int32_t TokenCount() const;
    int32_t Energy() const;
    const std::string& DemonOwner() const { return demonOwner_; }

  private:
    void OnDemonList(const RECVSTRCT& message, bool status);
    void OnAttack(const RECVSTRCT& message);
    void OnSummon(const RECVSTRCT& message);
    void OnDeadDemonBox(const RECVSTRCT& message);
    void OnPassBoxes(const RECVSTRCT& message);
    void OnPassBox(const RECVSTRCT& message);
    void OnRanking(const RECVSTRCT& message);
    // A demon died: push -1 names its summoner in "name", push -2 in
    // "player"."name".
    void OnDemonDied(const RECVSTRCT& message, bool summonerAsPlayer);

    // Own demons are fought (and summoned) from the hour "attime" on.
    bool OwnDemonMode() const;
    bool SummonAllowed() const;
    void Summon();
    void Attack(const Json::Value& demon);
    void LeaveIfInside();
    // The demon list again: "68_31" after a status reply, "68_3" inside the loop.
    void LookAgain(bool status, int64_t delayMs);
    int32_t Hour() const;
    bool IsOwnName(const Json::Value& name) const;
    bool Listed(const Json::Value& name) const;

    ActivityContext context_;
    Formations& formations_;
    // The summoner of the demon attacked last, for the log lines.
    std::string demonOwner_;
};

}  // namespace wz3

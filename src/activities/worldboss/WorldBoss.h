#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activities/common/ActivityContext.h"
#include "activities/common/GameServerPeers.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;

// The evening siege ("南蛮入侵", game module 32): entering when the calendar
// finds its window open, keeping the monster list current from replies and
// pushes, choosing a target by the account's settings ("nmrq"), attacking,
// the cooldowns after each result, learning the finishing-blow thresholds
// from lost attacks, and the end of the evening. It owns timer jobs 4
// (attack watchdog), 10 (the 21:30 end) and 37 (fight loop), and the entry
// of chain position 0.
//
// The accounts of one game server share the monster list: a list this
// session receives, and each edit it makes, is handed to the others of its
// server, which apply them in order on their own pump the next time they
// look at their list. Edits travel one by one rather than as a whole list,
// so that two accounts editing different monsters at once never put back
// each other's older hit points. The hand-over lives in the peers' one lock
// and never touches another session's document, so no session waits for
// another's pump.
class WorldBoss final : public Activity {
  public:
    static constexpr int64_t kEnterDelayMs = 1000;
    static constexpr int64_t kMapMoveDelayMs = 1000;
    static constexpr int64_t kMapMoveAfterFightMs = 100;
    static constexpr int64_t kListRetryMs = 1500;
    static constexpr int64_t kOnlyHpListDelayMs = 100;
    static constexpr int64_t kReenterAfterMs = 100;
    static constexpr int64_t kShareDelayMs = 50;
    static constexpr int64_t kWatchdogMs = 5000;
    static constexpr int64_t kStepPeriodMs = 1000;
    static constexpr int64_t kHoldOffMs = 3000;
    static constexpr int64_t kWonCooldownMs = 15000;
    static constexpr int64_t kLostCooldownMs = 30000;
    static constexpr int64_t kRefusedCooldownMs = 1000;
    static constexpr int64_t kWaveClearedCooldownMs = 10000;
    static constexpr int64_t kEndAfterMs = 1000;
    static constexpr int64_t kLastBossEndAfterMs = 100;
    // At most this many changes wait for an account that does not look at
    // its list; beyond them it gets the whole list instead.
    static constexpr size_t kMaxWaitingChanges = 64;

    WorldBoss(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kWorldBoss; }
    bool Register(const SessionTables& tables) override;

    // The entry of chain position 0, once the calendar found the window open.
    void EnterWorldBoss();
    // Timer 37's target choice and attack.
    void WorldBossStep();
    // Module 32.
    void Handle(const RECVSTRCT& message);
    // Timer 4: the attack's result did not come.
    void AttackWatchdog();
    // Timer 10: the window closed (21:30), the event ended or the last boss fell.
    void WorldBossEnd();
    // Timer 37.
    void FightLoop();

    // The cached list edits; the first two hand the list on.
    bool RemoveBossMonster(const Json::Value& id);
    bool UpdateBossMonsterHp(const Json::Value& id, int32_t hp);
    void ClearBossMonsters();

    // For the page, under the session's document lock: the monsters
    // ("data"."32_4"."content", the list another account of the server may
    // have handed over since) and the damage ranking ("playerList"."ranks"
    // of "data"."32_-4").
    Json::Value Monsters();
    Json::Value DamageRanks() const;

    int64_t CooldownUntil() const { return cooldownUntil_; }
    bool AttackPending() const { return attackPending_; }
    const Json::Value& Target() const { return target_; }

  private:
    void OnEnter(const Json::Value& reply);
    void OnMonsterList(const Json::Value& reply);
    void OnAttack(const Json::Value& reply);
    void OnLateAttack(const Json::Value& reply);
    void OnAttackRefused(int32_t code);
    void OnBattle(const Json::Value& content);
    void LearnThreshold(const char* key, int32_t damage);
    void OnWaveCleared();
    // Stops the entry and moves the chain on (failure, or the day is over).
    void PassOn();
    void ResetDayCounters();
    void SendMapMove(int64_t delayMs);
    void RequestList(int64_t delayMs);
    void Attack(const Json::Value& monster);

    std::string MonsterName(const Json::Value& monster) const;
    int64_t Now() const;
    Json::Value& Cached(const char* code);
    Json::Value& Nmrq();
    bool Setting(const char* key) const;
    int32_t SettingNumber(const char* key) const;

    // One change to the list, as handed to the other accounts: a fresh list
    // ("32_4" reply) replaces everything before it; otherwise a monster by
    // its id is removed, or gets new hit points.
    struct ListChange {
        Json::Value freshList;  // object: replaces the list
        Json::Value id;
        std::optional<int32_t> hp;  // none: the monster is removed
    };

    // Hands a change of this session's list to the other accounts of its
    // server; with a delay, their fight loops look at it after that delay.
    void ShareList(ListChange change, std::optional<int64_t> loopDelayMs);
    // Applies the changes other accounts handed over, in their order.
    void TakeSharedList();
    void ApplyChange(ListChange& change);

    ActivityContext context_;
    Formations& formations_;
    int64_t cooldownUntil_ = 0;  // tick before which no attack is sent
    bool attackPending_ = false;
    Json::Value target_;  // the monster of the last attack
    GameServerPeers<WorldBoss>& peers_;
    // Changes handed over by other accounts, under the peers' lock.
    std::vector<ListChange> handedOver_;
    GameServerPeers<WorldBoss>::Membership membership_;  // last: leaves first
};

}  // namespace wz3

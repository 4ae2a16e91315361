#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;
class SessionTables;
struct Reply;

// The corps city war ("军团城战", game module 61): from the calendar's "61_1"
// at 21:39 the account asks whether it may act ("61_3"), lists the other
// side's players ("61_5") and attacks one of them ("61_6") or, as attacker
// with nobody listed, the city wall ("61_7"), each step after the cooldown
// the server names, until the end push or timer 13 at the war's end time.
class CorpsCityWar {
  public:
    static constexpr int64_t kEndMarginMs = 300;
    static constexpr int64_t kMapStepMs = 1000;
    static constexpr int64_t kReportDelayMs = 50;
    static constexpr int64_t kAfterCooldownMs = 1000;
    static constexpr int64_t kAttackMarginMs = 500;

    CorpsCityWar(ActivityContext context, Formations& formations);
    // Its module handler and timer job, for the group's owner.
    bool Register(const SessionTables& tables);

    // Module 61.
    void Handle(const RECVSTRCT& message);

    // `corpsWarCooldownAt`, `corpsWarSide` and `corpsWarTarget`.
    double CooldownAt() const { return cooldownAt_; }
    const std::string& Side() const { return side_; }
    const std::string& Target() const { return target_; }

  private:
    void OnEntry(const Reply& reply);
    void OnMayAct(const RECVSTRCT& message);
    void OnPlayers(const Reply& reply);
    void OnAttack(const Reply& reply, bool wall);
    void OnRanks(const Reply& reply);
    void OnWallBroken(const Reply& reply);
    void OnAttacked(const Reply& reply);
    void End();

    // "防守方" or "攻击方", for the log lines.
    const char* SideLabel() const;
    bool Defending() const { return side_ == "DEFENDER"; }
    bool Current() const;
    // "61_3" after the cooldown, at least 500 ms from now, and a second more.
    void AskAgain();
    void MapRequests(int64_t firstDelayMs);
    void Send(const char* code, int64_t delayMs, std::string body = {});
    double Now() const;

    ActivityContext context_;
    Formations& formations_;
    double cooldownAt_ = 0;
    std::string side_;
    std::string target_;
};

}  // namespace wz3

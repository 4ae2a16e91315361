#pragma once

#include <cstdint>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class ActivityChain;
class Formations;
struct Reply;

// The two daytime events with a wedding theme and the troop drill around
// them. The calendar's triggers and window checks bring the account in; this
// group answers their replies and pushes:
// - the bride raid ("东吴抢亲", game module 48, twice a day from 13:59 and
//   15:59): attacks on the raid king ("抢亲大王") paced by the server's
//   cooldown until the king of the account's own country dies or the event
//   ends, then the lottery; module 58 buys its double silver reward;
// - the bridal chamber brawl ("大闹洞房", game module 47, bouts of half an
//   hour from 11:00 and 15:00): one bout at a time, counted when won; after
//   each bout the calendar's window check decides about the next;
// - the troop drill ("练兵", game module 46), stopped while the brawl is
//   entered and started again after.
// It owns the timer jobs 16 (the day's brawl count starts again) and 36 (a
// brawl bout's end).
class WeddingEvents final : public Activity {
  public:
    static constexpr int64_t kRaidEntryMarginMs = 500;
    static constexpr int64_t kRaidAttackMarginMs = 100;
    static constexpr int64_t kRaidRetryMs = 2000;
    static constexpr int64_t kLotteryDelayMs = 100;

    WeddingEvents(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kBrideRaidAndBridalChamber; }
    bool Register(const SessionTables& tables) override;

    // Modules 48 and 58.
    void HandleRaid(const RECVSTRCT& message);
    void HandleDoubleReward(const RECVSTRCT& message);
    // Module 47.
    void HandleBrawl(const RECVSTRCT& message);
    // Module 46.
    void HandleDrill(const RECVSTRCT& message);

  private:
    void OnRaidEntry(const Reply& reply);
    void OnRaidAttack(const Reply& reply);
    void OnLottery(const Reply& reply);
    void OnKingDied(const Reply& reply);
    void OnRaidOver();
    // The server's cooldown still to wait, plus `margin`.
    int64_t CooldownMs(const Reply& reply, int64_t margin) const;

    void OnBrawlEntry(const Reply& reply);
    void OnBoutResult(const Reply& reply);
    void BoutEnded();
    void ResetBrawlCount();
    // Asks the calendar's brawl window check again while the brawl runs.
    void CheckBrawlWindow();

    ActivityContext context_;
    Formations& formations_;
    ActivityChain* chain_ = nullptr;  // set by Register
};

}  // namespace wz3

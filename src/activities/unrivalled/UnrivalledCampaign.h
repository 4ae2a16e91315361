#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Formations;
struct Reply;

// The unrivalled campaign ("三国无双", game module 65): from the reply to the
// calendar's "65_1" on, the account's lineup fights a list of up to 30
// soldiers and generals with its hit points carried over; it raises its
// inspiration with silver up to the level of "sgws"."lv", unleashes the
// skill once the gauge reaches 100 (restricted by "check4"), places its rows
// against the chosen opponent's before each fight, revives once, and leaves
// when the list is empty or a second death comes.
class UnrivalledCampaign final : public Activity {
  public:
    static constexpr int64_t kAfterStatusMs = 3500;
    static constexpr int64_t kAfterWinMs = 7000;
    static constexpr int64_t kAfterLossMs = 3000;
    static constexpr int64_t kAfterFightErrorMs = 10000;
    static constexpr int64_t kUnleashDelayMs = 1000;
    static constexpr int64_t kInspireAgainMs = 1000;
    static constexpr int64_t kAfterReviveMs = 1000;
    static constexpr int64_t kAfterUnleashMs = 500;
    static constexpr int64_t kExchangeStepMs = 300;
    static constexpr int32_t kFullGauge = 100;
    static constexpr int32_t kOpponents = 30;

    UnrivalledCampaign(ActivityContext context, Formations& formations);
    std::string_view Owner() const override { return owner::kUnrivalledCampaign; }
    bool Register(const SessionTables& tables) override;

    // Module 65.
    void Handle(const RECVSTRCT& message);

    int32_t Inspiration() const { return inspire_; }
    // The account's own lineup as first reported this run (null once left).
    const Json::Value& Attackers() const { return attackers_; }
    // The opponents of the last status ("data"."65_1"), for the page.
    Json::Value Opponents() const;

    // Sends "65_9" and "65_2" against the chosen opponent of `opponents`.
    void ChooseUnrivalledTarget(const Json::Value& opponents, int64_t delayMs);
    // Sends the "65_8" exchanges that face each opponent with a hero that
    // beats it; the delay of the last exchange, 0 when none was sent.
    int64_t AdjustUnrivalledLineup(const Json::Value& own, const Json::Value& opponents);

  private:
    void OnStatus(const Reply& reply);
    void OnFight(const Reply& reply, const std::string& tag);
    void OnRevive(const Reply& reply);
    void OnInspire(const Reply& reply);
    void OnUnleash(const Reply& reply);
    void OnSelected(const Reply& reply);

    // The status line of `content`, after `head` ("【三国无双】" or the won fight's).
    std::string StatusLine(const std::string& head, const Json::Value& content) const;
    // Leaves when the campaign is still what the account does.
    bool LeaveIfCurrent();
    void Finish();
    bool Setting(const char* key) const;
    int32_t SettingNumber(const char* key) const;

    ActivityContext context_;
    Formations& formations_;
    int32_t inspire_ = 0;
    Json::Value attackers_;
};

}  // namespace wz3

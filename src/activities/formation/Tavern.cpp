/*
 * Runs the tavern as a state machine driven by replies. StartDrinking sets the drink count and
 * mode and enters with "41_1". OnEnter then starts a single drink ("41_2") or a one-click drink
 * ("41_4") with the page's level as the body. A single drink goes on to rounds ("41_3"): a won
 * round below kRounds plays the next round, and otherwise the next drink starts while drinks
 * remain. Each one-click reply counts one drink and sends the next. Every failure sets
 * drinkRemaining_ to 0, which ends the series and lets StartDrinking begin again. The recruit
 * reply places the starter heroes of accounts below kStarterLevelLimit.
 */
#include "activities/formation/Tavern.h"

#include <json/value.h>

#include <string>

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr int32_t kEnterReply = 1;
constexpr int32_t kDrinkReply = 2;
constexpr int32_t kRoundReply = 3;
constexpr int32_t kOneClickReply = 4;
constexpr int32_t kRecruitReply = 5;

constexpr int kNoSilver = -105;
constexpr int kDrinkOpen = -3;

// The starter heroes and where a young account's lineup wants them.
struct StarterPlace {
    const char* baseId;
    const char* position;
};
constexpr StarterPlace kStarterPlaces[] = {{"35", "0,0"}, {"10", "1,1"}, {"36", "2,0"}};

}  // namespace

std::string Tavern::LevelBody() const {
    // The page setting is offset by one: "type" 0 gives the body "1".
    return std::to_string(SettingInt(context_.host.Document(), "duijiu", "type") + 1);
}

void Tavern::StartDrinking(int count, bool oneClick) {
    // A running series is not replaced; its remaining count stays as it is.
    if (drinkRemaining_ >= 1) {
        context_.host.AddLog("【正在对酒中！】");
        return;
    }
    drinkRemaining_ = count;
    drinkOneClick_ = oneClick;
    context_.host.SendRequest("41_1", "", {.allowDuplicate = true});
}

void Tavern::Handle(const RECVSTRCT& message) {
    switch (message.action) {
        case kEnterReply:
            OnEnter();
            break;
        case kDrinkReply:
            OnDrink(message);
            break;
        case kRoundReply:
            OnRound(message);
            break;
        case kOneClickReply:
            OnOneClick(message);
            break;
        case kRecruitReply:
            OnRecruit(message);
            break;
        default:
            break;
    }
}

void Tavern::OnEnter() {
    context_.host.AddLog("【进入酒馆】");
    // With no series pending, entering only logs.
    if (drinkRemaining_ <= 0) return;
    context_.host.SendRequest(drinkOneClick_ ? "41_4" : "41_2", LevelBody(),
                              {.allowDuplicate = true});
}

void Tavern::OnDrink(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // kDrinkOpen goes straight to the rounds without counting a drink, unlike the success path
    // below.
    if (reply.code == kDrinkOpen) {
        host.AddLog(Format("【开始对酒 剩下:%d次】", drinkRemaining_));
        host.SendRequest("41_3", "", {.delayMs = kRoundDelayMs, .allowDuplicate = true});
        return;
    }
    if (reply.code < 0) {
        host.AddLog(reply.code == kNoSilver ? std::string("【对酒结束，银两不足！】")
                                            : Format("【开始对酒失败(code:%d)", reply.code));
        // Setting the count to 0 ends the series and lets StartDrinking accept a new one.
        drinkRemaining_ = 0;
        return;
    }
    // A drink is counted only on success: a series of 3 logs 2 after the first.
    --drinkRemaining_;
    const std::string costs = context_.rewards.FormatCosts(reply.Content("cost"));
    host.AddLog(Format("【开始对酒,花费:%s 剩下:%d次】", costs, drinkRemaining_));
    host.SendRequest("41_3", "", {.delayMs = kRoundDelayMs, .allowDuplicate = true});
}

void Tavern::OnRound(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        host.AddLog(reply.code == kNoSilver ? std::string("【对酒结束，银两不足！】")
                                            : Format("【开始对酒失败(code:%d)", reply.code));
        drinkRemaining_ = 0;
        return;
    }
    const int round = AsInt(MemberOf(reply.Content("tavern"), "times"));
    const bool won = SettingOn(reply.Content("win"));
    const std::string rewards = context_.rewards.FormatRewards(reply.Content("reward"), true);
    host.AddLog(Format("【对酒第%d/3轮 %s%s】", round, won ? "赢 得到:" : "输 返还:", rewards));
    // Example: winning round 2 plays round 3. A loss, or finishing round 3, ends the drink and
    // starts the next one if any remain.
    if (round < kRounds && won) {
        host.SendRequest("41_3", "", {.delayMs = kRoundDelayMs, .allowDuplicate = true});
    } else if (drinkRemaining_ > 0) {
        host.SendRequest("41_2", LevelBody(), {.delayMs = kRoundDelayMs, .allowDuplicate = true});
    } else {
        host.AddLog("【结束对酒！】");
    }
}

void Tavern::OnOneClick(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        host.AddLog(reply.code == kNoSilver ? std::string("【一键对酒结束,银两不足！】")
                                            : Format("【一键对酒失败(code:%d)】", reply.code));
        drinkRemaining_ = 0;
        return;
    }
    --drinkRemaining_;
    const std::string costs = context_.rewards.FormatCosts(reply.Content("cost"));
    const std::string rewards = context_.rewards.FormatRewards(reply.Content("rewards"), true);
    host.AddLog(
        Format("【一键对酒 剩下:%d次】【花费:%s 得到:%s】", drinkRemaining_, costs, rewards));
    // Each reply counts one drink; at 0 the series ends and the mode flag is cleared.
    if (drinkRemaining_ > 0) {
        host.SendRequest("41_4", LevelBody(),
                         {.delayMs = kOneClickDelayMs, .allowDuplicate = true});
    } else {
        host.AddLog("【结束一键对酒】");
        drinkOneClick_ = false;
    }
}

void Tavern::OnRecruit(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        // Nothing was recruited, so there is no new hero to place. The game's
        // code says why; it gets a line of its own after the usual one.
        host.AddLog("【招募武将失败!】");
        host.AddLog(reply.code == kNoSilver ? Format("【原因:银两不足(code:%d)】", reply.code)
                                            : Format("【原因:游戏拒绝了招募(code:%d)】", reply.code));
        return;
    }
    const std::string rewards = context_.rewards.FormatRewards(reply.Content("reward"), true);
    const std::string costs = context_.rewards.FormatCosts(reply.Content("cost"));
    host.AddLog(Format("【招募:%s 花费:%s】", rewards, costs));
    // Only accounts below kStarterLevelLimit get their starters placed automatically.
    if (PlayerLevel(host) >= kStarterLevelLimit) return;
    const Json::Value& heros = PlayerContent(host, "heros");
    if (!heros.isArray() && !heros.isObject()) return;
    const double recruitId =
        NumberOf(MemberOf(MemberOf(reply.Content("reward"), "contents"), "id"));
    bool placed = false;
    for (const Json::Value& hero : heros) {
        // Heroes with any "point" are already in the lineup and are left alone.
        if (!MemberOf(hero, "point").isNull()) continue;
        const std::string baseId = IdOf(MemberOf(hero, "baseId"));
        // Each cached, unplaced hero whose base id is in kStarterPlaces gets one "21_5" to its
        // listed position.
        for (const StarterPlace& place : kStarterPlaces) {
            if (baseId != place.baseId) continue;
            host.SendRequest(
                "21_5", Format("{\"heroId\":%2.0f,\"position\":\"%s\"}", recruitId, place.position),
                {.allowDuplicate = true});
            placed = true;
        }
    }
    // One line is logged however many placements were sent.
    if (placed) host.AddLog(Format("【级别小于:%d 自动出战武将】", kStarterLevelLimit));
}

}  // namespace wz3

/*
 * Drives the daily spirit visits through request "21_37". Run sends the first look once the
 * setting is on and the level is reached; otherwise it re-arms its timer. Each reply logs its cost
 * and reward. While the day's count is below the setting, the reply sends one delayed visit, to
 * the highest spirit level whose time is later than the server clock, or to level 1 when none is.
 * Both times are compared as YYYYMMDDhhmmss numbers.
 */
#include "activities/formation/SpiritVisits.h"

#include <json/value.h>

#include <cstdlib>
#include <string>

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kFirstLook =
    R"({"spiritLevel":0,"times":0,"type":{"name":"INIT","ordinal":0}})";
constexpr const char* kVisit =
    R"({"spiritLevel":%d,"times":1,"type":{"name":"VISIT","ordinal":1}})";
constexpr int kHighestSpirit = 7;

// "2026-01-05 12:00:00" -> 20260105120000.
int64_t StampOf(const Json::Value& value) {
    std::string text = value.isString() ? value.asString() : IdOf(value);
    std::erase_if(text, [](char c) { return c == '-' || c == ':' || c == ' '; });
    // strtoll stops at the first non-digit. Text without digits gives 0, which is never later than
    // now, so that spirit is skipped.
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

void SpiritVisits::Run() {
    ActivityHost& host = context_.host;
    if (SettingOn(host.Document(), "other", "Bjys") && PlayerLevel(host) >= kLevelNeeded) {
        host.SendRequest("21_37", kFirstLook);
        return;
    }
    // Setting off or level too low: check again after kRetryMs.
    host.ArmTimer(timer::kSpiritVisit, kRetryMs);
}

int64_t SpiritVisits::NowStamp() const {
    const std::tm now = context_.host.Server().ServerLocalTime();
    // tm_year counts from 1900 and tm_mon from 0. For 2026-01-05 12:00:00 the sum is 2026·10^10 +
    // 1·10^8 + 5·10^6 + 12·10^4 = 20260105120000.
    return (int64_t(now.tm_year) + 1900) * 10000000000 + int64_t(now.tm_mon + 1) * 100000000 +
           int64_t(now.tm_mday) * 1000000 + int64_t(now.tm_hour) * 10000 + now.tm_min * 100 +
           now.tm_sec;
}

void SpiritVisits::OnVisit(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (reply.code < 0) return;
    ActivityHost& host = context_.host;
    const Json::Value& data = reply.Content("data");
    const int times = AsInt(MemberOf(data, "times"));
    const Json::Value& costAndReward = reply.Content("costAndReward");
    // A reply without "costAndReward" logs nothing but still leads to the next visit.
    if (!costAndReward.isNull()) {
        const std::string costs = context_.rewards.FormatCosts(MemberOf(costAndReward, "costs"));
        const std::string rewards =
            context_.rewards.FormatRewards(MemberOf(costAndReward, "rewards"), true);
        host.AddLog(Format("【元神修行】【拜见元神%d次，花费:%s 得到:%s】", times, costs, rewards));
    }
    // The chain stops once the count is reached; with "Bjys_count" at 0 it stops at the first
    // reply.
    if (times >= SettingInt(host.Document(), "other", "Bjys_count")) return;
    const int64_t now = NowStamp();
    // Levels are tried from 7 down to 1; spirits that are absent, or whose time is not after now,
    // are passed over.
    for (int level = kHighestSpirit; level >= 1; --level) {
        const Json::Value& spirit = MemberOf(data, std::to_string(level).c_str());
        if (spirit.isNull() || StampOf(spirit) <= now) continue;
        host.SendRequest("21_37", Format(kVisit, level), {.delayMs = kVisitDelayMs});
        return;
    }
    // With no spirit later than now, level 1 is visited.
    host.SendRequest("21_37", Format(kVisit, 1), {.delayMs = kVisitDelayMs});
}

}  // namespace wz3

/*
 * Runs the treasure module's two request flows against the cached player data. A jar run is a
 * chain: SmashJars sets the remaining count and mode, JarStep checks the bag limit and gold souls
 * before sending one "42_6", and each jar reply arriving through Handle logs the result, counts
 * one down and calls JarStep again. Decomposition instead sends one "42_5" per qualifying treasure
 * in a single pass. Each decomposition reply removes that treasure from the cached section by the
 * id echoed in its request body.
 */
#include "activities/items/Treasures.h"

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/items/Bag.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr int32_t kDecompose = 5;
constexpr int32_t kJar = 6;
// Reply code for running out of gold souls; it gets its own log line instead of the generic error
// text.
constexpr int32_t kNoGoldSouls = -300;

}  // namespace

Treasures::Treasures(ActivityContext context) : context_(context) {}

void Treasures::SmashJars(int32_t count, int32_t mode) {
    // A negative count becomes 0, so JarStep ends the run at once with only the closing log line.
    jarRemaining_ = count < 0 ? 0 : count;
    jarMode_ = mode;
    JarStep();
}

void Treasures::JarStep() {
    ActivityHost& host = context_.host;
    // StopJars takes effect here, when the next jar reply calls back with nothing remaining.
    if (jarRemaining_ == 0) {
        host.AddLog("【砸罐结束】");
        return;
    }
    const Json::Value& treasures = host.PlayerSection(section::kTreasures);
    // A full bag stops the run before anything is spent: with kTreasureLimit 12, a section of 12
    // entries sends nothing. A section that is not an array is not treated as full.
    if (treasures.isArray() && treasures.size() >= kTreasureLimit) {
        host.AddLog("【背包里的宝物已满,无法继续砸罐！】");
        host.AddLog("【砸罐结束】");
        jarRemaining_ = 0;
        return;
    }
    // Mode 1 smashes one jar per request and any other mode smashes ten, so the gold-soul check
    // needs at least that many.
    const int32_t times = jarMode_ == 1 ? 1 : 10;
    if (AsInt64(host.PlayerField(field::kGoldSouls)) < times) {
        host.AddLog("【砸罐结束,金魂不足！】");
        jarRemaining_ = 0;
        return;
    }
    // The stage is read from "baowu"."type" at every step, so a settings change applies to the
    // next request.
    host.SendRequest("42_6",
                     Format(R"({"target":%d,"times":%d})",
                            SettingInt(host.Document(), "baowu", "type"), times),
                     {.delayMs = kSmashDelayMs});
}

void Treasures::DecomposeTreasures() {
    ActivityHost& host = context_.host;
    const Json::Value& list = Setting(host.Document(), "baowu", "list");
    const Json::Value& treasures = host.PlayerSection(section::kTreasures);
    if (!treasures.isArray()) return;
    for (const Json::Value& treasure : treasures) {
        const Json::Value& id = MemberOf(treasure, "id");
        if (AsInt(MemberOf(treasure, "exp")) != 0 || !id.isNumeric() ||
            !ListsId(list, MemberOf(treasure, "baseId")))
            continue;
        // The body is the bare number with no decimals, e.g. "123456" for 123456.0, which
        // OnDecomposed parses back. Duplicates are allowed because one pass may send several of
        // these.
        host.SendRequest("42_5", Format("%2.0f", id.asDouble()), {.allowDuplicate = true});
    }
}

void Treasures::TidyUp() {
    // Nothing happens while a jar run still has counts left; a finished or stopped run has 0.
    if (jarRemaining_ == 0) DecomposeTreasures();
}

void Treasures::Handle(const RECVSTRCT& message) {
    if (message.action == kJar) OnJar(message);
    if (message.action == kDecompose) OnDecomposed(message);
}

void Treasures::OnJar(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    // Any negative code ends the run without calling JarStep, so no closing "砸罐结束" line follows
    // the error line.
    if (reply.code < 0) {
        host.AddLog(reply.code == kNoGoldSouls ? std::string("【砸罐】【金魂不足！】")
                                               : Format("【砸罐出错(code:%d)】", reply.code));
        jarRemaining_ = 0;
        return;
    }
    // The logged count is the "times" of the request this reply answers, not the current jarMode_.
    const int32_t times = AsInt(MemberOf(ParseJson(message.requestBody), "times"));
    const std::string costs = context_.rewards.FormatCosts(reply.Content("costs"));
    const std::string rewards = context_.rewards.FormatRewards(reply.Content("rewards"), true);
    host.AddLog(Format("【砸罐 +%d】【花费:%s 得到:%s】", times, costs.c_str(), rewards.c_str()));
    // The guard keeps a run already stopped at 0; JarStep then logs the end instead of sending.
    if (jarRemaining_ > 0) --jarRemaining_;
    JarStep();
}

void Treasures::OnDecomposed(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    if (reply.code < 0) {
        host.AddLog(Format("【分解宝物出错(code:%d)】", reply.code));
        return;
    }
    const double id = NumberOf(ParseJson(message.requestBody));
    std::string name;
    // Removes every cached entry with that id and keeps the name of the last one removed. If none
    // matches, the log shows an empty name.
    RemoveElements(host.PlayerSection(section::kTreasures), [&](const Json::Value& treasure) {
        if (NumberOf(MemberOf(treasure, "id")) != id) return false;
        name = context_.config.TreasureName(IdOf(MemberOf(treasure, "baseId")));
        return true;
    });
    host.AddLog(Format("【分解宝物:%s 得到:%s】", name.c_str(),
                       context_.rewards.FormatRewards(reply.Content("soul"), true).c_str()));
}

}  // namespace wz3

/*
 * Runs a series of mount trainings paid with silver or whips. StartRidingTraining sets
 * ridingRemaining_ and sends the first request. Each successful reply in OnTrained merges the new
 * riding state into the player data, logs what changed and sends the next request while the count
 * and the means last. ridingRemaining_ is the only state kept between calls: when it is nonzero, a
 * series is running and a new start is refused. Text lines for the mount and the whips are built
 * from player data and the game config.
 */
#include "activities/rewards/MountTraining.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

// Module 29 actions handled here.
constexpr int32_t kSilverTraining = 2;
constexpr int32_t kWhipTraining = 3;
constexpr int32_t kRebirth = 5;

// The texts of one way of training.
struct TrainingTexts {
    // The request sent for one training; the other members are log formats filled with the code,
    // costs, exp and remaining count in OnTrained.
    const char* request;
    const char* error;
    const char* levelUp;
    const char* starUp;
    const char* gained;
    const char* done;
    const char* outOfMeans;
};

constexpr TrainingTexts kSilverTexts = {
    "29_2",
    "【银币培养坐骑出错(code:%d)】",
    "【银币培养坐骑 花费:%s 升星！ 剩下%d次】",
    "【银币培养坐骑 花费:%s 升星！ 剩下%d次】",
    "【银币培养坐骑 花费:%s EXP+%d 剩下%d次】",
    "【银币培养坐骑结束】",
    "【银币培养坐骑结束:银两不足】",
};
constexpr TrainingTexts kWhipTexts = {
    "29_3",
    "【神马鞭培养坐骑出错(code:%d)】",
    "【神马鞭培养坐骑 花费:%s 升级！ 剩下%d次】",
    "【神马鞭培养坐骑 花费:%s 升星！ 剩下%d次】",
    "【神马鞭培养坐骑 花费:%s EXP+%d 剩下%d次】",
    "【神马鞭培养坐骑结束】",
    "【神马鞭培养坐骑结束:神马鞭不足】",
};

// Any mode other than Silver uses the whip texts.
const TrainingTexts& TextsOf(MountTraining::Mode mode) {
    return mode == MountTraining::Mode::Silver ? kSilverTexts : kWhipTexts;
}

}  // namespace

MountTraining::MountTraining(ActivityContext context) : context_(context) {}

int64_t MountTraining::Silver() const {
    return AsInt64(context_.host.PlayerField(field::kSilver));
}

// Adds up the amount of every item stack whose baseId is the whip item, so split stacks count
// together; with no item list the count is 0.
int32_t MountTraining::WhipCount() const {
    const Json::Value& items = context_.host.PlayerSection(section::kItems);
    int32_t count = 0;
    if (!items.isArray()) return 0;
    for (const Json::Value& item : items)
        if (IdOf(MemberOf(item, "baseId")) == kWhipItem) count += AsInt(MemberOf(item, "amount"));
    return count;
}

// Sends only when one more training can be paid, checked against the current player data: at least
// kSilverPerTraining silver or one whip. Returns whether a request went out.
bool MountTraining::SendTraining(Mode mode) {
    const bool enough = mode == Mode::Silver ? Silver() >= kSilverPerTraining : WhipCount() >= 1;
    if (enough) context_.host.SendRequest(TextsOf(mode).request, "");
    return enough;
}

void MountTraining::StartRidingTraining(int32_t count, Mode mode) {
    // Ignored while a series runs or for a count of zero or below; for example, starting 5 during
    // a running series does nothing.
    if (ridingRemaining_ != 0 || count <= 0) return;
    // Set before sending, so the reply to this first request already sees the count.
    ridingRemaining_ = count;
    if (SendTraining(mode)) return;
    // Nothing was sent, so nothing is running: a later start may begin.
    ridingRemaining_ = 0;
    context_.host.AddLog(mode == Mode::Silver ? "【银两不足，放弃培养坐骑】"
                                              : "【神马鞭不足，放弃培养坐骑】");
}

void MountTraining::Handle(const RECVSTRCT& message) {
    if (message.action == kSilverTraining) {
        OnTrained(message, Mode::Silver);
    } else if (message.action == kWhipTraining) {
        OnTrained(message, Mode::Whip);
    } else if (message.action == kRebirth) {
        const Reply reply = ReadReply(message);
        // Rebirth is only logged when it fails.
        if (reply.code < 0) context_.host.AddLog(Format("【坐骑转生出错(code:%d)】", reply.code));
    }
}

void MountTraining::OnTrained(const RECVSTRCT& message, Mode mode) {
    ActivityHost& host = context_.host;
    const TrainingTexts& texts = TextsOf(mode);
    const Reply reply = ReadReply(message);
    // Any error ends the series, so a new start is allowed again.
    if (reply.code < 0) {
        ridingRemaining_ = 0;
        host.AddLog(Format(texts.error, reply.code));
        return;
    }
    Json::Value& riding = host.PlayerSection(section::kRiding);
    // A copy of the riding state taken before the merge lets the log compare level and star.
    const Json::Value before = riding;
    const Json::Value& after = reply.Content("riding");
    // Only members present in the reply overwrite the player's riding record; the others stay.
    if (after.isObject())
        for (const std::string& member : after.getMemberNames()) riding[member] = after[member];
    // For example, 3 remaining becomes 2, and the log line below shows 2.
    if (ridingRemaining_ > 0) --ridingRemaining_;

    const std::string costs = context_.rewards.FormatCosts(reply.Content("costs"));
    auto rose = [&](const char* member) {
        return AsInt(MemberOf(riding, member)) > AsInt(MemberOf(before, member));
    };
    // A whip training that raised the level logs levelUp; otherwise a raised star logs starUp,
    // else the exp gained is logged.
    if (mode == Mode::Whip && rose("level")) {
        host.AddLog(Format(texts.levelUp, costs, ridingRemaining_));
    } else if (rose("star")) {
        host.AddLog(Format(texts.starUp, costs, ridingRemaining_));
    } else {
        host.AddLog(Format(texts.gained, costs, AsInt(reply.Content("addExp")), ridingRemaining_));
    }

    // At zero the series ends; otherwise the next training is sent, and the series also ends when
    // the means run out.
    if (ridingRemaining_ <= 0) {
        ridingRemaining_ = 0;
        host.AddLog(texts.done);
    } else if (!SendTraining(mode)) {
        ridingRemaining_ = 0;
        host.AddLog(texts.outOfMeans);
    }
}

std::string MountTraining::MountLine() const {
    const Json::Value& riding = context_.host.PlayerSection(section::kRiding);
    const int32_t exp = AsInt(MemberOf(riding, "exp"));
    const int32_t need = context_.config.MountLevelExp(IdOf(MemberOf(riding, "level")));
    // For example, 300 exp of 1200 needed gives 25; a need of 0 shows 0.
    const double percent = need > 0 ? double(exp) * 100.0 / double(need) : 0.0;
    // Without the game data the mount has no name: it is called what it is.
    std::string name = context_.config.MountName(IdOf(MemberOf(riding, "id")));
    if (name.empty()) name = "坐骑";
    return Format("%s %d星 %d/%d(%2.0f%%)", name,
                  AsInt(MemberOf(riding, "star")), exp, need, percent);
}

std::string MountTraining::WhipLine() const {
    return Format("剩下神马鞭:%d", WhipCount());
}

}  // namespace wz3

// The troop drill (module 46) that runs in the background: its start, its
// stop and what each drill brought.

#include "activities/common/Reply.h"
#include "activities/wedding/WeddingEvents.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// Action numbers of module 46: 1 answers the start, 2 the stop, 3 carries one drill's result.
constexpr int32_t kStartReply = 1;
constexpr int32_t kStopReply = 2;
constexpr int32_t kResultReply = 3;

}  // namespace

void WeddingEvents::HandleDrill(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    // The stop reply is handled before ReadReply and is logged only when its body is exactly "0";
    // any other body is dropped without a log line.
    if (message.action == kStopReply) {
        if (message.body == "0") host.AddLog("【退出练兵】");
        return;
    }
    const Reply reply = ReadReply(message);
    // A negative code ends handling with nothing logged, for the start and the result alike;
    // actions other than 1 to 3 also do nothing.
    if (reply.code < 0) return;
    if (message.action == kStartReply) {
        host.AddLog("【开始练兵】");
    } else if (message.action == kResultReply) {
        // The reward text and "totalExp" both come from the reply's content and end up in one log
        // line.
        const std::string rewards = context_.rewards.FormatRewards(reply.Content("reward"), true);
        host.AddLog(Format("【练兵得到:%s 总经验:%d】", rewards.c_str(),
                           AsInt(reply.Content("totalExp"))));
    }
}

}  // namespace wz3

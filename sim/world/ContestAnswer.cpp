/*
 * Builds contest answers and sends them: the owed pushes go first, then either the bare text or a
 * {"code","content"} JSON reply whose result is the code.
 */
#include "world/ContestAnswer.h"

#include "protocol/Json.h"
#include "world/ModuleTable.h"

namespace wz3::sim {

ContestAnswer ContestCode(int32_t code) {
    ContestAnswer answer;
    answer.code = code;
    return answer;
}

Json::Value ServerTimeValue(int64_t ms) {
    Json::Value time(Json::objectValue);
    time["time"] = Json::Int64(ms);
    return time;
}

void SendContestAnswer(SimReplier& replier, const ContestAnswer& answer) {
    for (const WireMessage& push : answer.before) replier.Send(push);
    if (!answer.text.empty()) return replier.Reply(answer.text, 0);
    Json::Value reply(Json::objectValue);
    reply["code"] = answer.code;
    // Content is left out while null, as in a ContestCode refusal.
    if (!answer.content.isNull()) reply["content"] = answer.content;
    replier.Reply(JsonCompact(reply), answer.code);
}

}  // namespace wz3::sim

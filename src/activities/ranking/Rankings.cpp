#include "activities/ranking/Rankings.h"

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr int32_t kPageReply = 1;
constexpr int32_t kOwnPlaceReply = 2;

// A ranking entry's "id" and the player id name the same player whether the
// game writes them as numbers or as texts.
bool SamePlayer(const Json::Value& entryId, const Json::Value& playerId) {
    const std::string id = IdOf(entryId);
    return !id.empty() && id == IdOf(playerId);
}

}  // namespace

Rankings::Rankings(ActivityContext context) : context_(context) {}

bool Rankings::Register(const SessionTables& tables) {
    return tables.Module(module::kRankings, [this](const RECVSTRCT& m) { Handle(m); });
}

void Rankings::Handle(const RECVSTRCT& message) {
    if (message.action == kPageReply) OnPage(message);
    if (message.action == kOwnPlaceReply) OnOwnPlace(message);
}

void Rankings::OnOwnPlace(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    MakePath(host.Document(), {"data", "28_2"}) = reply.json;
    if (message.requestTag != kLoginTag || reply.code != 0) return;
    const int32_t place = AsInt(reply.Content("fight"));
    if (place < 1) return;
    host.SendRequest(
        "28_1",
        Format(R"({"page":%d,"rankType":{"name":"FIGHT","ordinal":1}})", (place - 1) / kPageSize),
        {.tag = kLoginTag});
}

void Rankings::OnPage(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    MakePath(host.Document(), {"data", "28_1"}) = reply.json;
    if (message.requestTag != kLoginTag) return;
    const Json::Value& ranks = reply.Content("ranks");
    if (!ranks.isArray()) return;
    const Json::Value& playerId = PlayerFieldValue(host.Document(), field::kPlayerId);
    for (const Json::Value& entry : ranks) {
        if (!entry.isObject() || !SamePlayer(entry["id"], playerId)) continue;
        host.PlayerField(field::kFightPower) = entry["score"];
        host.UpdateStatus(field::kFightPower);
        return;
    }
}

}  // namespace wz3

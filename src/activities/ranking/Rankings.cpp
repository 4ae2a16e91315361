/*
 * Stores the ranking replies in the account document under "data", and fills the account's fight
 * power through a two-step login chain. Register routes the ranking module to Handle and the
 * ranking-data module to HandleRankingData. A login-tagged, successful own-place reply ("28_2")
 * makes OnOwnPlace ask for the fight page that holds that place, with the same tag. OnPage then
 * finds the account's entry on that page and copies its score into the fight power field. Replies
 * without the login tag are stored and do nothing else.
 */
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

// Reply actions tested by Handle (1 and 2) and by HandleRankingData (5).
constexpr int32_t kPageReply = 1;
constexpr int32_t kOwnPlaceReply = 2;
constexpr int32_t kArtifactReply = 5;

// The rankType of each list of module 28 (ordinal 4 is not used).
struct RankType {
    RankingList list;
    const char* name;
    int ordinal;
};
// RequestRanking scans this table in a line. Lists that are missing from it fall through to the
// requests of their own modules.
constexpr RankType kRankTypes[] = {
    {RankingList::Level, "LEVEL", 0},       {RankingList::Fight, "FIGHT", 1},
    {RankingList::Corps, "CORPS", 2},       {RankingList::Guard, "GUARD", 3},
    {RankingList::KillHero, "KILLHERO", 5},
};

// A ranking entry's "id" and the player id name the same player whether the
// game writes them as numbers or as texts.
bool SamePlayer(const Json::Value& entryId, const Json::Value& playerId) {
    // An empty id never counts as a match, so an entry and a player that both lack an id are not
    // taken as the same player.
    const std::string id = IdOf(entryId);
    return !id.empty() && id == IdOf(playerId);
}

}  // namespace

Rankings::Rankings(ActivityContext context) : context_(context) {}

bool Rankings::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kRankings, [this](const RECVSTRCT& m) { Handle(m); });
    ok &= tables.Module(module::kRankingData, [this](const RECVSTRCT& m) { HandleRankingData(m); });
    return ok;
}

void Rankings::HandleRankingData(const RECVSTRCT& message) {
    if (message.action != kArtifactReply) return;
    MakePath(context_.host.Document(), {"data", "66_5"}) = ReadReply(message).json;
}

bool Rankings::RequestRanking(RankingList list, int32_t page) {
    ActivityHost& host = context_.host;
    // The comparison uses enum order: any LoginState that sorts at or after LoggedIn counts as
    // logged in.
    if (int(host.LoginState()) < int(LoginState::LoggedIn)) return false;
    for (const RankType& type : kRankTypes) {
        if (type.list != list) continue;
        const std::string body = Format(R"({"page":%d,"rankType":{"name":"%s","ordinal":%d}})",
                                        page, type.name, type.ordinal);
        // The page and the own place are asked for with the same body. The own-place request
        // carries no login tag, so its reply starts no chain.
        host.SendRequest("28_1", body);
        host.SendRequest("28_2", body);
        return true;
    }
    // These lists have no rankType. Each one sends its own request, and the call still returns
    // true.
    if (list == RankingList::DemonMerit)
        host.SendRequest("68_4", Format(R"({"pageIndex":%d})", page));
    if (list == RankingList::Vip) host.SendRequest("24_6", "");
    if (list == RankingList::Artifact) host.SendRequest("66_5", "");
    return true;
}

void Rankings::Handle(const RECVSTRCT& message) {
    if (message.action == kPageReply) OnPage(message);
    if (message.action == kOwnPlaceReply) OnOwnPlace(message);
}

void Rankings::OnOwnPlace(const RECVSTRCT& message) {
    ActivityHost& host = context_.host;
    const Reply reply = ReadReply(message);
    MakePath(host.Document(), {"data", "28_2"}) = reply.json;
    // Every reply is stored, but only a successful reply from the login chain goes on. The page
    // index starts at 0: place 1 to 10 gives page 0, and place 23 gives (23−1)/10 = page 2.
    if (message.requestTag != kLoginTag || reply.code != 0) return;
    const int32_t place = AsInt(reply.Content("fight"));
    // A place below 1 (missing, zero or negative) means there is no ranked place to look up.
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
        // Entries that are not objects are skipped. The first entry that matches sets the field
        // and refreshes its status line, and the loop stops there.
        if (!entry.isObject() || !SamePlayer(entry["id"], playerId)) continue;
        host.PlayerField(field::kFightPower) = entry["score"];
        host.UpdateStatus(field::kFightPower);
        return;
    }
}

}  // namespace wz3

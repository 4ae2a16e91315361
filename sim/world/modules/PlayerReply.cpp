/*
 * Helpers shared by the module handlers: they build the game's {"code"} and {"code","content"}
 * reply texts, run a request against the account held by the request's connection, and build a
 * server's fight ranking. AnswerPlayer and ChangePlayer both regain stamina and begin the reward
 * day before the handler's callback runs, so each handler sees an up-to-date player.
 * ChangePlayer's callback edits the held account and fills a PlayerChange through Refuse or
 * Answer.
 */
#include "world/modules/PlayerReply.h"

#include <algorithm>

#include "protocol/Json.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/Stamina.h"

namespace wz3::sim {

std::string CodeReply(int32_t code) {
    Json::Value reply(Json::objectValue);
    reply["code"] = code;
    return JsonCompact(reply);
}

std::string ContentReply(const Json::Value& content) {
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["content"] = content;
    return JsonCompact(reply);
}

// The account is copied inside WithAccount and answer runs only after WithAccount returns, so
// answer can consult other accounts, as the ranking does.
void AnswerPlayer(SimWorld& world, const SimRequest& request, SimReplier& replier,
                  const std::function<std::string(const SimAccount&)>& answer) {
    SimAccount account;
    const int64_t now = world.clock().NowMs();
    const int64_t day = LocalDay(world.clock());
    if (!world.accounts().WithAccount(request.connection, [&](SimAccount& held) {
            RegainStamina(held.player, now);
            BeginRewardDay(held.player, day);
            account = held;
        }))
        return;
    replier.Reply(answer(account));
}

void ChangePlayer(SimWorld& world, const SimRequest& request, SimReplier& replier,
                  const std::function<void(SimAccount&, PlayerChange&)>& change) {
    PlayerChange out;
    const int64_t now = world.clock().NowMs();
    const int64_t day = LocalDay(world.clock());
    if (!world.accounts().WithAccount(request.connection, [&](SimAccount& held) {
            RegainStamina(held.player, now);
            BeginRewardDay(held.player, day);
            // If change calls neither Refuse nor Answer, the reply stays empty text with envelope
            // code 0.
            change(held, out);
        }))
        return;
    // The reply goes out first, then the pushes in the order change queued them.
    replier.Reply(out.reply, out.code);
    for (const WireMessage& push : out.pushes) replier.Send(push);
}

void Refuse(PlayerChange& out, int32_t code) {
    out.reply = CodeReply(code);
    out.code = code;
}

void Answer(PlayerChange& out, const Json::Value& content) {
    out.reply = ContentReply(content);
    out.code = 0;
}

std::vector<SimAccount> ServerRanking(SimWorld& world, const std::string& server) {
    std::vector<SimAccount> ranked = world.accounts().OnServer(server);
    // Accounts without a character are dropped before sorting.
    std::erase_if(ranked, [](const SimAccount& a) { return !a.hasRole; });
    // stable_sort keeps the OnServer order among equal fight power, so two characters of power 500
    // keep their book order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const SimAccount& a, const SimAccount& b) {
        return a.player.FightPower() > b.player.FightPower();
    });
    return ranked;
}

Json::Value RankEntry(const SimAccount& account, int rank) {
    Json::Value entry(Json::objectValue);
    entry["id"] = Json::Int64(account.player.id);
    entry["name"] = account.player.name;
    entry["level"] = account.player.level;
    entry["score"] = Json::Int64(account.player.FightPower());
    entry["rank"] = rank;
    entry["corpsName"] = account.player.corpsName;
    entry["country"]["name"] = account.player.country;
    return entry;
}

}  // namespace wz3::sim

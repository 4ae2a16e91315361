// Modules 28 and 66: the ranking lists of the player's game server.
//   "28_1" {"page":N,"rankType":{"name":T,...}} -> page N (from 0, ten entries
//          a page) of ranking T: {"code":0,"content":{"ranks":[entries],"count":N}}
//          LEVEL by level, FIGHT by fight power (entries "id","name","level",
//          "score","rank","corpsName","country"); CORPS the corps of the
//          server by their members' levels ("corpsName","corpsLevel",
//          "buildLevel","country","corpsCount","rank"); GUARD and KILLHERO
//          hold no records in this world: empty. A page past the end is empty.
//   "28_2" (same body) -> the player's own place: {"code":0,"content":{"fight":
//          place in the fight ranking,"rank": place in ranking T (0: not in it),
//          "ranks":[the fight entries from two above to two below it]}}
//   "66_5" -> the artifact ranking: {"code":0,"content":{"ranks":[]}}; nobody
//          of this world has an artifact.

#include <algorithm>
#include <map>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 28;
constexpr int32_t kPage = 1;
constexpr int32_t kOwnPlace = 2;
constexpr int32_t kArtifactModule = 66;
constexpr int32_t kArtifacts = 5;
constexpr int kPageSize = 10;
constexpr int kNeighbours = 2;

struct Asked {
    int page = 0;
    std::string type = "FIGHT";
};

Asked Read(const std::string& body) {
    const Json::Value request = ParseJson(body);
    Asked asked;
    if (!request.isObject()) return asked;
    asked.page = std::max(0, AsInt(request["page"]));
    const Json::Value& type = request["rankType"]["name"];
    if (type.isString()) asked.type = type.asString();
    return asked;
}

// The entries of one ranking, best first, and the place of `self` in it.
Json::Value Ranking(SimWorld& world, const SimAccount& self, const std::string& type, int& own) {
    own = 0;
    Json::Value entries(Json::arrayValue);
    std::vector<SimAccount> ranked = ServerRanking(world, self.server);
    if (type == "LEVEL") {
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const SimAccount& a, const SimAccount& b) {
                             return a.player.level > b.player.level;
                         });
    }
    if (type == "LEVEL" || type == "FIGHT") {
        for (size_t i = 0; i < ranked.size(); ++i) {
            if (ranked[i].AccountText() == self.AccountText()) own = int(i) + 1;
            entries.append(RankEntry(ranked[i], int(i) + 1));
        }
        return entries;
    }
    if (type != "CORPS") return entries;
    struct Corps {
        int64_t levels = 0;
        int members = 0;
        std::string country;
    };
    std::map<std::string, Corps> corps;
    for (const SimAccount& a : ranked) {
        if (a.player.corpsName.empty()) continue;
        Corps& c = corps[a.player.corpsName];
        c.levels += a.player.level;
        ++c.members;
        c.country = a.player.country;
    }
    std::vector<std::pair<std::string, Corps>> sorted(corps.begin(), corps.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.levels > b.second.levels;
    });
    for (size_t i = 0; i < sorted.size(); ++i) {
        const auto& [name, c] = sorted[i];
        if (name == self.player.corpsName) own = int(i) + 1;
        Json::Value entry(Json::objectValue);
        entry["rank"] = int(i) + 1;
        entry["corpsName"] = name;
        entry["corpsLevel"] = int(1 + c.levels / 100);
        entry["buildLevel"] = Json::Int64(c.levels / 10);
        entry["country"]["name"] = c.country;
        entry["corpsCount"] = c.members;
        entries.append(entry);
    }
    return entries;
}

}  // namespace

void RegisterRankingModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kPage && request.action != kOwnPlace) return;
        AnswerPlayer(world, request, replier, [&world, &request](const SimAccount& self) {
            const Asked asked = Read(request.body);
            int own = 0;
            const Json::Value entries = Ranking(world, self, asked.type, own);
            const int count = int(entries.size());
            Json::Value content(Json::objectValue);
            Json::Value ranks(Json::arrayValue);
            if (request.action == kOwnPlace) {
                int fight = 0;
                const Json::Value fights = Ranking(world, self, "FIGHT", fight);
                content["fight"] = fight;
                content["rank"] = own;
                const int at = fight > 0 ? fight - 1 : int(fights.size());
                const int last = std::min(int(fights.size()) - 1, at + kNeighbours);
                for (int i = std::max(0, at - kNeighbours); i <= last; ++i)
                    ranks.append(fights[Json::ArrayIndex(i)]);
            } else {
                content["count"] = count;
                const int first = asked.page * kPageSize;
                for (int i = first; i < std::min(count, first + kPageSize); ++i)
                    ranks.append(entries[Json::ArrayIndex(i)]);
            }
            content["ranks"] = ranks;
            return ContentReply(content);
        });
    });
    world.modules().Register(kArtifactModule,
                             [&world](const SimRequest& request, SimReplier& replier) {
                                 if (request.action != kArtifacts) return;
                                 AnswerPlayer(world, request, replier, [](const SimAccount&) {
                                     Json::Value content(Json::objectValue);
                                     content["ranks"] = Json::Value(Json::arrayValue);
                                     return ContentReply(content);
                                 });
                             });
}

}  // namespace wz3::sim

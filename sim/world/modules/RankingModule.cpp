// Module 28: ranking lists, all by fight power in the simulated world.
//   "28_1" {"page":N,...} -> page N (from 0, ten entries a page) of the
//                            ranking: {"code":0,"content":{"ranks":[entries],"count":N}}
//   "28_2" -> the player's own place: {"code":0,"content":{"fight":place,
//             "ranks":[the entries from two above to two below it]}}

#include <algorithm>

#include "protocol/Json.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 28;
constexpr int32_t kPage = 1;
constexpr int32_t kOwnPlace = 2;
constexpr int kPageSize = 10;
constexpr int kNeighbours = 2;

int RequestedPage(const std::string& body) {
    const Json::Value request = ParseJson(body);
    return request.isObject() ? std::max(0, AsInt(request["page"])) : 0;
}
}  // namespace

void RegisterRankingModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kPage && request.action != kOwnPlace) return;
        AnswerPlayer(world, request, replier, [&world, &request](const SimAccount& self) {
            const std::vector<SimAccount> ranked = ServerRanking(world, self.server);
            const int count = int(ranked.size());
            Json::Value content(Json::objectValue);
            int first = RequestedPage(request.body) * kPageSize;
            int last = std::min(count, first + kPageSize) - 1;
            if (request.action == kOwnPlace) {
                const auto own = std::find_if(
                    ranked.begin(), ranked.end(),
                    [&](const SimAccount& a) { return a.AccountText() == self.AccountText(); });
                const int at = int(own - ranked.begin());
                first = std::max(0, at - kNeighbours);
                last = std::min(count - 1, at + kNeighbours);
                content["fight"] = at < count ? at + 1 : 0;
            } else {
                content["count"] = count;
            }
            Json::Value ranks(Json::arrayValue);
            for (int i = first; i <= last; ++i) ranks.append(RankEntry(ranked[size_t(i)], i + 1));
            content["ranks"] = ranks;
            return ContentReply(content);
        });
    });
}

}  // namespace wz3::sim

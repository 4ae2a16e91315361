// Module 28: ranking lists, all by fight power in the simulated world.
//   "28_1" -> a page of the ranking: {"code":0,"content":{"ranks":[entries]}}
//   "28_2" -> the player's own place: the entries from two above to two below it

#include <algorithm>

#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 28;
constexpr int32_t kPage = 1;
constexpr int32_t kOwnPlace = 2;
constexpr int kPageSize = 20;
constexpr int kNeighbours = 2;
}  // namespace

void RegisterRankingModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        if (request.action != kPage && request.action != kOwnPlace) return;
        AnswerPlayer(world, request, replier, [&world, &request](const SimAccount& self) {
            const std::vector<SimAccount> ranked = ServerRanking(world, self.server);
            int first = 0;
            int last = std::min(int(ranked.size()), kPageSize) - 1;
            if (request.action == kOwnPlace) {
                const auto own = std::find_if(
                    ranked.begin(), ranked.end(),
                    [&](const SimAccount& a) { return a.AccountText() == self.AccountText(); });
                const int at = int(own - ranked.begin());
                first = std::max(0, at - kNeighbours);
                last = std::min(int(ranked.size()) - 1, at + kNeighbours);
            }
            Json::Value ranks(Json::arrayValue);
            for (int i = first; i <= last; ++i) ranks.append(RankEntry(ranked[size_t(i)], i + 1));
            Json::Value content(Json::objectValue);
            content["ranks"] = ranks;
            return ContentReply(content);
        });
    });
}

}  // namespace wz3::sim

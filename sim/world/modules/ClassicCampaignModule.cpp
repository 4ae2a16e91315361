// Module 62: classic campaigns (经典战役). The stages of "killHero.KillHeroStage"
// hold twelve points each ("killHero.KillHeroPoint", ids stage * 100 + 1..12);
// a player clears them in order by hand, a new point holding out against the
// first try, and hangs up on a cleared point with fights of the day (ten):
// one round of the hang-up ends every minute (the world's pace) and leaves a
// chest.
//   "62_1" -> status: {"code":0,"content":{"actionPoint":fights left,"stages":{"<stage>":
//             {"points":{"<point>":{"pointId","stageId"}}}}}}: the cleared points, and
//             the stage of the next point (without points while none is cleared)
//   "62_2" {"pointId","stageId"}
//          -> fight the next point by hand: {"code":0,"content":{"battleResult":{"name":
//             "ATTACKER" (won) or "DEFENDER"},"rewardResults":[silver] (won)}}; -1 for
//             a point that is not the next, -16 without fights left
//   "62_5" {"count","pointId","stageId"}
//          -> hang up `count` rounds on a cleared point: {"code":0}; -1 for a point not
//             cleared or while hanging up, -16 for more fights than left
//   "62_6" -> hang-up state: {"code":0,"content":{"autoChests":[[silver] per round ended
//             since the last look],"cooltime":seconds to the next round, 0 when done}}
// The campaign is the player's (SimPlayer::classic): the control port shows it
// and may set the newest point cleared.

#include <algorithm>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {
constexpr int32_t kModule = 62;
constexpr int32_t kStatus = 1;
constexpr int32_t kHandFight = 2;
constexpr int32_t kHangUp = 5;
constexpr int32_t kHangUpState = 6;

constexpr int32_t kRefused = -1;
constexpr int32_t kNoFights = -16;

constexpr int kFightsPerDay = 10;
constexpr int kPointsPerStage = 12;
constexpr int64_t kWinSilver = 300;
constexpr int64_t kChestSilver = 100;

using Campaign = SimClassic;

int NextPoint(int cleared) {
    if (cleared == 0) return 101;
    return cleared % 100 < kPointsPerStage ? cleared + 1 : (cleared / 100 + 1) * 100 + 1;
}

Json::Value PointEntry(int point) {
    Json::Value entry(Json::objectValue);
    entry["pointId"] = point;
    entry["stageId"] = point / 100;
    return entry;
}

Json::Value Status(const Campaign& c) {
    Json::Value content(Json::objectValue);
    content["actionPoint"] = c.fightsLeft;
    Json::Value& stages = content["stages"] = Json::Value(Json::objectValue);
    for (int point = NextPoint(0); point <= c.cleared; point = NextPoint(point))
        stages[std::to_string(point / 100)]["points"][std::to_string(point)] = PointEntry(point);
    const std::string next = std::to_string(NextPoint(c.cleared) / 100);
    if (!stages.isMember(next)) stages[next]["points"] = Json::Value(Json::objectValue);
    return content;
}

int PointOf(const std::string& body) {
    const Json::Value request = ParseJson(body);
    return request.isObject() ? AsInt(request["pointId"]) : 0;
}

// The rounds of the hang-up that have ended by `now`.
void Advance(Campaign& c, int64_t now, int64_t roundMs) {
    while (c.roundsLeft > 0 && now >= c.nextRoundMs) {
        --c.roundsLeft;
        ++c.rounds;
        c.nextRoundMs += roundMs;
    }
}

void HandFight(SimPlayer& player, Campaign& c, const std::string& body, PlayerChange& out) {
    if (PointOf(body) != NextPoint(c.cleared)) return Refuse(out, kRefused);
    if (c.fightsLeft < 1) return Refuse(out, kNoFights);
    --c.fightsLeft;
    const bool won = c.triesAtNext++ > 0;
    Json::Value content(Json::objectValue);
    content["battleResult"]["name"] = won ? "ATTACKER" : "DEFENDER";
    if (won) {
        c.cleared = NextPoint(c.cleared);
        c.triesAtNext = 0;
        content["rewardResults"].append(ChangeSilver(player, kWinSilver));
    }
    Answer(out, content);
}

void HangUp(Campaign& c, const std::string& body, int64_t now, int64_t roundMs,
            PlayerChange& out) {
    const Json::Value request = ParseJson(body);
    const int count = request.isObject() ? AsInt(request["count"]) : 0;
    const int point = PointOf(body);
    if (point < NextPoint(0) || point > c.cleared || c.roundsLeft > 0 || count < 1)
        return Refuse(out, kRefused);
    if (count > c.fightsLeft) return Refuse(out, kNoFights);
    c.fightsLeft -= count;
    c.roundsLeft = count;
    c.nextRoundMs = now + roundMs;
    out.reply = CodeReply(0);
}

void State(SimPlayer& player, Campaign& c, int64_t now, int64_t roundMs, PlayerChange& out) {
    Advance(c, now, roundMs);
    Json::Value content(Json::objectValue);
    content["autoChests"] = Json::Value(Json::arrayValue);
    for (; c.rounds > 0; --c.rounds, ++c.chests)
        content["autoChests"].append(Json::Value(Json::arrayValue))
            .append(ChangeSilver(player, kChestSilver));
    content["cooltime"] = c.roundsLeft > 0 ? Json::Int64((c.nextRoundMs - now + 999) / 1000) : 0;
    Answer(out, content);
}

}  // namespace

void RegisterClassicCampaignModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            Campaign& c = account.player.classic;
            if (const int64_t day = LocalDay(world.clock()); c.day != day) {
                c.day = day;
                c.fightsLeft = kFightsPerDay;
            }
            const int64_t now = world.clock().NowMs();
            const int64_t roundMs = int64_t(world.pace().classicRoundSeconds) * 1000;
            switch (request.action) {
                case kStatus:
                    return Answer(out, Status(c));
                case kHandFight:
                    return HandFight(account.player, c, request.body, out);
                case kHangUp:
                    return HangUp(c, request.body, now, roundMs, out);
                case kHangUpState:
                    return State(account.player, c, now, roundMs, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim

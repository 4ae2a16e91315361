// Module 39: event activities (精彩活动). Requests of a logged-in player:
//   "39_1"  -> the event list {"code":0,"content":[fishing, daily event]}: fishing
//              (9052) with "flag" (a line is out), "contents":{"time":now,"endTime":catch due};
//              the daily event (9101) with "rewards":[{"index","canDraw","drawed"}]
//   "39_2"  {"activityId":9101,"index":i} -> {"code":0,"content":{"costs":[],"rewards":[..]}};
//              -1 taken or not yet reached
//   "39_15" {"activityId":9052,..} -> casts a line (the catch two hours later): {"code":0};
//              -1 while a line is out
//   "39_21" -> {"code":0}; "39_19" -> the catch {"code":0,"content":{"reward":[..]}}; -1 not due
//   "39_30" "9057" -> the lucky house: {"code":0,"content":{"activityId":9057,"total":
//              [{"id":29..40,"index","bought"}],"freeTurnTime":free turns left,
//              "beginState":bool,"remainTime":0,"lastFreshTime":{"time":ms}}};
//              any other activity is closed: {"code":-1}
//   "39_31" "9057" -> begins the free turn: {"code":0}; -1 none left
//   "39_29" {"activityId":9057,"index":i} -> buys card i: {"code":0,"content":
//              {"costAndRewards":{"costs":[],"rewards":[..]}}}; -1 bought
//   "39_28" "9057" -> refreshes the cards once the last refresh is 59 minutes back: {"code":0}; -1
//   "39_35" {"activityId":9065} -> the card flip {"code":0,"content":{"cardTimes":flips left,
//              "refreshTimes":reshuffles left,"cards":[{"index","turned"}]}}
//   "39_36" {"activityId":9065,"index":i} -> {"code":0,"content":{"results":[..]}}; -1
//   "39_37" {"activityId":9065} -> deals the cards again: {"code":0}; -1

#include <string>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

// All four activity ids sit in one request module; the action number, not the activity id in the
// body, picks the handler below.
constexpr int32_t kModule = 39;
constexpr int32_t kFishing = 9052;
constexpr int32_t kLuckyHouse = 9057;
constexpr int32_t kDailyEvent = 9101;
constexpr int32_t kClosed = -1;
constexpr int32_t kRefused = -1;
// A cast line becomes collectable two hours later (7,200,000 ms).
constexpr int64_t kCatchMs = 2 * 3600000;
// Fifty-nine minutes; a refresh needs strictly more time than this since the last one, so at
// exactly 3,540,000 ms it is still refused.
constexpr int64_t kRefreshAfterMs = 3540000;
// Used only to backdate a lucky house that has never been refreshed, making the first refresh
// possible at once.
constexpr int64_t kHourMs = 3600000;
constexpr int64_t kCatchSilver = 800;
// One silver amount per daily reward; the array's size also gives the reward count, here two, with
// index 1 held back until VIP 1.
constexpr int64_t kEventSilver[] = {1500, 3000};
constexpr int32_t kFlipsPerDay = 3;
constexpr int32_t kReshufflesPerDay = 1;
constexpr int32_t kCards = 6;
constexpr int64_t kCardSilver = 200;
constexpr int32_t kFirstLuckyCard = 29;
constexpr int64_t kLuckySilver = 300;

// A body that is not an object, or has no "index", yields -1, which every caller refuses as out of
// range.
int32_t IndexOf(const std::string& body) {
    const Json::Value json = ParseJson(body);
    return json.isObject() ? AsInt(json.get("index", Json::Value(-1))) : -1;
}

// Wraps one gain entry in an array, the shape the reward and result fields expect.
Json::Value One(const Json::Value& entry) {
    Json::Value list(Json::arrayValue);
    list.append(entry);
    return list;
}

// The list always has exactly two entries, fishing first and the daily event second, whatever the
// player's state.
Json::Value EventList(const SimPlayer& player, int64_t now) {
    Json::Value list(Json::arrayValue);
    Json::Value fishing(Json::objectValue);
    fishing["id"] = kFishing;
    fishing["name"] = "钓鱼";
    fishing["flag"] = player.fishing;
    fishing["contents"]["time"] = Json::Int64(now);
    // Stays at the last cast's due time after the catch is taken; "flag" alone tells whether a
    // line is out.
    fishing["contents"]["endTime"] = Json::Int64(player.fishingEndMs);
    list.append(fishing);

    Json::Value event(Json::objectValue);
    event["id"] = kDailyEvent;
    event["name"] = "每日登录有礼";
    for (int32_t i = 0; i < int32_t(std::size(kEventSilver)); ++i) {
        Json::Value reward(Json::objectValue);
        reward["index"] = i;
        // The second reward needs VIP 1.
        reward["canDraw"] = i == 0 || player.vip >= 1;
        // Read from the per-day state, so a reward shows as taken only for gifts drawn that day.
        reward["drawed"] = player.today.eventGifts.contains(i);
        event["rewards"].append(reward);
    }
    list.append(event);
    return list;
}

Json::Value LuckyHouse(const SimPlayer& player) {
    Json::Value content(Json::objectValue);
    content["activityId"] = kLuckyHouse;
    const SimLuckyHouse& house = player.luckyHouse;
    for (size_t i = 0; i < house.bought.size(); ++i) {
        Json::Value card(Json::objectValue);
        card["id"] = kFirstLuckyCard + int32_t(i);
        card["index"] = int32_t(i);
        card["bought"] = bool(house.bought[i]);
        content["total"].append(card);
    }
    content["freeTurnTime"] = player.today.luckyFreeTurns;
    content["beginState"] = house.begun;
    content["remainTime"] = 0;
    content["lastFreshTime"]["time"] = Json::Int64(house.lastRefreshMs);
    return content;
}

Json::Value Cards(const SimPlayer& player) {
    Json::Value content(Json::objectValue);
    // Flips and reshuffles left are the daily limits minus what the day has used, e.g. one flip
    // done leaves 3 - 1 = 2.
    content["cardTimes"] = kFlipsPerDay - player.today.cardFlips;
    content["refreshTimes"] = kReshufflesPerDay - player.today.cardReshuffles;
    for (int32_t i = 0; i < kCards; ++i) {
        Json::Value card(Json::objectValue);
        card["index"] = i;
        // The size check keeps a shorter vector from being read past its end; missing cards count
        // as unturned.
        card["turned"] = size_t(i) < player.today.cardsTurned.size() && player.today.cardsTurned[i];
        content["cards"].append(card);
    }
    return content;
}

// Action 15 casts, 21 answers success without changing anything, and any other action (19 here)
// collects the catch.
void Fishing(int32_t action, SimPlayer& player, int64_t now, PlayerChange& out) {
    if (action == 15) {
        if (player.fishing) return Refuse(out, kRefused);
        player.fishing = true;
        player.fishingEndMs = now + kCatchMs;
        return Answer(out, Json::Value(true));
    }
    if (action == 21) return Answer(out, Json::Value(true));
    // Collecting needs a line out and the due time reached: cast at t, a collect at t + 7,199,999
    // ms is refused, at t + 7,200,000 ms it pays 800 silver.
    if (!player.fishing || now < player.fishingEndMs) return Refuse(out, kRefused);
    player.fishing = false;
    Json::Value content(Json::objectValue);
    content["reward"] = One(ChangeSilver(player, kCatchSilver));
    Answer(out, content);
}

void EventGift(const SimRequest& request, SimPlayer& player, PlayerChange& out) {
    const int32_t index = IndexOf(request.body);
    // The same rules EventList shows as "canDraw" and "drawed" are enforced here, so a listed
    // reward and a refused draw agree.
    if (index < 0 || index >= int32_t(std::size(kEventSilver)) ||
        player.today.eventGifts.contains(index) || (index > 0 && player.vip < 1))
        return Refuse(out, kRefused);
    player.today.eventGifts.insert(index);
    Json::Value content(Json::objectValue);
    content["costs"] = Json::Value(Json::arrayValue);
    content["rewards"] = One(ChangeSilver(player, kEventSilver[index]));
    Answer(out, content);
}

void CardFlip(const SimRequest& request, SimPlayer& player, PlayerChange& out) {
    std::vector<bool>& turned = player.today.cardsTurned;
    // Grows the day's vector to six cards before any indexing; existing flags are kept, only new
    // slots start unturned.
    turned.resize(kCards, false);
    if (request.action == 35) return Answer(out, Cards(player));
    if (request.action == 37) {
        if (player.today.cardReshuffles >= kReshufflesPerDay) return Refuse(out, kRefused);
        ++player.today.cardReshuffles;
        // A reshuffle clears the turned cards but leaves the flip count, so flips already used
        // that day stay spent.
        turned.assign(kCards, false);
        return Answer(out, Json::Value(true));
    }
    const int32_t index = IndexOf(request.body);
    if (player.today.cardFlips >= kFlipsPerDay || index < 0 || index >= kCards || turned[index])
        return Refuse(out, kRefused);
    ++player.today.cardFlips;
    turned[index] = true;
    Json::Value content(Json::objectValue);
    // Pays by position: index 0 gives 200 silver, index 5 gives 200 × 6 = 1,200.
    content["results"] = One(ChangeSilver(player, kCardSilver * (index + 1)));
    Answer(out, content);
}

void LuckyHouseTurn(const SimRequest& request, SimPlayer& player, int64_t now,
                    PlayerChange& out) {
    SimLuckyHouse& house = player.luckyHouse;
    // A house never refreshed is dated one hour back, so now minus it is 3,600,000 ms, above the
    // 59-minute limit, and the first refresh succeeds at once.
    if (house.lastRefreshMs == 0) house.lastRefreshMs = now - kHourMs;
    switch (request.action) {
        case 30:
            // The body is a bare activity id rather than an object; any id but 9057 gets -1.
            if (AsInt(ParseJson(request.body)) != kLuckyHouse) return Refuse(out, kClosed);
            return Answer(out, LuckyHouse(player));
        case 31:
            // One free turn can be begun while the house is not already begun, and each begin
            // spends one of the day's turns.
            if (player.today.luckyFreeTurns < 1 || house.begun) return Refuse(out, kRefused);
            --player.today.luckyFreeTurns;
            house.begun = true;
            return Answer(out, Json::Value(true));
        case 28:
            if (now - house.lastRefreshMs <= kRefreshAfterMs) return Refuse(out, kRefused);
            // Clears every bought flag but keeps the card count; the begun state is left as it
            // was.
            house.bought.assign(house.bought.size(), false);
            house.lastRefreshMs = now;
            return Answer(out, Json::Value(true));
        // Action 29, buying a card, is the only action routed here that reaches this branch.
        default: {
            const int32_t index = IndexOf(request.body);
            if (index < 0 || size_t(index) >= house.bought.size() || house.bought[index])
                return Refuse(out, kRefused);
            house.bought[index] = true;
            Json::Value content(Json::objectValue);
            content["costAndRewards"]["costs"] = Json::Value(Json::arrayValue);
            content["costAndRewards"]["rewards"] =
                One(ChangeSilver(player, kLuckySilver * (index % 4 + 1)));
            return Answer(out, content);
        }
    }
}

}  // namespace

void RegisterEventModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        // Read once per request, before the player is changed, so every check and timestamp in one
        // request uses the same instant.
        const int64_t now = world.clock().NowMs();
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            SimPlayer& player = account.player;
            switch (request.action) {
                case 1:
                    return Answer(out, EventList(player, now));
                case 2:
                    return EventGift(request, player, out);
                case 15:
                case 19:
                case 21:
                    return Fishing(request.action, player, now, out);
                case 28:
                case 29:
                case 30:
                case 31:
                    return LuckyHouseTurn(request, player, now, out);
                case 35:
                case 36:
                case 37:
                    return CardFlip(request, player, out);
                // Actions outside the listed groups get -1 without touching the player.
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim

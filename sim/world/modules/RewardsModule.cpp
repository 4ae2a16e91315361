// The free and cheap rewards of a game day, each once a day (world/RewardDay.h):
//   "11_1"  -> shake the money tree for silver (10 gold): {"code":0,"content":
//              {"exchange":{"copperCount":n},"costAndReward":{"costs":[..],"rewards":[..]}}};
//              -1 after 10 shakes, -105 without the gold
//   "11_2"  -> the same for jade (20 gold): "jadeCount"
//   "11_29" -> the god dew: {"code":0,"content":{"rewardResults":[one "神露" item]}}; -1 taken
//   "11_13" -> the treasure bowl: {"code":0,"content":{"rewardResult":[5000 silver]}}; -1 taken
//   "16_1"  -> the gift list {"code":0,"content":{"globals":[..]}}
//   "16_2"  {"giftId":id} -> {"code":0,"content":[silver]}; -1 drawn or not for this VIP level
//   "17_1"  -> the mail box {"code":0,"content":{"receives":[{"id","readed","drawed",
//              "groupTarget":{"target":"PLAYER"}}]}}; one new mail with silver each day
//   "17_6"  {"mailId",..} -> read: {"code":0}
//   "17_4"  {"mailId",..} -> the attachment: {"code":0,"content":[silver]}; -1 taken
//   "17_7"  {"targets":[ids]} -> deletes those whose attachment is taken: {"code":0,"content":true}
//   "18_2"  -> sign in: {"code":0}; -1 signed in today
//   "24_5"  -> VIP welfare (10 gold per VIP level, 5 without): {"code":0,"content":[gold]}; -1 taken
//   "24_6"  -> {"code":0,"content":{"vip":level,"welfare":bool}}
//   "25_2"  {"amount":n,"id":"10012"} -> n fireworks for 100 coupons each;
//           {"amount":n,"id":"10202"} -> n bag expansions for 50 honour each:
//              {"code":0,"content":{"costResults":[..],"rewardResults":[item]}}; -105 short
//   "43_2"  "level" -> lights the dragon ball of that level (11 and up, once): {"code":0}; -1
//   "56_1"  -> missed rewards {"code":0,"content":{"dungeon":1,"boss":0,"arena":2}} (all 0 once
//              reclaimed); "56_2" [names] -> {"code":0,"content":[1000 silver per name]}; -1

#include <string>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/RewardDay.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

namespace known = datagen::known;

// -1 covers every refusal that is not a shortage of currency: a reward already taken, the day's
// shakes used up, an unknown action or an unusable body; -105 is used only where a wallet cannot
// pay.
constexpr int32_t kRefused = -1;
constexpr int32_t kShort = -105;
// The limit is counted separately for copper and jade, since Shake picks today.copperShakes or
// today.jadeShakes, so a player can shake ten times for each in a day.
constexpr int32_t kShakesPerDay = 10;
constexpr int64_t kCopperShakeGold = 10;
constexpr int64_t kCopperShakeSilver = 3000;
constexpr int64_t kJadeShakeGold = 20;
constexpr int64_t kJadeShakeJade = 20;
constexpr int64_t kBowlSilver = 5000;
// The welfare gold is kWelfareGoldBase plus this per VIP level: VIP 0 gets 5 gold, VIP 3 gets 5 +
// 30 = 35.
constexpr int64_t kWelfareGoldPerVip = 10;
constexpr int64_t kWelfareGoldBase = 5;
constexpr int64_t kFireworksCoupons = 100;
constexpr int64_t kPackHonour = 50;
constexpr int32_t kFirstDragonBall = 11;
constexpr int64_t kMissedSilver = 1000;
// kMissed and kMissedCounts are read by the same index, with the loop bounded by the size of
// kMissed, so they must stay the same length and order: arena 2, boss 0, dungeon 1.
const char* const kMissed[] = {"arena", "boss", "dungeon"};
constexpr int32_t kMissedCounts[] = {2, 0, 1};

// A member of a request body; null when the body is no object or lacks it.
Json::Value MemberOf(const Json::Value& body, const char* name) {
    // Bodies that are arrays, numbers or unparsed text give null here, so callers treat them like
    // a body without the member.
    return body.isObject() ? body.get(name, Json::Value()) : Json::Value();
}

// An id member as text, whether sent as text or as a number.
std::string Member(const Json::Value& body, const char* name) {
    // A numeric id such as 42 becomes "42", so both forms compare equal to the text ids; any other
    // value gives an empty string.
    const Json::Value value = MemberOf(body, name);
    if (value.isString()) return value.asString();
    return value.isIntegral() ? std::to_string(AsInt64(value)) : std::string();
}

// Null entries are dropped, so the arrays carry only results that exist; if every entry is null
// the result is an empty array, not null.
Json::Value List(std::initializer_list<Json::Value> entries) {
    Json::Value list(Json::arrayValue);
    for (const Json::Value& entry : entries)
        if (!entry.isNull()) list.append(entry);
    return list;
}

// A once-a-day reward: refused when `taken`, else marked and answered.
void Once(bool& taken, PlayerChange& out, const std::function<Json::Value()>& give) {
    if (taken) return Refuse(out, kRefused);
    taken = true;
    Answer(out, give());
}

void Shake(SimPlayer& player, bool jade, PlayerChange& out) {
    int32_t& shakes = jade ? player.today.jadeShakes : player.today.copperShakes;
    const int64_t gold = jade ? kJadeShakeGold : kCopperShakeGold;
    // The daily limit is checked before the gold, so after ten shakes a player without gold gets
    // -1 rather than -105.
    if (shakes >= kShakesPerDay) return Refuse(out, kRefused);
    if (player.wallet.gold < gold) return Refuse(out, kShort);
    // The counter rises before the reply is built, so "copperCount" or "jadeCount" reports the new
    // total: the first shake of the day answers 1.
    ++shakes;
    Json::Value content(Json::objectValue);
    content["exchange"][jade ? "jadeCount" : "copperCount"] = shakes;
    // Copper shakes cost 10 gold for 3000 silver; jade shakes cost 20 gold for 20 jade.
    content["costAndReward"]["costs"] = List({ChangeGold(player, -gold)});
    content["costAndReward"]["rewards"] = List(
        {jade ? ChangeJade(player, kJadeShakeJade) : ChangeSilver(player, kCopperShakeSilver)});
    Answer(out, content);
}

void MoneyTree(const GameRules& rules, const SimRequest& request, SimPlayer& player,
               PlayerChange& out) {
    switch (request.action) {
        case 1:
        case 2:
            return Shake(player, request.action == 2, out);
        case 29:
            return Once(player.today.dew, out, [&] {
                Json::Value content(Json::objectValue);
                content["rewardResults"] =
                    List({GainItem(player, rules, std::string(known::kDewItem), 1)});
                return content;
            });
        case 13:
            return Once(player.today.treasureBowl, out, [&] {
                Json::Value content(Json::objectValue);
                content["rewardResult"] = List({ChangeSilver(player, kBowlSilver)});
                return content;
            });
        default:
            return Refuse(out, kRefused);
    }
}

void Gifts(const SimRequest& request, SimPlayer& player, PlayerChange& out) {
    // Only action 1 lists the gifts; every other action is treated as a draw.
    if (request.action == 1) {
        Json::Value content(Json::objectValue);
        content["globals"] = GiftList(player);
        return Answer(out, content);
    }
    const std::string id = Member(ParseJson(request.body), "giftId");
    for (const SimGiftPack& pack : kGiftPacks) {
        // A pack is skipped when its id differs, the VIP level is below its minimum or the id was
        // drawn today; if the loop ends without answering, the draw is refused with -1.
        if (id != pack.id || player.vip < pack.minVip || player.today.giftsDrawn.contains(id))
            continue;
        player.today.giftsDrawn.insert(id);
        return Answer(out, List({ChangeSilver(player, pack.silver)}));
    }
    Refuse(out, kRefused);
}

SimMail* FindMail(SimPlayer& player, const Json::Value& id) {
    for (SimMail& mail : player.mails)
        if (mail.id == AsInt64(id)) return &mail;
    return nullptr;
}

void Mail(const SimRequest& request, SimPlayer& player, PlayerChange& out) {
    const Json::Value body = ParseJson(request.body);
    // The mail is looked up before the switch for every action, but only reading (6) and drawing
    // (4) use it.
    SimMail* mail = FindMail(player, MemberOf(body, "mailId"));
    switch (request.action) {
        case 1: {
            Json::Value content(Json::objectValue);
            content["receives"] = Json::Value(Json::arrayValue);
            for (const SimMail& m : player.mails) {
                Json::Value entry(Json::objectValue);
                entry["id"] = Json::Int64(m.id);
                entry["title"] = "每日邮件";
                entry["readed"] = m.read;
                entry["drawed"] = m.drawn;
                entry["groupTarget"]["target"] = "PLAYER";
                content["receives"].append(entry);
            }
            return Answer(out, content);
        }
        case 6:
            if (!mail) return Refuse(out, kRefused);
            mail->read = true;
            return Answer(out, Json::Value(true));
        case 4:
            // An unknown id and an attachment already taken both give -1; the silver paid is the
            // mail's own amount.
            if (!mail || mail->drawn) return Refuse(out, kRefused);
            mail->drawn = true;
            return Answer(out, List({ChangeSilver(player, mail->silver)}));
        case 7:
            // Only mails whose attachment is drawn are removed; listed mails that are not drawn
            // stay, and the answer is true even if nothing was removed.
            for (const Json::Value& id : MemberOf(body, "targets"))
                std::erase_if(player.mails,
                              [&](const SimMail& m) { return m.drawn && m.id == AsInt64(id); });
            return Answer(out, Json::Value(true));
        default:
            return Refuse(out, kRefused);
    }
}

void Shop(const SimRequest& request, SimWorld& world, SimPlayer& player, PlayerChange& out) {
    const Json::Value body = ParseJson(request.body);
    const int32_t amount = AsInt(MemberOf(body, "amount"));
    const std::string article = Member(body, "id");
    // The action and amount are checked before the article id, so an amount of 0 or below is
    // refused with -1 whatever is being bought.
    if (request.action != 2 || amount < 1) return Refuse(out, kRefused);
    Json::Value content(Json::objectValue);
    if (article == "10012") {
        // The price scales with the amount: three fireworks need 300 coupons, checked against
        // wallet.gift before ChangeCoupons takes them.
        if (player.wallet.gift < kFireworksCoupons * amount) return Refuse(out, kShort);
        content["costResults"] = List({ChangeCoupons(player, -kFireworksCoupons * amount)});
        content["rewardResults"] =
            List({GainItem(player, world.rules(), std::string(known::kFireworksItem), amount)});
    } else if (article == "10202") {
        // Three bag expansions need 3 × 50 = 150 honour.
        if (player.wallet.honour < kPackHonour * amount) return Refuse(out, kShort);
        content["costResults"] = List({ChangeHonour(player, -kPackHonour * amount)});
        content["rewardResults"] =
            List({GainItem(player, world.rules(), std::string(known::kPackItem), amount)});
    } else {
        return Refuse(out, kRefused);
    }
    Answer(out, content);
}

void MissedRewards(const SimRequest& request, SimPlayer& player, PlayerChange& out) {
    if (request.action == 1) {
        Json::Value counts(Json::objectValue);
        for (size_t i = 0; i < std::size(kMissed); ++i)
            counts[kMissed[i]] = player.today.missedReclaimed ? 0 : kMissedCounts[i];
        return Answer(out, counts);
    }
    const Json::Value names = ParseJson(request.body);
    // The body must be a non-empty array; each element is counted but its content is not read.
    if (player.today.missedReclaimed || !names.isArray() || names.empty())
        return Refuse(out, kRefused);
    player.today.missedReclaimed = true;
    // The silver is 1000 for each array element: ["arena","dungeon"] pays 2000, and the day is
    // then marked reclaimed.
    Answer(out, List({ChangeSilver(player, kMissedSilver * int64_t(names.size()))}));
}

void Register(SimWorld& world, int32_t module,
              std::function<void(const SimRequest&, SimPlayer&, PlayerChange&)> answer) {
    // The world is captured by reference, so it must outlive the registered handlers; ChangePlayer
    // finds the request's account, and the handler sees only its player and the change to fill.
    world.modules().Register(module, [&world, answer](const SimRequest& request,
                                                      SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            answer(request, account.player, out);
        });
    });
}

}  // namespace

void RegisterRewardsModule(SimWorld& world) {
    Register(world, 11, [&world](const SimRequest& r, SimPlayer& p, PlayerChange& out) {
        MoneyTree(world.rules(), r, p, out);
    });
    Register(world, 16, Gifts);
    Register(world, 17, Mail);
    Register(world, 18, [](const SimRequest& r, SimPlayer& p, PlayerChange& out) {
        // Only action 2 signs in; any other action of module 18 is refused.
        if (r.action != 2 || p.today.signedIn) return Refuse(out, kRefused);
        p.today.signedIn = true;
        Answer(out, Json::Value(true));
    });
    Register(world, 24, [](const SimRequest& r, SimPlayer& p, PlayerChange& out) {
        // "welfare" reports whether the gift can still be taken today, the inverse of the flag.
        if (r.action == 6) {
            Json::Value content(Json::objectValue);
            content["vip"] = p.vip;
            content["welfare"] = !p.today.vipWelfare;
            return Answer(out, content);
        }
        // Every action of module 24 other than 6 claims the welfare.
        Once(p.today.vipWelfare, out, [&] {
            return List({ChangeGold(p, kWelfareGoldBase + kWelfareGoldPerVip * p.vip)});
        });
    });
    Register(world, 25, [&world](const SimRequest& r, SimPlayer& p, PlayerChange& out) {
        Shop(r, world, p, out);
    });
    Register(world, 43, [](const SimRequest& r, SimPlayer& p, PlayerChange& out) {
        // The body itself is the level number. It must be 11 or more, not above the player's level
        // and above the ball already lit: with level 20 and ball 12, 15 is lit, which skips 13 and
        // 14, while 12 and 21 are refused.
        const int32_t level = AsInt(ParseJson(r.body));
        if (level < kFirstDragonBall || level > p.level || level <= p.dragonBallLevel)
            return Refuse(out, kRefused);
        p.dragonBallLevel = level;
        Answer(out, Json::Value(true));
    });
    Register(world, 56, MissedRewards);
}

}  // namespace wz3::sim

// Module 34: the corps of the player's server. A player in no corps is
// answered {"code":-1}. Each corps has its members (the server's characters
// of that corps and two simulated veterans), a warehouse, a shop and the
// beast cage.
//   "34_17" {"articles":[{"articleId","quantity"}],"playerIds"} -> distribution: every
//           member named gets every article (by mail, announced to them as "15_-1"
//           {"channel":-3,"id":"5007"}); too little in the warehouse: {"code":-4}
//   "34_18" {"amount","type"} -> donation in thousands of silver, at most 100000 a day:
//           {"code":0,"content":{"costs":[silver],"rewards":[contribution]}}; {"code":-2}
//           short of silver, {"code":-3} not a thousand, {"code":-6} over the day's limit
//   "34_19" {"amount":1,"articleId":301|302|303} -> one article a day for 100 contribution:
//           {"code":0,"content":{"rewards":[item],"costs":[contribution]}}
//   "34_20" -> members: {"code":0,"content":[{"player":{"id","name","level"},"online",
//           "position":{"name"},"donate"}]}
//   "34_21" -> warehouse: {"code":0,"content":{"articles":[{"articleId","count"}]}}
//   "34_30" -> beast cage: {"code":0,"content":{"boss":{"currentHp","maximunHp","startTime"},
//           "state":{"name":"OPEN"|"CLOSE","ordinal":0|1},"starMap":{"1":1,"2":2,"3":3}}}
//   "34_31" -> enter: {"code":0,"content":{"boss":{...}}}; no beast: {"code":-25}
//   "34_33" -> attack, once every 35 s: {"code":0,"content":{"result":{"name"},"hurt",
//           "rewards":[silver],"boss":{...}}}; too soon {"code":-5}; no beast {"code":-25}
//   "34_34" {"modelId","star"} -> summon, once a day per corps: {"code":0}; the other
//           members online get the push "34_-34" {"name"}; {"code":-5} a beast is out,
//           {"code":-6} summoned today, {"code":-7} no such beast
// The beast stays 30 minutes; the veterans hit it every 35 s while it is out.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/CorpsVeterans.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

namespace known = datagen::known;

constexpr int32_t kModule = 34;
constexpr int32_t kDistribute = 17;
constexpr int32_t kDonate = 18;
constexpr int32_t kShop = 19;
constexpr int32_t kMembers = 20;
constexpr int32_t kWarehouse = 21;
constexpr int32_t kBeastCage = 30;
constexpr int32_t kEnter = 31;
constexpr int32_t kAttack = 33;
constexpr int32_t kSummon = 34;
constexpr int32_t kSummonedPush = -34;

constexpr int32_t kNotInCorps = -1;
constexpr int32_t kShortOfSilver = -2;
constexpr int32_t kNotThousands = -3;
constexpr int32_t kShortInWarehouse = -4;
constexpr int32_t kTooSoon = -5;
constexpr int32_t kDoneToday = -6;
constexpr int32_t kNoSuchBeast = -7;
constexpr int32_t kNoBeast = -25;

// Day numbers in this module are now / kDayMs, whole 24-hour spans of the clock's milliseconds;
// the donation limit, the shop's once-a-day rule and the summon's once-a-day rule all compare
// against this number.
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
constexpr int64_t kCageOpenMs = 30LL * 60 * 1000;
constexpr int64_t kAttackEveryMs = 35000;
constexpr int64_t kDonationStep = 1000;
constexpr int64_t kDonationDayLimit = 100000;
constexpr int64_t kShopPrice = 100;
// A summoned beast's full hit points are its star count times this value, so a star-2 summon
// starts at 400000 hp.
constexpr int64_t kHpPerStar = 200000;
// Damage of one veteran in one 35-second round; CatchUpCage multiplies it by the number of
// veterans for each round.
constexpr int64_t kVeteranHurt = 4000;

// Maps the articleId a buyer sends to the item id granted; any articleId not in kShopArticles is
// refused.
struct ShopArticle {
    int32_t article;
    std::string_view item;
};
constexpr ShopArticle kShopArticles[] = {{301, "10016"}, {302, known::kWhipItem}, {303, "10017"}};

// One beast cage per corps; a default cage has hp 0, so it is never out and CatchUpCage leaves it
// alone.
struct Cage {
    std::string name;
    int64_t hp = 0;
    int64_t hpMax = 0;
    int64_t startMs = 0;
    int64_t veteransMs = 0;  // when the veterans hit next
    // Starts at -1 so that a corps which never summoned passes the once-a-day check on any day.
    int64_t summonDay = -1;

    // The beast counts as out only while it has hp left and fewer than 30 minutes have passed
    // since startMs, so killing it closes the cage early.
    bool Out(int64_t nowMs) const { return hp > 0 && nowMs < startMs + kCageOpenMs; }
    Json::Value Boss() const {
        Json::Value boss(Json::objectValue);
        boss["currentHp"] = Json::Int64(hp);
        boss["maximunHp"] = Json::Int64(hpMax);
        boss["startTime"] = Json::Int64(startMs);
        return boss;
    }
};

// State of one corps, created on first use with the default warehouse; the per-player maps are
// keyed by the account's text.
struct CorpsState {
    std::map<int32_t, int32_t> warehouse = {{10008, 20}, {10013, 60}, {10003, 5}};  // horns, stones, whips
    Cage cage;
    std::map<std::string, int64_t> lastAttackMs;
    // Holds the day number plus one of the player's last purchase, so the map's default of 0 means
    // never bought, even on day 0.
    std::map<std::string, int64_t> shopDay;
    std::map<std::string, std::pair<int64_t, int64_t>> donated;  // day, amount
};

using CorpsBook = std::map<int64_t, CorpsState>;

// Lookups on a body that is not an object, or lacks the key, yield a shared null value, which the
// AsInt/AsInt64 calls and type checks then handle.
const Json::Value& Member(const Json::Value& object, const char* name) {
    static const Json::Value kNull;
    return object.isObject() && object.isMember(name) ? object[name] : kNull;
}

// The veterans' blows since the last look.
void CatchUpCage(Cage& cage, int64_t nowMs) {
    // The veterans stop at the cage's 30-minute end even if the corps is looked at later.
    const int64_t end = std::min(nowMs, cage.startMs + kCageOpenMs);
    // Each round removes kVeteranHurt times the veteran count and moves the next blow 35 s on; a
    // look 100 s after a summon gives rounds at 35 s and 70 s, while the one at 105 s waits.
    while (cage.hp > 0 && cage.veteransMs <= end) {
        cage.hp = std::max<int64_t>(0, cage.hp - kVeteranHurt * int64_t(std::size(kVeterans)));
        cage.veteransMs += kAttackEveryMs;
    }
}

Json::Value CageState(const Cage& cage, int64_t nowMs) {
    Json::Value content(Json::objectValue);
    content["boss"] = cage.Boss();
    const bool out = cage.Out(nowMs);
    content["state"]["name"] = out ? "OPEN" : "CLOSE";
    content["state"]["ordinal"] = out ? 0 : 1;
    for (int star = 1; star <= 3; ++star) content["starMap"][std::to_string(star)] = star;
    return content;
}

Json::Value MemberList(SimWorld& world, const SimAccount& self, const CorpsState& corps,
                       int64_t day) {
    Json::Value list(Json::arrayValue);
    auto add = [&](int64_t id, const std::string& name, int32_t level, bool online,
                   const char* position, int64_t donate) {
        Json::Value m(Json::objectValue);
        m["player"]["id"] = Json::Int64(id);
        m["player"]["name"] = name;
        m["player"]["level"] = level;
        m["online"] = online;
        m["position"]["name"] = position;
        m["donate"] = Json::Int64(donate);
        list.append(m);
    };
    // Real members are the server's accounts with a role whose corpsId matches the requester's; a
    // donation counts only if it was recorded today, otherwise 0 is shown.
    for (const SimAccount& a : world.accounts().OnServer(self.server)) {
        if (!a.hasRole || a.player.corpsId != self.player.corpsId) continue;
        auto given = corps.donated.find(a.AccountText());
        add(a.player.id, a.player.name, a.player.level, world.accounts().IsOnline(a.AccountText()),
            "MEMBER",
            given != corps.donated.end() && given->second.first == day ? given->second.second : 0);
    }
    // The veterans follow the real members, always at level 60, offline and with the position
    // "ELDER".
    for (size_t i = 0; i < std::size(kVeterans); ++i)
        add(VeteranId(self.player.corpsId, i), kVeterans[i], 60, false, "ELDER", 0);
    return list;
}

void Donate(CorpsState& corps, SimAccount& self, const Json::Value& body, int64_t day,
            PlayerChange& out) {
    const int64_t amount = AsInt64(Member(body, "amount"));
    auto& given = corps.donated[self.AccountText()];
    // A record from an earlier day is reset before the checks, so the daily limit starts over each
    // day.
    if (given.first != day) given = {day, 0};
    // The amount must be a positive multiple of 1000; 2500 is refused with -3.
    if (amount < kDonationStep || amount % kDonationStep != 0) return Refuse(out, kNotThousands);
    if (amount > self.player.wallet.copper) return Refuse(out, kShortOfSilver);
    if (given.second + amount > kDonationDayLimit) return Refuse(out, kDoneToday);
    given.second += amount;
    Json::Value content(Json::objectValue);
    content["costs"].append(ChangeSilver(self.player, -amount));
    // Each 1000 donated gives 10 contribution, so 5000 gives 50 and the 100000 daily limit gives
    // at most 1000.
    content["rewards"].append(ChangeDonate(self.player, amount / kDonationStep * 10));
    Answer(out, content);
}

void Buy(SimWorld& world, CorpsState& corps, SimAccount& self, const Json::Value& body,
         int64_t day, PlayerChange& out) {
    const int32_t article = AsInt(Member(body, "articleId"));
    const auto* found = std::find_if(std::begin(kShopArticles), std::end(kShopArticles),
                                     [&](const ShopArticle& a) { return a.article == article; });
    if (found == std::end(kShopArticles)) return Refuse(out, kNoSuchBeast);
    int64_t& bought = corps.shopDay[self.AccountText()];
    // Only one purchase a day per player, whichever of the three articles it was.
    if (bought == day + 1) return Refuse(out, kDoneToday);
    if (self.player.wallet.donate < kShopPrice) return Refuse(out, kShortOfSilver);
    bought = day + 1;
    Json::Value content(Json::objectValue);
    content["rewards"].append(GainItem(self.player, world.rules(), std::string(found->item), 1));
    content["costs"].append(ChangeDonate(self.player, -kShopPrice));
    Answer(out, content);
}

void Attack(CorpsState& corps, SimAccount& self, int64_t now, PlayerChange& out) {
    Cage& cage = corps.cage;
    if (!cage.Out(now)) return Refuse(out, kNoBeast);
    int64_t& last = corps.lastAttackMs[self.AccountText()];
    // A stored 0 means the player has not attacked since the last summon, so the first blow is
    // never too soon.
    if (last != 0 && now - last < kAttackEveryMs) return Refuse(out, kTooSoon);
    last = now;
    // A blow deals 2000 plus 100 per player level, capped at the hp left; a level-50 player deals
    // 7000 and gets 700 silver, a tenth of the damage.
    const int64_t hurt = std::min<int64_t>(cage.hp, 2000 + int64_t(self.player.level) * 100);
    cage.hp -= hurt;
    Json::Value content(Json::objectValue);
    content["result"]["name"] = cage.name;
    content["hurt"] = Json::Int64(hurt);
    content["rewards"].append(ChangeSilver(self.player, hurt / 10));
    content["boss"] = cage.Boss();
    Answer(out, content);
}

void Summon(SimWorld& world, CorpsState& corps, const Json::Value& body, int64_t now,
            PlayerChange& out) {
    Cage& cage = corps.cage;
    const Json::Value& model = Member(body, "modelId");
    const std::string name =
        model.isString() ? world.rules().CorpsBeastName(model.asString()) : std::string();
    // The checks run in this order: a beast still out gives -5, a summon earlier the same day
    // gives -6, and only then does an unknown modelId give -7.
    if (cage.Out(now)) return Refuse(out, kTooSoon);
    if (cage.summonDay == now / kDayMs) return Refuse(out, kDoneToday);
    if (name.empty()) return Refuse(out, kNoSuchBeast);
    // Stars outside 1..3 are clamped, so a missing star counts as 1 and star 9 as 3.
    const int64_t star = std::clamp<int64_t>(AsInt(Member(body, "star")), 1, 3);
    // The new beast starts at full hp and its start is now; the veterans' first blow is due 35 s
    // later, and the summon day is recorded.
    cage = Cage{name, star * kHpPerStar, star * kHpPerStar, now, now + kAttackEveryMs, now / kDayMs};
    // Clearing every member's last attack lets each of them hit the new beast at once.
    corps.lastAttackMs.clear();
    out.reply = R"({"code":0})";
    // The caller reads code 0 as the sign that the summon went through, and then sends the push.
    out.code = 0;
}

}  // namespace

void RegisterCorpsModule(SimWorld& world) {
    // The corps states live in the handler's shared book, keyed by corps id, for as long as the
    // handler is registered.
    auto book = std::make_shared<CorpsBook>();
    world.modules().Register(kModule, [&world, book](const SimRequest& request,
                                                     SimReplier& replier) {
        const Json::Value body = ParseJson(request.body);
        const int64_t now = world.clock().NowMs();
        const int64_t day = now / kDayMs;
        if (request.action == kMembers) {
            // Built from a copy of the account: the list reads the others.
            return AnswerPlayer(world, request, replier, [&](const SimAccount& self) {
                if (self.player.corpsId == 0) return CodeReply(kNotInCorps);
                return ContentReply(MemberList(world, self, (*book)[self.player.corpsId], day));
            });
        }
        // These are filled inside the change of the requesting account and used only after it
        // returns, when the targets' accounts and the other members' connections are handled.
        std::optional<SimAccount> summoner;
        std::vector<std::pair<int64_t, std::vector<int32_t>>> mail;  // player id, items
        std::string distributor;
        ChangePlayer(world, request, replier, [&](SimAccount& self, PlayerChange& out) {
            if (self.player.corpsId == 0) return Refuse(out, kNotInCorps);
            CorpsState& corps = (*book)[self.player.corpsId];
            CatchUpCage(corps.cage, now);
            switch (request.action) {
                case kDonate:
                    return Donate(corps, self, body, day, out);
                case kShop:
                    return Buy(world, corps, self, body, day, out);
                case kWarehouse: {
                    Json::Value content(Json::objectValue);
                    content["articles"] = Json::Value(Json::arrayValue);
                    for (const auto& [article, count] : corps.warehouse) {
                        Json::Value a(Json::objectValue);
                        a["articleId"] = std::to_string(article);
                        a["count"] = count;
                        content["articles"].append(a);
                    }
                    return Answer(out, content);
                }
                case kDistribute: {
                    const Json::Value& articles = Member(body, "articles");
                    const Json::Value& targets = Member(body, "playerIds");
                    // A body without an article array, or with no target players, is answered like
                    // a short warehouse.
                    if (!articles.isArray() || !targets.isArray() || targets.empty())
                        return Refuse(out, kShortInWarehouse);
                    std::map<int32_t, int32_t> wanted;
                    // Quantities are summed per article and multiplied by the number of targets;
                    // an articleId sent as a string is converted with atoi. For example, article
                    // 10013 with quantity 3 and two targets needs 6 from the warehouse.
                    for (const Json::Value& a : articles)
                        wanted[AsInt(Member(a, "articleId").isString()
                                         ? Json::Value(std::atoi(Member(a, "articleId").asCString()))
                                         : Member(a, "articleId"))] +=
                            std::max(0, AsInt(Member(a, "quantity"))) * int32_t(targets.size());
                    // Every article is checked before anything is taken, so a refusal leaves the
                    // warehouse untouched; a total of zero also refuses the whole distribution.
                    for (const auto& [article, count] : wanted) {
                        if (count <= 0 || corps.warehouse[article] < count)
                            return Refuse(out, kShortInWarehouse);
                    }
                    std::vector<int32_t> items;
                    for (const auto& [article, count] : wanted) {
                        corps.warehouse[article] -= count;
                        // Each target receives the per-target quantity, the total divided by the
                        // number of targets, so 6 for two targets gives 3 each.
                        for (int i = 0; i < count / int32_t(targets.size()); ++i)
                            items.push_back(article);
                    }
                    // Each id gets the same item list; the items are delivered after this change
                    // completes.
                    for (const Json::Value& id : targets) mail.emplace_back(AsInt64(id), items);
                    distributor = self.player.name;
                    out.reply = R"({"code":0})";
                    return;
                }
                case kBeastCage:
                    return Answer(out, CageState(corps.cage, now));
                case kEnter:
                    if (!corps.cage.Out(now)) return Refuse(out, kNoBeast);
                    return Answer(out, [&] {
                        Json::Value content(Json::objectValue);
                        content["boss"] = corps.cage.Boss();
                        return content;
                    }());
                case kAttack:
                    return Attack(corps, self, now, out);
                case kSummon:
                    Summon(world, corps, body, now, out);
                    // A copy of the summoner is kept so that the push loop below can read their
                    // name, server and corps once the change has returned.
                    if (out.code == 0) summoner = self;
                    return;
                default:
                    return Refuse(out, kNotInCorps);
            }
        });
        for (const auto& letter : mail) {
            // Named, not bound: a lambda below takes the items.
            const auto& playerId = letter.first;
            const auto& items = letter.second;
            // Every account with a role and that player id gets the items through its own Change,
            // and gets the "15_-1" mail push only if it has a connection.
            for (const SimAccount& a : world.accounts().All()) {
                if (a.player.id != playerId || !a.hasRole) continue;
                world.accounts().Change(a.AccountText(), [&](SimAccount& target) {
                    for (int32_t item : items)
                        GainItem(target.player, world.rules(), std::to_string(item), 1);
                });
                Json::Value push(Json::objectValue);
                push["channel"] = -3;
                push["id"] = "5007";
                push["content"]["player"]["name"] = distributor;
                if (const uint32_t connection = world.accounts().ConnectionOf(a.AccountText()))
                    replier.SendTo(connection, WireMessage{0, 0.0, -1, 15, JsonCompact(push)});
            }
        }
        if (summoner) {
            Json::Value push(Json::objectValue);
            push["name"] = summoner->player.name;
            // Only accounts on the summoner's server in the same corps are told; the summoner is
            // skipped by username, and members with no connection get nothing.
            for (const SimAccount& a : world.accounts().OnServer(summoner->server)) {
                if (a.username == summoner->username || a.player.corpsId != summoner->player.corpsId)
                    continue;
                if (const uint32_t connection = world.accounts().ConnectionOf(a.AccountText()))
                    replier.SendTo(connection,
                                   WireMessage{0, 0.0, kSummonedPush, kModule, JsonCompact(push)});
            }
        }
    });
}

}  // namespace wz3::sim

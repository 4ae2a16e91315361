// Module 21: heroes, lineup and skills. Requests of a logged-in player:
//   "21_5"  {"heroId":n,"position":"0,0"|null} -> place a hero (a hero already there
//              steps down, but not the main general) or take it off: "0", a refusal
//              "-1" (unknown hero, a bad position, or a refusal a test asked for);
//              "-6" for taking the main general off: the lineup always has its
//              leader, who only moves from place to place
//   "21_3"  {"heroId":n,"itemId":n} -> put a weapon from the bag on a hero:
//              {"code":0,"content":{"equip":{"equip":worn item},"item":{"id","baseId"}}}
//   "21_16" "skillId" -> the main general's active skill: {"code":0} or {"code":-1}
//   "21_37" {"spiritLevel","times","type":{"name":"INIT"|"VISIT"}} -> spirit visits,
//              from level 80: {"code":0,"content":{"data":{"times","1".."7"},
//              "costAndReward":{"costs","rewards"}}} (INIT without "costAndReward")

#include <algorithm>
#include <cstdio>
#include <string>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 21;
constexpr int32_t kEquip = 3;
constexpr int32_t kPlace = 5;
constexpr int32_t kSkill = 16;
constexpr int32_t kSpirit = 37;
constexpr int32_t kRefused = -1;
constexpr int32_t kMainGeneralStays = -6;
constexpr int32_t kSpiritLevel = 80;
constexpr int64_t kVisitSilver = 2000;
constexpr const char* kPositions[] = {"0,0", "1,0", "2,0", "0,1", "1,1", "2,1"};

bool IsPosition(const std::string& text) {
    return std::find(std::begin(kPositions), std::end(kPositions), text) != std::end(kPositions);
}

bool IsWeapon(const std::string& type) {
    return type == "SWORD" || type == "BOW" || type == "FAN";
}

void Place(SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    auto refuse = [&](int32_t code = kRefused) {
        out.reply = std::to_string(code);
        out.code = code;
    };
    if (player.failPlacements > 0) {
        --player.failPlacements;
        return refuse();
    }
    SimHero* hero = body.isObject() ? player.FindHero(AsInt64(body["heroId"])) : nullptr;
    if (!hero) return refuse();
    const Json::Value& position = body["position"];
    if (position.isNull()) {
        if (hero->main) return refuse(kMainGeneralStays);
        hero->point.clear();
    } else {
        const std::string point = position.isString() ? position.asString() : std::string();
        if (!IsPosition(point)) return refuse();
        for (SimHero& other : player.heroes) {
            if (other.id != hero->id && other.point == point) {
                if (other.main) return refuse();
                other.point.clear();
            }
        }
        hero->point = point;
    }
    out.reply = "0";
}

void Equip(SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    if (!body.isObject()) return Refuse(out, kRefused);
    SimHero* hero = player.FindHero(AsInt64(body["heroId"]));
    const int64_t itemId = AsInt64(body["itemId"]);
    auto item = std::find_if(player.items.begin(), player.items.end(),
                             [&](const SimItem& i) { return i.id == itemId; });
    if (!hero || item == player.items.end() || !IsWeapon(item->type)) return Refuse(out, kRefused);
    const bool armed =
        hero->main || std::any_of(player.worn.begin(), player.worn.end(),
                                  [&](const auto& w) { return w.first == hero->id; });
    if (armed) return Refuse(out, kRefused);
    SimItem weapon = *item;
    weapon.amount = 1;
    if (--item->amount <= 0) player.items.erase(item);
    player.worn.emplace_back(hero->id, weapon);
    Json::Value content(Json::objectValue);
    Json::Value& worn = content["equip"]["equip"];
    worn["id"] = Json::Int64(weapon.id);
    worn["baseId"] = weapon.baseId;
    worn["type"] = weapon.type;
    worn["heroId"] = Json::Int64(hero->id);
    worn["enhance"] = 0;
    content["item"]["id"] = Json::Int64(weapon.id);
    content["item"]["baseId"] = weapon.baseId;
    Answer(out, content);
}

void Skill(SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    const int32_t skill = body.isString() ? std::atoi(body.asCString()) : AsInt(body);
    for (SimHero& hero : player.heroes) {
        if (!hero.main) continue;
        if (std::find(hero.skills.begin(), hero.skills.end(), skill) == hero.skills.end()) break;
        hero.currentSkill = skill;
        return Refuse(out, 0);
    }
    Refuse(out, kRefused);
}

// The spirits of the seven levels, each visitable until a time of its own:
// the higher the level, the sooner its time runs out.
Json::Value SpiritData(SimWorld& world, const SimPlayer& player) {
    Json::Value data(Json::objectValue);
    data["times"] = player.spiritVisits;
    const int64_t nowSec = world.clock().NowMs() / 1000;
    for (int level = 1; level <= 7; ++level) {
        const time_t until = time_t(nowSec + (8 - level) * 3600);
        std::tm local{};
        localtime_r(&until, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        data[std::to_string(level)] = text;
    }
    return data;
}

void Spirit(SimWorld& world, SimPlayer& player, const Json::Value& body, PlayerChange& out) {
    if (player.level < kSpiritLevel || !body.isObject()) return Refuse(out, kRefused);
    Json::Value content(Json::objectValue);
    if (body["type"]["name"].asString() == "VISIT") {
        if (player.wallet.copper < kVisitSilver) return Refuse(out, kRefused);
        ++player.spiritVisits;
        Json::Value& costAndReward = content["costAndReward"];
        costAndReward["costs"].append(ChangeSilver(player, -kVisitSilver));
        costAndReward["rewards"].append(GainExp(player, world.rules(), 100));
    }
    content["data"] = SpiritData(world, player);
    Answer(out, content);
}

}  // namespace

void RegisterFormationModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            const Json::Value body = ParseJson(request.body);
            switch (request.action) {
                case kPlace:
                    return Place(account.player, body, out);
                case kEquip:
                    return Equip(account.player, body, out);
                case kSkill:
                    return Skill(account.player, body, out);
                case kSpirit:
                    return Spirit(world, account.player, body, out);
                default:
                    return Refuse(out, kRefused);
            }
        });
    });
}

}  // namespace wz3::sim

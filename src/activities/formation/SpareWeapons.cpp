/*
 * Puts spare weapons from the bag on heroes that carry none, for players below kLevelLimit.
 * EquipSpareWeapons sends at most one "21_3" per call, for the first weapon item in bag order and
 * the first hero that wears no weapon and whose configuration row's "weapon" equals the item's
 * kind. OnEquip records the new equipment under the hero in the cached equips, rebuilds the
 * current formation, drops the item from the cached bag and calls EquipSpareWeapons again. Because
 * the cache is updated before that call, the hero and the item just used no longer qualify, and
 * the chain ends when no pair matches.
 */
#include "activities/formation/SpareWeapons.h"

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "activities/formation/HeroRoster.h"
#include "gamedata/GameConfig.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/SettingValue.h"

namespace wz3 {

SpareWeapons::SpareWeapons(ActivityContext context, Formations& formations)
    : context_(context), formations_(formations) {}

bool SpareWeapons::WearsWeapon(const Json::Value& hero) const {
    const Json::Value& worn =
        MemberOf(PlayerContent(context_.host, "equips"), HeroIdText(MemberOf(hero, "id")).c_str());
    if (!worn.isObject()) return false;
    for (const Json::Value& equip : worn) {
        if (IsWeaponKind(ItemKind(context_.config, equip))) return true;
    }
    return false;
}

void SpareWeapons::EquipSpareWeapons() {
    ActivityHost& host = context_.host;
    if (PlayerLevel(host) >= kLevelLimit) return;
    const Json::Value& items = PlayerContent(host, "items");
    const Json::Value& heros = PlayerContent(host, "heros");
    // Either collection missing or of the wrong type stops the chain without a request.
    if ((!items.isArray() && !items.isObject()) || (!heros.isArray() && !heros.isObject())) return;
    for (const Json::Value& item : items) {
        const std::string kind = ItemKind(context_.config, item);
        if (!IsWeaponKind(kind)) continue;
        for (const Json::Value& hero : heros) {
            // Any weapon kind counts here, so a hero already holding a bow is not given a sword.
            if (WearsWeapon(hero)) continue;
            const Json::Value& baseId = MemberOf(hero, "baseId");
            const Json::Value row = context_.config.HeroRow(IdOf(baseId));
            // The configuration answers an unknown hero with its first row.
            if (!SameId(MemberOf(row, "id"), baseId)) continue;
            const Json::Value& weapon = MemberOf(row, "weapon");
            // The kind must equal the hero's class weapon: a "BOW" item goes only to a hero whose
            // row says "BOW".
            if (!weapon.isString() || weapon.asString() != kind) continue;
            host.SendRequest(
                "21_3", Format("{\"heroId\":%2.0f,\"itemId\":%2.0f}",
                               NumberOf(MemberOf(hero, "id")), NumberOf(MemberOf(item, "id"))));
            // Only one request is in flight; the next pair is chosen from OnEquip.
            return;
        }
    }
}

void SpareWeapons::OnEquip(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    // A failed reply ends the chain, because no further request is sent.
    if (reply.code < 0) return;
    ActivityHost& host = context_.host;
    const Json::Value equip = MemberOf(reply.Content("equip"), "equip");
    const Json::Value& item = reply.Content("item");

    Json::Value& equips = host.PlayerSection(section::kEquips);
    if (!equips.isObject()) equips = Json::Value(Json::objectValue);
    Json::Value& worn = equips[HeroIdText(MemberOf(equip, "heroId"))];
    if (!worn.isObject()) worn = Json::Value(Json::objectValue);
    // The key comes from the current count: an empty entry gets "item_0", an entry with one piece
    // gets "item_1".
    worn[Format("item_%u", worn.size())] = equip;

    const Json::Value* hero = FindHeroById(PlayerContent(host, "heros"), MemberOf(equip, "heroId"));
    const std::string heroName =
        hero ? context_.config.HeroName(IdOf(MemberOf(*hero, "baseId"))) : std::string();
    host.AddLog(Format("【%s穿上:%s】", heroName,
                       context_.config.ItemName(IdOf(MemberOf(item, "baseId")))));
    formations_.RebuildCurrentFormation();
    // The item must leave the cached bag before the next call, or the same weapon would be offered
    // again.
    RemoveElements(host.PlayerSection(section::kItems), [&](const Json::Value& cached) {
        return SameId(MemberOf(cached, "id"), MemberOf(item, "id"));
    });
    EquipSpareWeapons();
}

}  // namespace wz3

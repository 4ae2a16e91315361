/*
 * Helpers that read the cached hero and item records for the formation code. Each one accepts
 * missing or wrongly typed JSON and answers false, null, zero or an empty value instead of
 * failing. Ids are compared by their text form, so 12 and "12" match. The hero lookups search
 * arrays and objects alike. MainSkills chooses whose skill state to report, and ItemKind prefers
 * the configuration row over the record's own "type".
 */
#include "activities/formation/HeroRoster.h"

#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"

namespace wz3 {

bool HoldsHero(const Json::Value& pointValue) {
    if (pointValue.isNull()) return false;
    // Only a numeric -1 means an empty slot, so 0 or 5 count as holding a hero.
    if (pointValue.isNumeric()) return pointValue.asDouble() != -1.0;
    // Text "-1" and empty text both mean empty; objects, bools and other types count as holding a
    // hero.
    if (pointValue.isString())
        return pointValue.asString() != "-1" && !pointValue.asString().empty();
    return true;
}

bool SameId(const Json::Value& a, const Json::Value& b) {
    const std::string left = IdOf(a);
    // An empty id never matches, so two records that both lack an id are not taken as the same.
    return !left.empty() && left == IdOf(b);
}

bool IsMainGeneral(const Json::Value& hero) {
    const Json::Value& type = MemberOf(hero, "type");
    if (type.isString()) return type.asString() == "PLAYER";
    // "type" is either plain text or an enum object, and an ordinal of 0 marks the main general.
    return type.isObject() && AsInt(MemberOf(type, "ordinal")) == 0;
}

const Json::Value* FindHeroByBaseId(const Json::Value& heros, const Json::Value& baseId) {
    // Iterating a Json::Value visits the values of an array or an object, so both shapes are
    // searched.
    if (!heros.isArray() && !heros.isObject()) return nullptr;
    for (const Json::Value& hero : heros) {
        if (SameId(MemberOf(hero, "baseId"), baseId)) return &hero;
    }
    return nullptr;
}

const Json::Value* FindHeroById(const Json::Value& heros, const Json::Value& id) {
    if (!heros.isArray() && !heros.isObject()) return nullptr;
    for (const Json::Value& hero : heros) {
        if (SameId(MemberOf(hero, "id"), id)) return &hero;
    }
    return nullptr;
}

double InstanceIdOfBase(const Json::Value& heros, const Json::Value& baseId) {
    const Json::Value* hero = FindHeroByBaseId(heros, baseId);
    // 0.0 stands for "not cached", so a real id of 0 cannot be told apart.
    return hero ? NumberOf(MemberOf(*hero, "id")) : 0.0;
}

int MainGeneralSkills::CurrentIndex() const {
    if (!list.isArray()) return -1;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        // Matching goes by SameId, so a numeric current skill is found in a list of text ids.
        if (SameId(list[i], current)) return int(i);
    }
    return -1;
}

MainGeneralSkills MainSkills(const Json::Value& heros) {
    MainGeneralSkills skills;
    // With no heroes, both members stay null and CurrentIndex gives -1.
    if ((!heros.isArray() && !heros.isObject()) || heros.empty()) return skills;
    const Json::Value* owner = nullptr;
    for (const Json::Value& hero : heros) {
        if (IsMainGeneral(hero)) {
            owner = &hero;
            break;
        }
    }
    if (owner) {
        skills.current = MemberOf(MemberOf(*owner, "skill"), "current");
    } else {
        owner = &*heros.begin();
        const Json::Value& list = MemberOf(MemberOf(*owner, "skill"), "skills");
        if (list.isArray() && !list.empty()) skills.current = list[0];
    }
    // The list always comes from the chosen owner, whichever branch picked it.
    skills.list = MemberOf(MemberOf(*owner, "skill"), "skills");
    return skills;
}

std::string ItemKind(const GameConfig& config, const Json::Value& item) {
    const Json::Value& baseId = MemberOf(item, "baseId");
    const Json::Value row = config.ItemRow(IdOf(baseId));
    // A row whose id differs from the base id that was asked for is ignored, and the record's own
    // "type" is used instead.
    if (SameId(MemberOf(row, "id"), baseId) && MemberOf(row, "type").isString())
        return row["type"].asString();
    const Json::Value& own = MemberOf(item, "type");
    return own.isString() ? own.asString() : std::string();
}

bool IsWeaponKind(const std::string& kind) {
    return kind == "SWORD" || kind == "BOW" || kind == "FAN";
}

}  // namespace wz3

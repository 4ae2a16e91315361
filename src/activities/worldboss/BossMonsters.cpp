/*
 * Reads the members of one monster record from the siege's list and turns them into what the fight
 * and the page need: hit points, the boss flag, a record's index by id, the hit point cell and
 * which threshold setting applies. Each function works on the record as given and keeps no state.
 */
#include "activities/worldboss/BossMonsters.h"

#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"

namespace wz3 {

int32_t MonsterHp(const Json::Value& monster) {
    return AsInt(MemberOf(monster, "hp"));
}

int32_t MonsterHpMax(const Json::Value& monster) {
    return AsInt(MemberOf(monster, "hpMax"));
}

bool MonsterIsBoss(const Json::Value& monster) {
    return SettingOn(MemberOf(monster, "boss"));
}

int FindMonster(const Json::Value& list, const Json::Value& id) {
    if (!list.isArray()) return -1;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        // Ids are compared as Json values, so a number and the same digits held as a string do not
        // match.
        if (MemberOf(list[i], "id") == id) return int(i);
    }
    return -1;
}

std::string HpCell(const Json::Value& monster) {
    const int32_t hp = MonsterHp(monster);
    const int32_t hpMax = MonsterHpMax(monster);
    // A monster without a maximum shows no share rather than a division by 0.
    const double percent = hpMax > 0 ? 100.0 * hp / hpMax : 0.0;
    // Example: hp 30000 of hpMax 120000 gives "30000/120000(25%)"; %2.0f rounds the share to a
    // whole number.
    return Format("%d/%d(%2.0f%%)", hp, hpMax, percent);
}

const char* ThresholdKey(const Json::Value& monster, const std::string& name) {
    // The boss flag is checked before the name, so a boss record always reads "bossHp".
    if (MonsterIsBoss(monster)) return "bossHp";
    if (name == kWolfRiderName) return "lqHp";
    return "hp";
}

}  // namespace wz3

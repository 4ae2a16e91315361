/*
 * Stateless helpers for the formation page. They turn cached heroes into drop-down entries and say
 * why a hero cannot stand in a back-row position or why a tavern level cannot be chosen. They also
 * build the saved-formation JSON and store it by name in a list. Each function works only on its
 * arguments and the level table.
 */
#include "gui/pages/FormationDraft.h"

#include "activities/formation/HeroRoster.h"
#include "gamedata/GameConfig.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// The least player level for each tavern drop-down entry, by index; entry 0 needs none.
constexpr int kTavernLevels[] = {0, 40, 60, 80, 100};

bool StartsWith(const std::string& text, std::string_view prefix) {
    // compare(0, n, prefix) looks at no more than the text's first n characters, so a text shorter
    // than the prefix never matches; an empty profession gets "(守将)".
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

const char* ProfessionSuffix(const std::string& profession) {
    if (StartsWith(profession, "ATTACK")) return "(攻将)";
    if (StartsWith(profession, "ASSIST")) return "(辅将)";
    return "(守将)";
}

std::vector<HeroChoice> HeroChoices(const Json::Value& heros, const GameConfig& config) {
    std::vector<HeroChoice> choices;
    // A null or scalar heros gives no choices; an object is walked over its member values.
    if (!heros.isArray() && !heros.isObject()) return choices;
    for (const Json::Value& hero : heros) {
        HeroChoice choice;
        choice.baseId = MemberOf(hero, "baseId");
        const std::string id = TextOf(choice.baseId);
        // The game config is asked first; the hero's own "profession" and "name" members are the
        // fallback, and for the name the id comes last.
        choice.profession = config.HeroProfession(id);
        if (choice.profession.empty()) choice.profession = TextOf(MemberOf(hero, "profession"));
        std::string name = config.HeroName(id);
        if (name.empty()) name = TextOf(MemberOf(hero, "name"));
        if (name.empty()) name = id;
        choice.caption = name + ProfessionSuffix(choice.profession);
        // The player's own hero: its profession says so, and the game marks
        // it in the hero's type as well.
        choice.mainGeneral = choice.profession == "MAJOR" || IsMainGeneral(hero);
        choices.push_back(std::move(choice));
    }
    return choices;
}

std::optional<std::string> BackRowRefusal(const HeroChoice* front, const HeroChoice& back) {
    if (!front) return "前军的对应位置还是空的，该将不可以放置在这个位置！";
    // Only the first six characters are compared, so "ATTACK_1" in front and "ATTACK_2" behind
    // pass, while "ASSIST_1" behind "ATTACK_1" is refused.
    if (front->profession.substr(0, 6) != back.profession.substr(0, 6))
        return "和前军的类型不同，该将不可以放置在这个位置！";
    return std::nullopt;
}

std::optional<std::string> TavernLevelRefusal(int index, int playerLevel) {
    // Indexes outside 1 to 4 are never refused. For example, index 2 at level 55 needs 60, so the
    // refusal reads "主将不够60级".
    if (index < 1 || index >= int(std::size(kTavernLevels))) return std::nullopt;
    const int needed = kTavernLevels[index];
    if (playerLevel >= needed) return std::nullopt;
    return "主将不够" + std::to_string(needed) + "级，不可以设置这个对酒！";
}

Json::Value SavedFormation(const std::string& name, const std::array<Json::Value, 6>& positions,
                           const std::string& mainPosition, int skillIndex) {
    Json::Value formation(Json::objectValue);
    Json::Value& point = formation["point"];
    point = Json::Value(Json::objectValue);
    for (size_t i = 0; i < kGridPositions.size(); ++i) {
        // An empty (null) position is written as -1; position i is stored under the grid key at
        // the same index.
        point[kGridPositions[i]] = positions[i].isNull() ? Json::Value(-1) : positions[i];
    }
    formation["isMainPos"] = mainPosition;
    formation["skillId"] = skillIndex;
    formation["name"] = name;
    return formation;
}

void PutFormation(Json::Value& list, const Json::Value& formation) {
    // A list that is not an array is replaced by an empty one, dropping whatever it held.
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    const std::string name = TextOf(formation["name"]);
    for (Json::Value& saved : list) {
        // Only the first element with the same name is replaced, and later ones stay as they are.
        if (TextOf(MemberOf(saved, "name")) == name) {
            saved = formation;
            return;
        }
    }
    list.append(formation);
}

}  // namespace wz3

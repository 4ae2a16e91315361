/*
 * Renders server reward and cost entries as a comma-separated log line and, when asked, mirrors
 * them into the cached player data. FormatRewards and FormatCosts turn the input into a list and
 * join one fragment per entry from Reward or Cost, then strip the trailing commas. The kind number
 * from RewardKindOf chooses the branch. Counter kinds find a CounterRow by the entry's code and go
 * through Counter. Items, treasures, heroes, skills, buffs and level go through helpers that edit
 * the sections host_ returns by reference. Statistics go to host_'s day totals under "Rewards" or
 * "Costs".
 */
#include "gamedata/RewardText.h"

#include <cstdlib>
#include <limits>
#include <string_view>

#include "gamedata/ConfigQueries.h"
#include "gamedata/GameConfig.h"
#include "gamedata/ItemUse.h"
#include "gamedata/RewardKind.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/PlayerFields.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"

namespace wz3 {

namespace {

// The "MULTI" counter has no member in the player data: nothing is kept.
constexpr int kMultiField = 22;

// One counter of a kind's code: the attribute it changes, its texts and
// statistics names as a reward and as a cost (null: no statistics).
struct CounterRow {
    // The player field Counter writes; kMultiField gives text and statistics only.
    int attribute;
    const char* rewardText;
    const char* costText;
    const char* rewardStat;
    const char* costStat;
};

// Indexed directly by the entry's code, so code 1 is the second row.
constexpr CounterRow kCurrencies[] = {
    {field::kSilver, "%d银两,", "%d银两,", "银两", "银两"},
    {field::kGold, "%d金砖,", "%d金砖,", "金砖", "金砖"},
    {field::kGiftVouchers, "%d礼券,", "%d礼券,", "礼券", "礼券"},
    {field::kSecondGold, "绑定金砖%d,", "%d绑定金砖,", "绑定金砖", "绑定金砖"},
    {field::kJade, "%d玉石,", "%d玉石,", "玉石", "玉石"},
    {field::kDonate, "%d捐献,", "%d捐献,", "捐献", "捐献"},
    {field::kHonour, "%d勋章,", "%d勋章,", "勋章", "勋章"},
};
constexpr CounterRow kActionPoints[] = {
    {field::kStamina, "%d体力,", "%d体力,", "体力", "体力"},
    {kMultiField, "MULTI:%d,", "MULTI:%d,", "MULTI", "MULTI"},
    {field::kChop, "增加%d次斩将次数,", "%d斩将次数,", nullptr, nullptr},
    {field::kVigour, "%d精力,", "%d精力,", "精力", "精力"},
};
constexpr CounterRow kSouls[] = {
    {field::kBlueSouls, "%d蓝魂,", "%d蓝魂,", "蓝魂", "蓝魂"},
    {field::kPurpleSouls, "%d紫魂,", "%d紫魂,", "紫魂", "紫魂"},
    {field::kGoldSouls, "%d金魂,", "%d金魂,", "金魂", "金魂"},
    {field::kOrangeSouls, "%d橙魂,", "%d橙魂,", "橙魂", "橙魂"},
    {field::kStarSouls, "%d星魂,", "%d星魂,", "星魂", "星魂"},
    {field::kSpiritSouls, "%d军需物资,", "%d鼓舞,", "军需", "鼓舞"},
    {field::kFightSouls, "%d战魂,", "战魂:%d,", "战魂", "战魂"},
    {field::kDivinitySouls, "%d军威,", "%d军威,", "军威", "军威"},
};

template <size_t N>
const CounterRow* RowOf(const CounterRow (&rows)[N], int32_t code) {
    // A negative code or one at or past N gives null, which Reward renders as its unknown text and
    // Cost as nothing.
    return code >= 0 && size_t(code) < N ? &rows[code] : nullptr;
}

// The amount of an entry: always its absolute value.
int32_t AmountOf(const Json::Value& entry) {
    // Both -250 and 250 give 250; anything above INT32_MAX is clamped so the later int32
    // formatting cannot wrap.
    const int64_t amount = std::llabs(AsInt64(query::Member(entry, "amount")));
    return amount > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : int32_t(amount);
}

bool SameId(const Json::Value& a, const Json::Value& b) {
    // Numbers compare by value whatever their storage, so an id sent as 5 matches one cached as
    // 5.0; other values use Json equality.
    if (a.isNumeric() && b.isNumeric()) return a.asDouble() == b.asDouble();
    return a == b;
}

// "name" of an enum the server sends as an object ({"name":..,"ordinal":..}),
// or the text itself.
std::string EnumName(const Json::Value& value) {
    if (value.isString()) return value.asString();
    const Json::Value& name = query::Member(value, "name");
    return name.isString() ? name.asString() : std::string();
}

// The entries as a list: null and arrays as they are, anything else as the
// one entry of a list.
Json::Value AsList(const Json::Value& entries) {
    if (entries.isNull() || entries.isArray()) return entries;
    Json::Value list(Json::arrayValue);
    list.append(entries);
    return list;
}

// Every fragment ends in a comma, so only the final ones need removing; an all-empty result stays
// empty.
std::string WithoutTrailingCommas(std::string text) {
    while (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

// The player's corps membership, read without creating it.
const Json::Value& CorpsPlayer(const Json::Value& document) {
    return query::Member(
        query::Member(
            query::Member(query::Member(query::Member(document, "data"), "10_7"), "content"),
            "corpsMember"),
        "player");
}

}  // namespace

std::string RewardText::FormatRewards(const Json::Value& entries, bool apply) {
    std::string text;
    // Entries apply in order, so a later entry for the same field builds on the total the earlier
    // one left.
    for (const Json::Value& entry : AsList(entries)) text += Reward(entry, apply);
    return WithoutTrailingCommas(std::move(text));
}

std::string RewardText::FormatCosts(const Json::Value& entries) {
    std::string text;
    for (const Json::Value& entry : AsList(entries)) text += Cost(entry);
    return WithoutTrailingCommas(std::move(text));
}

std::string RewardText::Counter(const Json::Value& entry, int attribute, const char* format,
                                const char* statName, int64_t amount, bool apply, bool reward) {
    if (apply && attribute != kMultiField) {
        // The server's new total wins whenever it is sent.
        Json::Value total = query::Member(entry, "contents");
        // Without "contents" the total is derived: a stored 1000 with amount 250 becomes 1250 for
        // a reward and 750 for a cost.
        if (total.isNull())
            total = Json::Value(
                Json::Int64(AsInt64(host_.PlayerField(attribute)) + (reward ? amount : -amount)));
        host_.SetPlayerField(attribute, total);
    }
    // Rows with a null statistics name, such as the chop count, only change the field.
    if (apply && statName) AddStatistic(statName, reward, amount);
    return Format(format, int32_t(amount));
}

std::string RewardText::Reward(const Json::Value& entry, bool apply) {
    // Unrecognised type texts give -1, which as a RewardKind reaches the default branch.
    const int32_t kind = RewardKindOf(entry);
    const int32_t amount = AmountOf(entry);
    const int32_t code = AsInt(query::Member(entry, "code"));
    const Json::Value& contents = query::Member(entry, "contents");
    // Built up front because several branches fall back to it: code 7 of kind 1 gives "未知(code:7
    // type:1),".
    const std::string unknown = Format("未知(code:%d type:%d),", code, kind);
    auto counter = [&](const CounterRow* row) {
        return row ? Counter(entry, row->attribute, row->rewardText, row->rewardStat, amount, apply,
                             true)
                   : unknown;
    };

    switch (RewardKind(kind)) {
        case RewardKind::EXP:
            if (apply) {
                // The level and experience come from contents; the statistic still uses the
                // entry's amount.
                ApplyLevel(contents);
                AddStatistic("经验", true, amount);
            }
            return Format("%d经验,", amount);
        case RewardKind::CURRENCY:
            return counter(RowOf(kCurrencies, code));
        case RewardKind::ITEM:
        case RewardKind::EQUIP: {
            const std::string name = config_.ItemName(code);
            if (apply) {
                ApplyItemChanges(contents, true);
                // Announced only when hooks were given, and only after the item section has
                // changed.
                if (hooks_) hooks_->Announce<ItemsGranted>();
                AddStatistic(name, true, amount);
            }
            return Format("%s(%d),", name.c_str(), amount);
        }
        case RewardKind::TREASURE:
            // Each change contributes its "treasure" member; treasures record no statistic.
            if (apply && contents.isArray())
                for (const Json::Value& change : contents)
                    AppendTo(section::kTreasures, query::Member(change, "treasure"));
            return Format("宝物:%s,", config_.TreasureName(code).c_str());
        case RewardKind::HERO: {
            const std::string name = config_.HeroName(code);
            if (apply) {
                AppendTo(section::kHeroes, contents);
                AddStatistic(name, true, amount);
            }
            return Format("%s(武将),", name.c_str());
        }
        case RewardKind::ACTION_POINT:
            return counter(RowOf(kActionPoints, code));
        case RewardKind::SKILL: {
            // The id text of contents names the skill and is also what gets appended to the player
            // hero.
            const std::string name = config_.SkillName(query::IdText(contents));
            if (apply) {
                AddSkillToPlayerHero(contents);
                AddStatistic(name, true, amount);
            }
            return Format("%s(技能),", name.c_str());
        }
        case RewardKind::RIDING:
            return Format("坐骑:%d,", amount);
        case RewardKind::DAILY:
            return Format("DAILY(amount:%d),", amount);
        case RewardKind::TITLE:
            // Only code 9022 has a title text; other title codes render as unknown.
            return code == 9022 ? Format("%d白银甲士称号,", amount) : unknown;
        case RewardKind::SOUL:
            return counter(RowOf(kSouls, code));
        case RewardKind::GROW:
            return Format("武将成长(code:%d),", code);
        case RewardKind::VIP:
            return Format("VIP:(amount:%d),", amount);
        case RewardKind::SPEED:
            return Format("加速:%d,", amount);
        case RewardKind::EXPVIP:
            return Format("%dEXPVIP,", amount);
        case RewardKind::TACTICS_BOOK:
            return Format("TACTICS_BOOK:(amount:%d),", amount);
        case RewardKind::TACTICS_EXP:
            return Format("%d战法经验,", amount);
        case RewardKind::BUFF:
            if (apply) AppendTo(section::kBuffs, contents);
            return Format("BUFF:%d,", amount);
        case RewardKind::SCORE:
            return code == 0 ? Format("战功:%d,", amount) : unknown;
        // Medals and any number outside the enum, -1 included, render as unknown.
        case RewardKind::MEDAL:
        default:
            return unknown;
    }
}

// Unlike Reward, unknown counter codes render as nothing and unknown kinds show only the amount.
std::string RewardText::Cost(const Json::Value& entry) {
    const int32_t kind = RewardKindOf(entry);
    const int32_t amount = AmountOf(entry);
    const int32_t code = AsInt(query::Member(entry, "code"));
    auto counter = [&](const CounterRow* row) {
        return row ? Counter(entry, row->attribute, row->costText, row->costStat, amount, true,
                             false)
                   : std::string();
    };

    switch (RewardKind(kind)) {
        case RewardKind::CURRENCY:
            return counter(RowOf(kCurrencies, code));
        case RewardKind::ITEM: {
            const std::string name = config_.ItemName(code);
            // Equipment is not a case here, so an equipment cost falls to the default text and
            // leaves the item cache alone.
            ApplyItemChanges(query::Member(entry, "contents"), false);
            AddStatistic(name, false, amount);
            return Format("物品:%s(%d),", name.c_str(), amount);
        }
        case RewardKind::ACTION_POINT:
            return counter(RowOf(kActionPoints, code));
        case RewardKind::SOUL:
            return counter(RowOf(kSouls, code));
        case RewardKind::TACTICS_EXP:
            // Tactics experience costs are neither shown nor applied.
            return {};
        default:
            return Format("未知:%d,", amount);
    }
}

void RewardText::ApplyLevel(const Json::Value& contents) {
    // Without the new level and experience there is nothing to apply (the
    // level would otherwise drop to 0).
    if (!contents.isObject()) return;
    const int32_t level = AsInt(contents["level"]);
    const int32_t exp = AsInt(contents["exp"]);
    // At the same level experience only rises, so a repeated or older reply cannot lower it.
    if (level == AsInt(host_.PlayerField(field::kLevel))) {
        if (AsInt(host_.PlayerField(field::kExp)) < exp) host_.SetPlayerField(field::kExp, exp);
        return;
    }
    // A different level, up or down, takes the sent experience as it is and logs the new level.
    host_.SetPlayerField(field::kExp, exp);
    host_.AddLog(Format("【主将升级:%d级】", level));
    host_.SetPlayerField(field::kLevel, level);
    const Json::Value& settings = host_.Settings();
    // From level 11, when the "LongZhu" setting under "other" is nonzero, request "43_2" is sent
    // with the level one second later.
    if (level >= 11 && AsInt(query::Member(query::Member(settings, "other"), "LongZhu")) != 0)
        host_.SendRequest("43_2", std::to_string(level), {.delayMs = 1000});
    // Exactly levels 10 and 20 use their gift pack, the whole stack (-1).
    if (level == 10) UseItemByName(host_, config_, "10级礼包", -1);
    if (level == 20) UseItemByName(host_, config_, "20级礼包", -1);
}

void RewardText::ApplyItemChanges(const Json::Value& contents, bool reward) {
    if (!contents.isArray()) return;
    Json::Value& items = host_.PlayerSection(section::kItems);
    for (const Json::Value& change : contents) {
        const std::string what = EnumName(query::Member(change, "type"));
        // Only a reward's ADD creates an item; a cost's ADD falls through to the update path
        // below.
        if (reward && what == "ADD") {
            Json::Value item(Json::objectValue);
            for (const char* member : {"amount", "baseId", "content", "createTime", "id"})
                item[member] = query::Member(change, member);
            item["type"] = query::Member(change, "itemType");
            item["owner"] = query::Member(CorpsPlayer(host_.Document()), "id");
            // A section that is neither null nor an array is left unchanged, and the new item is
            // dropped.
            if (items.isNull() || items.isArray()) items.append(item);
            continue;
        }
        if (!items.isArray()) continue;
        const Json::Value& id = query::Member(change, "id");
        // Only the first item with a matching id changes and the loop then stops, so the shift
        // after removeIndex does no harm.
        for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
            if (!SameId(query::Member(items[i], "id"), id)) continue;
            const Json::Value& amount = query::Member(change, "amount");
            // Only a cost's REMOVE takes the whole stack; any other change,
            // a reward's REMOVE among them, leaves what it says is left.
            const bool removesStack = !reward && what == "REMOVE";
            // A change with amount 3 sets the stack to 3; an amount of 0 or below removes the
            // item.
            if (!removesStack && AsInt(amount) > 0 && items[i].isObject()) {
                items[i]["amount"] = amount;
            } else {
                Json::Value removed;
                items.removeIndex(i, &removed);
            }
            break;
        }
    }
}

void RewardText::AppendTo(int section, const Json::Value& value) {
    Json::Value& list = host_.PlayerSection(section);
    // A section that holds something other than null or an array is skipped.
    if (list.isNull() || list.isArray()) list.append(value);
}

void RewardText::AddSkillToPlayerHero(const Json::Value& skillId) {
    Json::Value& heros = host_.PlayerSection(section::kHeroes);
    if (!heros.isArray()) return;
    for (Json::Value& hero : heros) {
        // Only the first hero whose type is PLAYER, as text or as an enum object, gets the skill.
        if (EnumName(query::Member(hero, "type")) != "PLAYER") continue;
        // operator[] on the hero creates a null "skill" when it is absent, and the append below
        // turns it into an object.
        Json::Value& skill = hero["skill"];
        // A skill member that is neither null nor an object stops without any change.
        if (!skill.isNull() && !skill.isObject()) return;
        Json::Value& skills = skill["skills"];
        if (skills.isNull() || skills.isArray()) skills.append(skillId);
        return;
    }
}

void RewardText::AddStatistic(const std::string& name, bool reward, int64_t amount) {
    // Empty names are not recorded.
    if (!name.empty()) host_.AddDayTotal(name, reward ? "Rewards" : "Costs", amount);
}

}  // namespace wz3

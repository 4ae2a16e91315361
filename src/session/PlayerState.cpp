/*
 * Maps numbered player fields and sections to nodes inside an account's JSON document, and builds
 * the text of the status block from them. The writable accessors go through Child, which creates
 * missing members and turns non-object nodes into objects, so an assignment always lands at its
 * path. PlayerFieldValue walks the same FieldPath table with MemberOf and leaves the document
 * unchanged. StatusLine reads fields through Field, and StatusLinesShowing tells a caller which of
 * those lines to rewrite after a field changes.
 */
#include "session/PlayerState.h"

#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityKind.h"
#include "session/PlayerFields.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

// One row of the field table: a field number and up to three member names below "content", where a
// null name ends the path early.
struct FieldPath {
    int index;
    const char* first;
    const char* second;
    const char* third;
};

// Below "data"."10_7"."content".
constexpr FieldPath kFieldPaths[] = {
    {field::kName, "player", "name", nullptr},
    {field::kLevel, "player", "level", nullptr},
    {field::kExp, "player", "exp", nullptr},
    {field::kVip, "player", "vip", nullptr},
    {field::kGold, "wallet", "gold", nullptr},
    {field::kGiftVouchers, "wallet", "gift", nullptr},
    {field::kSilver, "wallet", "copper", nullptr},
    {field::kJade, "wallet", "jade", nullptr},
    {field::kMapId, "mapId", nullptr, nullptr},
    {field::kDonate, "wallet", "donate", nullptr},
    {field::kHonour, "wallet", "honour", nullptr},
    {field::kBlueSouls, "soul", "blue", nullptr},
    {field::kOrangeSouls, "soul", "orange", nullptr},
    {field::kGoldSouls, "soul", "gold", nullptr},
    {field::kPurpleSouls, "soul", "purple", nullptr},
    {field::kStarSouls, "soul", "star", nullptr},
    {field::kSpiritSouls, "soul", "spirit", nullptr},
    {field::kFightSouls, "soul", "fight", nullptr},
    {field::kDivinitySouls, "soul", "divinity", nullptr},
    {field::kStamina, "actionPoint", "single", nullptr},
    {field::kChop, "actionPoint", "chop", nullptr},
    {field::kVigour, "actionPoint", "chakura", nullptr},
    {field::kSecondGold, "wallet", "inter", nullptr},
    {field::kCorpsName, "corps", "name", nullptr},
    {field::kCountry, "player", "country", "name"},
    {field::kPlayerId, "player", "id", nullptr},
    {field::kSwornTimes, "sworn2", "times", nullptr},
    {field::kGuardWaves, "userGuard", "maxWaves", nullptr},
    {field::kGlobalGifts, "validGift", "globals", nullptr},
    {field::kCopperExchanges, "exchange", "copperCount", nullptr},
    {field::kJadeExchanges, "exchange", "jadeCount", nullptr},
};

// Linear search of the table, returning the first row with that number, or nullptr when no row has
// it.
const FieldPath* FindField(int index) {
    for (const FieldPath& path : kFieldPaths) {
        if (path.index == index) return &path;
    }
    return nullptr;
}

// The member `name` of `node`, created when missing. A node that is not an
// object (a damaged reply may put a number or a list where an object
// belongs) is replaced by one: the JSON library would throw instead, and a
// throwing bookkeeping job would never be armed again.
Json::Value& Child(Json::Value& node, const char* name) {
    if (!node.isObject()) node = Json::Value(Json::objectValue);
    return node[name];
}

// On a document that lacks them, this call creates "data", "10_7" and "content" as nested objects.
Json::Value& Content(Json::Value& document) {
    return Child(Child(Child(document, "data"), "10_7"), "content");
}

// The read-only path to the same node, so that reading a field never adds members to the document.
const Json::Value& ContentValue(const Json::Value& document) {
    return MemberOf(MemberOf(MemberOf(document, "data"), "10_7"), "content");
}

// Reads through the const path and converts with AsInt, so a status line never writes into the
// document.
int32_t Field(const Json::Value& document, int index) {
    return AsInt(PlayerFieldValue(document, index));
}

}  // namespace

Json::Value& PlayerField(Json::Value& document, int index) {
    // Fight power sits at the top of the document rather than below "content", so it is checked
    // before the table.
    if (index == field::kFightPower) return Child(document, "myScore");
    const FieldPath* path = FindField(index);
    // A number with no table row maps to the top-level "err" node, so a write to an unlisted field
    // never touches "content".
    if (!path) return Child(document, "err");
    // For example, kCountry walks "player", then "country", then "name", while two-name rows stop
    // after their second step.
    Json::Value* node = &Child(Content(document), path->first);
    if (path->second) node = &Child(*node, path->second);
    if (path->third) node = &Child(*node, path->third);
    return *node;
}

const Json::Value& PlayerFieldValue(const Json::Value& document, int index) {
    if (index == field::kFightPower) return MemberOf(document, "myScore");
    const FieldPath* path = FindField(index);
    if (!path) return MemberOf(document, "err");
    const Json::Value* node = &MemberOf(ContentValue(document), path->first);
    if (path->second) node = &MemberOf(*node, path->second);
    if (path->third) node = &MemberOf(*node, path->third);
    return *node;
}

Json::Value& PlayerSection(Json::Value& document, int index) {
    switch (index) {
        case 1:
            return Child(Content(document), "items");
        case 2:
            return Child(Child(Content(document), "pack"), "limit");
        case 3:
            return Child(Child(Content(document), "corpsMember"), "player");
        case 4:
            return Child(Content(document), "currentInfoVo");
        case 5:
            return Child(Content(document), "heros");
        case 7:
            // Section 7 is the only one outside "content": it hangs below "data"."22_1".
            return Child(Child(Child(document, "data"), "22_1"), "battles");
        case 8:
            return Child(Content(document), "buffs");
        case 9:
            return Child(Content(document), "equips");
        case 10:
            return Child(Content(document), "dailyLog");
        case 11:
            return Child(Content(document), "riding");
        case 12:
            return Child(Content(document), "treasures");
        default:
            // Any unlisted number, including 6, gives back the whole document.
            return document;
    }
}

std::string PlayerName(const Json::Value& document) {
    const Json::Value& name = PlayerFieldValue(document, 1);
    // A missing, null or non-string name gives an empty string rather than a conversion of some
    // other type.
    return name.isString() ? name.asString() : std::string();
}

const char* LoginStateText(int loginState) {
    switch (loginState) {
        case 1:
            return "正在登录";
        case 2:
            return "已登录";
        case 3:
            return "挂机中";
        default:
            return "未登录";
    }
}

std::string StatusLine(int line, const Json::Value& document, int loginState, int currentActivity,
                       const LevelTable* levels) {
    switch (line) {
        case 0:
            return Format("角色:%s   级别:%d   VIP:%d", PlayerName(document).c_str(),
                          Field(document, 2), Field(document, 4));
        case 1: {
            const int32_t exp = Field(document, 3);
            // With no level table, needed is 0, so the line reads "exp/0" and the share falls back
            // to 0.0.
            const int32_t needed = levels ? levels->LevelExp(Field(document, 2)) : 0;
            // Before the level table or the player data is there, the share
            // reads 0.0 rather than a division by zero.
            const double share = needed != 0 ? float(exp) / float(needed) * 100 : 0.0;
            // For example, exp 250 and needed 1000 give 250 / 1000 * 100 = 25.0, printed with one
            // decimal.
            return Format("经验:%d/%d(%2.1f%%)", exp, needed, share);
        }
        case 2:
            return Format("银两:%d", Field(document, 7));
        case 3:
            return Format("玉石:%d", Field(document, 8));
        case 4:
            // The two fields are added as long long, so two int32 values near 2,000,000,000 give
            // 4,000,000,000 and not a wrapped sum; %lld matches that type.
            return Format("金砖:%lld   礼券:%d   体力:%d",
                          static_cast<long long>(Field(document, 5)) + Field(document, 25),
                          Field(document, 6), Field(document, 21));
        case 5:
            return Format("蓝魂:%d 紫魂:%d 金魂:%d 橙魂:%d", Field(document, 13),
                          Field(document, 16), Field(document, 15), Field(document, 14));
        case 6:
            return Format("战斗力:%d", Field(document, 34));
        case 7:
            return Format("状态:%s 执行:%s", LoginStateText(loginState),
                          ActivityDisplayName(currentActivity));
        default:
            // Line numbers outside 0..7 give an empty string.
            return {};
    }
}

std::array<std::string, kStatusLineCount> StatusLines(const Json::Value& document, int loginState,
                                                      int currentActivity,
                                                      const LevelTable* levels) {
    std::array<std::string, kStatusLineCount> lines;
    // Builds the lines in order, each one independently through StatusLine with the same inputs.
    for (int line = 0; line < kStatusLineCount; ++line) {
        lines[size_t(line)] = StatusLine(line, document, loginState, currentActivity, levels);
    }
    return lines;
}

std::vector<int> StatusLinesShowing(int index) {
    switch (index) {
        case 1:
        case 2:
        case 4:
            return {0, 1};
        case 3:
            return {1};
        case 7:
            return {2};
        case 8:
            return {3};
        case 5:
        case 6:
        case 21:
        case 25:
            return {4};
        case 13:
        case 14:
        case 15:
        case 16:
            return {5};
        case 34:
            return {6};
        case 10:
            return {7};
        default:
            return {};
    }
}

}  // namespace wz3

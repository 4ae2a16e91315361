/*
 * Builds the table of default blocks for an account's "set" and applies it when a document is
 * loaded or captured. Each block is a guard path plus the keys it writes. ApplySettingsDefaults
 * parses the text, writes every block whose guard is absent, resets the world boss counters on a
 * new day, records the first run day, and then trims the dragon-hall check list against the names
 * in "data". The table is built once and shared by every call, and FindSetting and MakeSetting
 * turn its dotted paths into two-level lookups below "set".
 */
#include "session/settings/SettingsDefaults.h"

#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"

#include <json/reader.h>

#include <memory>

namespace wz3 {

namespace {

// The keys of one group, written as "group.key".
std::vector<SettingDefault> In(std::string_view group, std::vector<SettingDefault> keys) {
    // Only the paths change. Example: In("task", {{"autoTrunk", true}}) yields one key with path
    // "task.autoTrunk"; its default and today mark are kept.
    for (SettingDefault& key : keys) key.path = std::string(group) + "." + key.path;
    return keys;
}

// The default blocks, in the order the versions of the program added them.
// The stored keys keep their spelling as they are, slips included
// ("defalutSkill", "defalutSkillPos", "onlyUpdataHp"): the account files of
// every user hold them under these names, and a corrected name would read
// as missing and be reset to its default.
std::vector<SettingsDefaultBlock> BuildBlocks() {
    // These two keys are joined by "checkBuZhen" and "selectBuZhen" for each of the nine groups
    // below, 20 keys in all. They are written together under the single guard
    // "other.defalutSkillPos".
    std::vector<SettingDefault> skillAndFormation = {{"other.defalutSkill", true},
                                                     {"other.defalutSkillPos", -1}};
    for (const char* group :
         {"nmrq", "hczb", "corpswar", "dndf", "jzhzhy", "jzld", "sgws", "xsll", "moshen"}) {
        // Example: for "hczb" this adds "hczb.checkBuZhen" false and "hczb.selectBuZhen" as an
        // empty text.
        auto keys = In(group, {{"checkBuZhen", false}, {"selectBuZhen", ""}});
        skillAndFormation.insert(skillAndFormation.end(), keys.begin(), keys.end());
    }

    // The blocks are walked front to back, and where two blocks write one key the later wins. For
    // a fresh document "other.Smzj" sets "Smzj" true and "other.searchZhanhun" sets "JDZY" true,
    // then "other.Smzj_lv" sets both false, so a new account ends with both off. "savekey" and
    // "saveLog" have no dot and are plain keys of "set". The "other.Jzss_attime" block spans three
    // groups, so its paths are spelled out whole. The value given with "enterData" is never
    // written, because its today mark replaces it.
    return {
        {"savekey", {{"savekey", false}}},
        {"nmrq", In("nmrq", {{"auto", true},
                             {"checkHp", false},
                             {"checkHp2", false},
                             {"checkHp3", false},
                             {"hp", 100000},
                             {"bossHp", 10000},
                             {"hp2", 800},
                             {"hp3", 1000},
                             {"enterData", {}, true},
                             {"killCount", 0},
                             {"killTotal", 0}})},
        {"nmrq.onlyUpdataHp", In("nmrq", {{"onlyUpdataHp", false}})},
        {"task", In("task", {{"autoTrunk", true}, {"autoBranch", true}})},
        {"battle", In("battle", {{"maxDefeat", 3},
                                 {"auto", false},
                                 {"newest", false},
                                 {"count", 100},
                                 {"count2", 50}})},
        {"battle.type", In("battle", {{"type", false}})},
        {"hczb", In("hczb", {{"autoApply", true}, {"auto", true}})},
        {"corpswar", In("corpswar", {{"auto", true}, {"hlv", false}, {"no_attack", false}})},
        {"dndf", In("dndf", {{"auto", true}, {"noR", false}, {"enterCount", 0}})},
        {"dwqq", In("dwqq", {{"auto", true}, {"double", false}})},
        {"qianghua", In("qianghua", {{"auto", false}})},
        {"other", In("other", {{"Report", true},
                               {"OpenMail", true},
                               {"FreeReward", true},
                               {"Guard", false},
                               {"VipReward", true},
                               {"ReConnect", true},
                               {"EnforceLogout", true},
                               {"DiaoYu", true}})},
        {"other.LongZhu", In("other", {{"LongZhu", true}, {"ShenLu", true}})},
        {"other.YaoCopper", In("other", {{"YaoCopper", false},
                                         {"YaoJade", false},
                                         {"GetGift", true},
                                         {"YaoCount", 6},
                                         {"YaoCount2", 6},
                                         {"DayCount", 0},
                                         {"DayCount2", 0}})},
        {"other.buyTNLH",
         In("other", {{"buyTNLH", false}, {"buyTNLH_day", true}, {"buyPACK", true}})},
        {"jzhzhy", In("jzhzhy", {{"create", false},
                                 {"invitation", false},
                                 {"create2", false},
                                 {"invitation2", false},
                                 {"check_all", true},
                                 {"check_all2", true},
                                 {"gonggao", false},
                                 {"noReward", false},
                                 {"pass", ""},
                                 {"teamKa", "MG300"}})},
        {"jzld", In("jzld", {{"auto", false}, {"recover", false}, {"pos", 1}, {"time", 0}})},
        {"jzld.attime", In("jzld", {{"attime", "00:30"}})},
        {"duijiu", In("duijiu", {{"type", 0}})},
        {"CG", In("CG", {{"auto", false},
                         {"autoHelp", true},
                         {"doubleReward", false},
                         {"abandon1", false},
                         {"abandon2", false}})},
        {"other.searchZhanhun",
         In("other", {{"searchZhanhun", true}, {"GongPing", true}, {"JDZY", true}})},
        {"other.ylwq", In("other", {{"ylwq", true}})},
        {"other.Smzj", In("other", {{"Smzj", true},
                                    {"Wqzb", true},
                                    {"FL", true},
                                    {"JX", false},
                                    {"JxCount", 10000},
                                    {"JxCount_ed", 0},
                                    {"FL_TIME", 0}})},
        {"other.Wqzb_count", In("other", {{"Wqzb_count", 10}, {"Wqzb_count_ed", 0}})},
        {"other.buyCorp",
         In("other",
            {{"buyCorp", true}, {"buyCorp_pos", 1}, {"buyCorp_pos_ok", false}, {"getGift", true}})},
        {"other.Jzss", In("other", {{"Jzss", true}, {"Bjys", false}, {"Bjys_count", 10}})},
        {"chat.autoSend",
         In("chat", {{"autoSend", true}, {"content", "本人挂机中，请勿转让或申请队长！"}})},
        {"qiangbing", In("qiangbing", {{"auto", false}, {"count", 3}, {"count2", 3}})},
        {"sgws", In("sgws", {{"auto", false},
                             {"check1", true},
                             {"check2", true},
                             {"check3", false},
                             {"check4", false},
                             {"attime", 1},
                             {"lv", 3},
                             {"fdNum", 13}})},
        {"jiangxin",
         In("jiangxin", {{"auto", false}, {"check1", true}, {"check2", true}, {"mapPos", 0}})},
        {"moshen", In("moshen", {{"auto", false},
                                 {"check2", true},
                                 {"check3", false},
                                 {"check4", false},
                                 {"check5", false},
                                 {"auto_count", 10},
                                 {"check3_count", 5},
                                 {"auto_count_day", 0}})},
        {"xsll",
         In("xsll", {{"auto", false}, {"check2", true}, {"attime", 12}, {"select", "梼杌"}})},
        {"xsll.posStar", In("xsll", {{"posStar", 0}})},
        {"YFDG", In("YFDG", {{"auto", false},
                             {"check2", false},
                             {"check3", true},
                             {"ka_pos", 0},
                             {"check2_hp", 50}})},
        {"other.defalutSkillPos", skillAndFormation},
        {"baowu", In("baowu", {{"type", 0}, {"count", 10}})},
        {"moshen.attime", In("moshen", {{"attime", 17}})},
        {"chat.max_count", In("chat", {{"max_count", 200}})},
        {"jzhzhy.auto_t", In("jzhzhy", {{"auto_t", false}, {"last_t", 0}})},
        {"buzhen.def", In("buzhen", {{"def", ""}})},
        // Turns "JDZY" and "Smzj" off again for a document from before the
        // level and chapter selections existed.
        {"other.Smzj_lv", In("other", {{"Smzj_lv", -1},
                                       {"JDZY_z", -1},
                                       {"JDZY_g", -1},
                                       {"JDZY", false},
                                       {"Smzj", false},
                                       {"JDZY_mz", 100},
                                       {"JDZY_mg", 10000}})},
        {"saveLog", {{"saveLog", false}}},
        {"nmrq.autoAi", In("nmrq", {{"lqHp", 10000}, {"autoAi", false}})},
        {"other.Jzss_attime",
         {{"YFDG.attime", 0}, {"other.Jzss_attime", 1}, {"jiangxin.attime", 2}}},
        {"other.Zbp", In("other", {{"Zbp", true}})},
        {"nmrq.dayEnd", In("nmrq", {{"dayEnd", false}})},
        {"jzhzhy.agree", In("jzhzhy", {{"agree", false}})},
        {"autoSell", In("autoSell", {{"sl", false},
                                     {"wssp", false},
                                     {"rjs", false},
                                     {"zbsp", false},
                                     {"sl_count", 80},
                                     {"wssp_count", 80},
                                     {"rjs_count", 80},
                                     {"zbsp_count", 80}})},
        {"kfjz", In("kfjz", {{"auto", false},
                             {"ishigh", true},
                             {"baoping", true},
                             {"CBA", false},
                             {"attime", 12}})},
    };
}

// A path below "set": "group" or "group.key" (names hold no dots).
const Json::Value& FindSetting(const Json::Value& set, std::string_view path) {
    // Splits at the first dot: "nmrq.onlyUpdataHp" becomes {"nmrq", "onlyUpdataHp"}, and "savekey"
    // stays a one-step path of "set".
    size_t dot = path.find('.');
    if (dot == std::string_view::npos) return FindPath(set, {path});
    return FindPath(set, {path.substr(0, dot), path.substr(dot + 1)});
}

// The writing counterpart of FindSetting, with the same split. The caller assigns the default
// through the returned reference.
Json::Value& MakeSetting(Json::Value& set, std::string_view path) {
    size_t dot = path.find('.');
    if (dot == std::string_view::npos) return MakePath(set, {path});
    return MakePath(set, {path.substr(0, dot), path.substr(dot + 1)});
}

// The account text as a JSON object, or null. A document nested deeper than
// the reader allows makes the library throw; that is a text that does not
// load, not a fault of the program.
Json::Value ParseDocument(std::string_view text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        // A parse error returns null; any partly built root and the error text are dropped.
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return {};
    } catch (const Json::Exception&) {
        return {};
    }
    // Valid JSON that is not an object, such as "[1]" or "5", also counts as a failed load.
    return root.isObject() ? root : Json::Value();
}

// Keeps only the "set"."jzld"."check_list" entries that equal, as JSON values, some name in the
// hall list or the player list. Kept entries keep their order and duplicates. Example:
// ["A","B","A"] with player names ["A"] becomes ["A","A"].
void PruneDragonHallCheckList(Json::Value& document) {
    const Json::Value& checkList = FindPath(document, {"set", "jzld", "check_list"});
    // A missing, non-array or empty list is left exactly as it is, not rewritten.
    if (!checkList.isArray() || checkList.empty()) return;

    // These point into the document itself. They are only read before the list is replaced below,
    // so the names need not be copied.
    std::vector<const Json::Value*> known;
    const Json::Value& hallList = FindPath(document, {"data", "jzld", "list"});
    if (hallList.isArray())
        for (const Json::Value& entry : hallList)
            known.push_back(&FindPath(entry, {"player", "name"}));
    const Json::Value& playerList = FindPath(document, {"data", "playerList"});
    if (playerList.isArray())
        for (const Json::Value& entry : playerList) known.push_back(&FindPath(entry, {"name"}));

    // With no names known, for example a document without "data", every entry is dropped and the
    // list becomes empty.
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& name : checkList) {
        for (const Json::Value* candidate : known) {
            // Comparison is by JSON value, so the number 5 does not match the string "5".
            if (*candidate == name) {
                kept.append(name);
                break;
            }
        }
    }
    MakePath(document, {"set", "jzld", "check_list"}) = std::move(kept);
}

}  // namespace

const std::vector<SettingsDefaultBlock>& SettingsDefaultBlocks() {
    // Built on the first call and shared afterwards; the language initializes a local static once,
    // even when several threads call at the same time.
    static const std::vector<SettingsDefaultBlock> blocks = BuildBlocks();
    return blocks;
}

bool ApplySettingsDefaults(Json::Value& document, std::string_view text, int today) {
    if (!text.empty()) {
        // The text is parsed into a local first, so a failed load leaves the caller's document
        // untouched.
        Json::Value parsed = ParseDocument(text);
        if (parsed.isNull()) return false;
        document = std::move(parsed);
    } else if (!document.isObject()) {
        // An empty text with a non-object document, such as a default null, starts from an empty
        // object.
        document = Json::Value(Json::objectValue);
    }

    Json::Value& set = MakePath(document, {"set"});
    for (const SettingsDefaultBlock& block : SettingsDefaultBlocks()) {
        // The whole block is skipped once its guard holds any non-null value, even one of an
        // unexpected type. A block that writes its own guard therefore runs only once.
        if (!FindSetting(set, block.guard).isNull()) continue;
        for (const SettingDefault& key : block.keys)
            MakeSetting(set, key.path) = key.today ? Json::Value(today) : key.value;
    }

    // This runs after the defaults, so a fresh document, whose "enterData" was just set to today,
    // keeps its zeros. Example: stored 12 and today 13 set killTotal and killCount to 0 and
    // enterData to 13.
    if (AsInt(FindPath(set, {"nmrq", "enterData"})) != today) {
        Json::Value& worldBoss = MakePath(set, {"nmrq"});
        worldBoss["killTotal"] = 0;
        worldBoss["killCount"] = 0;
        worldBoss["enterData"] = today;
    }

    // Written only when absent; an existing run day is kept whatever it holds.
    if (FindPath(document, {"data", "runday"}).isNull())
        MakePath(document, {"data", "runday"}) = today;

    // Runs last, against the "data" that came with the parsed text or the caller's document.
    PruneDragonHallCheckList(document);
    return true;
}

}  // namespace wz3

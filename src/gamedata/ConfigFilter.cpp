/*
 * Holds the config filter as JSON text and names the members each table is indexed by. The filter
 * maps each kept table name to an object whose member names are the members dropped from that
 * table's rows; the values are never read. ConfigFilterTables parses the text on its first call
 * and keeps the result for the life of the program.
 */
#include "gamedata/ConfigFilter.h"

#include "protocol/Json.h"

namespace wz3 {

// A table given an empty object keeps all of its members.
const std::string_view kConfigFilterText =
    R"({"battle.BattleEnemyConfig":{},"battle.BattleInfoConfig":{},)"
    R"("battle.BattlePointConfig":{"battleReportPath":0},)"
    R"("battle.CampaignConfig":{"bgImage":0,"iconPath":0,"titlePath":0},)"
    R"("bushido.BushidoMapConfig":{"namePath":0,"swfIcon":0},)"
    R"("bushido.BushidoPointConfig":{"tollgateIcon":0},"chat.Post":{},)"
    R"("chop.ChopBattleConfig":{"battleBg":0,"pointBg":0},"common.ConfigValue":{},)"
    R"("corps.BossLimit":{"bossImage":0,"descImage":0},)"
    R"("equip.EquipConfig":{"additionalAll":0,"additionalCount":0,"dragonHole":0,"holeCost":0,)"
    R"("initAdditions":0,"laderFemaleModel":0,"laderMaleModel":0,"materials":0,)"
    R"("warriorFemaleModel":0,"warriorMaleModel":0,"wiseFemaleModel":0,"wiseMaleModel":0},)"
    R"("fight.BattleBreak":{},"fight.BuffEffect":{"icon":0,"smallIcon":0},)"
    R"("fight.Enemy":{"attack":0,"defense":0,"effects":0,"hp":0,"level":0,"rates":0,"shield":0,)"
    R"("skill":0,"tacticses":0},"fight.SkillConfig":{"effects":0},)"
    R"("guard.GuardConf":{"battlePath":0,"namePath":0,"titleImagePaht":0},)"
    R"("hero.BaseHero":{"description":0,"initGrow":0,"initRates":0,"skills":0},)"
    R"("killHero.KillHeroPoint":{"tollgateIcon":0},)"
    R"("killHero.KillHeroStage":{"image":0,"titlePath":0},)"
    R"("map.WorldMap":{"bgMusic":0,"weather":0},)"
    R"("pack.ItemConfig":{"desc":0,"functionDesc":0,"image":0},"player.LevelConfig":{},)"
    R"("position.positionMap":{"bgImagePath":0,"titlePath":0},)"
    R"("riding.PetImage":{"desc":0,"funDesc":0,"headPic":0,"image":0,"monsterLink":0,)"
    R"("monsterRate":0,"petName":0,"pic":0},"riding.RidingLevelConfig":{"fixeds":0},)"
    R"("task.TaskConfig":{"finishNpcId":0,"guide":0,"request":0,"reward":0,"startNpcId":0,)"
    R"("talk":0},"team.Teamhouse":{"houseIcon":0,"icon":0,"nameIcon":0},)"
    R"("treasure.BaseTreasure":{"pic":0}})";

const std::vector<FilterTable>& ConfigFilterTables() {
    // The lambda runs once; every later call returns the same vector.
    static const std::vector<FilterTable> tables = [] {
        std::vector<FilterTable> out;
        const Json::Value filter = ParseJson(kConfigFilterText);
        // Tables come out in the order the parsed object iterates, which need not match the order
        // of the text.
        for (auto it = filter.begin(); it != filter.end(); ++it) {
            FilterTable table{it.name(), {}};
            // Only the member names count; the zero values are ignored.
            for (const std::string& member : it->getMemberNames()) table.dropped.push_back(member);
            out.push_back(std::move(table));
        }
        return out;
    }();
    return tables;
}

std::vector<std::string_view> IndexedMembers(std::string_view table) {
    // Every table is indexed by "id" first; each of the four tables below adds one more member,
    // giving two keys.
    std::vector<std::string_view> members{"id"};
    if (table == "battle.BattleInfoConfig") members.push_back("content");  // battles by map
    if (table == "corps.BossLimit") members.push_back("modelId");
    if (table == "hero.BaseHero") members.push_back("model");
    if (table == "killHero.KillHeroPoint") members.push_back("stage");
    return members;
}

}  // namespace wz3

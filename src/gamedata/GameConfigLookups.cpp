// The named lookups: each one table, key member and value member.
#include "gamedata/ConfigNumbers.h"
#include "gamedata/ConfigQueries.h"
#include "gamedata/GameConfig.h"

namespace wz3 {

// Resolves through ConfigText with the default key member "id" and value member "name". That call
// takes its own snapshot, so every single-value lookup below sees one whole configuration. A
// missing table, row or member gives empty text.
std::string GameConfig::ItemName(const ConfigId& id) const {
    return ConfigText("pack.ItemConfig", id);
}

Json::Value GameConfig::ItemRow(const ConfigId& id) const {
    return ConfigRow("pack.ItemConfig", id);
}

Json::Value GameConfig::TaskRow(const ConfigId& id) const {
    return ConfigRow("task.TaskConfig", id);
}

std::string GameConfig::TaskName(const ConfigId& id) const {
    return ConfigText("task.TaskConfig", id);
}

// Both values are read from one snapshot. The name and event type therefore come from the same
// configuration even if a load swaps the tables in between. Two separate ConfigText calls would
// each take their own snapshot and could mix an old name with a new type.
GameConfig::TaskNameAndType GameConfig::TaskNameAndEventType(const ConfigId& id) const {
    const auto data = Snapshot();
    return {query::Text(data.get(), "task.TaskConfig", id.Text(), "id", "name"),
            query::Text(data.get(), "task.TaskConfig", id.Text(), "id", "eventType")};
}

Json::Value GameConfig::HeroRow(const ConfigId& id) const {
    return ConfigRow("hero.BaseHero", id);
}

std::string GameConfig::HeroName(const ConfigId& id) const {
    return ConfigText("hero.BaseHero", id);
}

std::string GameConfig::HeroProfession(const ConfigId& id) const {
    return ConfigText("hero.BaseHero", id, "id", "profession");
}

std::string GameConfig::HeroModel(const ConfigId& id) const {
    return ConfigText("hero.BaseHero", id, "id", "model");
}

// The level converts to a ConfigId, so it is compared as JSON text against each row's "id". A
// missing level or member yields empty text, which is then passed to TextToInt as it stands.
int32_t GameConfig::LevelExp(int32_t level) const {
    return TextToInt(ConfigText("player.LevelConfig", level, "id", "exp"));
}

// Two chained queries on one snapshot. The first finds the battle by `battleKey` (an empty key
// means "id") and takes the text of its "campaignId". That text then becomes the key looked up
// against "id" in the campaign table.
std::string GameConfig::CampaignNameOfBattle(const ConfigId& battle,
                                             std::string_view battleKey) const {
    const auto data = Snapshot();
    const std::string campaign = query::Text(data.get(), "battle.BattleInfoConfig", battle.Text(),
                                             battleKey.empty() ? "id" : battleKey, "campaignId");
    return query::Text(data.get(), "battle.CampaignConfig", campaign, "id", "name");
}

std::string GameConfig::EnemyName(const ConfigId& id) const {
    return ConfigText("fight.Enemy", id);
}

std::string GameConfig::EnemyKind(const ConfigId& id) const {
    return ConfigText("battle.BattleEnemyConfig", id, "id", "type");
}

std::string GameConfig::SkillName(const ConfigId& id) const {
    return ConfigText("fight.SkillConfig", id);
}

std::string GameConfig::BuffName(const ConfigId& id) const {
    return ConfigText("fight.BuffEffect", id);
}

std::string GameConfig::BuffDescription(const ConfigId& id) const {
    return ConfigText("fight.BuffEffect", id, "id", "desc");
}

std::string GameConfig::TeamHouseName(const ConfigId& id) const {
    return ConfigText("team.Teamhouse", id);
}

// This table is keyed by "modelId", not "id", so callers must pass the boss's model id.
std::string GameConfig::CorpsBossName(const ConfigId& modelId) const {
    return ConfigText("corps.BossLimit", modelId, "modelId", "name");
}

std::string GameConfig::GuardName(const ConfigId& id) const {
    return ConfigText("guard.GuardConf", id, "id", "guardName");
}

std::string GameConfig::BushidoPointName(const ConfigId& id) const {
    return ConfigText("bushido.BushidoPointConfig", id);
}

std::string GameConfig::MountName(const ConfigId& id) const {
    return ConfigText("riding.PetImage", id);
}

int32_t GameConfig::MountLevelExp(const ConfigId& level) const {
    return TextToInt(ConfigText("riding.RidingLevelConfig", level, "id", "exp"));
}

std::string GameConfig::ChatTemplate(const ConfigId& id) const {
    return ConfigText("chat.Post", id, "id", "template");
}

std::string GameConfig::TreasureName(const ConfigId& id) const {
    return ConfigText("treasure.BaseTreasure", id);
}

// Unlike ConfigRow, this does not fall back to the table's first row. It gives nothing when the
// snapshot, the table or a row with that "id" is missing. Find uses the index built at load.
std::optional<Json::Value> GameConfig::TreasureRow(const ConfigId& id) const {
    const auto data = Snapshot();
    const ConfigTable* table = data ? data->Table("treasure.BaseTreasure") : nullptr;
    const uint32_t row = table ? table->Find("id", id.Text()) : ConfigTable::kNone;
    if (row == ConfigTable::kNone) return std::nullopt;
    return table->Row(row);
}

// Copies each row in table order into a fresh array. A missing snapshot or table leaves the array
// empty rather than null.
Json::Value GameConfig::TableRows(std::string_view name) const {
    const auto data = Snapshot();
    Json::Value rows(Json::arrayValue);
    if (const ConfigTable* table = data ? data->Table(name) : nullptr)
        for (uint32_t row = 0; row < table->RowCount(); ++row) rows.append(table->Row(row));
    return rows;
}

Json::Value GameConfig::TreasureTable() const {
    return TableRows("treasure.BaseTreasure");
}

Json::Value GameConfig::GuardTable() const {
    return TableRows("guard.GuardConf");
}

Json::Value GameConfig::CorpsBossTable() const {
    return TableRows("corps.BossLimit");
}

std::string GameConfig::KillHeroStageName(const ConfigId& id) const {
    return ConfigText("killHero.KillHeroStage", id, "id", "stageName");
}

// Find returns the first row whose "stage" equals the stage text, and FindNext continues after the
// given row, so the loop visits every matching row in table order. Rows are appended without
// clearing `out`, so earlier contents stay in front.
void GameConfig::KillHeroPointsOfStage(const ConfigId& stage, Json::Value& out) const {
    const auto data = Snapshot();
    const ConfigTable* table = data ? data->Table("killHero.KillHeroPoint") : nullptr;
    if (!table) return;
    for (uint32_t row = table->Find("stage", stage.Text()); row != ConfigTable::kNone;
         row = table->FindNext("stage", stage.Text(), row))
        out.append(table->Row(row));
}

std::string GameConfig::KillHeroPointName(const ConfigId& id) const {
    return ConfigText("killHero.KillHeroPoint", id);
}

}  // namespace wz3

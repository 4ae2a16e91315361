#pragma once

#include <json/value.h>

#include <atomic>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/ConfigId.h"
#include "gamedata/MapPoint.h"
#include "session/PlayerState.h"

namespace wz3 {

class ConfigData;

// The game configuration: the reduced copy of the game's data resource that
// every session asks (the name of item 10202, the experience of level 45, the
// cost of the next enhancement). One object per process, created by the
// application and handed to whoever looks things up.
//
// Lookups compare ids as JSON texts: a row whose key member is the number
// 10202 is not found by the id "10202". They answer from indexes built at
// load, exactly as a walk from the first row would.
//
// The configuration lock guards which tables are current. A lookup takes it
// only to hold on to the current tables and reads them after, so that a
// lookup (a composite one too) always sees one whole configuration, lookups
// never wait for each other, and a load is never kept waiting by a stream of
// lookups. A load builds the new tables first and takes the lock only to put
// them in place; the old tables go when their last reader is done.
class GameConfig final : public LevelTable {
  public:
    // The file in the data folder that holds the decoded game data: a zlib
    // stream of the JSON text.
    static constexpr const char* kLocalDataFile = "local.o";
    // About the size of a real game's local.o; larger files load as well.
    static constexpr uint32_t kLocalDataReserve = 2864721;
    // The largest JSON text a game data resource may carry.
    static constexpr size_t kMaxTextBytes = size_t(256) << 20;

    explicit GameConfig(std::filesystem::path dataFolder);
    ~GameConfig() override;
    GameConfig(const GameConfig&) = delete;
    GameConfig& operator=(const GameConfig&) = delete;

    // Reads local.o from the data folder and installs the tables the filter
    // keeps. False when the file is missing or empty or cannot be read,
    // inflated or parsed as a JSON object within the reader's depth limit;
    // the previous tables and the loaded flag then stay, and `problem` (when
    // given) says what happened, naming the file.
    bool LoadGameConfig(std::string* problem = nullptr);
    // Whether a load has succeeded since start.
    bool Loaded() const { return loaded_.load(); }
    // Called after every successful load, outside the lock (the main window
    // refreshes its account list).
    void SetLoadedHandler(std::function<void()> handler);

    // The value member of the first row whose key member equals `id`, as
    // text; empty when the table, the row or the member is missing. Empty
    // member arguments mean the defaults.
    std::string ConfigText(std::string_view table, const ConfigId& id,
                           std::string_view keyMember = "id",
                           std::string_view valueMember = "name") const;
    // The first row whose key member equals `id`; when none does, the
    // table's first row (null for an empty or missing table).
    Json::Value ConfigRow(std::string_view table, const ConfigId& id,
                          std::string_view keyMember = "id") const;

    // Named lookups.
    std::string ItemName(const ConfigId& id) const;
    Json::Value ItemRow(const ConfigId& id) const;
    Json::Value TaskRow(const ConfigId& id) const;
    std::string TaskName(const ConfigId& id) const;
    struct TaskNameAndType {
        std::string name;
        std::string eventType;
    };
    TaskNameAndType TaskNameAndEventType(const ConfigId& id) const;
    Json::Value HeroRow(const ConfigId& id) const;
    std::string HeroName(const ConfigId& id) const;
    std::string HeroProfession(const ConfigId& id) const;
    std::string HeroModel(const ConfigId& id) const;
    // Experience needed for a level (the status line's "经验:%d/%d").
    int32_t LevelExp(int32_t level) const override;
    // The name of the campaign a battle belongs to; the battle is found by
    // its "id" or, in the other variant, by its "content" (the map).
    std::string CampaignNameOfBattle(const ConfigId& battle,
                                     std::string_view battleKey = "id") const;
    std::string EnemyName(const ConfigId& id) const;
    std::string EnemyKind(const ConfigId& id) const;
    std::string SkillName(const ConfigId& id) const;
    std::string BuffName(const ConfigId& id) const;
    std::string BuffDescription(const ConfigId& id) const;
    std::string TeamHouseName(const ConfigId& id) const;
    std::string CorpsBossName(const ConfigId& modelId) const;
    std::string GuardName(const ConfigId& id) const;
    std::string BushidoPointName(const ConfigId& id) const;
    std::string MountName(const ConfigId& id) const;
    int32_t MountLevelExp(const ConfigId& level) const;
    std::string ChatTemplate(const ConfigId& id) const;
    std::string TreasureName(const ConfigId& id) const;
    // A copy of the treasure's row, nothing when no row has that id.
    std::optional<Json::Value> TreasureRow(const ConfigId& id) const;
    // Every treasure row (an array).
    Json::Value TreasureTable() const;
    // Every beast of the corps cage ("corps.BossLimit", an array).
    Json::Value CorpsBossTable() const;
    // Every single-lane stage row ("guard.GuardConf", an array in table order).
    Json::Value GuardTable() const;
    std::string KillHeroStageName(const ConfigId& id) const;
    // Appends every point row of the stage to `out`, in table order.
    void KillHeroPointsOfStage(const ConfigId& stage, Json::Value& out) const;
    std::string KillHeroPointName(const ConfigId& id) const;

    // The silver the enhancement of an equipment to `targetLevel` costs.
    int32_t EnhanceCost(const ConfigId& equipBaseId, int32_t targetLevel) const;
    // How long to wait after a battle before the next one, in milliseconds;
    // `reports` are the battle's report texts, the levels the player's.
    int32_t BattleWaitMs(const ConfigId& breakId, const ConfigId& configValueId,
                         const Json::Value& reports, int32_t playerLevel, int32_t vipLevel) const;
    // Appends one record per point id of `pointIds` (an array), in order.
    void ClassifyMapPoints(const Json::Value& pointIds, std::vector<MATTLE_UCT>& out) const;
    // The dungeons open at `level`, with campaign name and possible rewards.
    Json::Value CampaignList(int32_t level) const;
    // Appends the general-slaying rooms open at `level` with the guard
    // progress `progress` (guard id -> waves reached).
    void TeamHouseList(int32_t level, const Json::Value& progress, Json::Value& out) const;

    // Bytes of the kept rows as compact text, and bytes the loaded tables hold.
    size_t KeptTextBytes() const;
    size_t MemoryBytes() const;

  private:
    std::shared_ptr<const ConfigData> Snapshot() const;
    // Every row of a table, in table order (an empty array without it).
    Json::Value TableRows(std::string_view name) const;

    std::filesystem::path dataFolder_;
    mutable std::mutex lock_;
    std::shared_ptr<const ConfigData> data_;
    std::atomic<bool> loaded_{false};
    std::mutex handlerLock_;
    std::function<void()> loadedHandler_;
};

}  // namespace wz3

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The synthetic game data set: the one large JSON object of tables that the
// game ships as its data resource, made up but shaped like the real thing
// (Chinese names, ids as JSON texts, cross-references that hold). The same
// seed and scale always give the same bytes.
namespace wz3::datagen {

struct GameDataOptions {
    uint64_t seed = 0x6A69'6C75'616E'0001;
    // 1.0 is the size of a real game of this kind: over 20 MB of JSON and
    // more than a hundred thousand rows. Small fractions make test fixtures;
    // every table keeps a minimum number of rows and the well-known rows.
    double scale = 1.0;
};

// The JSON text of the whole data set: one object whose members are tables
// ("group.Name") holding arrays of row objects.
std::string GenerateGameDataJson(const GameDataOptions& options = {});

struct GameDataFiles {
    // "local.o": a bare zlib stream of the JSON text, as the codec peer
    // writes it after decoding the resource.
    std::vector<uint8_t> localData;
    // "localData.kqx": the downloadable resource of the payload codec.
    std::vector<uint8_t> resource;
};

GameDataFiles EncodeGameDataFiles(std::string_view json);

// Writes "local.o" and "localData.kqx" into `dir` (created when missing).
// Gives an empty text on success, else what went wrong.
std::string WriteGameDataFiles(const std::filesystem::path& dir, std::string_view json);

// Rows that every generated data set holds, whatever its scale, so that tests
// and the simulated game world can name them.
namespace known {
inline constexpr std::string_view kSmallHornItem = "10008";    // "小号角"
inline constexpr std::string_view kLevel10GiftItem = "10101";  // "10级礼包"
inline constexpr std::string_view kLevel20GiftItem = "10102";  // "20级礼包"
inline constexpr std::string_view kSwordItem = "10202";        // an equipment row too
inline constexpr std::string_view kFirstBattle = "1001";
inline constexpr std::string_view kFirstCampaign = "1";
inline constexpr std::string_view kBattleBreak = "BATTLE_SINGLE";
inline constexpr std::string_view kActionTimeValue = "BATTLE:ACTION_TIME";
inline constexpr std::string_view kEnhanceCostsValue = "EQUIP:ENHANCE_COSTS";
inline constexpr std::string_view kReviveBuff = "G001";
inline constexpr int kMaxLevel = 150;
}  // namespace known

}  // namespace wz3::datagen

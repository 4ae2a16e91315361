#pragma once

#include <cstdint>

namespace wz3 {

// The version of this program; the stored copy is always ignored, so a
// program that updated itself reports its new built-in version.
inline constexpr int32_t kProgramVersion = 2014101300;

// The process-wide values the store keeps besides the accounts.
struct StoreVersions {
    double mainMovieVersion = 0.0;  // main movie last downloaded
    double dataVersion = 0.0;       // game data last installed
    int32_t programVersion = kProgramVersion;
    int32_t codecPeerVersion = kProgramVersion;  // codec peer last installed
};

}  // namespace wz3

#pragma once

// The small generated game data set, generated and loaded once per test
// program (suites that link the game data and its generator).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamedata-gen/GameDataGenerator.h"
#include "gamedata/GameConfig.h"
#include "support/TempFolder.h"

namespace wz3::test {

// Its JSON text, for a data folder of its own.
inline const std::string& SmallGameDataJson() {
    static const std::string json = datagen::GenerateGameDataJson({.scale = 0.004});
    return json;
}

inline const GameConfig& SmallGameConfig() {
    static const std::unique_ptr<GameConfig> config = [] {
        const TempFolder dir("wz3-game-data");
        EXPECT_EQ(datagen::WriteGameDataFiles(dir.path(), SmallGameDataJson()), "");
        auto loaded = std::make_unique<GameConfig>(dir.path());
        EXPECT_TRUE(loaded->LoadGameConfig());
        return loaded;
    }();
    return *config;
}

}  // namespace wz3::test

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/TempFolder.h"

namespace wz3::test {

// A folder of its own for each test, removed afterwards.
class DataFolderTest : public ::testing::Test {
  protected:
    // Writes `json` as local.o (a bare zlib stream) into the folder.
    void WriteLocalData(std::string_view json) const;
    void WriteRawLocalData(std::string_view bytes) const;
    std::filesystem::path LocalData() const { return folder_ / "local.o"; }

    // The folder exists from construction on, so that members can use it.
    const TempFolder temp_{"wz3-gamedata"};
    const std::filesystem::path folder_ = temp_.path();
};

// The zlib stream of a text, as local.o holds it.
std::string Deflate(std::string_view text);

// The small generated data set, made once per test program.
const std::string& SmallGameData();

}  // namespace wz3::test

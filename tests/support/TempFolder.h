#pragma once

// A fresh folder of its own for a test, removed when the holder goes, also
// when an assertion ended the test early.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace wz3::test {

class TempFolder {
  public:
    // `prefix` names the folder for whoever finds one left behind by a crash.
    explicit TempFolder(std::string_view prefix = "wz3-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            ADD_FAILURE() << "no temporary folder for " << pattern;
        }
    }
    ~TempFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace wz3::test

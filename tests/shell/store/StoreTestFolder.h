/*
 * Gives each test its own new folder under the system temporary directory and removes it in
 * TearDown. Helpers join names onto the folder and read, write and list its files as raw bytes.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace wz3 {

// A fresh data folder per test, removed afterwards.
class StoreTestFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wz3-store-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place inside pattern's buffer, which is why pattern is a
        // mutable string; if it fails, the test stops here.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir, ignored);
    }

    std::filesystem::path Path(std::string_view name) const { return dir / name; }

    void Write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    std::string Read(std::string_view name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // A missing or unreadable file reads as an empty string, since both iterators are then at
        // the end.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        // Only the folder's direct entries are listed, as bare names in sorted order.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::filesystem::path dir;
};

}  // namespace wz3

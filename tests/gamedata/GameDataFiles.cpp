#include "GameDataFiles.h"

#include <zlib.h>

#include <atomic>
#include <fstream>
#include <random>

#include "gamedata-gen/GameDataGenerator.h"

namespace wz3::test {

DataFolderTest::DataFolderTest() {
    static std::atomic<int> serial{0};
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() /
              ("wz3-gamedata-" + std::to_string(seed()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(folder_);
}

DataFolderTest::~DataFolderTest() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void DataFolderTest::WriteLocalData(std::string_view json) const {
    WriteRawLocalData(Deflate(json));
}

void DataFolderTest::WriteRawLocalData(std::string_view bytes) const {
    std::ofstream file(LocalData(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(file.flush());
}

std::string Deflate(std::string_view text) {
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(text.data()), uLong(text.size())),
              Z_OK);
    out.resize(size);
    return out;
}

const std::string& SmallGameData() {
    static const std::string json = datagen::GenerateGameDataJson({.scale = 0.004});
    return json;
}

}  // namespace wz3::test

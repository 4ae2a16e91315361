/*
 * Writes game data for a test into its folder as local.o: WriteLocalData compresses the text with
 * Deflate into a zlib stream, and WriteRawLocalData writes the bytes unchanged. SmallGameData
 * builds a generated data set once per program.
 */
#include "GameDataFiles.h"

#include <zlib.h>

#include <fstream>

#include "gamedata-gen/GameDataGenerator.h"

namespace wz3::test {

void DataFolderTest::WriteLocalData(std::string_view json) const {
    WriteRawLocalData(Deflate(json));
}

void DataFolderTest::WriteRawLocalData(std::string_view bytes) const {
    std::ofstream file(LocalData(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(file.flush());
}

std::string Deflate(std::string_view text) {
    // compressBound gives the largest possible output, and compress sets size to the bytes it
    // actually wrote, so the resize trims the unused tail.
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(text.data()), uLong(text.size())),
              Z_OK);
    out.resize(size);
    return out;
}

const std::string& SmallGameData() {
    // A function-local static is built on first use only, so every test shares one generated set
    // at scale 0.004.
    static const std::string json = datagen::GenerateGameDataJson({.scale = 0.004});
    return json;
}

}  // namespace wz3::test

#include "shell/store/DataFile.h"

#include "protocol/ByteArray.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace wz3 {

namespace {

// The save builds the whole content in one block this large, so that
// appending documents with up to 1000 log lines each never reallocates.
constexpr uint32_t kSaveBufferSize = 82120000;

std::string BytesOf(const ByteArray& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.length()));
}

}  // namespace

std::string EncodeDataFile(const StoreVersions& versions,
                           const std::vector<std::string>& accountTexts, int32_t selectedIndex) {
    ByteArray content(kSaveBufferSize);
    content.writeDouble(versions.mainMovieVersion);
    content.writeDouble(versions.dataVersion);
    content.writeInt(int32_t(accountTexts.size()));
    for (const std::string& text : accountTexts) content.writeString(text);
    content.writeInt(versions.programVersion);
    content.writeInt(versions.codecPeerVersion);
    content.writeInt(selectedIndex);
    if (!content.compress()) return {};
    return BytesOf(content);
}

std::optional<DataFileContent> DecodeDataFile(std::string_view bytes) {
    if (bytes.size() >= size_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
    ByteArray content(uint32_t(bytes.size()) + 1);
    content.writeBytes(bytes.data(), uint32_t(bytes.size()));
    content.setLength(int32_t(bytes.size()));
    if (!content.uncompress(true)) return std::nullopt;

    DataFileContent file;
    if (content.remaining() < 8 + 8 + 4) return std::nullopt;
    file.mainMovieVersion = content.readDouble();
    file.dataVersion = content.readDouble();
    int32_t count = content.readInt();
    if (count < 0) return std::nullopt;
    for (int32_t i = 0; i < count; ++i) {
        if (content.remaining() < 4) return std::nullopt;
        int32_t size = content.readInt();
        if (size < 0 || uint32_t(size) > content.remaining()) return std::nullopt;
        file.accountTexts.push_back(size == 0 ? std::string() : content.readString(size));
    }
    if (content.remaining() >= 8) {
        content.readInt();  // program version: the running program's own wins
        content.readInt();  // codec peer version: ver.o is the one that counts
    }
    if (content.remaining() >= 4) file.selectedIndex = content.readInt();
    return file;
}

std::string EncodeVersionFile(const StoreVersions& versions) {
    ByteArray buffer;
    buffer.writeDouble(versions.mainMovieVersion);
    buffer.writeDouble(versions.dataVersion);
    buffer.writeInt(versions.programVersion);
    buffer.writeInt(versions.codecPeerVersion);
    return BytesOf(buffer);
}

void DecodeVersionFile(std::string_view bytes, StoreVersions& versions) {
    ByteArray buffer(uint32_t(std::min<size_t>(bytes.size(), kVersionFileSize)) + 1);
    buffer.writeBytes(bytes.data(), uint32_t(std::min<size_t>(bytes.size(), kVersionFileSize)));
    buffer.setPosition(0);
    versions.mainMovieVersion = buffer.readDouble();
    versions.dataVersion = buffer.readDouble();
    buffer.readInt();  // program version: the running program's own wins
    versions.codecPeerVersion = buffer.readInt();
}

}  // namespace wz3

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

std::optional<DataFileContent> DecodeDataFile(std::string_view bytes, std::string* problem) {
    auto refuse = [problem](std::string why) -> std::optional<DataFileContent> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (bytes.size() >= size_t(std::numeric_limits<int32_t>::max()))
        return refuse("is too large to be an account store");
    ByteArray content(uint32_t(bytes.size()) + 1);
    content.writeBytes(bytes.data(), uint32_t(bytes.size()));
    content.setLength(int32_t(bytes.size()));
    if (!content.uncompress(true)) return refuse("does not decompress");

    DataFileContent file;
    if (content.remaining() < 8 + 8 + 4)
        return refuse("ends before its account count (" + std::to_string(content.remaining()) +
                      " bytes of content)");
    file.mainMovieVersion = content.readDouble();
    file.dataVersion = content.readDouble();
    const int32_t count = content.readInt();
    // Every account takes at least its 4-byte length.
    if (count < 0 || uint32_t(count) > content.remaining() / 4)
        return refuse("gives an impossible account count of " + std::to_string(count) + " (" +
                      std::to_string(content.remaining()) + " bytes follow)");
    for (int32_t i = 0; i < count; ++i) {
        const std::string which =
            "account " + std::to_string(i + 1) + " of " + std::to_string(count);
        if (content.remaining() < 4) return refuse("ends before " + which);
        const int32_t size = content.readInt();
        if (size < 0 || uint32_t(size) > content.remaining())
            return refuse("gives " + which + " a length of " + std::to_string(size) +
                          " bytes where " + std::to_string(content.remaining()) + " are left");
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

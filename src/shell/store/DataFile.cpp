#include "shell/store/DataFile.h"

#include "protocol/ByteArray.h"
#include "protocol/JsonCompactWriter.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace wz3 {

namespace {

// The count and the offsets of data.o's fields in its content.
constexpr size_t kCountOffset = 8 + 8;
constexpr size_t kHeaderSize = kCountOffset + 4;
constexpr size_t kTrailerSize = 4 + 4 + 4;

std::string BytesOf(const ByteArray& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.length()));
}

void PutBigEndian32(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = char(value >> (24 - 8 * i));
}

void AppendBigEndian32(std::string& out, uint32_t value) {
    char bytes[4];
    PutBigEndian32(bytes, value);
    out.append(bytes, 4);
}

void AppendDouble(std::string& out, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    AppendBigEndian32(out, uint32_t(bits >> 32));
    AppendBigEndian32(out, uint32_t(bits));
}

}  // namespace

DataFileWriter::DataFileWriter(const StoreVersions& versions, size_t expectedSize)
    : versions_(versions) {
    content_.reserve(std::max(expectedSize, kHeaderSize + kTrailerSize));
    AppendDouble(content_, versions.mainMovieVersion);
    AppendDouble(content_, versions.dataVersion);
    AppendBigEndian32(content_, 0);  // the count, set by Finish()
}

void DataFileWriter::BeginAccount() {
    accountStart_ = content_.size();
    AppendBigEndian32(content_, 0);  // the length, set once the text is in
}

void DataFileWriter::EndAccount() {
    const size_t length = content_.size() - accountStart_ - 4;
    PutBigEndian32(content_.data() + accountStart_, uint32_t(length));
    ++count_;
}

void DataFileWriter::AppendAccount(const Json::Value& document) {
    BeginAccount();
    AppendJsonCompact(content_, document);
    content_.push_back('\n');
    EndAccount();
}

void DataFileWriter::AppendAccountText(std::string_view text) {
    BeginAccount();
    content_.append(text);
    EndAccount();
}

std::string DataFileWriter::Finish(int32_t selectedIndex) {
    PutBigEndian32(content_.data() + kCountOffset, uint32_t(count_));
    AppendBigEndian32(content_, uint32_t(versions_.programVersion));
    AppendBigEndian32(content_, uint32_t(versions_.codecPeerVersion));
    AppendBigEndian32(content_, uint32_t(selectedIndex));
    if (content_.size() > size_t(std::numeric_limits<int32_t>::max())) return {};

    // Pages of the bound that compression does not reach are never touched.
    uLongf size = compressBound(uLong(content_.size()));
    std::unique_ptr<Bytef, decltype(&std::free)> out(static_cast<Bytef*>(std::malloc(size)),
                                                     &std::free);
    if (!out || ::compress(out.get(), &size, reinterpret_cast<const Bytef*>(content_.data()),
                           uLong(content_.size())) != Z_OK)
        return {};
    std::string bytes;
    bytes.reserve(4 + size);
    AppendBigEndian32(bytes, uint32_t(content_.size()));
    bytes.append(reinterpret_cast<const char*>(out.get()), size);
    std::string().swap(content_);
    return bytes;
}

std::string EncodeDataFile(const StoreVersions& versions,
                           const std::vector<std::string>& accountTexts, int32_t selectedIndex) {
    size_t size = kHeaderSize + kTrailerSize;
    for (const std::string& text : accountTexts) size += 4 + text.size();
    DataFileWriter writer(versions, size);
    for (const std::string& text : accountTexts) writer.AppendAccountText(text);
    return writer.Finish(selectedIndex);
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

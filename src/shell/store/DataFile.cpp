/*
 * Builds and reads data.o, the compressed account store, and ver.o, its plain 24-byte version
 * record. DataFileWriter deflates the content piece by piece straight into its output string,
 * after a 4-byte length placeholder that Finish() patches with the count of uncompressed bytes it
 * has fed. It is used by constructing it, which writes the header, then committing accounts one at
 * a time, then calling Finish() once. DecodeDataFile goes the other way through ByteArray,
 * checking each declared count and length against the bytes left before reading.
 */
#include "shell/store/DataFile.h"

#include "protocol/ByteArray.h"
#include "protocol/JsonCompactWriter.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace wz3 {

namespace {

std::string BytesOf(const ByteArray& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.length()));
}

void PutBigEndian32(char* at, uint32_t value) {
    // Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
    for (int i = 0; i < 4; ++i) at[i] = char(value >> (24 - 8 * i));
}

void AppendBigEndian32(std::string& out, uint32_t value) {
    char bytes[4];
    PutBigEndian32(bytes, value);
    out.append(bytes, 4);
}

void AppendDouble(std::string& out, double value) {
    // The IEEE bit pattern, high word first, so 1.0 is written as 3F F0 followed by six zero
    // bytes.
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    AppendBigEndian32(out, uint32_t(bits >> 32));
    AppendBigEndian32(out, uint32_t(bits));
}

}  // namespace

void DataFileWriter::EndStream::operator()(z_stream* stream) const {
    // deflateEnd frees zlib's internal state, which deleting the struct alone would not.
    deflateEnd(stream);
    delete stream;
}

DataFileWriter::DataFileWriter(const StoreVersions& versions, int32_t accountCount)
    : versions_(versions), announced_(accountCount), stream_(new z_stream{}) {
    // compress() is deflate at the default level with the default window and
    // memory; fed in pieces without flushes, deflate makes the same bytes.
    failed_ = deflateInit(stream_.get(), Z_DEFAULT_COMPRESSION) != Z_OK;
    AppendBigEndian32(file_, 0);  // the content's length, set by Finish()
    // Compressed output starts after the placeholder; the 8 + 8 + 4 = 20 header bytes are the
    // first input.
    fileUsed_ = file_.size();
    std::string header;
    AppendDouble(header, versions.mainMovieVersion);
    AppendDouble(header, versions.dataVersion);
    AppendBigEndian32(header, uint32_t(accountCount));
    Compress(header.data(), header.size(), Z_NO_FLUSH);
}

void DataFileWriter::Compress(const char* bytes, size_t size, int flush) {
    // Once deflateInit or any step has failed nothing more is fed, and Finish() returns empty.
    if (failed_) return;
    // Counts uncompressed bytes, the number Finish() writes into the 4-byte prefix.
    contentSize_ += size;
    z_stream& stream = *stream_;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream.avail_in = uInt(size);
    // Straight into the file's own buffer: the crash save runs on a small
    // signal stack, which has no room for an output chunk.
    constexpr size_t kRoom = 64 * 1024;
    int result = Z_OK;
    do {
        // Keeps at least 64 KiB free behind the written bytes; on the first call the 4-byte string
        // grows to max(8, 4 + 65536) = 65540.
        if (file_.size() - fileUsed_ < kRoom)
            file_.resize(std::max(file_.size() * 2, fileUsed_ + kRoom));
        stream.next_out = reinterpret_cast<Bytef*>(file_.data() + fileUsed_);
        stream.avail_out = uInt(file_.size() - fileUsed_);
        result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR) {
            failed_ = true;
            return;
        }
        fileUsed_ = file_.size() - stream.avail_out;
    } while (stream.avail_out == 0);
    // All input must have been taken, and a Z_FINISH call must have closed the stream; otherwise
    // the output is incomplete.
    if (stream.avail_in != 0 || (flush == Z_FINISH && result != Z_STREAM_END)) failed_ = true;
}

void DataFileWriter::CompressInt(int32_t value) {
    char bytes[4];
    PutBigEndian32(bytes, uint32_t(value));
    Compress(bytes, 4, Z_NO_FLUSH);
}

void DataFileWriter::StageAccount(const Json::Value& document) {
    // Clearing keeps the buffer's capacity for the next account.
    staged_.clear();
    AppendJsonCompact(staged_, document);
    staged_.push_back('\n');
}

void DataFileWriter::CommitAccount() {
    // The length prefix is an int32, so longer text marks the writer failed; count_ still grows,
    // but Finish() refuses on failed_.
    if (staged_.size() > size_t(std::numeric_limits<int32_t>::max())) failed_ = true;
    CompressInt(int32_t(staged_.size()));
    Compress(staged_.data(), staged_.size(), Z_NO_FLUSH);
    ++count_;
}

void DataFileWriter::AppendAccount(const Json::Value& document) {
    StageAccount(document);
    CommitAccount();
}

void DataFileWriter::AppendAccountText(std::string_view text) {
    // No line feed is added here: the text goes in exactly as given.
    staged_.assign(text);
    CommitAccount();
}

std::string DataFileWriter::Finish(int32_t selectedIndex) {
    // The trailer: both versions, then the selected index with Z_FINISH to end the stream.
    CompressInt(versions_.programVersion);
    CompressInt(versions_.codecPeerVersion);
    char bytes[4];
    PutBigEndian32(bytes, uint32_t(selectedIndex));
    Compress(bytes, 4, Z_FINISH);
    // An account count other than the one in the header, or content too long for the int32 prefix,
    // also gives empty output.
    if (failed_ || count_ != announced_ ||
        contentSize_ > size_t(std::numeric_limits<int32_t>::max()))
        return {};
    PutBigEndian32(file_.data(), uint32_t(contentSize_));
    // Drops the unused room left by the growth in Compress().
    file_.resize(fileUsed_);
    return std::move(file_);
}

std::string EncodeDataFile(const StoreVersions& versions,
                           const std::vector<std::string>& accountTexts, int32_t selectedIndex) {
    // The announced count is the list's own size, so the count check always passes here.
    DataFileWriter writer(versions, int32_t(accountTexts.size()));
    for (const std::string& text : accountTexts) writer.AppendAccountText(text);
    return writer.Finish(selectedIndex);
}

std::optional<DataFileContent> DecodeDataFile(std::string_view bytes, std::string* problem) {
    // Every refusal returns nothing and, when the caller passed a place for it, the reason.
    auto refuse = [problem](std::string why) -> std::optional<DataFileContent> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    // Keeps the sizes handed to ByteArray, one of them the length plus one, within uint32 and
    // int32 range.
    if (bytes.size() >= size_t(std::numeric_limits<int32_t>::max()))
        return refuse("is too large to be an account store");
    ByteArray content(uint32_t(bytes.size()) + 1);
    content.writeBytes(bytes.data(), uint32_t(bytes.size()));
    content.setLength(int32_t(bytes.size()));
    if (!content.uncompress(true)) return refuse("does not decompress");

    DataFileContent file;
    // The two float64 versions and the int32 count take 20 bytes.
    if (content.remaining() < 8 + 8 + 4)
        return refuse("ends before its account count (" + std::to_string(content.remaining()) +
                      " bytes of content)");
    file.mainMovieVersion = content.readDouble();
    file.dataVersion = content.readDouble();
    // Example: with 10 bytes left, a count above 10 / 4 = 2 is refused before any account is read.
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
        // A length that would run past the end is refused, naming the account as in "account 2 of
        // 5".
        if (size < 0 || uint32_t(size) > content.remaining())
            return refuse("gives " + which + " a length of " + std::to_string(size) +
                          " bytes where " + std::to_string(content.remaining()) + " are left");
        file.accountTexts.push_back(size == 0 ? std::string() : content.readString(size));
    }
    // Files without the trailer keep the defaults; the two versions are read only to be skipped.
    if (content.remaining() >= 8) {
        content.readInt();  // program version: the running program's own wins
        content.readInt();  // codec peer version: ver.o is the one that counts
    }
    // selectedIndex stays 0 when fewer than 4 bytes are left.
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
    // Only the first 24 bytes are used; anything beyond them is ignored.
    ByteArray buffer(uint32_t(std::min<size_t>(bytes.size(), kVersionFileSize)) + 1);
    buffer.writeBytes(bytes.data(), uint32_t(std::min<size_t>(bytes.size(), kVersionFileSize)));
    buffer.setPosition(0);
    versions.mainMovieVersion = buffer.readDouble();
    versions.dataVersion = buffer.readDouble();
    // programVersion in `versions` is left as it was.
    buffer.readInt();  // program version: the running program's own wins
    versions.codecPeerVersion = buffer.readInt();
}

}  // namespace wz3

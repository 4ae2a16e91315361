#pragma once

#include "shell/store/StoreVersions.h"

#include <json/value.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// data.o: ByteArray::compress() of the content (a big-endian int32 with the
// content's length, then a zlib stream). The content, big-endian:
//   float64 main movie version, float64 data version,
//   int32 N, N strings (int32 byte count + bytes): each account document as
//   compact JSON ending with a line feed, in account-array order,
//   int32 program version, int32 codec peer version,
//   int32 selected account tab (-1: none).
// The last three are optional on reading; the two versions there are never used.
struct DataFileContent {
    double mainMovieVersion = 0.0;
    double dataVersion = 0.0;
    std::vector<std::string> accountTexts;
    int32_t selectedIndex = 0;  // 0 when the file does not say
};

// Compresses data.o's content as it is written: each account goes into a
// buffer of its own as compact JSON (no copy of the document, the buffer
// kept from one account to the next) and from there into the zlib stream,
// so the content is never held whole. The file is the one compress() makes
// of the whole content, which the tests hold it to.
class DataFileWriter {
  public:
    // `accountCount` goes first into the stream: exactly that many accounts
    // have to follow, or Finish() gives nothing.
    DataFileWriter(const StoreVersions& versions, int32_t accountCount);

    // The document as StoredAccountText() gives it. StageAccount() only
    // writes the text (to be called under the document's lock);
    // CommitAccount() compresses it.
    void StageAccount(const Json::Value& document);
    void CommitAccount();
    void AppendAccount(const Json::Value& document);
    void AppendAccountText(std::string_view text);

    size_t ContentSize() const { return contentSize_; }
    // The bytes of data.o; empty when compression fails or the count of
    // accounts is not the one announced.
    std::string Finish(int32_t selectedIndex);

  private:
    struct EndStream {
        void operator()(z_stream* stream) const;
    };

    void Compress(const char* bytes, size_t size, int flush);
    void CompressInt(int32_t value);

    StoreVersions versions_;
    int32_t announced_ = 0;
    int32_t count_ = 0;
    std::unique_ptr<z_stream, EndStream> stream_;
    bool failed_ = false;
    size_t contentSize_ = 0;
    std::string staged_;
    std::string file_;  // its first `fileUsed_` bytes are written
    size_t fileUsed_ = 0;
};

// The bytes of data.o; empty only when compression fails.
std::string EncodeDataFile(const StoreVersions& versions,
                           const std::vector<std::string>& accountTexts, int32_t selectedIndex);

// The content of data.o, or nothing when it does not decompress or its
// structure cannot be (fewer than the two versions and the count, a count
// that the bytes cannot hold, an account text that runs past the end); then
// `problem`, when given, says which ("does not decompress", "gives an
// impossible account count of ...", ...). Account texts are not checked
// here: a text that is not JSON fails only that account.
std::optional<DataFileContent> DecodeDataFile(std::string_view bytes,
                                              std::string* problem = nullptr);

// ver.o: exactly 24 uncompressed bytes: float64 main movie version, float64
// data version, int32 program version (ignored on reading), int32 codec peer
// version.
inline constexpr size_t kVersionFileSize = 24;
std::string EncodeVersionFile(const StoreVersions& versions);
// Reads the main movie, data and codec peer versions into `versions`; a
// short file reads zeros where its bytes are missing.
void DecodeVersionFile(std::string_view bytes, StoreVersions& versions);

}  // namespace wz3

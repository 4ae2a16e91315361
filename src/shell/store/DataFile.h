#pragma once

#include "shell/store/StoreVersions.h"

#include <json/value.h>

#include <cstdint>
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

// Builds data.o's content in one buffer, each account written straight into
// it as compact JSON, then compresses it: no text of its own per account and
// no second copy of the content.
class DataFileWriter {
  public:
    // `expectedSize`: the content's likely size (the last save's), reserved once.
    DataFileWriter(const StoreVersions& versions, size_t expectedSize);

    // The document as StoredAccountText() gives it.
    void AppendAccount(const Json::Value& document);
    void AppendAccountText(std::string_view text);

    size_t ContentSize() const { return content_.size(); }
    // The bytes of data.o; empty only when compression fails.
    std::string Finish(int32_t selectedIndex);

  private:
    void BeginAccount();
    void EndAccount();

    StoreVersions versions_;
    std::string content_;
    int32_t count_ = 0;
    size_t accountStart_ = 0;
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

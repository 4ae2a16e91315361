/*
 * Checks the compressed data file byte for byte against content built by hand. The content is two
 * big-endian doubles, an account count, each account text as a length and its bytes, then three
 * ints ending with the selected index. A 4-byte uncompressed length and a default-level zlib
 * stream wrap it. The layout is checked for the one-shot encoder, for the streaming writer that is
 * told its count first, and back through the decoder, which accepts a missing tail and gives a
 * reason for each broken file. The 24-byte version file is checked last.
 */
#include "shell/store/DataFile.h"

#include "protocol/Json.h"
#include "shell/store/AccountStore.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace wz3;

namespace {

// Big-endian bytes, built by hand and not through the program's buffer.
struct Bytes {
    // The bytes built so far, read directly by the tests; each call appends, so the order of calls
    // is the order in the file.
    std::string out;
    Bytes& Int(int32_t v) {
        // Shifts of 24, 16, 8 and 0 put the most significant byte first, so 1 gives 00 00 00 01;
        // the cast to uint32_t keeps the bits, so -1 gives four 0xFF bytes.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(uint32_t(v) >> shift));
        return *this;
    }
    Bytes& Double(double v) {
        // bit_cast keeps the IEEE bit pattern, so the eight bytes are the double's own
        // representation, most significant first.
        uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(char(bits >> shift));
        return *this;
    }
    Bytes& Text(const std::string& text) {
        // The prefix is the byte size, not a count of characters, which matters for the UTF-8
        // texts in the writer test.
        Int(int32_t(text.size()));
        out += text;
        return *this;
    }
};

// What ByteArray::compress() makes of `content`: its length, then zlib at the default level.
std::string Compressed(const std::string& content) {
    // compressBound is zlib's worst case, so compress cannot run out of room; it then sets size to
    // the real length, which the resize below trims to.
    uLongf size = compressBound(uLong(content.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(content.data()), uLong(content.size())),
              Z_OK);
    out.resize(size);
    // The uncompressed length goes ahead of the zlib stream as a 4-byte big-endian int;
    // Uncompressed reads it back to size its buffer.
    return Bytes().Int(int32_t(content.size())).out + out;
}

std::string Uncompressed(const std::string& file) {
    EXPECT_GE(file.size(), 4u);
    // The uint8_t casts stop chars above 0x7F from sign-extending into the higher bytes of the
    // length.
    uLongf size = uLongf(uint8_t(file[0])) << 24 | uLongf(uint8_t(file[1])) << 16 |
                  uLongf(uint8_t(file[2])) << 8 | uLongf(uint8_t(file[3]));
    std::string out(size, '\0');
    // If the header is smaller than the real content, zlib reports an error here rather than
    // writing past the buffer.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(file.data() + 4), uLong(file.size() - 4)),
              Z_OK);
    out.resize(size);
    return out;
}

}  // namespace

TEST(DataFile, LayoutIsByteForByte) {
    StoreVersions versions;
    versions.mainMovieVersion = 1.25;
    versions.dataVersion = 20141013.5;
    versions.codecPeerVersion = 2015010100;
    const std::vector<std::string> texts = {"{\"info\":{\"server\":\"s1\"}}\n", "{}\n"};

    // 2014101300 sits in the int slot before codecPeerVersion even though this test sets nothing
    // there, and the selected index 1 comes last.
    const std::string expected = Bytes()
                                     .Double(1.25)
                                     .Double(20141013.5)
                                     .Int(2)
                                     .Text(texts[0])
                                     .Text(texts[1])
                                     .Int(2014101300)
                                     .Int(2015010100)
                                     .Int(1)
                                     .out;
    const std::string file = EncodeDataFile(versions, texts, 1);
    EXPECT_EQ(Uncompressed(file), expected);
    // Whole-file equality also pins the default compression level and the length header, not just
    // a stream that inflates to the same bytes.
    EXPECT_EQ(file, Compressed(expected));
}

// Documents compressed as they are written make the file zlib's compress()
// makes of their stored texts' content, over many of the writer's output
// chunks too, and load back as the same documents.
TEST(DataFile, WriterOfDocumentsMatchesTheWholeContentCompressed) {
    StoreVersions versions;
    versions.mainMovieVersion = 3.5;
    versions.dataVersion = 20150101;
    versions.codecPeerVersion = 7;
    std::vector<Json::Value> documents = {
        ParseJson(R"({"info":{"username":"u\u0001","flag":"k"},"log":["08:00 登录"]})"),
        Json::Value(Json::objectValue),
        ParseJson(R"({"set":{"savekey":false,"n":-9223372036854775808},"x":0.1})"),
    };
    // Hard to compress, so that the file runs over many output chunks.
    uint32_t noise = 12345;
    for (int i = 0; i < 3; ++i) {
        Json::Value& log = documents.emplace_back(Json::objectValue)["LOGLIST"];
        for (int line = 0; line < 2000; ++line) {
            std::string text;
            for (int c = 0; c < 60; ++c) {
                // The arithmetic on uint32_t wraps modulo 2^32. Adding (noise >> 16) % 90 to ' '
                // keeps each char in 32..121. Three documents of 2000 lines of 60 chars give
                // 360000 such chars, which is why the file passes 300000 bytes below.
                noise = noise * 1103515245 + 12345;
                text.push_back(char(' ' + (noise >> 16) % 90));
            }
            log.append(text);
        }
    }

    Bytes content;
    content.Double(3.5).Double(20150101).Int(int32_t(documents.size()));
    // The expected texts come from StoredAccountText, so they are whatever the writer stores for
    // each document.
    for (const Json::Value& document : documents) content.Text(StoredAccountText(document));
    content.Int(2014101300).Int(7).Int(2);

    // The count is given before any account because it is written into the stream ahead of them.
    DataFileWriter writer(versions, int32_t(documents.size()));
    for (const Json::Value& document : documents) writer.AppendAccount(document);
    const std::string file = writer.Finish(2);
    // ContentSize counts the uncompressed bytes, here the same as the hand-built content.
    EXPECT_EQ(writer.ContentSize(), content.out.size());
    ASSERT_GT(file.size(), 300000u);
    EXPECT_EQ(file, Compressed(content.out));

    const std::optional<DataFileContent> back = DecodeDataFile(file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->accountTexts.size(), documents.size());
    for (size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(ParseJson(back->accountTexts[i]), documents[i]) << i;
    EXPECT_EQ(back->selectedIndex, 2);
}

// The count goes first into the stream: a writer given another number of
// accounts makes no file rather than one that does not load.
TEST(DataFile, WriterMakesNoFileForAnotherCountThanAnnounced) {
    // Against the announced 2, these cover no accounts, too few and too many.
    for (int32_t written : {0, 1, 3}) {
        SCOPED_TRACE(written);
        DataFileWriter writer(StoreVersions{}, 2);
        for (int32_t i = 0; i < written; ++i) writer.AppendAccountText("{}\n");
        EXPECT_EQ(writer.Finish(0), "");
    }
}

TEST(DataFile, NoAccountsIsTheVersionsACountOfZeroAndNoSelection) {
    // StoreVersions{} gives 0.0 for both doubles and 2014101300 for both ints; no accounts pairs
    // with a selection of -1.
    const std::string file = EncodeDataFile(StoreVersions{}, {}, -1);
    EXPECT_EQ(Uncompressed(file),
              Bytes().Double(0.0).Double(0.0).Int(0).Int(2014101300).Int(2014101300).Int(-1).out);

    auto decoded = DecodeDataFile(file);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->accountTexts.empty());
    EXPECT_EQ(decoded->selectedIndex, -1);
}

TEST(DataFile, DecodesTheFieldsAndTheOptionalTail) {
    const std::string head = Bytes().Double(3.5).Double(4.5).Int(2).Text("{}\n").Text("[]\n").out;
    struct Case {
        const char* name;
        std::string tail;
        int32_t selected;
    };
    // Without the tail, or with the versions but no selection, the index comes back as 0; a stored
    // -1 is kept.
    const Case cases[] = {
        {"full tail", Bytes().Int(1).Int(2).Int(1).out, 1},
        {"no tail: the first account", "", 0},
        {"versions without selection", Bytes().Int(1).Int(2).out, 0},
        {"stored -1", Bytes().Int(1).Int(2).Int(-1).out, -1},
    };
    for (const Case& c : cases) {
        auto decoded = DecodeDataFile(Compressed(head + c.tail));
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->mainMovieVersion, 3.5) << c.name;
        EXPECT_EQ(decoded->dataVersion, 4.5) << c.name;
        EXPECT_EQ(decoded->accountTexts, (std::vector<std::string>{"{}\n", "[]\n"})) << c.name;
        EXPECT_EQ(decoded->selectedIndex, c.selected) << c.name;
    }
}

TEST(DataFile, BrokenFilesDoNotDecodeAndSayWhy) {
    struct Case {
        const char* name;
        std::string file;
        const char* problem;
    };
    // Messages number accounts from 1 and report the bytes left. For example, "xy" after the first
    // text is two bytes, too few for the second length prefix, so the second account is reported
    // as missing. Both -1 and 100000000 accounts against 8 remaining bytes count as impossible.
    // The "size header too small" case claims 3 bytes for 40 bytes of content.
    const Case cases[] = {
        {"empty file", "", "does not decompress"},
        {"not zlib", Bytes().Int(40).out + "this is not a zlib stream at all",
         "does not decompress"},
        {"size header too small", Bytes().Int(3).out + Compressed(std::string(40, 'x')).substr(4),
         "does not decompress"},
        {"cut before the count", Compressed(Bytes().Double(1).Double(2).out),
         "ends before its account count (16 bytes of content)"},
        {"negative count", Compressed(Bytes().Double(1).Double(2).Int(-1).out),
         "gives an impossible account count of -1 (0 bytes follow)"},
        {"a count the bytes cannot hold",
         Compressed(Bytes().Double(1).Double(2).Int(100000000).Int(2).Int(3).out),
         "gives an impossible account count of 100000000 (8 bytes follow)"},
        {"text runs past the end",
         Compressed(Bytes().Double(1).Double(2).Int(1).Int(50).out + "{}"),
         "gives account 1 of 1 a length of 50 bytes where 2 are left"},
        {"fewer texts than counted",
         Compressed(Bytes().Double(1).Double(2).Int(2).Text("{}").out + "xy"),
         "ends before account 2 of 2"},
        {"negative text length", Compressed(Bytes().Double(1).Double(2).Int(1).Int(-4).out),
         "gives account 1 of 1 a length of -4 bytes where 0 are left"},
    };
    for (const Case& c : cases) {
        std::string problem;
        // The reason comes back through the pointer argument, next to the empty optional.
        EXPECT_FALSE(DecodeDataFile(c.file, &problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }
}

TEST(VersionFile, IsTwentyFourPlainBytes) {
    StoreVersions versions;
    versions.mainMovieVersion = 7.75;
    versions.dataVersion = 8.5;
    versions.codecPeerVersion = 2016000000;
    const std::string file = EncodeVersionFile(versions);
    EXPECT_EQ(file.size(), kVersionFileSize);
    // 24 bytes are the two 8-byte doubles and two 4-byte ints, in the same order and with the same
    // 2014101300 slot as the data file's tail.
    EXPECT_EQ(file, Bytes().Double(7.75).Double(8.5).Int(2014101300).Int(2016000000).out);

    StoreVersions read;
    read.programVersion = 5;
    // DecodeVersionFile fills an existing StoreVersions, so the preset programVersion shows which
    // fields it writes.
    DecodeVersionFile(Bytes().Double(1.5).Double(2.5).Int(99).Int(42).out, read);
    EXPECT_EQ(read.mainMovieVersion, 1.5);
    EXPECT_EQ(read.dataVersion, 2.5);
    EXPECT_EQ(read.codecPeerVersion, 42);
    EXPECT_EQ(read.programVersion, 5);  // the stored one is never taken
}

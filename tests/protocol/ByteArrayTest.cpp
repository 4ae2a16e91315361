/*
 * Checks the byte buffer through its public calls: big-endian ints, doubles and length-prefixed
 * strings read and written at a cursor, growth of the allocation, and the compress/uncompress pair
 * that puts a four-byte size header before the stream. Most tests fill a buffer through write
 * calls and then rewind with setPosition(0) before reading, because a write leaves the cursor
 * after what it wrote. A short read of a fixed-size value returns zero and keeps the cursor. A
 * failed uncompress leaves the bytes untouched.
 */
#include "protocol/ByteArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using wz3::ByteArray;

namespace {

// Writes the bytes at the cursor and rewinds, so the next read starts at the first of them; taking
// the vector by value lets callers pass a brace list.
void Fill(ByteArray& b, std::vector<uint8_t> bytes) {
    b.writeBytes(bytes.data(), uint32_t(bytes.size()));
    b.setPosition(0);
}

}  // namespace

// A default buffer allocates 1024 bytes and a sized one exactly the count asked for. Both start
// empty, with the cursor at 0 and a zeroed first byte, so data() can be read before any write.
TEST(ByteArray, ConstructorsSetSizeAndRatio) {
    ByteArray plain;
    EXPECT_EQ(plain.allocated(), 1024);
    EXPECT_EQ(plain.initialSize(), 1024u);
    EXPECT_EQ(plain.expandRatio(), 40u);
    ByteArray sized(50);
    EXPECT_EQ(sized.allocated(), 50);
    EXPECT_EQ(sized.expandRatio(), 35u);
    for (ByteArray* b : {&plain, &sized}) {
        EXPECT_EQ(b->length(), 0);
        EXPECT_EQ(b->position(), 0u);
        EXPECT_EQ(b->data()[0], 0);
    }
}

TEST(ByteArray, ReadsAreBigEndianAndUnsignedBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t value;
    };
    // Each case is four bytes read as one int, most significant first; a set top bit gives a
    // negative value by two's complement, so FF FF FF FE reads as -2 and 80 00 00 00 as INT32_MIN.
    for (const Case& c :
         {Case{{0xFF, 0xFF, 0xFF, 0xFE}, -2}, Case{{0xFF, 0xFF, 0xFF, 0xFF}, -1},
          Case{{0x00, 0x00, 0x00, 0x18}, 24}, Case{{0x01, 0x02, 0x03, 0x04}, 0x01020304},
          Case{{0x80, 0x00, 0x00, 0x00}, INT32_MIN}}) {
        ByteArray b;
        Fill(b, c.bytes);
        EXPECT_EQ(b.readInt(), c.value);
        EXPECT_EQ(b.position(), 4u);
    }
    ByteArray b;
    Fill(b, {0xFC});
    // A single byte reads as unsigned: 0xFC gives 252, not -4.
    EXPECT_EQ(b.readByte(), 252);
}

TEST(ByteArray, DoubleRoundTripsAsIeeeBigEndian) {
    ByteArray b;
    b.writeDouble(1.0);
    // In IEEE 754, 1.0 is 0x3FF0000000000000, so its big-endian form is 3F F0 followed by six zero
    // bytes.
    EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + 8),
              (std::vector<uint8_t>{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    // Exact equality is expected because all eight bytes of each double are carried.
    for (double v : {0.0, -1.5, 123456789.25, 1e300}) {
        ByteArray c;
        c.writeDouble(v);
        c.setPosition(0);
        EXPECT_EQ(c.readDouble(), v);
    }
}

TEST(ByteArray, ShortReadsReturnZeroAndKeepTheCursor) {
    ByteArray b;
    Fill(b, {0x11, 0x22, 0x33});
    // With only three bytes present, a four-byte int and an eight-byte double each fail as a whole
    // and consume none of the partial bytes, so the byte read that follows still sees 0x11.
    EXPECT_EQ(b.readInt(), 0);
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(b.readDouble(), 0.0);
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(b.readByte(), 0x11);  // the first of the three bytes
    // At position 3 the cursor equals the length, so readByte has nothing left and returns 0
    // without moving.
    b.setPosition(3);
    EXPECT_EQ(b.readByte(), 0);
    EXPECT_EQ(b.position(), 3u);
}

TEST(ByteArray, Strings) {
    ByteArray empty;
    // A string is a four-byte big-endian byte count followed by the bytes, so the empty string is
    // the zero prefix alone.
    empty.writeString("");
    EXPECT_EQ(empty.length(), 4);
    EXPECT_EQ(std::memcmp(empty.data(), "\0\0\0\0", 4), 0);
    empty.setPosition(0);
    EXPECT_EQ(empty.readString(), "");
    EXPECT_EQ(empty.position(), 4u);

    ByteArray truncated;  // prefix says 10, only 6 bytes follow
    Fill(truncated, {0, 0, 0, 10, 'a', 'b', 'c', 'd', 'e', 'f'});
    // The prefix is consumed before the body is checked, so a body shorter than declared gives
    // empty text with the cursor at 4, past the prefix only.
    EXPECT_EQ(truncated.readString(), "");
    EXPECT_EQ(truncated.position(), 4u);

    ByteArray nul;  // an embedded NUL ends the text; the cursor passes all n bytes
    Fill(nul, {0, 0, 0, 5, 'a', 'b', 0, 'c', 'd', 'z'});
    EXPECT_EQ(nul.readString(), "ab");
    EXPECT_EQ(nul.position(), 9u);

    ByteArray negative;
    // An all-ones prefix reads as -1, and a negative count gives empty text; as with truncation,
    // the cursor stops after the prefix.
    Fill(negative, {0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    EXPECT_EQ(negative.readString(), "");
    EXPECT_EQ(negative.position(), 4u);

    ByteArray fixed;  // an explicit n reads no prefix
    Fill(fixed, {'h', 'i', '!'});
    // With n given, exactly n bytes are taken from the cursor: "hi" leaves it at 2, before the
    // '!'.
    EXPECT_EQ(fixed.readString(2), "hi");
    EXPECT_EQ(fixed.position(), 2u);

    ByteArray tooShortForPrefix;
    Fill(tooShortForPrefix, {0, 0, 1});
    // Three bytes cannot hold the prefix, so nothing is consumed and the cursor stays at 0.
    EXPECT_EQ(tooShortForPrefix.readString(), "");
    EXPECT_EQ(tooShortForPrefix.position(), 0u);

    ByteArray roundTrip;
    // Multi-byte UTF-8 comes back byte for byte because the prefix counts bytes, not characters.
    roundTrip.writeString("南蛮入侵 {\"a\":1}");
    roundTrip.setPosition(0);
    EXPECT_EQ(roundTrip.readString(), "南蛮入侵 {\"a\":1}");
}

TEST(ByteArray, WriteInsideContentBackPatches) {
    ByteArray b;
    std::vector<uint8_t> thirty(30, 0xAA);
    b.writeBytes(thirty.data(), 30);
    b.setPosition(4);
    // Writing inside the content overwrites in place: the length stays 30 and only bytes 4 to 7
    // change, while bytes 3 and 8 keep 0xAA.
    b.writeInt(0x01020304);
    EXPECT_EQ(b.length(), 30);
    EXPECT_EQ(b.position(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(b.data() + 3, b.data() + 9),
              (std::vector<uint8_t>{0xAA, 1, 2, 3, 4, 0xAA}));
}

TEST(ByteArray, RoomRuleGrowsToExactlyWhatTheWriteNeeds) {
    ByteArray b(6);
    // Growth happens only when position plus write size exceeds the allocation, and then to
    // exactly that sum rather than by a ratio: 6 bytes hold the first int, and the second needs 4
    // + 4 = 8.
    b.writeInt(1);
    EXPECT_EQ(b.allocated(), 6);
    b.writeInt(2);  // needs 8
    EXPECT_EQ(b.allocated(), 8);
    b.setPosition(4);
    b.writeInt(3);  // fits to the last byte: same size
    EXPECT_EQ(b.allocated(), 8);
    b.setPosition(20);  // a write past the content leaves zeros in the gap
    // Position 20 plus one byte gives 21 for both allocation and length, and the gap from the old
    // end at 8 up to 20 reads as zero.
    b.writeByte(7);
    EXPECT_EQ(b.allocated(), 21);
    EXPECT_EQ(b.length(), 21);
    EXPECT_EQ(b.data()[12], 0);
    // grow adds to the allocation (21 + 10 = 31) and leaves the content length alone.
    EXPECT_TRUE(b.grow(10));
    EXPECT_EQ(b.allocated(), 31);
    EXPECT_EQ(b.length(), 21);
}

TEST(ByteArray, TextOfFirst) {
    ByteArray b;
    b.writeBytes("abcdef", 6);
    // textOfFirst copies the first n bytes whatever the cursor is, and leaves the cursor at 6.
    // Asking for 7 of 6 bytes gives empty text rather than a partial one.
    EXPECT_EQ(b.textOfFirst(3), "abc");
    EXPECT_EQ(b.position(), 6u);
    EXPECT_EQ(b.textOfFirst(7), "");
    EXPECT_EQ(b.textOfFirst(6), "abcdef");
}

TEST(ByteArray, CompressRoundTripRestoresContent) {
    ByteArray empty;
    // Compressing an empty buffer fails and leaves it empty.
    EXPECT_FALSE(empty.compress());
    EXPECT_EQ(empty.length(), 0);

    std::string text;
    // 5000 short, repetitive JSON items come to tens of kilobytes that deflate well, so the result
    // must be shorter than the input.
    for (int i = 0; i < 5000; ++i) text += "{\"id\":\"" + std::to_string(i) + "\"},";
    ByteArray b;
    b.writeBytes(text.data(), uint32_t(text.size()));
    ASSERT_TRUE(b.compress());
    EXPECT_EQ(b.position(), 0u);
    EXPECT_LT(b.length(), int32_t(text.size()));
    // compress rewinds to 0, and the first four bytes hold the uncompressed size; uncompress(true)
    // reads that header to size its output.
    EXPECT_EQ(b.readInt(), int32_t(text.size()));  // the size header
    ASSERT_TRUE(b.uncompress(true));
    EXPECT_EQ(b.length(), int32_t(text.size()));
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(b.textOfFirst(b.length()), text);
}

TEST(ByteArray, UncompressFailuresLeaveTheContent) {
    ByteArray garbage;
    garbage.writeBytes("\0\0\0\x10not zlib at all", 19);
    // Input that is not a zlib stream makes uncompress report failure and keep both length and
    // bytes.
    ASSERT_FALSE(garbage.uncompress(true));
    EXPECT_EQ(garbage.length(), 19);
    EXPECT_EQ(garbage.textOfFirst(19), std::string("\0\0\0\x10not zlib at all", 19));

    // A bare stream that expands beyond 35 times its size does not fit.
    std::string zeros(100000, '\0');
    ByteArray source;
    source.writeBytes(zeros.data(), uint32_t(zeros.size()));
    ASSERT_TRUE(source.compress());
    // Skipping the four-byte header gives the bare stream. The buffer holding it is sized to the
    // stream alone, so uncompress(false) has no header to size its output.
    std::string stream(reinterpret_cast<char*>(source.data()) + 4, size_t(source.length() - 4));
    ByteArray bare(uint32_t(stream.size()));
    bare.writeBytes(stream.data(), uint32_t(stream.size()));
    EXPECT_FALSE(bare.uncompress(false));
    EXPECT_EQ(bare.length(), int32_t(stream.size()));
    EXPECT_EQ(bare.textOfFirst(bare.length()), stream);

    // Within the ratio the same kind of stream inflates.
    std::string text;
    // Numbers in a scrambled order deflate far less than zeros, so the inflated size stays within
    // the ratio.
    for (int i = 0; i < 300; ++i) text += std::to_string(i * 7919 % 1000) + ",";
    ByteArray small;
    small.writeBytes(text.data(), uint32_t(text.size()));
    ASSERT_TRUE(small.compress());
    std::string smallStream(reinterpret_cast<char*>(small.data()) + 4, size_t(small.length() - 4));
    ByteArray ok(uint32_t(smallStream.size()) + 64);
    ok.writeBytes(smallStream.data(), uint32_t(smallStream.size()));
    ASSERT_TRUE(ok.uncompress(false));
    EXPECT_EQ(ok.textOfFirst(ok.length()), text);
}

TEST(ByteArray, UncompressRefusesANegativeSizeHeader) {
    ByteArray b;
    // A header of -5 is refused, and all seven bytes, four of header and three of body, stay as
    // written.
    b.writeInt(-5);
    b.writeBytes("xyz", 3);
    EXPECT_FALSE(b.uncompress(true));
    EXPECT_EQ(b.length(), 7);
}

TEST(ByteArray, UncompressRefusesASizeHeaderTheStreamCannotReach) {
    ByteArray source;
    source.writeBytes("short text", 10);
    ASSERT_TRUE(source.compress());
    const std::string stream(reinterpret_cast<char*>(source.data()) + 4,
                             size_t(source.length() - 4));
    struct Case {
        int32_t declared;
        bool inflates;
    };
    // A header larger than the content is no error while the stream could
    // reach it; one beyond any stream of that size was not written with it.
    const Case cases[] = {{10, true}, {4096, true}, {250000000, false}, {INT32_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        ByteArray b;
        b.writeInt(c.declared);
        b.writeBytes(stream.data(), uint32_t(stream.size()));
        // The bytes are captured before each call, so a refusal can be checked to leave them
        // exactly as they were.
        const std::string before = b.textOfFirst(b.length());
        EXPECT_EQ(b.uncompress(true), c.inflates);
        if (c.inflates) {
            EXPECT_EQ(b.textOfFirst(b.length()), "short text");
        } else {
            EXPECT_EQ(b.textOfFirst(b.length()), before);
        }
    }

    // The most a stream can expand stays within reach: ten megabytes of one
    // byte shrink about a thousand times and come back.
    const std::string zeros(10 << 20, '0');
    ByteArray dense;
    dense.writeBytes(zeros.data(), uint32_t(zeros.size()));
    ASSERT_TRUE(dense.compress());
    // 10 << 20 is 10,485,760 bytes, so the compressed length must be under 11,650 bytes
    // (10,485,760 / 900); a header that size is still accepted.
    EXPECT_LT(dense.length(), int32_t(zeros.size() / 900));
    ASSERT_TRUE(dense.uncompress(true));
    EXPECT_EQ(dense.length(), int32_t(zeros.size()));
}

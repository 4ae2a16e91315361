/*
 * Tests CompactLines, a store of text lines, by comparing what ForEach reads back with a plain
 * vector after Append, DropOldest and Clear. Both repetitive log lines and random bytes are used,
 * with a last check on CapacityBytes against the raw text size.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "session/CompactLines.h"

namespace wz3::test {
namespace {

// Reads every stored line, oldest first, into a vector.
std::vector<std::string> All(const CompactLines& lines) {
    std::vector<std::string> all;
    lines.ForEach([&all](std::string_view line) { all.emplace_back(line); });
    return all;
}

// Repetitive text like a real log, with 0 to 6 trailing '!' so line lengths vary.
std::string LogLine(size_t i) {
    return "【01-05 10:" + std::to_string(i % 60) + ":00】 【副本:涿郡之战" + std::to_string(i) +
           "】" + std::string(i % 7, '!');
}

// Random bytes do not deflate: such a block is kept as it is.
std::string Noise(size_t i) {
    // Seeded from i + 1, so the same index always gives the same bytes.
    std::mt19937 random(uint32_t(i + 1));
    std::string text(200, '\0');
    for (char& c : text) c = char(random());
    return text;
}

TEST(CompactLinesTest, EveryLineComesBackAfterAppendsAndDropsAcrossBlocks) {
    struct Case {
        size_t appended;
        size_t dropped;
    };
    // Counts on both sides of 100 and 1000 lines, including drops of zero, of all lines, and of
    // more lines than are stored.
    const std::vector<Case> cases = {
        {0, 0},     {1, 0},     {99, 0},    {100, 0},   {101, 0},  {100, 1},
        {100, 99},  {100, 100}, {250, 100}, {250, 150}, {250, 249}, {250, 250},
        {250, 400}, {1001, 500}, {1001, 0},  {1001, 1000}, {305, 205}, {305, 299},
    };
    for (const bool noisy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.appended) + " lines, " + std::to_string(c.dropped) +
                         " dropped" + (noisy ? ", noise" : ""));
            CompactLines lines;
            std::vector<std::string> expected;
            for (size_t i = 0; i < c.appended; ++i) {
                expected.push_back(noisy ? Noise(i) : LogLine(i));
                lines.Append(expected.back());
            }
            ASSERT_EQ(All(lines), expected);

            lines.DropOldest(c.dropped);
            // The expected side clamps the drop to its size, matching a DropOldest that takes more
            // lines than exist, such as 400 of 250.
            expected.erase(expected.begin(),
                           expected.begin() + ptrdiff_t(std::min(c.dropped, expected.size())));
            EXPECT_EQ(lines.size(), expected.size());
            EXPECT_EQ(All(lines), expected);

            // Lines after a drop fill the blocks on as before.
            for (size_t i = 0; i < 150; ++i) {
                expected.push_back(LogLine(1000 + i));
                lines.Append(expected.back());
            }
            EXPECT_EQ(All(lines), expected);
        }
    }
}

// Empty lines, NUL bytes, a newline, multibyte text and a 70000-byte line, 40 rounds of seven,
// must all come back byte for byte.
TEST(CompactLinesTest, LinesKeepTheirEmptyAndOddBytes) {
    const std::vector<std::string> texts = {"", std::string(3, '\0'), "a\nb", "", "甲乙",
                                            std::string(70000, 'x'), ""};
    CompactLines lines;
    for (int round = 0; round < 40; ++round)
        for (const std::string& text : texts) lines.Append(text);
    std::vector<std::string> expected;
    for (int round = 0; round < 40; ++round) expected.insert(expected.end(), texts.begin(), texts.end());
    EXPECT_EQ(All(lines), expected);
}

TEST(CompactLinesTest, AFullLogTakesAFractionOfItsText) {
    CompactLines lines;
    size_t text = 0;
    for (size_t i = 0; i < 1000; ++i) {
        lines.Append(LogLine(i));
        text += LogLine(i).size();
    }
    // 1000 log lines must take less than half their raw text, and after Clear the store keeps
    // under 100 bytes.
    EXPECT_LT(lines.CapacityBytes(), text / 2);
    lines.Clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(All(lines).empty());
    EXPECT_LT(lines.CapacityBytes(), 100u);
}

}  // namespace
}  // namespace wz3::test

/*
 * Checks PackedLines, an append-only sequence of text lines read back by index. Lines come back
 * byte for byte, DropOldest removes lines from the front, and Clear releases the storage. All
 * copies every line out into a vector, and Of builds a PackedLines by appending texts in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/PackedLines.h"

namespace wz3::test {
namespace {

std::vector<std::string> All(const PackedLines& lines) {
    std::vector<std::string> all;
    for (size_t i = 0; i < lines.size(); ++i) all.emplace_back(lines[i]);
    return all;
}

PackedLines Of(const std::vector<std::string>& texts) {
    PackedLines lines;
    for (const std::string& text : texts) lines.Append(text);
    return lines;
}

TEST(PackedLinesTest, LinesComeBackAsTheyWentIn) {
    // The texts include multi-byte characters, an empty line, an embedded newline, NUL bytes and a
    // line longer than 65535 bytes. None of them may be cut or split.
    const std::vector<std::string> texts = {"【01-05 10:00:00】 甲", "", "a\nb", std::string(3, '\0'),
                                            std::string(70000, 'x'), "z"};
    EXPECT_EQ(All(Of(texts)), texts);
}

TEST(PackedLinesTest, DroppingTheOldestKeepsTheRestWhole) {
    const std::vector<std::string> texts = {"one", "", "三", "four", ""};
    struct Case {
        size_t dropped;
        std::vector<std::string> left;
    };
    // Dropping more lines than exist (9 of 5) leaves the sequence empty rather than failing.
    const std::vector<Case> cases = {
        {0, texts},
        {1, {"", "三", "four", ""}},
        {2, {"三", "four", ""}},
        {4, {""}},
        {5, {}},
        {9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped);
        PackedLines lines = Of(texts);
        lines.DropOldest(c.dropped);
        EXPECT_EQ(All(lines), c.left);
        // Appending after a drop checks that the remaining lines and the new one stay in order.
        lines.Append("next");
        std::vector<std::string> after = c.left;
        after.push_back("next");
        EXPECT_EQ(All(lines), after) << "a line after the drop lands behind the rest";
    }
}

TEST(PackedLinesTest, ClearingGivesTheBuffersBack) {
    PackedLines lines = Of(std::vector<std::string>(100, std::string(100, 'a')));
    // Capacity is at least the 10000 bytes that were appended.
    EXPECT_GE(lines.CapacityBytes(), 100u * 100u);
    lines.Clear();
    EXPECT_TRUE(lines.empty());
    // A capacity under 100 bytes after Clear shows the buffers were released, not just emptied.
    // Appending still works afterwards.
    EXPECT_LT(lines.CapacityBytes(), 100u);
    lines.Append("b");
    EXPECT_EQ(All(lines), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace wz3::test

/*
 * Checks three parts. ConsoleLog formats account lines, program lines and notices onto a FILE and
 * escapes control characters. FixedNamePrompt offers a single given name once per account.
 * InstanceLock lets one holder at a time own a data folder. ReadAll reads back the temporary file
 * that ConsoleLog wrote.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "shell/app/ConsoleLog.h"
#include "shell/app/FixedNamePrompt.h"
#include "shell/app/InstanceLock.h"
#include "shell/store/StoreTestFolder.h"

using namespace wz3;

namespace {

std::string ReadAll(std::FILE* file) {
    // Rewinds first, because after writing the position is at the end; reads until fread returns
    // 0.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

TEST(ConsoleLog, PrefixesAccountLinesAndKeepsLinesWhole) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        ConsoleLog console(out);
        // An account line is the caption, a blank and the text. Program lines and notices get the
        // "wz3: " prefix, and a notice with an empty title drops the title and its colon.
        console.LogLineAdded("赵云(s1)", "【03-01 20:00:00】 【登录成功!】");
        console.ProgramLine("bridge listening on 127.0.0.1:54273");
        console.Notice("提示", "没有帐号");
        console.Notice("", "载入信息失败！");

        // Four threads each write 200 lines of 300 characters at the same time.
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&console, t] {
                for (int i = 0; i < 200; ++i)
                    console.LogLineAdded("a" + std::to_string(t), std::string(300, char('w' + t)));
            });
        }
        for (auto& w : writers) w.join();
    }
    const std::string text = ReadAll(out);
    std::fclose(out);
    // rfind at position 0 checks only that the text begins with the four lines written from one
    // thread.
    EXPECT_EQ(text.rfind("赵云(s1) 【03-01 20:00:00】 【登录成功!】\n"
                         "wz3: bridge listening on 127.0.0.1:54273\n"
                         "wz3: 提示: 没有帐号\n"
                         "wz3: 载入信息失败！\n",
                         0),
              0u);
    size_t lines = 0;
    // 4 single lines plus 4 writers times 200 lines gives 804 newlines.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 4u + 800u);
    // No line of one writer is cut into by another.
    for (int t = 0; t < 4; ++t) {
        const std::string line =
            "a" + std::to_string(t) + " " + std::string(300, char('w' + t)) + "\n";
        size_t count = 0;
        // Counts whole, non-overlapping copies of each writer's line; 200 copies means no line was
        // split by another thread's output.
        for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size())
            ++count;
        EXPECT_EQ(count, 200u);
    }
}

TEST(ConsoleLog, TextsFromOutsideCannotSteerTheTerminal) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        ConsoleLog console(out);
        // A name that clears the screen, a chat line that fakes a line of
        // the program's own, a C1 escape (U+009B) and a bell.
        console.LogLineAdded("\x1b[2J赵云(s1)", "【世界】 hi\nwz3: account store saved\x07");
        console.ProgramLine(
            "imported the new account \xc2\x9b"
            "31m甲\r(s1)");
        console.Notice("提示", "tab\there");
    }
    const std::string text = ReadAll(out);
    std::fclose(out);
    EXPECT_EQ(text,
              "\\x1b[2J赵云(s1) 【世界】 hi\\x0awz3: account store saved\\x07\n"
              "wz3: imported the new account \\u009b31m甲\\x0d(s1)\n"
              "wz3: 提示: tab\\x09here\n");
    // Chinese text and every other printable character stay as they are.
    EXPECT_EQ(EscapeControlCharacters("张三 ¡é€ 😀 ~"), "张三 ¡é€ 😀 ~");
}

TEST(FixedNamePrompt, OffersTheGivenNameOncePerAccount) {
    FixedNamePrompt prompt("赵子龙");
    EXPECT_EQ(prompt.AskCharacterName(1, "(s1)"), "赵子龙");
    // Asked again: the server refused it as taken, and would again.
    EXPECT_EQ(prompt.AskCharacterName(1, "(s1)"), std::nullopt);
    EXPECT_EQ(prompt.AskCharacterName(2, "(s1)"), "赵子龙");

    // An empty name offers nothing, even on the first ask.
    FixedNamePrompt none("");
    EXPECT_EQ(none.AskCharacterName(1, "(s1)"), std::nullopt);
}

class InstanceLockTest : public StoreTestFolder {};

TEST_F(InstanceLockTest, OneHolderPerDataFolderUntilItLetsGo) {
    // Held through a unique_ptr so that reset() releases the lock at a chosen point.
    auto first = std::make_unique<InstanceLock>();
    ASSERT_EQ(first->Acquire(dir), "");
    InstanceLock second;
    // The refusal is an error text mentioning another wz3, and the second lock is left not held.
    EXPECT_NE(second.Acquire(dir).find("another wz3"), std::string::npos);
    EXPECT_FALSE(second.Held());
    first.reset();
    EXPECT_EQ(second.Acquire(dir), "");
    EXPECT_TRUE(second.Held());

    InstanceLock nowhere;
    // A folder that does not exist cannot be locked.
    EXPECT_NE(nowhere.Acquire(dir / "missing" / "folder"), "");
}

}  // namespace

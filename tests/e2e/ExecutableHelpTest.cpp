// Every executable answers --help on standard output with what it does and
// its options, and refuses a command line it cannot use with exit code 2.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientProcess.h"
#include "support/BuiltPrograms.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// Runs the built program with "--help", gathers every line it prints until ReadLine gives up after
// 10 s without one, and stores the exit status in `code`.
std::string HelpOf(const std::string& program, int& code) {
    ChildProcess child;
    // A non-empty string from Start means the child never started: `code` keeps the caller's -1,
    // so the zero-exit check fails.
    if (!child.Start({BuiltProgram(program), "--help"}, true).empty()) return "";
    std::string text;
    while (auto line = child.ReadLine(10000)) text += *line + "\n";
    // A program still running 10 s after its output ends counts as -1.
    code = child.WaitExit(10000).value_or(-1);
    return text;
}

TEST(ExecutableHelp, EveryProgramListsItsOptionsAndRefusesAnUnknownOne) {
    struct Case {
        std::string program;
        std::vector<std::string> mentions;
    };
    // Each mention is a substring, found anywhere in the help text, in any order.
    const std::vector<Case> cases = {
        {"wz3",
         {"--data-dir DIR", "--import-login FILE", "XDG_DATA_HOME", "Every option is optional",
          "--time-scale N"}},
        {"wz3-sim",
         {"--demo-accounts", "--write-logins", "--control-port", "\"op\":\"setPlayer\"",
          "loseFights", "\"op\":\"completeTask\"", "--time-scale", "--ledger",
          "\"op\":\"ledger\""}},
        {"wz3-codec", {"PORT", "--port"}},
        {"wz3-gamedata-gen", {"DIR", "--scale", "--seed"}},
        {"wz3-soak", {"--accounts", "--hours", "--scale", "--no-faults", "--from-now"}},
        {"wz3-screenshots", {"--out DIR", "--settle-seconds", "--import-login FILE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Any other missing program fails the EXPECT_EQ but still skips to the next case.
        if (!std::filesystem::exists(BuiltProgram(c.program))) {
            EXPECT_EQ(c.program, "wz3-screenshots");  // only with the window
            continue;
        }
        int code = -1;
        const std::string help = HelpOf(c.program, code);
        EXPECT_EQ(code, 0);
        EXPECT_NE(help.find("--help"), std::string::npos) << help;
        for (const std::string& mention : c.mentions)
            EXPECT_NE(help.find(mention), std::string::npos) << mention << "\n" << help;

        ChildProcess refused;
        // Only the exit status is checked here, not the refusal's text.
        ASSERT_EQ(refused.Start({BuiltProgram(c.program), "--no-such-option=1"}, true), "");
        EXPECT_EQ(refused.WaitExit(10000), 2);
    }
}

}  // namespace

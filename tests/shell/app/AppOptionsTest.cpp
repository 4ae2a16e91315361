#include "shell/app/AppOptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace wz3;

namespace {

ParsedAppOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "wz3");
    return ParseAppOptions(int(args.size()), args.data());
}

TEST(AppOptions, ReadsEveryOption) {
    const ParsedAppOptions parsed =
        Parse({"--headless", "--data-dir", "/srv/wz3 data", "--login-all", "--bridge-port", "0",
               "--codec-command", "", "--import-login", "a.json", "--import-login", "b.json",
               "--save-key", "--character-name", "赵云"});
    ASSERT_EQ(parsed.error, "");
    const AppOptions& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/srv/wz3 data");
    EXPECT_TRUE(o.loginAll);
    EXPECT_EQ(o.bridgePort, uint16_t(0));
    // An empty command is kept: it means an outside peer connects.
    EXPECT_EQ(o.codecCommand, std::string());
    EXPECT_EQ(o.importLogins, (std::vector<std::filesystem::path>{"a.json", "b.json"}));
    EXPECT_TRUE(o.saveKey);
    EXPECT_EQ(o.characterName, "赵云");
}

TEST(AppOptions, DefaultsLeaveTheChoicesToTheProgram) {
    const ParsedAppOptions parsed = Parse({});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.options.headless);
    EXPECT_TRUE(parsed.options.dataDir.empty());
    EXPECT_FALSE(parsed.options.bridgePort.has_value());
    EXPECT_FALSE(parsed.options.codecCommand.has_value());
    EXPECT_FALSE(parsed.options.loginAll);
    EXPECT_FALSE(parsed.options.saveKey);
}

TEST(AppOptions, TheRestartAfterACrashLeavesOutTheOneTimeSteps) {
    const std::vector<const char*> args = {"wz3",
                                           "--headless",
                                           "--login-all",
                                           "--data-dir",
                                           "/d",
                                           "--import-login",
                                           "a.json",
                                           "--save-key",
                                           "--import-login",
                                           "--login-all",
                                           "--bridge-port",
                                           "0"};
    EXPECT_EQ(RestartArguments(int(args.size()), args.data()),
              (std::vector<std::string>{"wz3", "--headless", "--data-dir", "/d", "--save-key",
                                        "--bridge-port", "0"}));
}

TEST(AppOptions, RefusesWhatItCannotUse) {
    const std::vector<std::vector<const char*>> refused = {
        {"--bridge-port", "65536"},
        {"--bridge-port", "-1"},
        {"--bridge-port", "80x"},
        {"--bridge-port"},
        {"--data-dir"},
        {"--data-dir", ""},
        {"--import-login", ""},
        {"--import-login"},
        {"--codec-command"},
        {"--loginall"},
        {"extra"},
    };
    for (const auto& args : refused) {
        const ParsedAppOptions parsed = Parse(args);
        EXPECT_NE(parsed.error, "") << args[0];
    }
}

}  // namespace

/*
 * Checks how the application's command line becomes options. ParseAppOptions turns an argument
 * list into a ParsedAppOptions whose error is empty on success, and the cases check both the
 * values it reads and the inputs it refuses. DataDirOf is checked for how it finds the data folder
 * from the environment, ControllerConfigFromOptions for how it splits the codec command, and
 * RestartArguments for which arguments a restart keeps. Parse supplies the program name so each
 * case lists only its options, and ScopedEnv sets and restores environment variables around each
 * data-folder case.
 */
#include "shell/app/AppOptions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <vector>

#include "shell/app/ControllerConfig.h"
#include "support/TempFolder.h"

using namespace wz3;

namespace {

// Puts a program name in front so the first entry is filled as in a real argument list; args is
// taken by value, so the insertion leaves the caller's vector untouched.
ParsedAppOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "wz3");
    // The count is passed explicitly, since this array has no terminating null entry.
    return ParseAppOptions(int(args.size()), args.data());
}

// Every option given once in its separated form, except --import-login, which is given twice; a
// bridge port of 0 and a jitter of 0 are accepted as present values.
TEST(AppOptions, ReadsEveryOption) {
    const ParsedAppOptions parsed =
        Parse({"--headless", "--data-dir", "/srv/wz3 data", "--login-all", "--bridge-port", "0",
               "--codec-command", "", "--import-login", "a.json", "--import-login", "b.json",
               "--save-key", "--character-name", "赵云", "--login-spacing-ms", "20",
               "--reconnect-jitter-ms", "0"});
    ASSERT_EQ(parsed.error, "");
    const AppOptions& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/srv/wz3 data");
    EXPECT_TRUE(o.loginAll);
    // A port of 0 is stored as a value, which is not the same as the absent port that
    // DefaultsLeaveTheChoicesToTheProgram checks for.
    EXPECT_EQ(o.bridgePort, uint16_t(0));
    // An empty command is kept: it means an outside peer connects.
    EXPECT_EQ(o.codecCommand, std::string());
    // Repeated --import-login options append their paths in command-line order.
    EXPECT_EQ(o.importLogins, (std::vector<std::filesystem::path>{"a.json", "b.json"}));
    EXPECT_TRUE(o.saveKey);
    EXPECT_EQ(o.characterName, "赵云");
    EXPECT_EQ(o.loginSpacingMs, 20);
    EXPECT_EQ(o.reconnectJitterMs, 0);
}

// --from and --to are read only together with --export-stats, and in either the separated or the
// equals form; days must be in the zero-padded year-month-day form, as the refused cases show.
TEST(AppOptions, TheStatisticsExportTakesItsDays) {
    const ParsedAppOptions parsed =
        Parse({"--export-stats", "all.csv", "--from", "2026-03-02", "--to=2026-03-03"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.exportStats, "all.csv");
    EXPECT_EQ(parsed.options.statsFrom, "2026-03-02");
    EXPECT_EQ(parsed.options.statsTo, "2026-03-03");
}

// The --name=value form, mixed with the separated form on one command line; the text after the
// equals sign is taken whole, blanks included, as the codec command shows.
TEST(AppOptions, TakesValuesAfterAnEqualsSignAsWell) {
    const ParsedAppOptions parsed = Parse(
        {"--data-dir=/srv/wz3 data", "--bridge-port=0", "--import-login=a.json", "--import-login",
         "b.json", "--character-name=赵云", "--codec-command=wz3-codec -v"});
    ASSERT_EQ(parsed.error, "");
    const AppOptions& o = parsed.options;
    EXPECT_EQ(o.dataDir, "/srv/wz3 data");
    EXPECT_EQ(o.bridgePort, uint16_t(0));
    EXPECT_EQ(o.importLogins, (std::vector<std::filesystem::path>{"a.json", "b.json"}));
    EXPECT_EQ(o.characterName, "赵云");
    EXPECT_EQ(o.codecCommand, "wz3-codec -v");
    EXPECT_FALSE(o.help);
    // Both --help and its short form -h set help.
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"-h"}).options.help);
    // The help names every option and says what happens without them.
    const std::string usage = AppUsage();
    for (const char* option : {"--headless", "--data-dir", "--login-all", "--import-login",
                               "--save-key", "--bridge-port", "--codec-command", "--character-name",
                               "--debug", "XDG_DATA_HOME", "and log it in"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // Saves the current value, if there is one, before changing it; a null value unsets the
    // variable instead of setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was unset when the object was built.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    // Only the pointer is stored, so the name must outlive the object; the string literals used
    // here do.
    const char* name_;
    // Empty when the variable was unset, so an unset variable is unset again rather than set to an
    // empty string.
    std::optional<std::string> old_;
};

// With no dataDir given, an absolute XDG_DATA_HOME gets a wz3 subfolder. When it is unset, empty
// or relative, HOME/.local/share/wz3 is used, and with neither variable set, a wz3-data folder in
// the working directory. A dataDir that is given is returned unchanged.
TEST(AppOptions, WithoutADataFolderTheUsersDataFolderIsUsed) {
    struct Case {
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/wz3"},
        {nullptr, "/home/u", "/home/u/.local/share/wz3"},
        {"", "/home/u", "/home/u/.local/share/wz3"},
        {"relative/data", "/home/u", "/home/u/.local/share/wz3"},  // ignored, as unset
        {nullptr, nullptr, std::filesystem::current_path() / "wz3-data"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so both variables are restored at the end of each case, before
        // the next case sets them.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // The failure message names the XDG value, or "(unset)" in its place, because a null
        // pointer cannot be streamed.
        EXPECT_EQ(DataDirOf(AppOptions{}), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    AppOptions given;
    given.dataDir = "/srv/wz3";
    EXPECT_EQ(DataDirOf(given), "/srv/wz3");
}

// ControllerConfigFromOptions splits codecCommand into a program and its arguments. An unquoted
// path with blanks stays one element, quotes group a path ahead of its arguments, other text
// splits at blanks, and an empty text gives an empty command.
TEST(AppOptions, ACodecCommandThatIsAProgramPathWithBlanksStaysWhole) {
    // A blank in the folder's name, as in a checkout under "My Projects".
    const test::TempFolder temp("wz3 options");
    const std::filesystem::path& folder = temp.path();
    const std::filesystem::path program = folder / "wz3 codec";
    // Writes a one-line script so the unquoted case names a real file in the folder; the stream
    // closes at the end of the statement.
    std::ofstream(program) << "#!/bin/sh\n";

    struct Case {
        std::string text;
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {program.string(), {program.string()}},
        {"\"" + program.string() + "\" -v", {program.string(), "-v"}},
        {"wz3-codec -v", {"wz3-codec", "-v"}},
        {"", {}},  // an outside peer
    };
    for (const Case& c : cases) {
        AppOptions options;
        options.codecCommand = c.text;
        EXPECT_EQ(ControllerConfigFromOptions(options, folder).codecCommand, c.command) << c.text;
    }
}

// With no arguments every choice is left open: the flags are false, dataDir is empty, and the
// optional fields hold no value.
TEST(AppOptions, DefaultsLeaveTheChoicesToTheProgram) {
    const ParsedAppOptions parsed = Parse({});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.options.headless);
    EXPECT_TRUE(parsed.options.dataDir.empty());
    EXPECT_FALSE(parsed.options.bridgePort.has_value());
    EXPECT_FALSE(parsed.options.codecCommand.has_value());
    EXPECT_FALSE(parsed.options.loginAll);
    EXPECT_FALSE(parsed.options.saveKey);
    EXPECT_FALSE(parsed.options.loginSpacingMs.has_value());
}

// --capture-browser takes an optional port. Alone it stores 0, and a following number becomes the
// port, but a following option is not taken as its value. --capture-url repeats and keeps its
// order. These cases supply their own program name and call ParseAppOptions directly.
TEST(AppOptions, CaptureSourcesWithTheBrowsersPortOptional) {
    struct Case {
        std::vector<const char*> args;
        std::optional<uint16_t> browser;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {{"wz3"}, std::nullopt, {}},
        {{"wz3", "--capture-browser"}, 0, {}},
        {{"wz3", "--capture-browser", "--headless"}, 0, {}},
        {{"wz3", "--capture-browser", "9333"}, 9333, {}},
        {{"wz3", "--capture-browser=9444", "--capture-url", "a", "--capture-url=b"}, 9444, {"a", "b"}},
    };
    for (const Case& c : cases) {
        const ParsedAppOptions parsed = ParseAppOptions(int(c.args.size()), c.args.data());
        ASSERT_EQ(parsed.error, "") << c.args.size();
        EXPECT_EQ(parsed.options.captureBrowser, c.browser) << c.args.size();
        EXPECT_EQ(parsed.options.captureUrls, c.urls) << c.args.size();
    }
    // --capture-page and --page-url parse together; RefusesWhatItCannotUse shows that each one
    // alone is refused.
    const std::vector<const char*> page = {"wz3", "--capture-page", "p.html", "--page-url", "http://h/x"};
    const ParsedAppOptions parsed = ParseAppOptions(int(page.size()), page.data());
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.capturePage, "p.html");
    EXPECT_EQ(parsed.options.pageUrl, "http://h/x");
}

// RestartArguments keeps the program name and the options that describe the setup, in their
// original order. It drops every --login-all, --import-login and capture option, in either form,
// along with the values they take: a.json, c.json, the port 9333, the capture URL and the page
// URL.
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
                                           "--import-login=c.json",
                                           "--capture-browser",
                                           "9333",
                                           "--capture-url",
                                           "http://h/p.html",
                                           "--capture-browser",
                                           "--capture-page=p.html",
                                           "--page-url",
                                           "http://h/p.html",
                                           "--bridge-port",
                                           "0"};
    EXPECT_EQ(RestartArguments(int(args.size()), args.data()),
              (std::vector<std::string>{"wz3", "--headless", "--data-dir", "/d", "--save-key",
                                        "--bridge-port", "0"}));
}

// Each command line must produce an error. The refused inputs are: ports above 65535, negative or
// not wholly numeric; spacing that is negative, above 3600000 or has a unit; negative jitter;
// missing or empty values; misspelt options; stray words; --capture-page or --page-url alone; a
// time scale without --headless or out of range; a time origin without a scale, or a negative one;
// and days given without --export-stats or not zero-padded.
TEST(AppOptions, RefusesWhatItCannotUse) {
    const std::vector<std::vector<const char*>> refused = {
        {"--bridge-port", "65536"},
        {"--bridge-port", "-1"},
        {"--bridge-port", "80x"},
        {"--bridge-port"},
        {"--login-spacing-ms", "-1"},
        {"--login-spacing-ms", "3600001"},
        {"--login-spacing-ms", "5s"},
        {"--login-spacing-ms"},
        {"--reconnect-jitter-ms", "-5"},
        {"--data-dir"},
        {"--data-dir", ""},
        {"--import-login", ""},
        {"--import-login"},
        {"--codec-command"},
        {"--loginall"},
        {"extra"},
        {"--import-login", "a.json", "b.json"},
        {"--data-dir="},
        {"--capture-browser", "70000"},
        {"--capture-browser", "x"},
        {"--capture-url", ""},
        {"--capture-page", "p.html"},
        {"--page-url", "http://h/p.html"},
        // The faster clock: headless only, at least as fast as the machine's.
        {"--time-scale", "60"},
        {"--headless", "--time-scale", "0.5"},
        {"--headless", "--time-scale", "10001"},
        {"--headless", "--time-origin", "1767225600000"},
        {"--headless", "--time-scale", "60", "--time-origin", "-1"},
        // The statistics export: days as the statistics name them.
        {"--export-stats", ""},
        {"--from", "2026-03-02"},
        {"--export-stats", "a.csv", "--to", "2026-3-2"},
        {"--export-stats", "a.csv", "--from", "yesterday"},
    };
    for (const auto& args : refused) {
        const ParsedAppOptions parsed = Parse(args);
        EXPECT_NE(parsed.error, "") << args[0];
    }
}

// A client on a faster clock that crashes starts again on the same time: the
// origin it ran from goes with it, in place of one it was given.
TEST(AppOptions, TheFasterClockKeepsItsOriginAcrossARestart) {
    // A scale and an origin given together are read as a double and an int64_t.
    const ParsedAppOptions parsed =
        Parse({"--headless", "--time-scale", "72", "--time-origin", "1767225600000"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.timeScale, 72.0);
    EXPECT_EQ(parsed.options.timeOrigin, int64_t(1767225600000));

    // Whether the origin is absent, separated or in the equals form, the restart line drops it and
    // adds the origin passed in, in the equals form, at the end.
    const std::vector<std::vector<const char*>> commandLines = {
        {"wz3", "--headless", "--time-scale", "72"},
        {"wz3", "--headless", "--time-scale", "72", "--time-origin", "5"},
        {"wz3", "--headless", "--time-scale", "72", "--time-origin=5"},
    };
    for (const auto& args : commandLines) {
        EXPECT_EQ(RestartArguments(int(args.size()), args.data(), int64_t(1767225600000)),
                  (std::vector<std::string>{"wz3", "--headless", "--time-scale", "72",
                                            "--time-origin=1767225600000"}))
            << args.size();
    }
}

}  // namespace

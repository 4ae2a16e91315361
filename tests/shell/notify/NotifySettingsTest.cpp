/*
 * Checks loading and saving the notification settings file in a fresh temporary folder. A missing
 * file yields defaults with no channel, and a saved file comes back with the same JSON and
 * owner-only permissions. A file that cannot be used is renamed aside under a name stamped from
 * the manual clock and is named in the problem text. A save that fails partway leaves the previous
 * file byte for byte and leaves no temporary copy.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "protocol/Clock.h"
#include "shell/notify/NotifySettings.h"
#include "support/TempFolder.h"

using namespace wz3;
using namespace wz3::test;

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. If the file cannot be opened, nothing is copied and the
// result is empty.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // any following line reads the file.
    std::ofstream(file, std::ios::binary) << text;
}

// Masks away the file-type bits so the result compares directly with 0600. If stat fails, the
// zero-initialised struct yields 0.
mode_t ModeOf(const fs::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return status.st_mode & 0777;
}

class NotifySettingsFile : public ::testing::Test {
  protected:
    TempFolder folder{"wz3-notify-settings"};
    // 2026-01-01 08:00 in the clock's zone: the time in a broken file's name.
    ManualClock clock;
    fs::path File() const { return folder / kNotifySettingsFile; }
};

TEST_F(NotifySettingsFile, AMissingFileGivesNoChannel) {
    const LoadedNotifySettings loaded = LoadNotifySettings(folder.path(), clock);
    EXPECT_TRUE(loaded.problem.empty());
    EXPECT_FALSE(loaded.settings.AnyChannel());
    // Defaults apply even when no file exists: the disconnect delay is 10 minutes.
    EXPECT_EQ(loaded.settings.disconnectMinutes, 10);
}

TEST_F(NotifySettingsFile, SavedSettingsComeBackAndOnlyTheOwnerMayReadThem) {
    NotifySettings settings;
    settings.webhook = {true, "https://hooks.example.com/send?key=t0ken", R"({"x":"{text}"})"};
    settings.mail = {true,
                     "smtps://mail.example.com:465",
                     "me",
                     "pa\"ss",
                     "me@example.com",
                     "a@example.com, b@example.com"};
    settings.disconnectMinutes = 3;
    settings.repeatMinutes = 0;
    settings.burst = 2;
    settings.refillSeconds = 30;
    settings.dailyDigest = false;
    ASSERT_EQ(SaveNotifySettings(folder.path(), settings), "");
    EXPECT_EQ(ModeOf(File()), 0600u);

    const LoadedNotifySettings loaded = LoadNotifySettings(folder.path(), clock);
    ASSERT_EQ(loaded.problem, "");
    // Comparing the serialised JSON of both objects checks every field in one step, including the
    // channel settings.
    EXPECT_EQ(NotifySettingsJson(loaded.settings), NotifySettingsJson(settings));
    EXPECT_EQ(loaded.settings.mail.password, "pa\"ss");
    EXPECT_FALSE(loaded.settings.dailyDigest);
    // The update switch is never set in this test, so true here is its default carried through the
    // save and load.
    EXPECT_TRUE(loaded.settings.update);
}

TEST_F(NotifySettingsFile, AFileWrittenByHandForAllToReadIsMadeOwnerOnly) {
    WriteText(File(), R"({"mail":{"enabled":true,"password":"secret"}})");
    fs::permissions(File(), fs::perms(0644));
    const LoadedNotifySettings loaded = LoadNotifySettings(folder.path(), clock);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_TRUE(loaded.settings.mail.enabled);
    EXPECT_EQ(ModeOf(File()), 0600u);
}

TEST_F(NotifySettingsFile, AFileThatCannotBeUsedIsKeptAsideUnderItsOwnNameAndNamed) {
    const struct {
        const char* name;
        const char* text;
        const char* why;
    } cases[] = {
        {"not JSON", "{\"webhook\":", "not a JSON object"},
        {"an array", "[1,2]", "not a JSON object"},
        {"a text for a switch", R"({"webhook":{"enabled":"yes"}})", "\"enabled\""},
        {"a number for a text", R"({"mail":{"password":1234}})", "\"password\""},
        {"a channel that is no object", R"({"mail":"smtp://x"})", "\"mail\""},
        {"a minute count below one", R"({"disconnectMinutes":0})", "\"disconnectMinutes\""},
        {"a real minute count", R"({"disconnectMinutes":1.5})", "\"disconnectMinutes\""},
        {"an event switch that is a number", R"({"events":{"update":1}})", "\"update\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(File(), c.text);
        const LoadedNotifySettings loaded = LoadNotifySettings(folder.path(), clock);
        EXPECT_FALSE(loaded.settings.AnyChannel());
        // The problem text gives the reason and also the path the file was moved to, so the user
        // can find their text.
        EXPECT_NE(loaded.problem.find(c.why), std::string::npos) << loaded.problem;
        ASSERT_FALSE(loaded.movedAside.empty()) << loaded.problem;
        EXPECT_NE(loaded.problem.find(loaded.movedAside.string()), std::string::npos);
        // An rfind starting at position 0 is a prefix test: the moved name must begin with the
        // settings file name, ".broken-" and the clock's date.
        EXPECT_EQ(loaded.movedAside.filename().string().rfind("notify.json.broken-20260101-", 0),
                  0u)
            << loaded.movedAside;
        // The user's text is all there, and the name is free for a save.
        EXPECT_EQ(ReadText(loaded.movedAside), c.text);
        // The original name is freed, so the next save can create it again.
        EXPECT_FALSE(fs::exists(File()));
        // Removing the moved copy keeps the folder holding only the next case's file.
        fs::remove(loaded.movedAside);
    }
}

TEST_F(NotifySettingsFile, ASecondBrokenFileInTheSameSecondGetsANameOfItsOwn) {
    WriteText(File(), "first");
    const fs::path first = LoadNotifySettings(folder.path(), clock).movedAside;
    WriteText(File(), "second");
    const fs::path second = LoadNotifySettings(folder.path(), clock).movedAside;
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Both loads run at the same clock second, so the second rename has to pick a different free
    // name instead of replacing the first copy.
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadText(first), "first");
    EXPECT_EQ(ReadText(second), "second");
}

TEST_F(NotifySettingsFile, AFailedSaveLeavesTheOldFileAsItWas) {
    NotifySettings settings;
    settings.webhook.enabled = true;
    ASSERT_EQ(SaveNotifySettings(folder.path(), settings), "");
    const std::string before = ReadText(File());
    // A disk that takes no more bytes, as it is for root too: the process
    // may write no file beyond a few bytes.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft file size limit drops to 16 bytes while the hard limit is kept, so the limit can be
    // raised back afterwards.
    const rlimit small{16, limit.rlim_max};
    // SIGXFSZ would otherwise end the process when a write passes the limit. Ignoring it turns the
    // oversize write into a write error that SaveNotifySettings can report.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    settings.webhook.url = "https://changed.example.com";
    const std::string problem = SaveNotifySettings(folder.path(), settings);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, previousHandler);
    // The limit and the handler are restored before any check, so a failing expectation cannot
    // leave the process unable to write.
    EXPECT_NE(problem, "");
    EXPECT_EQ(ReadText(File()), before);
    // No half-written copy with the password is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace

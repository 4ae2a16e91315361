/*
 * Checks how the program's report lines become the window's own words, and how the window shows
 * notices, import questions and the state where no game data was loaded. The first test calls
 * NoticeText directly with no window. The rest build the full application through MainWindowTest,
 * which writes data.o, creates the app and window and waits for the game data to load. They then
 * drive imports, the codec peer and the pages, and read back notice lines, status lines, logs and
 * the recorded message boxes. Questions are answered in order from `boxes.answers`, which each
 * test fills before the action that asks.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

#include "gui/MainWindowFixture.h"
#include "gui/pages/CDlgBattle.h"
#include "gui/pages/FeaturePages.h"
#include "gui/window/AccountTabs.h"
#include "gui/window/NoticeText.h"
#include "protocol/net/BridgeServer.h"
#include "session/CMainWz3.h"
#include "session/settings/AccountDocument.h"

namespace wz3::test {
namespace {

// The exact question asked once for each newly imported account when keys are not saved; it is
// compared whole against the recorded box text, so any change to the window's wording has to be
// made here as well.
constexpr const char* kKeepKeyQuestion =
    "是否保存该帐号的登录key？\n保存后下次启动软件可以直接登录；不保存则退出软件后要重新登录新帐号"
    "。";

// Each case pairs one input line with its expected words. The cases cover a port pulled out of an
// address, a count, the two-port and one-port failures, and a quoted command path with a space and
// an exit status.
TEST(NoticeText, PutsTheProgramsLinesInTheWindowsWords) {
    struct Case {
        const char* line;
        const char* shown;
    };
    // The last two cases show the fallback: an unknown line and an empty line come back unchanged
    // rather than failing or coming back empty.
    const Case cases[] = {
        {"bridge listening on 127.0.0.1:54273", "解码组件的连接端口已打开：127.0.0.1:54273"},
        {"accounts loaded: 3", "载入了3个帐号"},
        {"imported the new account 甲(s1)", "导入了新帐号：甲(s1)"},
        {"the bridge cannot listen on 127.0.0.1 port 54273 nor 5641: the port is taken or not "
         "allowed",
         "解码组件的连接端口54273和5641都打不开：端口被占用或被禁止"},
        {"the bridge cannot listen on 127.0.0.1 port 54273: the port is taken or not allowed",
         "解码组件的连接端口54273打不开：端口被占用或被禁止"},
        {"the codec peer command \"/opt/wz3 codec/wz3-codec\" ended at once with status 127 "
         "without connecting; no account can log in until a codec peer connects",
         "解码组件的命令“/opt/wz3 codec/wz3-codec”一启动就结束了（状态127），没有连接上；"
         "解码组件连接之前，帐号都不能登录"},
        {"codec peer connected", "解码组件已连接"},
        {"codec peer: no such file", "解码组件无法启动：no such file"},
        // A line the window has no words for comes as it is.
        {"codec peer connected twice", "codec peer connected twice"},
        {"", ""},
    };
    // Streaming `c.line` into the failure message names the case that broke.
    for (const Case& c : cases) EXPECT_EQ(NoticeText(c.line), c.shown) << c.line;
}

// Empty subclass; it only gives these fixture tests a suite name of their own.
class MainWindowNotices : public MainWindowTest {};

TEST_F(MainWindowNotices, TheNoticeBoxSpeaksTheWindowsWords) {
    Open({StoredAccount("zhang", "s1", "张三", 30)});
    ConnectPeer();
    const std::vector<std::string> lines = NoticeLines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The port is read from the running bridge instead of being written out, because the listening
    // port is known only at run time. ConnectPeer above must run first, or the connected notice is
    // not there yet.
    EXPECT_TRUE(has("解码组件的连接端口已打开：127.0.0.1:" + std::to_string(app->Bridge()->port())))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("载入了1个帐号")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("解码组件已连接")) << ::testing::PrintToString(lines);
}

// The stored zhang/s1 account has save-key switched off, so the test can show that renewing a
// known account leaves that choice alone. Of the three files, 新/s9 and 旧/s2 are new and zhang/s1
// is already stored. The answers {true, false} go to the two questions in import order: 新 keeps
// its key and 旧 does not.
TEST_F(MainWindowNotices, ImportsAskToKeepTheKeysOfNewAccountsAndCountTheAccounts) {
    Open({StoredAccount("zhang", "s1", "张三", 30)});
    Session(0).SetSaveKey(false);
    AppOptions options;
    options.importLogins = {LoginFile("新", "s9"), LoginFile("zhang", "s1"), LoginFile("旧", "s2")};
    boxes.answers = {true, false};
    auto report = [this](std::string_view text) { window->Report(text); };
    const std::vector<int> imported = window->ImportStartupLogins(options, report);
    Settle();

    // The returned indices are the tabs each file landed on: 新 is appended at 1, zhang matches the
    // stored tab 0, and 旧 is appended at 2.
    EXPECT_EQ(imported, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"zhang(s1)", "新(s9)", "旧(s2)"}));
    // One question for each new account, none for the stored one.
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0].text, kKeepKeyQuestion);
    // Reads the "savekey" setting from the account's document through WithAccountDocument rather
    // than from the checkbox, so the stored choice is checked, not just what is shown.
    auto keepsKey = [this](int index) {
        bool on = false;
        Session(index).WithAccountDocument(
            [&](Json::Value& document) { on = SettingOn(document, "", "savekey"); });
        return on;
    };
    EXPECT_TRUE(keepsKey(1));
    // zhang stays off because it was off before and a renewal asks nothing.
    EXPECT_FALSE(keepsKey(0));
    EXPECT_FALSE(keepsKey(2));
    // The last one imported is shown; its switch shows its choice.
    EXPECT_EQ(window->Tabs()->currentIndex(), 2);
    // The checkbox mirrors tab 2, which was answered false.
    EXPECT_FALSE(static_cast<QCheckBox*>(Control(Cwz3Dlg::kSaveKeyId))->isChecked());

    const std::vector<std::string> lines = NoticeLines();
    // Only the last four notices are compared, since Open and the bridge have already added lines;
    // they follow the import order, with the total count last.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"导入了新帐号：新(s9)", "更新了帐号的登录信息：zhang(s1)",
                                        "导入了新帐号：旧(s2)", "导入登录信息后共有3个帐号"}));
}

// GameData::Absent skips writing local.o. The status block then has 9 lines, the account's 8 plus
// a game-data line (MainWindowTest expects 8 when the data loads).
TEST_F(MainWindowNotices, WithoutGameDataTheStatusTheLogsAndTheNoticeBoxSaySo) {
    Open({StoredAccount("zhang", "s1", "张三", 30)}, 0, GameData::Absent);
    EXPECT_EQ(window->GameData(), GameDataState::Missing);
    const std::vector<std::string> status = StatusLines();
    ASSERT_EQ(status.size(), 9u);
    EXPECT_EQ(status[0], "角色:张三   级别:30   VIP:0");
    EXPECT_EQ(status[8], "游戏数据：没有载入，名字无法显示");
    const std::vector<std::string> notices = NoticeLines();
    // The expected notice is built from the data folder by GameDataMissingNotice, so it is
    // compared through that call and not as a literal.
    EXPECT_NE(std::find(notices.begin(), notices.end(), GameDataMissingNotice(dir)), notices.end())
        << ::testing::PrintToString(notices);
    // The same words stay across the window's top while the notice box scrolls on.
    EXPECT_TRUE(window->GameDataBanner()->isVisibleTo(window.get()));
    EXPECT_EQ(window->GameDataBanner()->text().toStdString(), GameDataMissingNotice(dir));
    // Only the newest log line is checked for the marker; an empty log counts as not saying it.
    auto saysMissing = [](const std::vector<std::string>& log) {
        return !log.empty() && log.back().find("【没有载入游戏数据：") != std::string::npos;
    };
    EXPECT_TRUE(saysMissing(Session(0).LogLines()));
    EXPECT_TRUE(saysMissing(LogLines()));

    // An account that comes later is told as well; the window's line stays
    // under whichever account is shown.
    AppOptions options;
    options.importLogins = {LoginFile("新", "s9")};
    // A no-op report is passed because only the new session's log matters here; it lands at index
    // 1.
    window->ImportStartupLogins(options, [](std::string_view) {});
    Settle();
    EXPECT_TRUE(saysMissing(Session(1).LogLines()));
    // Still 9 lines: the game-data line stays under the shown account even after an account is
    // added.
    EXPECT_EQ(StatusLines().size(), 9u);
    EXPECT_EQ(StatusLines().back(), "游戏数据：没有载入，名字无法显示");

    // The dungeon page says why its list is empty.
    FeaturePages* pages = window->Pages();
    // The cast relies on row 4 of the page list being the dungeon page. With no game data its list
    // holds a single explanatory item instead of dungeons.
    pages->SelectPage(pages->IndexOfRow(4));
    auto* dungeons = static_cast<CDlgBattle*>(pages->PageOfRow(4));
    ASSERT_EQ(dungeons->DungeonList()->topLevelItemCount(), 1);
    EXPECT_NE(
        dungeons->DungeonList()->topLevelItem(0)->text(0).toStdString().find("没有载入游戏数据"),
        std::string::npos);
}

TEST_F(MainWindowNotices, WithTheGameDataTheStatusBlockHasTheAccountsLinesOnly) {
    // No accounts and the game data written, so the status block has no account lines and no
    // game-data line at all.
    Open({}, 0);
    EXPECT_EQ(window->GameData(), GameDataState::Loaded);
    EXPECT_TRUE(StatusLines().empty());
    EXPECT_FALSE(window->GameDataBanner()->isVisibleTo(window.get()));
    const std::vector<std::string> notices = NoticeLines();
    EXPECT_NE(std::find(notices.begin(), notices.end(), "游戏数据已载入"), notices.end());
}

// With `saveKey` set in the options, the import asks no question. The new account lands at index 0
// because none was stored, and its "savekey" setting ends up on.
TEST_F(MainWindowNotices, WithSaveKeyImportsAskNothing) {
    Open({});
    AppOptions options;
    options.importLogins = {LoginFile("新", "s9")};
    options.saveKey = true;
    window->ImportStartupLogins(options, [](std::string_view) {});
    EXPECT_TRUE(boxes.asked.empty());
    bool on = false;
    Session(0).WithAccountDocument(
        [&](Json::Value& document) { on = SettingOn(document, "", "savekey"); });
    EXPECT_TRUE(on);
}

}  // namespace
}  // namespace wz3::test

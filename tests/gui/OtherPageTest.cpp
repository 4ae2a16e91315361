/*
 * Tests the "其它" page, CDlgOther, and its contest box, OtherContests. OtherPageTest builds the
 * page with no accounts; each test adds its own, writes values with Change, shows one account and
 * reads the whole set object back with Set. The copy tests go through the source and target
 * drop-downs, which list every account and are matched by position. Refusals appear in message
 * boxes that the fixture records. OtherContestsTest adds one account and the small game
 * configuration for stage and point names, and PendingTags reads queued requests by their
 * formatted code.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <string_view>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgOther.h"
#include "gui/pages/OtherContests.h"
#include "protocol/CommandCode.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "support/SmallGameConfig.h"

namespace wz3::test {
namespace {

class OtherPageTest : public GuiTest {
  protected:
    // The page starts with no accounts; tests add them and then call ShowSession.
    OtherPageTest() : page(services) {}

    // An index of -1 leaves that drop-down without a choice.
    void Choose(int source, int target) {
        page.SourceCombo()->setCurrentIndex(source);
        page.TargetCombo()->setCurrentIndex(target);
    }
    // Returns a copy of the account's whole set object, so later edits do not change it.
    Json::Value Set(const ShownAccount& account) {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]; });
        return set;
    }
    // Writes an integer into set[group][key]; jsoncpp's operator[] creates the group if it is
    // absent.
    void Change(const ShownAccount& account, const char* group, const char* key, int value) {
        account.session->WithAccountDocument([&](Json::Value& d) { d["set"][group][key] = value; });
    }

    CDlgOther page;
};

TEST_F(OtherPageTest, ShowsAndSavesTheReconnectionAndBrawlSwitches) {
    const ShownAccount account = AddAccount("a0");
    Change(account, "other", "EnforceLogout", 0);
    Change(account, "dndf", "noR", 1);
    page.ShowSession(account);
    // kBrawlAutoId stands for dndf.auto, which defaults to ticked.
    EXPECT_TRUE(page.CheckBox(CDlgOther::kBrawlAutoId)->isChecked()) << "the default";
    EXPECT_TRUE(page.CheckBox(CDlgOther::kBrawlNoRewardId)->isChecked());
    page.CheckBox(CDlgOther::kBrawlAutoId)->setChecked(false);
    // ReConnect is absent and shows ticked, while EnforceLogout reads the stored 0.
    EXPECT_TRUE(page.ReConnect()->isChecked());
    EXPECT_FALSE(page.EnforceLogout()->isChecked());
    EXPECT_EQ(page.ReConnect()->text(), QStringLiteral("断线自动重新连接【"));
    EXPECT_EQ(page.EnforceLogout()->text(), QStringLiteral("在其它地方登录时不重连】"));

    page.ReConnect()->setChecked(false);
    page.EnforceLogout()->setChecked(true);
    static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    // Switches are saved as 0 or 1 under their group: other for reconnection, dndf for the brawl.
    EXPECT_EQ(JsonCompact(Set(account)["other"]["ReConnect"]), "0");
    EXPECT_EQ(JsonCompact(Set(account)["other"]["EnforceLogout"]), "1");
    EXPECT_EQ(JsonCompact(Set(account)["dndf"]["auto"]), "0");
    EXPECT_EQ(JsonCompact(Set(account)["dndf"]["noR"]), "1");
}

TEST_F(OtherPageTest, ShowsAndSavesTheDailyRewardSwitchesAndCounts) {
    const ShownAccount account = AddAccount("a0");
    Change(account, "other", "YaoCount", 4);
    page.ShowSession(account);
    // The defaults: everything collected but the money tree and the coupon shop.
    for (int i = 0; i < CDlgOther::kRewardSwitchCount; ++i) {
        // kRewardSwitches pairs each stored key with its caption, so the loop checks every switch
        // against both.
        const CDlgOther::RewardSwitch& s = CDlgOther::kRewardSwitches[i];
        const bool off = std::string_view(s.key) == "YaoCopper" ||
                         std::string_view(s.key) == "YaoJade" || std::string_view(s.key) == "buyTNLH";
        EXPECT_EQ(page.RewardSwitchBox(s.key)->isChecked(), !off) << s.key;
        EXPECT_EQ(page.RewardSwitchBox(s.key)->text(), QString::fromUtf8(s.caption));
    }
    EXPECT_EQ(page.YaoCount()->value(), 4);
    // YaoCount2 is unset and shows its default 6, while YaoCount shows the stored 4.
    EXPECT_EQ(page.YaoCount2()->value(), 6);

    page.RewardSwitchBox("Report")->setChecked(false);
    page.RewardSwitchBox("YaoJade")->setChecked(true);
    page.YaoCount2()->setValue(9);
    static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    const Json::Value other = Set(account)["other"];
    EXPECT_EQ(JsonCompact(other["Report"]), "0");
    EXPECT_EQ(JsonCompact(other["YaoJade"]), "1");
    // Untouched switches are saved with the defaults they showed.
    EXPECT_EQ(JsonCompact(other["OpenMail"]), "1");
    EXPECT_EQ(AsInt(other["YaoCount2"]), 9);
    EXPECT_EQ(AsInt(other["YaoCount"]), 4);
}

TEST_F(OtherPageTest, DeletingAllMailAsksForTheMailListOnceAtATime) {
    const ShownAccount account = AddAccount("a0");
    page.ShowSession(account);
    page.RemoveAllMail();
    // RemoveAllMail queues exactly one request, tagged "remove", with module 17 and action 1.
    const std::vector<SENDSTRCT> pending = account.session->Requests().Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].module, 17);
    EXPECT_EQ(pending[0].action, 1);
    EXPECT_EQ(pending[0].tag, "remove");
    // The remove button stays disabled once the request is queued.
    EXPECT_FALSE(page.Control(CDlgOther::kRemoveMailId)->isEnabled());
}

TEST_F(OtherPageTest, TheDropDownsListEveryAccountByDisplayName) {
    const ShownAccount first = AddAccount("a0", "s1", "张三");
    AddAccount("a1", "s2", "李四");
    page.ShowSession(first);
    ASSERT_EQ(page.SourceCombo()->count(), 2);
    // Each entry reads displayName(server), and both drop-downs hold every account in the order
    // added.
    EXPECT_EQ(page.SourceCombo()->itemText(0), QStringLiteral("张三(s1)"));
    EXPECT_EQ(page.TargetCombo()->itemText(1), QStringLiteral("李四(s2)"));
    // Neither drop-down has a choice after ShowSession.
    EXPECT_EQ(page.SourceCombo()->currentIndex(), -1);
}

TEST_F(OtherPageTest, CopyRefusesWithoutBothAccountsOrWithTheSameOne) {
    const ShownAccount first = AddAccount("a0", "s1", "张三");
    const ShownAccount second = AddAccount("a1", "s1", "李四");
    Change(first, "battle", "count", 77);
    page.ShowSession(first);
    struct Case {
        int source;
        int target;
        const char* message;
    };
    // Source is checked before target, so -1 for both gives the source message. Equal indexes are
    // refused as the same account.
    const Case cases[] = {
        {-1, 1, "请先选择一个源帐号！"},
        {0, -1, "请先选择一个目标帐号！"},
        {-1, -1, "请先选择一个源帐号！"},
        {1, 1, "源帐号和目标帐号不能是同一个帐号！"},
    };
    for (const Case& c : cases) {
        Choose(c.source, c.target);
        page.CopyAccountSettings();
        // Exactly one box per case; the list is cleared before the next case so counts stay per
        // case.
        ASSERT_EQ(boxes.shown.size(), 1u) << c.message;
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].title, "提示");
        boxes.shown.clear();
    }
    // No refused copy reached the second account.
    EXPECT_NE(AsInt(Set(second)["battle"]["count"]), 77);
}

TEST_F(OtherPageTest, CopyReplacesTheTargetsWholeSettings) {
    const ShownAccount first = AddAccount("a0", "s1", "张三");
    const ShownAccount second = AddAccount("a1", "s1", "李四");
    Change(first, "battle", "count", 77);
    Change(second, "task", "autoTrunk", 0);
    page.ShowSession(second);
    Choose(0, 1);
    page.CopyAccountSettings();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"克隆成功！"}));
    // The target's set becomes equal to the source's, so a key only the target had, such as
    // task.autoTrunk, is gone.
    EXPECT_EQ(Set(second), Set(first));
    // The page shows the shown account again: the drop-downs start afresh.
    EXPECT_EQ(page.SourceCombo()->currentIndex(), -1);
}

TEST_F(OtherPageTest, AccountsSharingADisplayNameAreToldApartByTheirPlace) {
    // Neither account has logged in: both are "(s1)".
    const ShownAccount first = AddAccount("a0", "s1");
    const ShownAccount second = AddAccount("a1", "s1");
    Change(first, "battle", "count", 77);
    page.ShowSession(first);
    // Indexes 0 and 1 pick the two accounts even though their entries read alike.
    Choose(0, 1);
    page.CopyAccountSettings();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"克隆成功！"}));
    EXPECT_EQ(AsInt(Set(second)["battle"]["count"]), 77);
}

TEST_F(OtherPageTest, AnAccountAddedSinceTheDropDownsWereFilledDoesNotShiftTheChoice) {
    const ShownAccount first = AddAccount("a0", "s1", "张三");
    const ShownAccount second = AddAccount("a1", "s1", "李四");
    page.ShowSession(first);
    // A third account arrives; the entry "李四(s1)" still names the second.
    const ShownAccount third = AddAccount("a2", "s1", "王五");
    Change(first, "battle", "count", 77);
    // Index 1 still reaches the second account after the third was added.
    Choose(0, 1);
    page.CopyAccountSettings();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"克隆成功！"}));
    EXPECT_EQ(AsInt(Set(second)["battle"]["count"]), 77);
    // The third account, not chosen, keeps its own settings.
    EXPECT_NE(AsInt(Set(third)["battle"]["count"]), 77);
}

}  // namespace
}  // namespace wz3::test

namespace wz3::test {
namespace {

class OtherContestsTest : public OtherPageTest {
  protected:
    // Reads set.other of the fixture's account.
    Json::Value Other() { return Set(account)["other"]; }
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }
    // Collects, in queue order, the tags of pending requests whose module and action format to
    // code.
    std::vector<std::string> PendingTags(const char* code) {
        std::vector<std::string> tags;
        for (const SENDSTRCT& r : account.session->Requests().Pending())
            if (FormatCode(r.module, r.action) == code) tags.push_back(r.tag);
        return tags;
    }

    // Initialized after the base fixture, so the page already exists when the account is added.
    ShownAccount account = AddAccount("a0");
    // Used to look up the stage and point names and the point lists the contest box should show.
    const GameConfig& config = SmallGameConfig();
};

TEST_F(OtherContestsTest, TheControlsCarryTheirCaptions) {
    struct Case {
        int id;
        const char* caption;
    };
    // Each tick-box id is checked against its caption.
    for (const Case& c : {Case{OtherContests::kRoyalId, "自动挑战王权霸者"},
                          Case{OtherContests::kTributeId, "自动领取王权争霸贡品/朝拜"},
                          Case{OtherContests::kMysticId, "神秘之境自动挂机,选择级别:"},
                          Case{OtherContests::kClassicId, "自动执行经典战役挂机,选择章节:"}})
        EXPECT_EQ(page.CheckBox(c.id)->text(), QString::fromUtf8(c.caption)) << c.id;
    EXPECT_EQ(static_cast<QAbstractButton*>(page.Control(OtherContests::kNewestId))->text(),
              QStringLiteral("手动开始/停止挑战最新战役100次"));
    // The mystic-level list holds exactly kMysticLevels entries.
    EXPECT_EQ(page.Contests()->MysticLevel()->count(), OtherContests::kMysticLevels);
}

TEST_F(OtherContestsTest, ShowsAndSavesTheChallengeTheRealmAndTheCampaign) {
    Change(account, "other", "Wqzb", 1);
    Change(account, "other", "Wqzb_count", 7);
    Change(account, "other", "Smzj", 1);
    Change(account, "other", "Smzj_lv", 2);
    Change(account, "other", "JDZY", 1);
    Change(account, "other", "JDZY_z", 2);
    Change(account, "other", "JDZY_g", 203);
    page.ShowSession(account);
    OtherContests& box = *page.Contests();
    EXPECT_TRUE(box.Royal()->isChecked());
    EXPECT_EQ(box.RoyalCount()->value(), 7);
    EXPECT_TRUE(box.Mystic()->isChecked());
    EXPECT_EQ(box.MysticLevel()->currentIndex(), 2);
    EXPECT_TRUE(box.Classic()->isChecked());
    // Stage and point show the names looked up from the stored ids: stage 2 and point 203.
    EXPECT_EQ(box.Stage()->currentText().toStdString(), config.KillHeroStageName(2));
    EXPECT_EQ(box.Point()->currentText().toStdString(), config.KillHeroPointName(203));
    Json::Value points(Json::arrayValue);
    config.KillHeroPointsOfStage(2, points);
    // The point list holds only the points of the stage shown.
    EXPECT_EQ(box.Point()->count(), int(points.size())) << "the points of the stage shown";

    box.Royal()->setChecked(false);
    box.RoyalCount()->setValue(3);
    box.MysticLevel()->setCurrentIndex(4);
    box.Stage()->setCurrentIndex(0);
    // Picking another stage refills the point list and leaves nothing chosen in it.
    EXPECT_EQ(box.Point()->currentIndex(), -1) << "another stage's points start unchosen";
    box.Point()->setCurrentIndex(1);
    Save();
    const Json::Value other = Other();
    EXPECT_EQ(JsonCompact(other["Wqzb"]), "0");
    EXPECT_EQ(AsInt(other["Wqzb_count"]), 3);
    EXPECT_EQ(AsInt(other["Smzj_lv"]), 4);
    // Stage index 0 saves 1 and point index 1 saves 102, so ids are saved rather than indexes.
    EXPECT_EQ(AsInt(other["JDZY_z"]), 1);
    EXPECT_EQ(AsInt(other["JDZY_g"]), 102);
}

TEST_F(OtherContestsTest, NothingChosenIsSavedAsNone) {
    Change(account, "other", "JDZY_z", 77777);  // a stage the game does not have
    page.ShowSession(account);
    // A stage the configuration lacks selects nothing and leaves the point list empty.
    EXPECT_EQ(page.Contests()->Stage()->currentIndex(), -1);
    EXPECT_EQ(page.Contests()->Point()->count(), 0);
    EXPECT_EQ(page.Contests()->MysticLevel()->currentIndex(), -1) << "the default level is none";
    Save();
    // Each missing choice is saved as -1.
    EXPECT_EQ(AsInt(Other()["JDZY_z"]), -1);
    EXPECT_EQ(AsInt(Other()["JDZY_g"]), -1);
    EXPECT_EQ(AsInt(Other()["Smzj_lv"]), -1);
}

TEST_F(OtherContestsTest, TheStateLineFollowsTheDayAndTheButtonAsksForTheNewestPoint) {
    page.ShowSession(account);
    // Before any challenge or newest point is stored, the line shows 0 and "-".
    EXPECT_EQ(page.Contests()->StateLine()->text().toStdString(),
              "今日挑战王权霸者:0次  最新战役:-")
        << "the stored newest point is a placeholder until the game names one";
    Change(account, "other", "Wqzb_count_ed", 2);
    Change(account, "other", "JDZY_mz", 1);
    Change(account, "other", "JDZY_mg", 101);
    // Refresh rebuilds the line from Wqzb_count_ed and the names of JDZY_mz and JDZY_mg.
    page.Contests()->Refresh();
    EXPECT_EQ(page.Contests()->StateLine()->text().toStdString(),
              "今日挑战王权霸者:2次  最新战役:" + config.KillHeroStageName(1) + ":" +
                  config.KillHeroPointName(101));

    static_cast<QAbstractButton*>(page.Control(OtherContests::kNewestId))->click();
    // The button queues one 62_1 request tagged maxnew.
    EXPECT_EQ(PendingTags("62_1"), (std::vector<std::string>{"maxnew"}));
    EXPECT_FALSE(page.Control(OtherContests::kNewestId)->isEnabled());
    // The button comes back after kNewestDisabledMs.
    timers.Advance(CDlgOther::kNewestDisabledMs);
    EXPECT_TRUE(page.Control(OtherContests::kNewestId)->isEnabled());
}

}  // namespace
}  // namespace wz3::test

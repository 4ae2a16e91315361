/*
 * Tests the dungeon page on one shown account. The list is built from the small game config for
 * the player's level, with ticks taken from set.battle.autoList, and saving writes the ticks and
 * switches back there. The start button either refuses with a message box or starts a DungeonRuns
 * activity that the same button later leaves. Time moves only through timers.Advance, so tests
 * advance past a re-enable or refresh period before the next click or caption check.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "activities/dungeon/DungeonRuns.h"
#include "gamedata/GameConfig.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgBattle.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3::test {
namespace {

class BattlePageTest : public GuiTest {
  protected:
    // The player is level 30, the level the dungeon list is filtered by.
    BattlePageTest() : page(services) {
        account = AddAccount("a0");
        GivePlayerData(account,
                       ParseJson(R"({"player":{"level":30},"actionPoint":{"single":50}})"));
    }

    // Copies set.battle out inside the document callback, so the test reads a snapshot after
    // saving.
    Json::Value Battle() {
        Json::Value battle;
        account.session->WithAccountDocument([&](Json::Value& d) { battle = d["set"]["battle"]; });
        return battle;
    }
    void Save() { static_cast<QPushButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }
    void Select(int row) {
        page.DungeonList()->setCurrentItem(page.DungeonList()->topLevelItem(row));
        page.DungeonList()->topLevelItem(row)->setSelected(true);
    }

    ShownAccount account;
    CDlgBattle page;
};

// The second dungeon's id is put in autoList before the page is shown, so row 1 comes up ticked
// and row 0 does not. The stamina threshold shows 100 with nothing stored.
TEST_F(BattlePageTest, ListsTheDungeonsOpenAtThePlayersLevelWithTheDriversTicked) {
    const Json::Value dungeons = SmallGameConfig().CampaignList(30);
    ASSERT_GE(dungeons.size(), 2u);
    account.session->WithAccountDocument(
        [&](Json::Value& d) { d["set"]["battle"]["autoList"].append(dungeons[1]["id"]); });
    page.ShowSession(account);

    QTreeWidget* list = page.DungeonList();
    ASSERT_EQ(list->topLevelItemCount(), int(dungeons.size()));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("通关翻牌可能得到的奖励"));
    EXPECT_EQ(
        RowCells(list->topLevelItem(0)),
        (std::vector<std::string>{dungeons[0]["name"].asString(), TextOf(dungeons[0]["level"]),
                                  dungeons[0]["rewards"].asString()}));
    EXPECT_FALSE(RowTicked(list->topLevelItem(0)));
    EXPECT_TRUE(RowTicked(list->topLevelItem(1)));
    EXPECT_EQ(page.StaminaAbove()->value(), 100);
}

// Ticking row 0 makes its id the whole stored list. The switches are stored as the numbers 1 and
// 0, and the stamina threshold as count.
TEST_F(BattlePageTest, SavingWritesTheTickedDungeonsAndTheSwitches) {
    page.ShowSession(account);
    SetRowTicked(page.DungeonList()->topLevelItem(0), true);
    page.Auto()->setChecked(true);
    page.StaminaAbove()->setValue(40);
    Save();
    const Json::Value battle = Battle();
    ASSERT_EQ(battle["autoList"].size(), 1u);
    EXPECT_EQ(battle["autoList"][0], RowJson(page.DungeonList()->topLevelItem(0))["id"]);
    EXPECT_EQ(JsonCompact(battle["auto"]), "1");
    EXPECT_EQ(JsonCompact(battle["newest"]), "0");
    EXPECT_EQ(battle["count"].asUInt(), 40u);
    EXPECT_EQ(battle["count2"].asUInt(), 50u);
}

// Saving while only logged in schedules no driver. After the save button's re-enable period,
// saving while running queues the driver one second ahead.
TEST_F(BattlePageTest, SavingNudgesTheDungeonDriverOnlyWhileTheAutomationRuns) {
    account.session->SetLoginState(LoginState::LoggedIn);
    page.ShowSession(account);
    Save();
    EXPECT_FALSE(account.session->Timers().Find(timer::kDungeonDriver));

    timers.Advance(CMyDialog::kSaveReenableMs);
    account.session->SetLoginState(LoginState::Running);
    Save();
    const auto driver = account.session->Timers().Find(timer::kDungeonDriver);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->dueTick, clock.TickMs() + 1000);
}

// A zero run count is refused first. With a count but no selected row, the second message appears
// and the account stays idle.
TEST_F(BattlePageTest, StartRefusesWithoutACountOrASelectedDungeon) {
    page.ShowSession(account);
    page.RunCount()->setValue(0);
    page.StartOrLeave();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "进入次数设置必须大于0");
    EXPECT_EQ(boxes.shown[0].title, "错误");

    timers.Advance(CDlgBattle::kStartReenableMs);
    page.RunCount()->setValue(2);
    page.StartOrLeave();
    EXPECT_EQ(boxes.shown.back().text, "请在上面列表单击选中一个副本");
    EXPECT_EQ(account.session->CurrentActivity(), ActivityKind::Idle);
}

// Starting stores the selected row's id, the type text and the count as the run's target, then
// disables the button. After a refresh its caption changes, and clicking it once it is re-enabled
// ends the run.
TEST_F(BattlePageTest, StartRunsTheSelectedDungeonAndTheButtonThenLeavesIt) {
    page.ShowSession(account);
    page.SetActive(true);
    Select(1);
    page.RunCount()->setValue(2);
    page.StartOrLeave();
    EXPECT_EQ(account.session->CurrentActivity(), ActivityKind::Dungeon);
    EXPECT_EQ(TextOf(account.FindActivity<DungeonRuns>()->Target()["id"]),
              TextOf(RowJson(page.DungeonList()->topLevelItem(1))["id"]));
    EXPECT_EQ(account.FindActivity<DungeonRuns>()->Target()["type"].asString(), "手动调用");
    EXPECT_EQ(account.FindActivity<DungeonRuns>()->Target()["maxCount"].asInt(), 2);
    EXPECT_FALSE(page.StartButton()->isEnabled());

    timers.Advance(CMyDialog::kRefreshPeriodMs);
    EXPECT_EQ(page.StartButton()->text(), QStringLiteral("退出"));
    timers.Advance(CDlgBattle::kStartReenableMs);
    EXPECT_TRUE(page.StartButton()->isEnabled());
    page.StartButton()->click();
    EXPECT_NE(account.session->CurrentActivity(), ActivityKind::Dungeon);
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    EXPECT_EQ(page.StartButton()->text(), QStringLiteral("开始"));
}

}  // namespace
}  // namespace wz3::test

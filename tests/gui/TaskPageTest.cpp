#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include "gamedata/GameConfig.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgTask.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

class TaskPageTest : public GuiTest {
  protected:
    TaskPageTest() : page(services) { account = AddAccount("a0"); }

    ShownAccount account;
    CDlgTask page;
};

TEST_F(TaskPageTest, ListsAcceptedTasksWithProgressThenTasksOnOffer) {
    GivePlayerData(account, ParseJson(R"({"currentInfoVo":{
        "currents":[
          {"taskId":"M0002","state":{"name":"IN_PROGRESS"},"content":{"COUNT":3,"TATOL":10}},
          {"taskId":"E0001","state":{"name":"COMPLETE"},"content":{"COUNT":5,"TATOL":5}},
          {"taskId":"B0001","state":{"name":"IN_PROGRESS"},"content":{}}],
        "valids":[{"taskId":"V0001"}]}})"));
    page.ShowSession(account);

    QTreeWidget* list = page.TaskList();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const GameConfig& config = SmallGameConfig();
    const std::vector<std::string> first = RowCells(list->topLevelItem(0));
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], config.TaskName("M0002"));
    EXPECT_FALSE(first[0].empty());
    EXPECT_EQ(first[1], "进行中(3/10)");
    EXPECT_EQ(first[2], "主线");
    EXPECT_EQ(RowCells(list->topLevelItem(1))[1], "已完成(5/5)");
    EXPECT_EQ(RowCells(list->topLevelItem(1))[2], "日常");
    EXPECT_EQ(RowCells(list->topLevelItem(2))[1], "进行中");
    EXPECT_EQ(RowCells(list->topLevelItem(3))[1], "可接");
    EXPECT_EQ(RowCells(list->topLevelItem(3))[2], "VIP");
    EXPECT_EQ(RowJson(list->topLevelItem(3))["taskId"].asString(), "V0001");
}

TEST_F(TaskPageTest, ShowsAndSavesTheTwoSwitches) {
    account.session->WithAccountDocument(
        [](Json::Value& d) { d["set"]["task"]["autoBranch"] = 0; });
    page.ShowSession(account);
    EXPECT_TRUE(page.AutoTrunk()->isChecked());
    EXPECT_FALSE(page.AutoBranch()->isChecked());
    page.AutoTrunk()->setChecked(false);
    static_cast<QPushButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    Json::Value task;
    account.session->WithAccountDocument([&](Json::Value& d) { task = d["set"]["task"]; });
    EXPECT_EQ(JsonCompact(task), R"({"autoBranch":0,"autoTrunk":0})");
}

TEST_F(TaskPageTest, RunNowNeedsALoginThenRunsTheDriverSoon) {
    page.ShowSession(account);
    page.RunNow();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请先登录"}));
    EXPECT_FALSE(account.session->Timers().Find(timer::kTaskDriver));

    account.session->SetLoginState(LoginState::LoggedIn);
    page.RunNow();
    EXPECT_TRUE(boxes.shown.empty());
    const auto driver = account.session->Timers().Find(timer::kTaskDriver);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->dueTick, clock.TickMs() + 100);
}

}  // namespace
}  // namespace wz3::test

/*
 * Tests for CDlgTask, which lists the accepted tasks from currentInfoVo.currents with their state
 * and progress, then the tasks on offer from valids. Names and descriptions come from the game
 * config, according to each task's event type. Two switches are saved under set.task. RunNow
 * schedules the task-driver timer, but only once the session is logged in. The task tests use
 * SmallGameConfig, so every expected name and target is read from that config and not written out.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <map>

#include "activities/common/TextFormat.h"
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
    // Three accepted tasks come first, then the one on offer, making four rows.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const GameConfig& config = SmallGameConfig();
    const std::vector<std::string> first = RowCells(list->topLevelItem(0));
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], config.TaskName("M0002"));
    EXPECT_FALSE(first[0].empty());
    // COUNT 3 and TATOL 10 give the progress suffix "(3/10)" after the state text.
    EXPECT_EQ(first[1], "进行中(3/10)");
    EXPECT_EQ(first[2], "主线");
    EXPECT_EQ(RowCells(list->topLevelItem(1))[1], "已完成(5/5)");
    EXPECT_EQ(RowCells(list->topLevelItem(1))[2], "日常");
    // A task with empty content shows its state with no progress.
    EXPECT_EQ(RowCells(list->topLevelItem(2))[1], "进行中");
    EXPECT_EQ(RowCells(list->topLevelItem(3))[1], "可接");
    EXPECT_EQ(RowCells(list->topLevelItem(3))[2], "VIP");
    // Each row keeps its JSON, so the taskId can be read back from the item.
    EXPECT_EQ(RowJson(list->topLevelItem(3))["taskId"].asString(), "V0001");
}

TEST_F(TaskPageTest, DescribesEveryKindOfTaskTheDataHoldsAndNamesAMissingTaskByItsId) {
    const GameConfig& config = SmallGameConfig();
    // The first task of each event type the game data holds.
    std::map<std::string, std::string> taskOfType;
    // Building a std::string keeps the loop from visiting the literal's terminating null
    // character. The scan covers ids M0001..V0040, and emplace keeps the first id found for each
    // event type.
    for (const char kind : std::string("MBEFV")) {
        for (int number = 1; number <= 40; ++number) {
            const std::string id = Format("%c%04d", kind, number);
            const std::string type = config.TaskNameAndEventType(id).eventType;
            if (!type.empty()) taskOfType.emplace(type, id);
        }
    }
    // All eight event types described below must exist in the config, or the lookups further down
    // would read empty entries.
    for (const char* type : {"3", "30", "11", "10", "7", "1", "5", "9"})
        ASSERT_TRUE(taskOfType.count(type)) << type;
    Json::Value currents(Json::arrayValue);
    for (const auto& [type, id] : taskOfType)
        currents.append(ParseJson(R"({"taskId":")" + id + R"(","state":{"name":"IN_PROGRESS"}})"));
    // M9999 is an id the config does not hold.
    currents.append(ParseJson(R"({"taskId":"M9999","state":{"name":"IN_PROGRESS"}})"));
    Json::Value data;
    data["currentInfoVo"]["currents"] = currents;
    GivePlayerData(account, data);
    page.ShowSession(account);

    std::map<std::string, std::vector<std::string>> rowOf;
    for (int i = 0; i < page.TaskList()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = page.TaskList()->topLevelItem(i);
        // Rows are keyed by taskId, so the checks do not depend on the order of the list.
        rowOf[RowJson(item)["taskId"].asString()] = RowCells(item);
    }
    auto description = [&](const std::string& type) { return rowOf[taskOfType[type]][3]; };
    auto target = [&](const std::string& type) {
        // The target count is the TATOL value of the task's content in the config.
        return config.TaskRow(taskOfType[type])["content"]["TATOL"].asInt();
    };
    for (const char* dungeonType : {"3", "30"}) {
        const Json::Value content = config.TaskRow(taskOfType[dungeonType])["content"];
        // For both dungeon types, the first key of the content is a battle id, and the description
        // names that battle's campaign.
        const std::string campaign = config.CampaignNameOfBattle(content.getMemberNames().front());
        ASSERT_FALSE(campaign.empty());
        EXPECT_EQ(description(dungeonType), "通关副本:" + campaign);
    }
    // Type 11 names the hero given in the task's HERO content.
    const std::string hero =
        config.HeroName(IdOf(config.TaskRow(taskOfType["11"])["content"]["HERO"]));
    ASSERT_FALSE(hero.empty());
    EXPECT_EQ(description("11"), "招募武将:" + hero);
    EXPECT_EQ(description("10"), Format("在酒馆对酒%d次", target("10")));
    EXPECT_EQ(description("7"), Format("强化装备%d次", target("7")));
    // Type 1 has a fixed text, and types 5 and 9 share one pattern built from the target count.
    EXPECT_EQ(description("1"), "上报进度即可完成");
    EXPECT_EQ(description("5"), Format("完成%d次", target("5")));
    EXPECT_EQ(description("9"), Format("完成%d次", target("9")));
    for (const auto& [type, id] : taskOfType) EXPECT_EQ(rowOf[id][0], config.TaskName(id));

    // A task the game data does not know keeps its id for a name.
    EXPECT_EQ(rowOf["M9999"][0], "M9999");
    EXPECT_EQ(rowOf["M9999"][3], "");
}

TEST_F(TaskPageTest, ShowsAndSavesTheTwoSwitches) {
    account.session->WithAccountDocument(
        [](Json::Value& d) { d["set"]["task"]["autoBranch"] = 0; });
    page.ShowSession(account);
    // autoTrunk is absent and shows checked, while the stored 0 unchecks autoBranch.
    EXPECT_TRUE(page.AutoTrunk()->isChecked());
    EXPECT_FALSE(page.AutoBranch()->isChecked());
    page.AutoTrunk()->setChecked(false);
    static_cast<QPushButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    Json::Value task;
    account.session->WithAccountDocument([&](Json::Value& d) { task = d["set"]["task"]; });
    // Both switches are written as the integers 0 or 1, including the one the test left unchanged.
    EXPECT_EQ(JsonCompact(task), R"({"autoBranch":0,"autoTrunk":0})");
}

TEST_F(TaskPageTest, RunNowNeedsALoginThenRunsTheDriverSoon) {
    page.ShowSession(account);
    page.RunNow();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请先登录"}));
    // Without a login, RunNow shows a message and schedules nothing.
    EXPECT_FALSE(account.session->Timers().Find(timer::kTaskDriver));

    account.session->SetLoginState(LoginState::LoggedIn);
    page.RunNow();
    EXPECT_TRUE(boxes.shown.empty());
    const auto driver = account.session->Timers().Find(timer::kTaskDriver);
    ASSERT_TRUE(driver);
    // Once logged in, the driver is due 100 ms after the current tick of the fake clock.
    EXPECT_EQ(driver->dueTick, clock.TickMs() + 100);
}

}  // namespace
}  // namespace wz3::test

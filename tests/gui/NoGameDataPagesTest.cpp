/*
 * Shows pages that need game data over a GameConfig built on an empty data folder, with the
 * fixture's gameData callback reporting state as Missing, Loading or Loaded. Lists that would take
 * names from the data show raw ids instead. They also add a final row with no item flags that says
 * why, and ReasonOf picks such rows out. Tests switch state or the config and call ShowSession
 * again to see the page follow.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

#include "activities/formation/FormationGroup.h"
#include "gamedata/GameConfig.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgBattle.h"
#include "gui/pages/CDlgDuiJiu.h"
#include "gui/pages/CDlgTask.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

// The pages over a configuration that has not loaded: the data folder holds
// no game data.
class NoGameDataPages : public GuiTest {
  protected:
    // The gameData callback reads state each time it is called, so a test changes what the page
    // sees by assigning state and showing the session again.
    NoGameDataPages() : empty(dataDir) {
        services.config = &empty;
        services.gameData = [this] { return state; };
        account = AddAccount("a0");
    }
    // An explanation row is told apart from a real row only by having no flags at all; any other
    // row, or a null item, gives "".
    std::string ReasonOf(const QTreeWidgetItem* item) const {
        return item && item->flags() == Qt::NoItemFlags ? item->text(0).toStdString() : "";
    }

    GameConfig empty;
    GameDataState state = GameDataState::Missing;
    ShownAccount account;
};

// A substring test, so checks do not depend on the full wording of a reason.
bool Says(const std::string& reason, const char* what) {
    return reason.find(what) != std::string::npos;
}

TEST_F(NoGameDataPages, TheDungeonListSaysWhyItIsEmptyWhileTheDataLoadsAndWhenItIsMissing) {
    GivePlayerData(account, ParseJson(R"({"player":{"level":30}})"));
    CDlgBattle page(services);
    page.ShowSession(account);
    QTreeWidget* list = page.DungeonList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // With the data missing, the only row is the explanation.
    const std::string missing = ReasonOf(list->topLevelItem(0));
    EXPECT_TRUE(Says(missing, "没有载入游戏数据")) << missing;
    EXPECT_TRUE(Says(missing, "local.o")) << missing;
    EXPECT_TRUE(Says(missing, "副本列表")) << missing;
    // The explanation row does not count as a ticked id.
    EXPECT_EQ(JsonCompact(TickedIds(list)), "[]");

    state = GameDataState::Loading;
    page.ShowSession(account);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_TRUE(Says(ReasonOf(list->topLevelItem(0)), "正在载入"));

    // Once the data is there the dungeons show and the reason goes.
    services.config = &SmallGameConfig();
    state = GameDataState::Loaded;
    page.ShowSession(account);
    ASSERT_GT(list->topLevelItemCount(), 1);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_EQ(ReasonOf(list->topLevelItem(i)), "") << i;
}

TEST_F(NoGameDataPages, TasksShowTheirIdsForNamesAndSayWhy) {
    GivePlayerData(account, ParseJson(R"({"currentInfoVo":{
        "currents":[{"taskId":"M0002","state":{"name":"IN_PROGRESS"},"content":{}}],
        "valids":[{"taskId":"E0001"}]}})"));
    CDlgTask page(services);
    page.ShowSession(account);
    QTreeWidget* list = page.TaskList();
    // Two task rows plus the explanation row.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Without names the id fills the first cell, while the state and kind cells are still filled.
    EXPECT_EQ(RowCells(list->topLevelItem(0)),
              (std::vector<std::string>{"M0002", "进行中", "主线", ""}));
    EXPECT_EQ(RowCells(list->topLevelItem(1)),
              (std::vector<std::string>{"E0001", "可接", "日常", ""}));
    EXPECT_TRUE(Says(ReasonOf(list->topLevelItem(2)), "任务名和任务介绍"));
}

TEST_F(NoGameDataPages, HeroesAndSkillsShowTheirIdsForNamesAndOnlySkillsCanBeChosen) {
    GivePlayerData(account, ParseJson(R"({"player":{"level":45},"heros":[
      {"id":101,"baseId":"990001","profession":"MAJOR","type":"PLAYER","point":"0,0",
       "skill":{"current":"5001","skills":["5000","5001"]}},
      {"id":102,"baseId":"990002","profession":"ATTACK_1","current":"1","point":"1,0"}]})"));
    CDlgDuiJiu page(services);
    page.ShowSession(account);
    // Each hero shows its baseId followed by its profession caption.
    EXPECT_EQ(page.Position(0)->itemText(0), QStringLiteral("990001(守将)"));
    EXPECT_EQ(page.Position(0)->itemText(1), QStringLiteral("990002(攻将)"));

    QListWidget* skills = page.Skills();
    ASSERT_EQ(skills->count(), 3);
    EXPECT_EQ(skills->item(0)->text(), QStringLiteral("5000"));
    EXPECT_EQ(skills->item(1)->text(), QStringLiteral("5001"));
    EXPECT_EQ(skills->item(2)->flags(), Qt::NoItemFlags);
    EXPECT_TRUE(Says(skills->item(2)->text().toStdString(), "技能名"));
    // The current skill, 5001, is preselected.
    EXPECT_EQ(skills->currentRow(), 1);

    // The line that says why is no skill to switch to.
    skills->setCurrentRow(2);
    account.session->SetLoginState(LoginState::LoggedIn);
    page.SelectSkillNow();
    // The explanation row counts as no choice, so the user is asked to pick a skill.
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请在左边选择一个技能！"}));
}

}  // namespace
}  // namespace wz3::test

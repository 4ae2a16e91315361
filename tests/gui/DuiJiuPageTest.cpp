/*
 * Tests the formation page: the hero choices per position, the placement rules between the front
 * and back rows, adding and saving named formations, and the tavern and skill commands. The
 * fixture gives five heroes whose baseIds the game data does not know, then shows the page once.
 * Position combos hold the heroes in data order plus a trailing empty entry. Refused choices show
 * a message and put the combo back, and the messages are read with TakeShown.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "activities/formation/FormationGroup.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgDuiJiu.h"
#include "protocol/CommandCode.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

// Heroes the game data does not know: their own names and professions show.
constexpr const char* kHeroes = R"({"player":{"level":45},"heros":[
  {"id":101,"baseId":"990001","name":"主公","profession":"MAJOR","type":"PLAYER","point":"0,0",
   "skill":{"current":"5001","skills":["5000","5001"]}},
  {"id":102,"baseId":"990002","name":"关羽","profession":"ATTACK_1","current":"1","point":"1,0"},
  {"id":103,"baseId":"990003","name":"张飞","profession":"ATTACK_2"},
  {"id":104,"baseId":"990004","name":"诸葛亮","profession":"ASSIST_1"},
  {"id":105,"baseId":"990005","name":"赵云","profession":"DEFEND_1"}]})";

class DuiJiuPageTest : public GuiTest {
  protected:
    DuiJiuPageTest() : page(services) {
        account = AddAccount("a0");
        GivePlayerData(account, ParseJson(kHeroes));
        page.ShowSession(account);
    }
    // The empty choice is the last entry: five heroes make 6 entries, so Empty is 5.
    int Empty(int position) const { return page.Position(position)->count() - 1; }
    Json::Value Set() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]; });
        return set;
    }

    ShownAccount account;
    CDlgDuiJiu page;
};

TEST_F(DuiJiuPageTest, ListsTheCachedHeroesWithTheirKindAndTheCurrentLineup) {
    QComboBox* front = page.Position(0);
    ASSERT_EQ(front->count(), 6);
    // Professions map to labels: MAJOR shows as 守将, ATTACK_1 as 攻将, ASSIST_1 as 辅将.
    EXPECT_EQ(front->itemText(0), QStringLiteral("主公(守将)"));
    EXPECT_EQ(front->itemText(1), QStringLiteral("关羽(攻将)"));
    EXPECT_EQ(front->itemText(3), QStringLiteral("诸葛亮(辅将)"));
    EXPECT_EQ(front->itemText(5), QString());
    // The lineup follows each hero's point: 主公 at "0,0" fills position 0, 关羽 at "1,0" fills
    // position 1, and nobody stands at "2,0".
    EXPECT_EQ(page.Position(0)->currentIndex(), 0);
    EXPECT_EQ(page.Position(1)->currentIndex(), 1);
    EXPECT_EQ(page.Position(2)->currentIndex(), Empty(2));
    EXPECT_EQ(page.Skills()->count(), 2);
    // Of the two skills, the current one, "5001", is selected at row 1.
    EXPECT_EQ(page.Skills()->currentRow(), 1);
}

TEST_F(DuiJiuPageTest, AHeroStandsInOnePositionOnly) {
    page.Position(2)->setCurrentIndex(1);  // 关羽 from "1,0" to "2,0"
    EXPECT_EQ(page.Position(2)->currentIndex(), 1);
    EXPECT_EQ(page.Position(1)->currentIndex(), Empty(1));
}

TEST_F(DuiJiuPageTest, TheBackRowNeedsAFrontHeroOfTheSameKind) {
    // Position 5 stands behind position 2 and position 4 behind position 1. 诸葛亮 (ASSIST) behind 关羽
    // (ATTACK) is refused, while 张飞 (ATTACK_2) is accepted because the kind before the suffix
    // matches.
    page.Position(5)->setCurrentIndex(2);  // behind the empty "2,0"
    page.Position(4)->setCurrentIndex(3);  // 诸葛亮 behind 关羽
    page.Position(4)->setCurrentIndex(2);  // 张飞 behind 关羽: both "ATTACK"
    EXPECT_EQ(boxes.TakeShown(),
              (std::vector<std::string>{"前军的对应位置还是空的，该将不可以放置在这个位置！",
                                        "和前军的类型不同，该将不可以放置在这个位置！"}));
    EXPECT_EQ(page.Position(5)->currentIndex(), Empty(5));
    EXPECT_EQ(page.Position(4)->currentIndex(), 2);
}

TEST_F(DuiJiuPageTest, AddingAFormationNeedsANameAndTheMainGeneralInFront) {
    // With no name, the add is refused. With a name but position 0 emptied of 主公, it is refused
    // again and nothing is added.
    page.AddOrChangeFormation();
    page.FormationName()->setText(QStringLiteral("攻击阵"));
    page.Position(0)->setCurrentIndex(Empty(0));
    page.AddOrChangeFormation();
    EXPECT_EQ(boxes.TakeShown(),
              (std::vector<std::string>{"请先给布阵起个名！", "没有设置主将出战！"}));
    EXPECT_EQ(page.Formations().size(), 0u);

    // 主公 moves to "2,0", which becomes isMainPos. Filled points store baseIds and empty points
    // store -1.
    page.Position(2)->setCurrentIndex(0);
    page.AddOrChangeFormation();
    ASSERT_EQ(page.Formations().size(), 1u);
    EXPECT_EQ(JsonCompact(page.Formations()[0]),
              R"({"isMainPos":"2,0","name":"攻击阵","point":{"0,0":-1,"0,1":-1,"1,0":"990002",)"
              R"("1,1":-1,"2,0":"990001","2,1":-1},"skillId":1})");
    EXPECT_EQ(page.SavedList()->count(), 1);

    // The same name replaces it; saving writes the list and the default.
    page.Position(0)->setCurrentIndex(2);
    page.AddOrChangeFormation();
    ASSERT_EQ(page.Formations().size(), 1u);
    EXPECT_EQ(page.Formations()[0]["point"]["0,0"].asString(), "990003");
    page.DefaultFormation()->setCurrentIndex(0);
    static_cast<QPushButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    // Saving writes the whole list to set.buzhen.list and the default formation's name to
    // set.buzhen.def.
    EXPECT_EQ(Set()["buzhen"]["list"], page.Formations());
    EXPECT_EQ(Set()["buzhen"]["def"].asString(), "攻击阵");
}

TEST_F(DuiJiuPageTest, ATavernAboveThePlayersLevelIsRefused) {
    // At player level 45, tavern level 40 is allowed but 60 is refused. The combo then goes back
    // to index 0, the saved level.
    page.TavernLevel()->setCurrentIndex(1);  // 40: allowed at level 45
    page.TavernLevel()->setCurrentIndex(2);  // 60: refused
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"主将不够60级，不可以设置这个对酒！"}));
    EXPECT_EQ(page.TavernLevel()->currentIndex(), 0);  // the saved level
}

TEST_F(DuiJiuPageTest, DrinkingNeedsACountThenEntersTheTavern) {
    // Drinking with no count is refused. With a count of 3 it queues one 41_1 request, and the
    // flag passed to Drink comes back from DrinkOneClick.
    page.Drink(false);
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请输入对酒次数"}));
    page.DrinkCount()->setText("3");
    page.Drink(true);
    const std::vector<SENDSTRCT> pending = account.session->Requests().Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(FormatCode(pending[0].module, pending[0].action), "41_1");
    EXPECT_EQ(account.FindActivity<FormationGroup>()->Drinks().DrinkRemaining(), 3);
    EXPECT_TRUE(account.FindActivity<FormationGroup>()->Drinks().DrinkOneClick());
}

TEST_F(DuiJiuPageTest, SwitchingAndSkillsNeedAChoice) {
    // With no formation or skill chosen, each command shows its own message. Choosing row 0 then
    // queues 21_16 with the skill id as a quoted JSON string.
    page.SwitchNow();
    page.Skills()->setCurrentRow(-1);
    page.SelectSkillNow();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请在上面的布阵下拉框中选择一个布阵！",
                                                           "请在左边选择一个技能！"}));
    page.Skills()->setCurrentRow(0);
    page.SelectSkillNow();
    const std::vector<SENDSTRCT> pending = account.session->Requests().Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(FormatCode(pending[0].module, pending[0].action), "21_16");
    EXPECT_EQ(pending[0].body, "\"5000\"");
}

}  // namespace
}  // namespace wz3::test

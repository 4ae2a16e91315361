/*
 * Checks the world-boss siege page, CDlgNmrq. Its settings round-trip through set.nmrq, and two of
 * its tick boxes exclude each other. Its monster and damage lists follow the received siege
 * records. Once the page is active, the lists are rebuilt only every kListRefreshEvery refresh
 * periods, which the fake timers make exact. The last test adds a second account on the same
 * activity: monster records it receives reach the first account's page.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTreeWidget>

#include "activities/worldboss/WorldBoss.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgNmrq.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class NmrqPageTest : public GuiTest {
  protected:
    NmrqPageTest() : page(services) { account = AddAccount("a0"); }

    Json::Value Nmrq() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["nmrq"]; });
        return set;
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    // Assumes the save control is a button; the cast is not checked.
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }
    std::vector<std::string> Row(QTreeWidget* list, int index) {
        return RowCells(list->topLevelItem(index));
    }

    CDlgNmrq page;
    ShownAccount account;
};

TEST_F(NmrqPageTest, ShowsAndSavesEverySettingUnderItsKey) {
    Edit([](Json::Value& d) {
        Json::Value& n = d["set"]["nmrq"];
        n["onlyUpdataHp"] = true;
        n["checkHp2"] = 1;
        n["hp"] = 50;
        n["lqHp"] = 120;
        n["selectBuZhen"] = "攻城";
        // The formation drop-down is filled with the names in set.buzhen.list and selects the one
        // named by selectBuZhen.
        d["set"]["buzhen"]["list"] = ParseJson(R"([{"name":"默认"},{"name":"攻城"}])");
    });
    page.ShowSession(account);
    // auto is absent from the document, so its box shows its default, ticked.
    EXPECT_TRUE(page.CheckBox(CDlgNmrq::kAutoId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgNmrq::kOnlyUpdateHpId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgNmrq::kCheckHp2Id)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgNmrq::kCheckHpId)->isChecked());
    EXPECT_EQ(page.SpinBox(CDlgNmrq::kHpId)->value(), 50);
    // bossHp, hp2 and hp3 are unset and show their defaults 10000, 800 and 1000.
    EXPECT_EQ(page.SpinBox(CDlgNmrq::kBossHpId)->value(), 10000);
    // kWolfRiderHpId reads and writes the lqHp key.
    EXPECT_EQ(page.SpinBox(CDlgNmrq::kWolfRiderHpId)->value(), 120);
    EXPECT_EQ(page.SpinBox(CDlgNmrq::kHp2Id)->value(), 800);
    EXPECT_EQ(page.SpinBox(CDlgNmrq::kHp3Id)->value(), 1000);
    ASSERT_EQ(page.Formation()->count(), 2);
    EXPECT_EQ(page.Formation()->currentText(), QStringLiteral("攻城"));
    EXPECT_EQ(page.CheckBox(CDlgNmrq::kOnlyUpdateHpId)->text(),
              QStringLiteral("只帮软件上其它同服的号更新怪物血值(不打怪)"));
    EXPECT_EQ(page.CheckBox(CDlgNmrq::kAutoAiId)->text(),
              QStringLiteral("智能设置补刀血值(注:根据打不死怪时的伤害进行自动设置)"));

    page.CheckBox(CDlgNmrq::kAutoId)->setChecked(false);
    page.CheckBox(CDlgNmrq::kAutoAiId)->setChecked(true);
    page.CheckBox(CDlgNmrq::kCheckBuZhenId)->setChecked(true);
    page.SpinBox(CDlgNmrq::kHp3Id)->setValue(2000);
    page.Formation()->setCurrentIndex(0);
    Save();
    const Json::Value n = Nmrq();
    // Every switch is saved as 0 or 1, including onlyUpdataHp, which was stored as true.
    EXPECT_EQ(JsonCompact(n["auto"]), "0");
    EXPECT_EQ(JsonCompact(n["autoAi"]), "1");
    EXPECT_EQ(JsonCompact(n["onlyUpdataHp"]), "1");
    EXPECT_EQ(JsonCompact(n["checkBuZhen"]), "1");
    EXPECT_EQ(AsInt(n["hp3"]), 2000);
    // lqHp was not touched and keeps the stored 120.
    EXPECT_EQ(AsInt(n["lqHp"]), 120);
    // The formation is saved by name, not by its index in the drop-down.
    EXPECT_EQ(n["selectBuZhen"], "默认");
}

TEST_F(NmrqPageTest, TheFinishingBlowAndTheStrongestMonsterRuleExcludeEachOther) {
    page.ShowSession(account);
    QCheckBox* checkHp = page.CheckBox(CDlgNmrq::kCheckHpId);
    QCheckBox* checkHp3 = page.CheckBox(CDlgNmrq::kCheckHp3Id);
    checkHp->setChecked(true);
    // Ticking hp3 while hp is ticked clears hp, and ticking hp in turn clears hp3.
    checkHp3->setChecked(true);
    EXPECT_FALSE(checkHp->isChecked());
    checkHp->setChecked(true);
    EXPECT_FALSE(checkHp3->isChecked());
    checkHp->setChecked(false);
    EXPECT_FALSE(checkHp3->isChecked()) << "clearing one ticks nothing";
}

TEST_F(NmrqPageTest, TheListsFollowTheSiegeEveryHalfSecond) {
    Edit([](Json::Value& d) {
        // Three monsters cover the cases: a partly hurt one, a full-health boss and one whose
        // hpMax is 0.
        d["data"]["32_4"] = ParseJson(
            R"({"code":0,"content":[{"id":"m1","monstId":"399003","hp":1500000,"hpMax":2500000},
                {"id":"m2","monstId":"399006","hp":12000000,"hpMax":12000000,"boss":true},
                {"id":"m3","monstId":"399001","hp":3,"hpMax":0}]})");
        d["data"]["32_-4"] = ParseJson(
            R"({"playerList":{"ranks":[{"name":"甲","damages":900000},{"name":"乙","damages":5}]}})");
    });
    page.ShowSession(account);
    page.SetActive(true);
    ASSERT_EQ(page.MonsterList()->topLevelItemCount(), 3);
    // The name comes from monstId, and the share is hp/hpMax as a whole percent: 1500000/2500000
    // gives 60.
    EXPECT_EQ(Row(page.MonsterList(), 0),
              (std::vector<std::string>{"南蛮狼骑", "1500000/2500000(60%)"}));
    EXPECT_EQ(Row(page.MonsterList(), 1),
              (std::vector<std::string>{"孟获", "12000000/12000000(100%)"}));
    // A record without a maximum shows no share rather than a division by 0.
    EXPECT_EQ(Row(page.MonsterList(), 2)[1], "3/0( 0%)");
    // Damage rows keep the order of the ranks array.
    EXPECT_EQ(Row(page.DamageList(), 0), (std::vector<std::string>{"甲", "900000"}));
    EXPECT_EQ(page.DamageList()->topLevelItemCount(), 2);

    // A monster goes down: the list shows it within half a second.
    Edit([](Json::Value& d) { d["data"]["32_4"]["content"][0]["hp"] = 5; });
    // One period short of a full list cycle, the row still shows the old hp.
    timers.Advance(CMyDialog::kRefreshPeriodMs * (CDlgNmrq::kListRefreshEvery - 1));
    EXPECT_EQ(Row(page.MonsterList(), 0)[1], "1500000/2500000(60%)");
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    // 5 of 2500000 rounds down to 0, padded to two characters as " 0%".
    EXPECT_EQ(Row(page.MonsterList(), 0)[1], "5/2500000( 0%)");
}

// The list another account of the server handed over shows at once.
TEST_F(NmrqPageTest, TheListHandedOverByAnotherAccountOfTheServerShows) {
    ShownAccount other = AddAccount("a1");
    for (const ShownAccount& a : {account, other}) {
        // Both accounts are running and in the world-boss activity before the message arrives.
        a.session->SetLoginState(LoginState::Running);
        a.session->SetCurrentActivity(ActivityKind::WorldBoss);
    }
    page.ShowSession(account);
    other.session->WithAccountDocument([&](Json::Value&) {
        // The second account receives the monster list and runs a receive pass on it, while the
        // page shows only the first account.
        other.session->EnqueueReceived(WireMessage{
            0, 1, 4, 32,
            R"({"code":0,"content":[{"id":"m1","monstId":"399001","hp":7,"hpMax":700}]})"});
        other.session->ReceivePass();
    });
    page.SetActive(true);
    // One full list cycle after the page turns active is enough for the handed-over record to
    // appear.
    timers.Advance(CMyDialog::kRefreshPeriodMs * CDlgNmrq::kListRefreshEvery);
    ASSERT_EQ(page.MonsterList()->topLevelItemCount(), 1);
    // 7 of 700 is 1 percent, shown as " 1%".
    EXPECT_EQ(Row(page.MonsterList(), 0), (std::vector<std::string>{"南蛮藤甲兵", "7/700( 1%)"}));
}

}  // namespace
}  // namespace wz3::test

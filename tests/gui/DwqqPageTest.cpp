/*
 * Shows the dwqq page on an account with one switch set and pushed data under 48_-3 and 48_-4. It
 * checks the switches, the per-country hit point line and the damage ranking, then saves with two
 * switches cleared. Dwqq copies set.dwqq under the document lock, so the test compares a snapshot.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractButton>
#include <QLabel>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgDwqq.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class DwqqPageTest : public GuiTest {
  protected:
    DwqqPageTest() : page(services) { account = AddAccount("a0"); }

    Json::Value Dwqq() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["dwqq"]; });
        return set;
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }

    CDlgDwqq page;
    ShownAccount account;
};

TEST_F(DwqqPageTest, ShowsAndSavesTheSwitchesAndShowsTheKingsAndTheRanking) {
    Edit([](Json::Value& d) {
        d["set"]["dwqq"]["double"] = true;
        d["data"]["48_-3"] = ParseJson(R"({"content":[{"name":"吴","currentHp":1,"maxHp":3},
            {"name":"魏","currentHp":0,"maxHp":10}]})");
        d["data"]["48_-4"] = ParseJson(R"({"content":[{"name":"孙尚香","damages":12000},
            {"name":"刘备","damages":800}]})");
    });
    page.ShowSession(account);
    // auto was never set here; it is checked through the settings defaults.
    EXPECT_TRUE(page.CheckBox(CDlgDwqq::kAutoId)->isChecked()) << "the default";
    EXPECT_TRUE(page.CheckBox(CDlgDwqq::kDoubleId)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgDwqq::kCheckBuZhenId)->isChecked());
    // A country the push leaves out shows no hit points.
    EXPECT_EQ(page.KingsLine()->text(),
              QString::fromUtf8("魏HP:0.00% 蜀HP:0.00% 吴HP:33.33%"));
    ASSERT_EQ(page.RankingList()->topLevelItemCount(), 2);
    EXPECT_EQ(RowCells(page.RankingList()->topLevelItem(0)),
              (std::vector<std::string>{"孙尚香", "12000"}));

    page.CheckBox(CDlgDwqq::kAutoId)->setChecked(false);
    page.CheckBox(CDlgDwqq::kDoubleId)->setChecked(false);
    static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
    // auto reads back as a bool and double as the number 0.
    EXPECT_FALSE(Dwqq()["auto"].asBool());
    EXPECT_EQ(AsInt(Dwqq()["double"]), 0);
    // With no push data at all, every country shows 100% with no decimals.
    EXPECT_EQ(CDlgDwqq::KingsText(Json::Value()), "魏HP:100% 蜀HP:100% 吴HP:100%");
}

}  // namespace
}  // namespace wz3::test

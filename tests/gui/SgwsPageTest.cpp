/*
 * Tests for CDlgSgws. ShowSession loads the set.sgws settings, the formation names in
 * set.buzhen.list and the monsters of the last 65_1 reply into widgets. Save writes the widgets
 * back to set.sgws. Save first checks three numbers against their ranges and, on the first one out
 * of range, shows one message box and writes nothing. Settings absent from the document show the
 * page's defaults.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgSgws.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class SgwsPageTest : public GuiTest {
  protected:
    SgwsPageTest() : page(services) { account = AddAccount("a0"); }

    Json::Value Sgws() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["sgws"]; });
        return set;
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }

    CDlgSgws page;
    ShownAccount account;
};

TEST_F(SgwsPageTest, ShowsAndSavesEverySettingAndListsTheOpponentsOfTheLastStatus) {
    Edit([](Json::Value& d) {
        // Only auto, attime, check3 and selectBuZhen are stored, so every other widget below shows
        // its default.
        Json::Value& s = d["set"]["sgws"];
        s["auto"] = true;
        s["attime"] = 19;
        s["check3"] = true;
        s["selectBuZhen"] = "攻城";
        // The formation combo takes its entries from these names, and the stored "攻城" selects the
        // second one.
        d["set"]["buzhen"]["list"] = ParseJson(R"([{"name":"默认"},{"name":"攻城"}])");
        d["data"]["65_1"] = ParseJson(
            R"({"code":0,"content":{"monsters":[{"id":"s1","name":"黄巾兵","armsType":{"name":"SOLDIER"}},)"
            R"({"id":"g4","name":"吕布","armsType":{"name":"CAVALRY"}}]}})");
    });
    page.ShowSession(account);
    EXPECT_TRUE(page.CheckBox(CDlgSgws::kAutoId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgSgws::kSoldiersFirstId)->isChecked());
    // Checked although nothing is stored for these boxes, so their default is on; the rules box
    // below defaults to off.
    EXPECT_TRUE(page.CheckBox(CDlgSgws::kUnleashId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgSgws::kInspireId)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgSgws::kUnleashRulesId)->isChecked());
    EXPECT_EQ(page.SpinBox(CDlgSgws::kHourId)->value(), 19);
    EXPECT_EQ(page.SpinBox(CDlgSgws::kLevelId)->value(), 3);
    // The soldiers-left spin box defaults to 13 and starts hidden.
    EXPECT_EQ(page.SpinBox(CDlgSgws::kSoldiersLeftId)->value(), 13);
    EXPECT_TRUE(page.SpinBox(CDlgSgws::kSoldiersLeftId)->isHidden());
    EXPECT_EQ(page.Formation()->currentText(), QStringLiteral("攻城"));
    // One opponent row per monster, in the order of the reply.
    ASSERT_EQ(page.OpponentList()->topLevelItemCount(), 2);
    EXPECT_EQ(RowCells(page.OpponentList()->topLevelItem(1)),
              (std::vector<std::string>{"2将", "吕布"}));

    page.CheckBox(CDlgSgws::kUnleashRulesId)->setChecked(true);
    page.CheckBox(CDlgSgws::kSoldiersFirstId)->setChecked(false);
    page.SpinBox(CDlgSgws::kLevelId)->setValue(10);
    page.Formation()->setCurrentIndex(0);
    Save();
    const Json::Value s = Sgws();
    // Ticked boxes are saved as the integers 1 and 0, not as JSON booleans.
    EXPECT_EQ(JsonCompact(s["check4"]), "1");
    EXPECT_EQ(JsonCompact(s["check1"]), "0");
    EXPECT_EQ(AsInt(s["lv"]), 10);
    // The hour, left untouched, is written back as 19.
    EXPECT_EQ(AsInt(s["attime"]), 19);
    // The formation is saved by its name, not by its index in the combo.
    EXPECT_EQ(s["selectBuZhen"], "默认");
}

TEST_F(SgwsPageTest, ANumberOutOfItsRangeIsRefusedInTheOrderOfTheFields) {
    page.ShowSession(account);
    struct Case {
        int hour, level, left;
        const char* refusal;
    };
    const Case cases[] = {
        {24, 11, 31, "定时时间只能输入0~23之间的数值"},
        {23, 11, 31, "鼓舞级别设置只能输入0~10之间的数值"},
        {23, 10, 31, "剩下兵级玩家只能输入0~30之间的数值"},
    };
    for (const Case& c : cases) {
        // The spin boxes take 24, 11 and 31 without clamping; the ranges 0..23, 0..10 and 0..30
        // are checked only when saving.
        page.SpinBox(CDlgSgws::kHourId)->setValue(c.hour);
        page.SpinBox(CDlgSgws::kLevelId)->setValue(c.level);
        page.SpinBox(CDlgSgws::kSoldiersLeftId)->setValue(c.left);
        Save();
        // Each case fixes one more field than the last. A single box per save shows that checking
        // stops at the first bad field, in the order hour, level, soldiers left.
        ASSERT_EQ(boxes.shown.size(), 1u) << c.refusal;
        EXPECT_EQ(boxes.shown[0].text, c.refusal);
        EXPECT_EQ(boxes.shown[0].title, CDlgSgws::kErrorTitle);
        boxes.shown.clear();
        // attime stays 1 through all three refusals, so none of the entered hours was written.
        EXPECT_EQ(AsInt(Sgws()["attime"]), 1) << "nothing is saved";
    }
}

}  // namespace
}  // namespace wz3::test

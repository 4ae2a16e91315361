/*
 * Checks the guard page against the settings stored under set.YFDG of one account. Yfdg copies
 * that subtree out and Save clicks the shared save button. One test shows stored values and saves
 * changed ones. The other shows that an out-of-range heal percentage stops the whole save.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgYfdg.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class YfdgPageTest : public GuiTest {
  protected:
    YfdgPageTest() : page(services) { account = AddAccount("a0"); }

    Json::Value Yfdg() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["YFDG"]; });
        return set;
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }

    CDlgYfdg page;
    ShownAccount account;
};

TEST_F(YfdgPageTest, ShowsTheStagesAndBuffsAndSavesEverySettingUnderItsKey) {
    Edit([](Json::Value& d) {
        Json::Value& y = d["set"]["YFDG"];
        y["auto"] = true;
        y["attime"] = 20;
        y["ka_pos"] = 1;
        y["check2_hp"] = 30;
        y["buff_list"] = ParseJson("[3,7]");
    });
    page.ShowSession(account);
    const Json::Value stages = SmallGameConfig().GuardTable();
    ASSERT_EQ(page.Stages()->count(), int(stages.size()));
    // A stored ka_pos of 1 selects the second entry of the guard table, and choosing index 0 below
    // saves 0.
    EXPECT_EQ(page.Stages()->currentText().toStdString(), stages[1]["guardName"].asString());
    EXPECT_TRUE(page.CheckBox(CDlgYfdg::kAutoId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgYfdg::kSkipId)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgYfdg::kHealId)->isChecked());
    EXPECT_EQ(page.SpinBox(CDlgYfdg::kHourId)->value(), 20);
    EXPECT_EQ(page.SpinBox(CDlgYfdg::kHealBelowId)->value(), 30);
    ASSERT_EQ(page.Buffs()->topLevelItemCount(), 9);
    EXPECT_EQ(RowCells(page.Buffs()->topLevelItem(0)).front(), "复活并恢复全部兵力");
    EXPECT_EQ(RowCells(page.Buffs()->topLevelItem(3)).front(), "受到攻击时反击25%伤害");
    // Ticked buff rows are saved by id, and here the ids equal the row positions. Rows 3 and 7
    // give [3,7], and after the changes below the result is [0,3].
    EXPECT_EQ(JsonCompact(TickedIds(page.Buffs())), "[3,7]");

    page.CheckBox(CDlgYfdg::kHealId)->setChecked(true);
    page.SpinBox(CDlgYfdg::kHourId)->setValue(30);
    page.SpinBox(CDlgYfdg::kHealBelowId)->setValue(45);
    page.Stages()->setCurrentIndex(0);
    SetRowTicked(page.Buffs()->topLevelItem(7), false);
    SetRowTicked(page.Buffs()->topLevelItem(0), true);
    Save();
    const Json::Value y = Yfdg();
    EXPECT_EQ(JsonCompact(y["check2"]), "1");
    // An hour of 30 is saved as 23, the last hour of the day.
    EXPECT_EQ(AsInt(y["attime"]), 23) << "the hour is kept within the day";
    EXPECT_EQ(AsInt(y["check2_hp"]), 45);
    EXPECT_EQ(AsInt(y["ka_pos"]), 0);
    EXPECT_EQ(JsonCompact(y["buff_list"]), "[0,3]");
}

TEST_F(YfdgPageTest, APercentageOutsideOneTo99IsRefusedAndNothingIsSaved) {
    page.ShowSession(account);
    for (int percent : {0, 100}) {
        page.SpinBox(CDlgYfdg::kHealBelowId)->setValue(percent);
        page.CheckBox(CDlgYfdg::kAutoId)->setChecked(true);
        Save();
        // Both 0 and 100 show the one message and leave check2_hp at its starting 50. Auto stays
        // false even though it was ticked, so no setting at all is written.
        EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{CDlgYfdg::kBadPercent}));
        EXPECT_EQ(AsInt(Yfdg()["check2_hp"]), 50) << percent;
        EXPECT_EQ(JsonCompact(Yfdg()["auto"]), "false");
    }
}

}  // namespace
}  // namespace wz3::test

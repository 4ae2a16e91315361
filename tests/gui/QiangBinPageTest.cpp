// The troop-training page: the six resources ticked from the settings, the
// four values saved as they stand, and the live counters of the game.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgQiangBin.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class QiangBinPageTest : public GuiTest {
  protected:
    // Each test gets one account, and the page starts with no session until ShowSession.
    QiangBinPageTest() : page(services) { account = AddAccount("a0"); }

    // Returns a copy of set.qiangbing, so later edits to the document do not change what a test
    // already read.
    Json::Value Ox() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["qiangbing"]; });
        return set;
    }
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }

    CDlgQiangBin page;
    ShownAccount account;
};

TEST_F(QiangBinPageTest, ShowsTheResourcesAndSavesTheFourValuesAsTheyStand) {
    page.ShowSession(account);
    // The six resource rows are fixed; they appear even when the settings hold no list.
    ASSERT_EQ(page.Resources()->topLevelItemCount(), 6);
    EXPECT_EQ(RowCells(page.Resources()->topLevelItem(0)).front(), "兵粮");
    EXPECT_EQ(RowCells(page.Resources()->topLevelItem(5)).front(), "药物");
    EXPECT_FALSE(page.CheckBox(CDlgQiangBin::kAutoId)->isChecked());
    // With nothing stored, both spin boxes show 3.
    EXPECT_EQ(page.SpinBox(CDlgQiangBin::kLeastId)->value(), 3);
    EXPECT_EQ(page.SpinBox(CDlgQiangBin::kMostId)->value(), 3);
    EXPECT_EQ(JsonCompact(TickedIds(page.Resources())), "[]");
    EXPECT_FALSE(Ox().isMember("list"));

    page.CheckBox(CDlgQiangBin::kAutoId)->setChecked(true);
    page.Resources()->topLevelItem(4)->setCheckState(0, Qt::Checked);
    page.Resources()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // 0 and 250 are written unchanged, with no clamping, as the expected JSON shows.
    page.SpinBox(CDlgQiangBin::kLeastId)->setValue(0);
    page.SpinBox(CDlgQiangBin::kMostId)->setValue(250);
    Save();
    // Rows 4 and 2 were ticked in that order, yet list holds their indices ascending; the auto box
    // is stored as the integer 1.
    EXPECT_EQ(JsonCompact(Ox()), R"({"auto":1,"count":0,"count2":250,"list":[2,4]})");

    // Shown again, the page reads back what it saved.
    page.ShowSession(account);
    EXPECT_EQ(JsonCompact(TickedIds(page.Resources())), "[2,4]");
    EXPECT_EQ(page.SpinBox(CDlgQiangBin::kMostId)->value(), 250);
    // With no counters from the game, the status line shows both counts as 0.
    EXPECT_EQ(page.Status()->text().toStdString(), "本手已换:0次 换牌次数:0");
}

}  // namespace
}  // namespace wz3::test

/*
 * Tests that CDlgJiangxin shows the jiangxin and beast settings from the account document and
 * writes changed controls back on save. An hour outside 0 to 23 is refused with a message box, and
 * nothing is written.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgJiangxin.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class JiangxinPageTest : public GuiTest {
  protected:
    JiangxinPageTest() : page(services) { account = AddAccount("a0"); }

    // Copies the whole "set" object, because the beast settings are kept under "other" and not
    // under "jiangxin".
    Json::Value Set() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]; });
        return set;
    }
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }

    CDlgJiangxin page;
    ShownAccount account;
};

TEST_F(JiangxinPageTest, ShowsAndSavesTheGeneralStarAndBeastDuelSettings) {
    account.session->WithAccountDocument([](Json::Value& d) {
        // Only three keys are set, so reset, beast, hour 2 and beast hour 1 are the values shown
        // when no setting exists.
        d["set"]["jiangxin"]["auto"] = true;
        d["set"]["jiangxin"]["mapPos"] = 3;
        d["set"]["jiangxin"]["check1"] = false;
    });
    page.ShowSession(account);
    EXPECT_TRUE(page.CheckBox(CDlgJiangxin::kAutoId)->isChecked());
    EXPECT_FALSE(page.CheckBox(CDlgJiangxin::kBoxFirstId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgJiangxin::kResetId)->isChecked());
    EXPECT_TRUE(page.CheckBox(CDlgJiangxin::kBeastId)->isChecked());
    EXPECT_EQ(page.SpinBox(CDlgJiangxin::kHourId)->value(), 2);
    EXPECT_EQ(page.SpinBox(CDlgJiangxin::kBeastHourId)->value(), 1);
    EXPECT_EQ(page.Map()->currentText(), QStringLiteral("云垂阵"));

    page.Map()->setCurrentIndex(4);
    page.CheckBox(CDlgJiangxin::kBeastId)->setChecked(false);
    page.SpinBox(CDlgJiangxin::kBeastHourId)->setValue(9);
    Save();
    Json::Value set = Set();
    EXPECT_EQ(AsInt(set["jiangxin"]["mapPos"]), 4);
    // The beast switch is saved under other.Jzss as 0, and its hour under Jzss_attime.
    EXPECT_EQ(JsonCompact(set["other"]["Jzss"]), "0");
    EXPECT_EQ(AsInt(set["other"]["Jzss_attime"]), 9);

    page.OnWindowTimer(CMyDialog::kSaveButtonId);  // the save button is enabled again
    page.SpinBox(CDlgJiangxin::kHourId)->setValue(24);
    Save();
    EXPECT_EQ(boxes.TakeShown(), std::vector<std::string>{"定时时间只能输入0~23之间的数值"});
    // attime is still the 2 written by the first save.
    EXPECT_EQ(AsInt(Set()["jiangxin"]["attime"]), 2) << "nothing written";
}

}  // namespace
}  // namespace wz3::test

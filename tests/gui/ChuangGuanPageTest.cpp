/*
 * Shows the CDlgChuangGuan page on an account whose document holds some set.CG switches and one
 * day's progress in data 10_7. It checks the switches and the board text, then flips two switches,
 * saves, and reads set.CG back. Cg copies the settings object under the document lock, so
 * assertions run on a snapshot.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include "gui/GuiFixture.h"
#include "gui/common/QtText.h"
#include "gui/pages/CDlgChuangGuan.h"
#include "gui/pages/ChuangGuanGates.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class ChuangGuanPageTest : public GuiTest {
  protected:
    ChuangGuanPageTest() : page(services) { account = AddAccount("a0"); }

    Json::Value Cg() {
        Json::Value set;
        account.session->WithAccountDocument([&](Json::Value& d) { set = d["set"]["CG"]; });
        return set;
    }
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }

    CDlgChuangGuan page;
    ShownAccount account;
};

TEST_F(ChuangGuanPageTest, ShowsAndSavesTheBoardsSwitchesAndShowsTheDaysRolls) {
    account.session->WithAccountDocument([](Json::Value& d) {
        d["set"]["CG"]["auto"] = true;
        d["set"]["CG"]["abandon2"] = true;
        Json::Value& content = d["data"]["10_7"]["content"];
        content["dailyLog"]["goTimes"] = 4;
        content["currentInfoVo"]["currents"] =
            ParseJson(R"([{"taskId":"E0001"},{"taskId":"F0001","content":{"TATOL":3,"COUNT":1}}])");
    });
    page.ShowSession(account);
    ChuangGuanGates& gates = *page.Gates();
    EXPECT_TRUE(gates.Switch("auto")->isChecked());
    // autoHelp was never set here; it comes on through the settings defaults that AddAccount
    // applies.
    EXPECT_TRUE(gates.Switch("autoHelp")->isChecked()) << "on by default";
    EXPECT_FALSE(gates.Switch("doubleReward")->isChecked());
    EXPECT_FALSE(gates.Switch("abandon1")->isChecked());
    EXPECT_TRUE(gates.Switch("abandon2")->isChecked());
    const std::string board = FromQt(gates.Board()->text());
    // The 4 comes from dailyLog.goTimes and the /9 from the page itself. The trailing " 1/3" is
    // the COUNT and TATOL of the task that carries content.
    EXPECT_TRUE(board.starts_with("今日摇骰:4/9  当前任务:")) << board;
    EXPECT_TRUE(board.ends_with(" 1/3")) << board;

    gates.Switch("doubleReward")->setChecked(true);
    gates.Switch("autoHelp")->setChecked(false);
    Save();
    const Json::Value cg = Cg();
    // Saved switches compact to the numbers 1 and 0. auto, which was not touched, stays 1.
    EXPECT_EQ(JsonCompact(cg["doubleReward"]), "1");
    EXPECT_EQ(JsonCompact(cg["autoHelp"]), "0");
    EXPECT_EQ(JsonCompact(cg["auto"]), "1");
}

}  // namespace
}  // namespace wz3::test

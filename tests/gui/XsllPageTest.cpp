/*
 * Drives the corps page for one account. The fixture fills the account's document with a player
 * level, a warehouse reply under 34_21 and a member reply under 34_20, so the page has rows to
 * show. Settings are read from the account's set tree and written back through the save button.
 * The cage line is fed a queued reply and refreshed by the fake timers. Button clicks are checked
 * by the requests they leave pending on the session.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "activities/corps/Corps.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgXsll.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"
#include "session/SessionRecords.h"

namespace wz3::test {
namespace {

class XsllPageTest : public GuiTest {
  protected:
    XsllPageTest() : page(services) {
        account = AddAccount("a0");
        GivePlayerData(account, ParseJson(R"({"player":{"level":40}})"));
        Edit([](Json::Value& d) {
            d["data"]["34_21"] = ParseJson(
                R"({"code":0,"content":{"articles":[{"articleId":"10008","count":20},)"
                R"({"articleId":"10013","count":5}]}})");
            d["data"]["34_20"] = ParseJson(
                R"({"code":0,"content":[{"player":{"id":501,"name":"团员甲","level":40},)"
                R"("online":true,"donate":3000},{"player":{"id":502,"name":"团员乙","level":33},)"
                R"("online":false,"donate":0}]})");
        });
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    // Returns a copy of the set tree, taken inside WithAccountDocument, so the checks hold no
    // reference into the document.
    Json::Value Set() {
        Json::Value copy;
        Edit([&](Json::Value& d) { copy = d["set"]; });
        return copy;
    }
    void Click(int id) { static_cast<QPushButton*>(page.Control(id))->click(); }
    // Keeps the pending requests whose module and action, joined as module_action, equal the code;
    // module 34 with action 17 gives 34_17.
    std::vector<SENDSTRCT> Pending(const std::string& code) {
        std::vector<SENDSTRCT> found;
        for (const SENDSTRCT& r : account.session->Requests().Pending())
            if (std::to_string(r.module) + "_" + std::to_string(r.action) == code)
                found.push_back(r);
        return found;
    }

    CDlgXsll page;
    ShownAccount account;
};

TEST_F(XsllPageTest, ShowsAndSavesTheCorpsSettings) {
    Edit([](Json::Value& d) {
        d["set"]["xsll"]["auto"] = 1;
        d["set"]["xsll"]["attime"] = 15;
        d["set"]["xsll"]["posStar"] = 2;
        d["set"]["other"]["JX"] = true;
        d["set"]["other"]["JxCount"] = 20000;
        d["set"]["other"]["JxCount_ed"] = 4000;
        d["set"]["other"]["buyCorp_pos"] = 3;
        d["set"]["xsll"]["clist"] = ParseJson(R"([{"id":502,"name":"团员乙"}])");
    });
    page.ShowSession(account);
    EXPECT_TRUE(page.CheckBox(CDlgXsll::kAutoId)->isChecked());
    EXPECT_EQ(page.SpinBox(CDlgXsll::kAtTimeId)->value(), 15);
    EXPECT_EQ(page.Choice(CDlgXsll::kSelectId)->currentText(), QStringLiteral("梼杌"));
    EXPECT_EQ(page.Choice(CDlgXsll::kPosStarId)->currentIndex(), 2);
    // A stored buyCorp_pos of 3 selects index 2. Saving index 1 below stores 2, so the stored
    // position is the index plus one.
    EXPECT_EQ(page.Choice(CDlgXsll::kBuyPosId)->currentText(), QStringLiteral("一级宝石盒子"));
    EXPECT_EQ(page.SpinBox(CDlgXsll::kDonateCountId)->value(), 20000);
    ASSERT_EQ(page.WarehouseList()->topLevelItemCount(), 2);
    // Warehouse rows follow the 34_21 reply in order and show the article by name with its count.
    EXPECT_EQ(RowCells(page.WarehouseList()->topLevelItem(0)),
              (std::vector<std::string>{"小号角", "20"}));
    ASSERT_EQ(page.MemberList()->topLevelItemCount(), 2);
    // Members are ticked by matching their id against the stored clist. Only 502 is in it, so only
    // the second row is ticked.
    EXPECT_FALSE(RowTicked(page.MemberList()->topLevelItem(0)));
    EXPECT_TRUE(RowTicked(page.MemberList()->topLevelItem(1)));

    page.Choice(CDlgXsll::kSelectId)->setCurrentIndex(1);
    page.Choice(CDlgXsll::kBuyPosId)->setCurrentIndex(1);
    page.CheckBox(CDlgXsll::kCheck2Id)->setChecked(false);
    SetRowTicked(page.WarehouseList()->topLevelItem(1), true);
    Click(CMyDialog::kSaveButtonId);
    const Json::Value set = Set();
    EXPECT_EQ(set["xsll"]["select"], "穷奇");
    EXPECT_EQ(set["xsll"]["check2"], 0);
    EXPECT_EQ(AsInt(set["other"]["buyCorp_pos"]), 2);
    // Ticking the second warehouse row saves that article with its count and a quantity of 1. The
    // clist was not touched and is written back as it was.
    EXPECT_EQ(set["xsll"]["ilist"], ParseJson(R"([{"articleId":"10013","count":5,"quantity":1}])"));
    EXPECT_EQ(set["xsll"]["clist"], ParseJson(R"([{"id":502,"name":"团员乙"}])"));
}

TEST_F(XsllPageTest, TheCageStatusLineIsLive) {
    page.ShowSession(account);
    page.SetActive(true);
    EXPECT_EQ(page.CageStatus()->text(), QStringLiteral("【凶兽牢笼】【未开启】"));
    EXPECT_EQ(page.CageStatus()->textFormat(), Qt::PlainText);
    // The cage reply is queued and passed through ReceivePass inside the document callback. The
    // line changes only after the refresh period has run on the fake timers.
    Edit([&](Json::Value&) {
        account.session->EnqueueReceived(WireMessage{
            0, 1, 30, 34,
            R"({"code":0,"content":{"boss":{"currentHp":5000,"maximunHp":10000,"startTime":0},)"
            R"("state":{"ordinal":1}}})"});
        account.session->ReceivePass();
    });
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    // 5000 of 10000 hit points shows as 50%, and a startTime of 0 gives 0 minutes 0 seconds left.
    EXPECT_EQ(page.CageStatus()->text().toStdString(),
              "【凶兽牢笼】【剩下血值:5000/10000(50%) 剩下时间:0分0秒】");
}

TEST_F(XsllPageTest, TheButtonsSummonAndDistribute) {
    page.ShowSession(account);
    // With nothing ticked, the click warns once and still disables the button until kButtonPauseMs
    // has passed.
    Click(CDlgXsll::kDistributeId);
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请先勾选要分配的物品和团员！"}));
    EXPECT_FALSE(page.Control(CDlgXsll::kDistributeId)->isEnabled());
    timers.Advance(CDlgXsll::kButtonPauseMs);
    EXPECT_TRUE(page.Control(CDlgXsll::kDistributeId)->isEnabled());

    SetRowTicked(page.WarehouseList()->topLevelItem(0), true);
    SetRowTicked(page.MemberList()->topLevelItem(0), true);
    page.SpinBox(CDlgXsll::kQuantityId)->setValue(3);
    // One ticked article, one ticked member and a quantity of 3 give a single 34_17 request. Its
    // body lists article 10008 with quantity 3 and player 501, and its tag names both.
    Click(CDlgXsll::kDistributeId);
    ASSERT_EQ(Pending("34_17").size(), 1u);
    EXPECT_EQ(Pending("34_17")[0].tag, "【分配:<小号角(3),>给<团员甲,>】");
    EXPECT_EQ(ParseJson(Pending("34_17")[0].body),
              ParseJson(R"({"articles":[{"articleId":"10008","quantity":3}],"playerIds":[501]})"));

    Click(CDlgXsll::kSummonId);
    ASSERT_EQ(Pending("34_34").size(), 1u);
    // Summoning queues one 34_34 request whose body is compared as exact text, not as parsed JSON.
    EXPECT_EQ(Pending("34_34")[0].body, R"({"modelId":"boss1","star":1})");
}

}  // namespace
}  // namespace wz3::test

/*
 * Tests the mount page CDlgHorse against one account's document. The mount line and the whip count
 * are read from the account's data, a training start queues one request and disables its button,
 * and the card settings are written back through the save button. Each test edits the document
 * through the session, shows the session on the page and activates it. It then advances the
 * fixture's timers by the refresh period to see later edits reach the page.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgHorse.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"

namespace wz3::test {
namespace {

class HorsePageTest : public GuiTest {
  protected:
    // The page is built from the fixture's services, and the account it will show is added
    // afterwards; every helper below goes through that account's session.
    HorsePageTest() : page(services) { account = AddAccount("a0"); }

    // The change runs inside WithAccountDocument, so the test writes to the session's own document
    // and not to a copy.
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    // Copies d["set"]["xymw"] out while inside the callback, so the checks read a snapshot taken
    // after the save.
    Json::Value Xymw() {
        Json::Value set;
        Edit([&](Json::Value& d) { set = d["set"]["xymw"]; });
        return set;
    }
    // The shared save button is found by its id and clicked, which fires it as a user click would.
    void Save() { static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click(); }

    CDlgHorse page;
    ShownAccount account;
};

TEST_F(HorsePageTest, ShowsTheMountAndTheWhipsAndStartsTrainingWithTheChosenMeans) {
    Edit([](Json::Value& d) {
        Json::Value& c = d["data"]["10_7"]["content"];
        // Level 2 with 174 experience: 174 of the 348 needed is 50%, which the mount line must
        // show.
        c["riding"] = ParseJson(R"({"id":"1","level":2,"star":4,"exp":174})");
        c["wallet"]["copper"] = 40000;
        c["items"] = ParseJson(R"([{"id":9,"baseId":10003,"amount":3}])");
    });
    page.ShowSession(account);
    page.SetActive(true);
    // Level 2 needs 2 * 2 * 37 + 200 = 348 experience.
    EXPECT_TRUE(page.MountLine()->text().endsWith(QStringLiteral(" 4星 174/348(50%)")))
        << page.MountLine()->text().toStdString();
    // The bag's only entry has amount 3, so the line shows 3.
    EXPECT_EQ(page.WhipLine()->text(), QStringLiteral("剩下神马鞭:3"));

    page.Count()->setValue(2);
    page.Mode()->setCurrentIndex(1);
    page.StartTraining();
    // A count of 2 and the second mode give exactly one pending request, with action 3.
    ASSERT_EQ(account.session->Requests().Pending().size(), 1u);
    EXPECT_EQ(account.session->Requests().Pending()[0].action, 3);
    EXPECT_FALSE(page.Control(CDlgHorse::kTrainId)->isEnabled()) << "a second click does nothing";

    // The whips used up show at the next refresh.
    Edit([](Json::Value& d) { d["data"]["10_7"]["content"]["items"] = Json::Value(Json::arrayValue); });
    // One refresh period later the page reads the emptied items array again and shows 0.
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    EXPECT_EQ(page.WhipLine()->text(), QStringLiteral("剩下神马鞭:0"));
}

TEST_F(HorsePageTest, TheLuckyHouseCardsShowTheirStateAndSaveTheWantedOnes) {
    Edit([](Json::Value& d) {
        // Only card 31 is wanted in the settings, and the game reports state for cards 29 (bought)
        // and 30 (not bought).
        d["set"]["xymw"]["auto"] = 1;
        d["set"]["xymw"]["checks"]["31"] = true;
        d["data"]["newdata"]["xymws"] = ParseJson(R"({"code":0,"content":{"total":[
            {"id":29,"bought":true},{"id":30,"bought":false}]}})");
    });
    page.ShowSession(account);
    page.SetActive(true);
    EXPECT_TRUE(page.LuckyAuto()->isChecked());
    // There are always 12 rows, with row i showing card 29 + i. Row 11 is card 40, which has no
    // game state and shows "-". Row 2 is card 31, ticked from the settings.
    ASSERT_EQ(page.Cards()->topLevelItemCount(), 12);
    EXPECT_EQ(RowCells(page.Cards()->topLevelItem(0)), (std::vector<std::string>{"卡牌29", "已翻"}));
    EXPECT_EQ(RowCells(page.Cards()->topLevelItem(1)), (std::vector<std::string>{"卡牌30", "未翻"}));
    EXPECT_EQ(RowCells(page.Cards()->topLevelItem(11)), (std::vector<std::string>{"卡牌40", "-"}));
    EXPECT_TRUE(RowTicked(page.Cards()->topLevelItem(2)));
    EXPECT_FALSE(RowTicked(page.Cards()->topLevelItem(0)));

    // The game's new state shows live; the ticks stay.
    SetRowTicked(page.Cards()->topLevelItem(5), true);
    Edit([](Json::Value& d) {
        d["data"]["newdata"]["xymws"]["content"]["total"][1]["bought"] = true;
    });
    timers.Advance(CMyDialog::kRefreshPeriodMs);
    EXPECT_EQ(page.Cards()->topLevelItem(1)->text(1), QStringLiteral("已翻"));
    EXPECT_TRUE(RowTicked(page.Cards()->topLevelItem(5)));

    page.LuckyAuto()->setChecked(false);
    SetRowTicked(page.Cards()->topLevelItem(2), false);
    // The save writes auto as 0 and an entry for all 12 cards: 34 is now true and 31 is false.
    Save();
    const Json::Value x = Xymw();
    EXPECT_EQ(JsonCompact(x["auto"]), "0");
    EXPECT_EQ(x["checks"]["34"], true);
    EXPECT_EQ(x["checks"]["31"], false);
    EXPECT_EQ(x["checks"].size(), 12u);
}

}  // namespace
}  // namespace wz3::test

// The pages of the items group: "背包", "强化" and "宝物".

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "activities/items/ItemsGroup.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgBaoWu.h"
#include "gui/pages/CDlgItems.h"
#include "gui/pages/CDlgQiangHua.h"
#include "gui/pages/ListConventions.h"
#include "protocol/CommandCode.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

// An account whose bag holds 神露, 云精石 and a sword, whose main general
// wears a sword, and who has two treasures.
template <typename Page>
class ItemPageTest : public GuiTest {
  protected:
    // The ids given here are those the expectations refer to. Item 501 has amount 25 and 503 is a
    // bag sword at enhance 2. Equip 901 is worn by general 71 at enhance 5. Treasure 801 has 0
    // experience at level 1, and 802 has 30 at level 3.
    ItemPageTest() : page(services) {
        account = AddAccount("a0");
        GivePlayerData(account, ParseJson(R"({
            "player":{"level":30},"wallet":{"copper":50000},"soul":{"gold":7},
            "pack":{"limit":60},
            "items":[{"id":501,"baseId":"10011","amount":25,"type":"ITEM"},
                     {"id":502,"baseId":"10013","amount":4,"type":"MATERIAL"},
                     {"id":503,"baseId":"10202","amount":1,"type":"SWORD","enhance":2}],
            "heros":[{"id":71,"baseId":"1","name":"主公"}],
            "equips":{"71":{"item_0":{"id":901,"baseId":"10202","heroId":71,"enhance":5}}},
            "treasures":[{"id":801,"baseId":"70001","exp":0,"level":1},
                         {"id":802,"baseId":"70002","exp":30,"level":3}]})"));
    }
    // Copies the whole document inside the callback, so later reads cannot change it and every
    // check sees one snapshot.
    Json::Value Document() {
        Json::Value copy;
        account.session->WithAccountDocument([&](Json::Value& d) { copy = d; });
        return copy;
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    // After the click the save re-enable delay is advanced past, so whatever the test does next
    // starts with the button as it is after a save.
    void Save() {
        static_cast<QAbstractButton*>(page.Control(CMyDialog::kSaveButtonId))->click();
        timers.Advance(CMyDialog::kSaveReenableMs);
    }
    // A row's cells as UTF-8 strings, which compare directly with the literals in the
    // expectations.
    static std::vector<std::string> Cells(QTreeWidget* list, int row) {
        return RowCells(list->topLevelItem(row));
    }
    // Each pending request becomes "module_action body", for example "12_7" followed by its JSON
    // body. A whole list of requests then compares as one vector of strings, in queue order.
    std::vector<std::string> Queued() {
        std::vector<std::string> queued;
        for (const SENDSTRCT& r : account.session->Requests().Pending())
            queued.push_back(FormatCode(r.module, r.action) + " " + r.body);
        return queued;
    }

    Page page;
    ShownAccount account;
};

using ItemsPageTest = ItemPageTest<CDlgItems>;

TEST_F(ItemsPageTest, ShowsTheBagByKindAndSavesTheAutomaticUseAndSales) {
    Edit([](Json::Value& d) {
        // The automatic-use list holds 10011, which is in the bag, and 10101, which is not. Sale
        // switch 0 is saved as sl, with a keep count of 20.
        d["set"]["item"]["autolist"] = ParseJson("[10011, 10101]");
        d["set"]["autoSell"]["sl"] = true;
        d["set"]["autoSell"]["sl_count"] = 20;
    });
    page.ShowSession(account);
    QTreeWidget* list = page.ItemList();
    // Three bag entries against a pack limit of 60 give three rows and 容量:3/60.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(page.Capacity()->text(), QStringLiteral("容量:3/60"));
    const std::vector<std::string> dew = Cells(list, 0);
    ASSERT_EQ(dew.size(), 5u);
    EXPECT_EQ(dew[0], "神露");
    EXPECT_EQ(dew[1], "25");
    EXPECT_EQ(dew[2], "道具");
    EXPECT_FALSE(dew[3].empty()) << "the level the item needs";
    // Row 0 (10011) is ticked because its id is in autolist, and row 1 (10013) is not.
    EXPECT_TRUE(RowTicked(list->topLevelItem(0)));
    EXPECT_FALSE(RowTicked(list->topLevelItem(1)));
    EXPECT_TRUE(page.SellSwitch(0)->isChecked());
    EXPECT_EQ(page.KeepCount(0)->value(), 20);
    // Keep count 3 has no saved value here and shows 80.
    EXPECT_EQ(page.KeepCount(3)->value(), 80);

    struct Filter {
        int index;
        std::vector<std::string> names;
    };
    // Each filter index is paired with the names it must leave: 2 keeps only the sword, 4 only the
    // material, 3 nothing and 0 all three in bag order.
    for (const Filter& f : {Filter{2, {"青铜剑"}}, Filter{4, {"云精石"}}, Filter{3, {}},
                            Filter{0, {"神露", "云精石", "青铜剑"}}}) {
        page.SetFilter(f.index);
        std::vector<std::string> names;
        for (int i = 0; i < list->topLevelItemCount(); ++i) names.push_back(Cells(list, i)[0]);
        // A failing case names its filter through kFilters.
        EXPECT_EQ(names, f.names) << CDlgItems::kFilters[f.index];
    }

    // Ticking 云精石 adds its kind; the gift pack not in the bag stays listed.
    SetRowTicked(list->topLevelItem(1), true);
    page.SellSwitch(2)->setChecked(true);
    page.KeepCount(2)->setValue(0);
    Save();
    const Json::Value set = Document()["set"];
    // The ids come back in ascending order, 10011, 10013, 10101, and the 10101 that is not in the
    // bag is kept.
    EXPECT_EQ(JsonCompact(set["item"]["autolist"]), "[10011,10013,10101]");
    // The checked switch is saved as 1 and its keep count of 0 is kept as 0, while the untouched
    // sl_count stays 20.
    EXPECT_EQ(JsonCompact(set["autoSell"]["rjs"]), "1");
    EXPECT_EQ(AsInt(set["autoSell"]["rjs_count"]), 0);
    EXPECT_EQ(AsInt(set["autoSell"]["sl_count"]), 20);
}

TEST_F(ItemsPageTest, UsesOrSellsTheSelectedItemAndFollowsTheBag) {
    page.ShowSession(account);
    page.SetActive(true);
    // Nothing is selected, so the only result is the message box.
    page.UseSelected();
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"请在上面列表单击选中一个物品"}));

    page.ItemList()->topLevelItem(0)->setSelected(true);
    page.Amount()->setValue(3);
    // The button delay is waited out before the first click.
    timers.Advance(CDlgItems::kButtonReenableMs);
    static_cast<QPushButton*>(page.Control(CDlgItems::kUseButtonId))->click();
    page.Amount()->setValue(0);
    static_cast<QPushButton*>(page.Control(CDlgItems::kSellButtonId))->click();
    // Use sends the amount 3 that was set, but a sale with amount 0 sends the whole stack of 25,
    // both for item 501.
    EXPECT_EQ(Queued(), (std::vector<std::string>{R"(12_7 {"amount":3,"itemId":501})",
                                                  R"(12_3 {"amount":25,"itemId":501})"}));
    EXPECT_FALSE(page.Control(CDlgItems::kSellButtonId)->isEnabled());

    // The sale went through: the list follows within half a second.
    Edit([](Json::Value& d) {
        Json::Value& items = d["data"]["10_7"]["content"]["items"];
        Json::Value removed;
        // Removes entry 0, item 501, as the game would once it has been sold.
        items.removeIndex(0, &removed);
    });
    // The item list is rebuilt only every kListRefreshEvery refresh periods, so the time advanced
    // is their product. Afterwards two rows remain and the capacity reads 2/60.
    timers.Advance(CMyDialog::kRefreshPeriodMs * CDlgItems::kListRefreshEvery);
    EXPECT_EQ(page.ItemList()->topLevelItemCount(), 2);
    EXPECT_EQ(page.Capacity()->text(), QStringLiteral("容量:2/60"));
}

using QiangHuaPageTest = ItemPageTest<CDlgQiangHua>;

TEST_F(QiangHuaPageTest, ListsWornAndBagEquipmentAndSavesTheirLevels) {
    Edit([](Json::Value& d) {
        // The saved list asks for equip 901 to reach level 8, and FL is off.
        d["set"]["qianghua"]["list"] = ParseJson(R"([{"id":901,"lv":8}])");
        d["set"]["other"]["FL"] = false;
        d["set"]["other"]["FL_TIME"] = 1767600000;
    });
    page.ShowSession(account);
    page.SetActive(true);
    QTreeWidget* list = page.EquipmentList();
    // The worn sword is listed under its general's name with enhance 5 and target 8. The bag sword
    // is listed under 背包 with enhance 2 and 最高, because it has no saved target.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string>{"主公", "青铜剑", "5", "8"}));
    EXPECT_EQ(Cells(list, 1), (std::vector<std::string>{"背包", "青铜剑", "2", "最高"}));
    EXPECT_TRUE(RowTicked(list->topLevelItem(0)));
    EXPECT_FALSE(RowTicked(list->topLevelItem(1)));
    EXPECT_FALSE(page.Auto()->isChecked());
    EXPECT_FALSE(page.Seal()->isChecked());
    // Only the prefix of the last-seal line is checked, not the time it shows.
    EXPECT_TRUE(page.LastSeal()->text().startsWith(QStringLiteral("上次封灵:")));

    // The row is selected before the target is set, so the value 4 goes to that row's target.
    list->topLevelItem(1)->setSelected(true);
    page.Target()->setValue(4);
    SetRowTicked(list->topLevelItem(1), true);
    page.Auto()->setChecked(true);
    page.Seal()->setChecked(true);
    Save();
    const Json::Value set = Document()["set"];
    // The existing entry stays first and the newly ticked bag sword is appended with level 4.
    EXPECT_EQ(JsonCompact(set["qianghua"]["list"]), R"([{"id":901,"lv":8},{"id":503,"lv":4}])");
    EXPECT_EQ(JsonCompact(set["qianghua"]["auto"]), "1");
    EXPECT_EQ(JsonCompact(set["other"]["FL"]), "1");

    // A strengthening shows at the next look; the ticks and levels stay.
    Edit([](Json::Value& d) {
        d["data"]["10_7"]["content"]["equips"]["71"]["item_0"]["enhance"] = 6;
    });
    // After the list refresh interval the worn sword shows enhance 6. Row 1 keeps the tick and the
    // target set before the save.
    timers.Advance(CMyDialog::kRefreshPeriodMs * CDlgQiangHua::kListRefreshEvery);
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string>{"主公", "青铜剑", "6", "8"}));
    EXPECT_TRUE(RowTicked(list->topLevelItem(1)));
    EXPECT_EQ(Cells(list, 1)[3], "4");
}

using BaoWuPageTest = ItemPageTest<CDlgBaoWu>;

TEST_F(BaoWuPageTest, SmashesJarsFromItsButtonsAndSavesTheTreasuresToDecompose) {
    Edit([](Json::Value& d) {
        // Only treasure kind 70002 is marked for decomposing, and the jar count is 3.
        d["set"]["baowu"]["list"] = ParseJson(R"(["70002"])");
        d["set"]["baowu"]["count"] = 3;
    });
    page.ShowSession(account);
    page.SetActive(true);
    ASSERT_GT(page.TreasureKinds()->topLevelItemCount(), 2);
    EXPECT_FALSE(RowTicked(page.TreasureKinds()->topLevelItem(0)));
    // Row 1 is ticked from the saved 70002, and row 0 is not.
    EXPECT_TRUE(RowTicked(page.TreasureKinds()->topLevelItem(1)));
    ASSERT_EQ(page.BagTreasures()->topLevelItemCount(), 2);
    // Cell 1 of bag row 1 is the level of treasure 802, which is 3.
    EXPECT_EQ(Cells(page.BagTreasures(), 1)[1], "3");
    // 2 treasures against 12, 7 gold souls, and 0 jars remaining before any run.
    EXPECT_EQ(page.State()->text(), QStringLiteral("宝物:2/12  金魂:7  剩余砸罐次数:0"));
    EXPECT_EQ(page.Count()->value(), 3);

    // Stage index 2 becomes target 2 in a single request with times 1, and the remaining count
    // becomes the spin value of 3.
    page.Stage()->setCurrentIndex(2);
    static_cast<QPushButton*>(page.Control(CDlgBaoWu::kStartId))->click();
    EXPECT_EQ(Queued(), (std::vector<std::string>{R"(42_6 {"target":2,"times":1})"}));
    EXPECT_EQ(page.State()->text(), QStringLiteral("宝物:2/12  金魂:7  剩余砸罐次数:3"));
    static_cast<QPushButton*>(page.Control(CDlgBaoWu::kStopId))->click();
    // Stop sets the jar run's remaining count to 0.
    EXPECT_EQ(account.FindActivity<ItemsGroup>()->Jars().JarsRemaining(), 0);

    // Ten at a time needs ten gold souls: the run ends before asking.
    account.session->Requests().Clear();
    static_cast<QPushButton*>(page.Control(CDlgBaoWu::kStartTenId))->click();
    EXPECT_TRUE(Queued().empty());

    SetRowTicked(page.TreasureKinds()->topLevelItem(0), true);
    Save();
    EXPECT_EQ(JsonCompact(Document()["set"]["baowu"]["list"]), R"(["70001","70002"])");
    // type is saved from the stage chosen earlier, index 2.
    EXPECT_EQ(AsInt(Document()["set"]["baowu"]["type"]), 2);
    // Only the treasure never upgraded goes.
    static_cast<QPushButton*>(page.Control(CDlgBaoWu::kDecomposeId))->click();
    // The request body is the bare id 801 and not a JSON object. Treasure 802 has experience and
    // level 3, so it is not sent.
    EXPECT_EQ(Queued(), (std::vector<std::string>{"42_5 801"}));
}

}  // namespace
}  // namespace wz3::test

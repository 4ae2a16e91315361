/*
 * Tests the list helpers that the pages share. Heading text "caption,width;…" becomes columns, and
 * row text splits into cells at "-|". Rows carry their JSON and are ticked by id. FitListColumns
 * widens columns only up to kWidestFittedColumn and shows cells that still do not fit in their
 * tool tips.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

TEST(ListHeading, SplitsColumnsAndWidths) {
    const std::vector<ListColumn> columns =
        ParseListHeading("副本名,120;级别,60;通关翻牌可能得到的奖励,390");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].caption, "副本名");
    EXPECT_EQ(columns[0].width, 120);
    EXPECT_EQ(columns[1].caption, "级别");
    EXPECT_EQ(columns[1].width, 60);
    EXPECT_EQ(columns[2].caption, "通关翻牌可能得到的奖励");
    EXPECT_EQ(columns[2].width, 390);
}

TEST(ListRowText, SplitsCellsAtTheSeparator) {
    struct Case {
        const char* text;
        std::vector<std::string> cells;
    };
    // The cases show that the trailing separator is optional and that an empty cell between two
    // separators is kept. A leading "-" as in "-30" stays part of its cell, and empty text gives
    // no cells at all.
    const Case cases[] = {
        {"a-|b-|c-|", {"a", "b", "c"}},
        {"a-|b-|c", {"a", "b", "c"}},
        {"a-|-|c-|", {"a", "", "c"}},
        {"名称-|120-|150-|-30-|", {"名称", "120", "150", "-30"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitRowText(c.text), c.cells) << c.text;
}

TEST(ListRows, KeepTheirJsonRowAndTickByIds) {
    // A QApplication must exist before any widget is created.
    TestApplication();
    QTreeWidget list;
    SetListColumns(&list, "任务名,120;进度,90");
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("进度"));
    EXPECT_EQ(list.columnWidth(0), 120);

    // The ids are given as the text "10101", the number 10102 and the text "10103", so matching
    // must work across both forms.
    AddListRow(&list, "甲-|1-|", ParseJson(R"({"id":"10101","n":1})"), true);
    AddListRow(&list, "乙-|2-|", ParseJson(R"({"id":10102})"), true);
    AddListRow(&list, "丙-|3-|", ParseJson(R"({"id":"10103"})"), true);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("甲"));
    EXPECT_EQ(RowJson(list.topLevelItem(0))["n"].asInt(), 1);
    EXPECT_EQ(RowCells(list.topLevelItem(1)), (std::vector<std::string>{"乙", "2"}));

    // Ids match whether the settings hold them as texts or as numbers.
    TickRowsWithIds(&list, ParseJson(R"(["10102", 10103])"));
    EXPECT_FALSE(RowTicked(list.topLevelItem(0)));
    EXPECT_TRUE(RowTicked(list.topLevelItem(1)));
    EXPECT_TRUE(RowTicked(list.topLevelItem(2)));
    // The ticked ids come back as the rows hold them, in list order.
    EXPECT_EQ(JsonCompact(TickedIds(&list)), R"([10102,"10103"])");
}

TEST(ListColumns, FitTheirContentsAndShowLongCellsWholeUnderTheMouse) {
    TestApplication();
    QTreeWidget list;
    // The widget is sized before fitting so the columns have room to grow.
    list.resize(700, 300);
    SetListColumns(&list, "副本名,60;级别,60;通关翻牌可能得到的奖励,200");
    const QString name = QStringLiteral("虎牢关之战1(困难)");
    QString endless;
    // Forty repeats of a two-character name and thirty rewards make cells longer than any fitted
    // column.
    for (int i = 0; i < 40; ++i) endless += QStringLiteral("涿郡");
    QString rewards;
    for (int i = 0; i < 30; ++i) rewards += QStringLiteral("精钢令牌,");
    AddListRow(&list, (name + "-|1-|寒冰链-|").toStdString(), Json::Value(), true);
    AddListRow(&list, (endless + "-|2-|" + rewards + "-|").toStdString(), Json::Value(), true);
    // Columns are fitted after all rows are added, because the widths depend on every row's text.
    FitListColumns(&list);
    list.show();

    // The name column takes the long name (and its check box) whole; the
    // level column keeps what the heading declares.
    const int nameWidth = list.fontMetrics().horizontalAdvance(name);
    EXPECT_GT(list.columnWidth(0), nameWidth);
    EXPECT_LE(list.columnWidth(0), kWidestFittedColumn);
    // The level column stays at the 60 from the heading.
    EXPECT_EQ(list.columnWidth(1), 60);
    QTreeWidgetItem* fitting = list.topLevelItem(0);
    EXPECT_TRUE(fitting->toolTip(0).isEmpty());
    EXPECT_TRUE(fitting->toolTip(2).isEmpty());

    // What does not fit even so is whole under the mouse.
    QTreeWidgetItem* overlong = list.topLevelItem(1);
    // The overlong name caps column 0 at kWidestFittedColumn, so its row puts the full text in the
    // tool tip.
    EXPECT_EQ(list.columnWidth(0), kWidestFittedColumn);
    EXPECT_EQ(overlong->toolTip(0), endless);
    EXPECT_EQ(overlong->toolTip(2), rewards);
    // The level cell "2" fits, so it gets no tool tip.
    EXPECT_TRUE(overlong->toolTip(1).isEmpty());
}

}  // namespace
}  // namespace wz3::test

#pragma once

#include <json/value.h>

#include <string>
#include <string_view>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace wz3 {

// The pages' lists follow one set of conventions:
// - columns are declared by one heading text "caption,width;caption,width;..."
//   (width in pixels);
// - a row is one text whose cells are separated by "-|" ("%s-|%d-|%s-|"),
//   filling the columns from the left;
// - each row keeps its cell texts and the JSON row it shows, so that check
//   boxes and double clicks act on the row's id;
// - lists that choose rows for the automation have check boxes and are filled
//   afresh on every ShowSession, ticking the rows whose ids the settings hold.

struct ListColumn {
    std::string caption;
    int width = 0;
};
std::vector<ListColumn> ParseListHeading(std::string_view heading);
// The cells of a row text; the separator after the last cell ends it.
std::vector<std::string> SplitRowText(std::string_view rowText);

// Sets up a list view: columns from the heading, full-row selection, grid-like
// alternating rows, no tree decoration.
void SetListColumns(QTreeWidget* list, std::string_view heading);
// After a list is filled: every column but the last (which takes the room
// left) widens to its contents, never narrower than its heading declares
// and never wider than kWidestFittedColumn; a cell whose text is still
// wider than its column shows the whole text under the mouse.
inline constexpr int kWidestFittedColumn = 300;
void FitListColumns(QTreeWidget* list);
// Appends a row; `checkable` gives it an unticked check box.
QTreeWidgetItem* AddListRow(QTreeWidget* list, std::string_view rowText, const Json::Value& row,
                            bool checkable = false);
// The JSON row an item shows (null for an item without one).
Json::Value RowJson(const QTreeWidgetItem* item);
std::vector<std::string> RowCells(const QTreeWidgetItem* item);
// Changes one cell of a row: the text shown and the cell the row keeps.
void SetRowCell(QTreeWidgetItem* item, int column, std::string_view text);

// Ticks exactly the rows whose `idMember` equals an element of `ids` (ids
// compared as text, so "10101" and 10101 are the same id).
void TickRowsWithIds(QTreeWidget* list, const Json::Value& ids, const char* idMember = "id");
// The `idMember` values of the ticked rows, in list order.
Json::Value TickedIds(const QTreeWidget* list, const char* idMember = "id");
// Whether a row is ticked.
bool RowTicked(const QTreeWidgetItem* item);
void SetRowTicked(QTreeWidgetItem* item, bool ticked);

}  // namespace wz3

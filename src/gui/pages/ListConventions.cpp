/*
 * Implements the list conventions. It parses heading and row texts and sets a QTreeWidget up as a
 * flat list. Each item keeps its cell texts and its JSON row, as compact text, under two data
 * roles of column 0. RowJson, and through it the tick helpers, read the row back from that role,
 * so they work only on rows added with AddListRow. FitListColumns reads the declared widths that
 * SetListColumns leaves as a property on the list, so it must come after SetListColumns and after
 * the rows are filled.
 */
#include "gui/pages/ListConventions.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>

#include "gui/common/QtText.h"
#include "protocol/Json.h"

namespace wz3 {

namespace {

// Both roles sit on column 0 of each item, whatever the column count.
constexpr int kRowJsonRole = Qt::UserRole;
constexpr int kRowCellsRole = Qt::UserRole + 1;
// The widths the heading declares, kept on the list for FitListColumns.
constexpr const char* kDeclaredWidths = "declaredWidths";

// An id as text: texts as they are, whole numbers in decimal.
std::string IdText(const Json::Value& id) {
    // Ids are compared as text. A double is cut to a whole number, so 10101.0 becomes "10101".
    // Null, bool, array and object ids give "", and "" never ticks a row.
    if (id.isString()) return id.asString();
    if (id.isIntegral()) return std::to_string(id.asLargestInt());
    if (id.isDouble()) return std::to_string(int64_t(id.asDouble()));
    return {};
}

}  // namespace

std::vector<ListColumn> ParseListHeading(std::string_view heading) {
    std::vector<ListColumn> columns;
    while (!heading.empty()) {
        // Each ";" ends a column, and empty pieces are skipped: "名称,80;;等级,40;" gives two columns.
        const size_t end = heading.find(';');
        std::string_view column = heading.substr(0, end);
        heading = end == std::string_view::npos ? std::string_view() : heading.substr(end + 1);
        if (column.empty()) continue;
        ListColumn parsed;
        const size_t comma = column.find(',');
        parsed.caption = std::string(column.substr(0, comma));
        if (comma != std::string_view::npos) {
            std::string_view width = column.substr(comma + 1);
            // The width stays 0 when there is no comma or when what follows it does not start with
            // a number, because from_chars leaves the value as it was on failure.
            std::from_chars(width.data(), width.data() + width.size(), parsed.width);
        }
        columns.push_back(std::move(parsed));
    }
    return columns;
}

std::vector<std::string> SplitRowText(std::string_view rowText) {
    static constexpr std::string_view kSeparator = "-|";
    std::vector<std::string> cells;
    while (!rowText.empty()) {
        const size_t end = rowText.find(kSeparator);
        // "a-|b-|" gives "a" and "b", because after the last separator nothing is left and the
        // loop ends. "a-|-|b" gives "a", "" and "b". Text with no separator is one cell.
        cells.emplace_back(rowText.substr(0, end));
        if (end == std::string_view::npos) break;
        rowText.remove_prefix(end + kSeparator.size());
    }
    return cells;
}

void SetListColumns(QTreeWidget* list, std::string_view heading) {
    const std::vector<ListColumn> columns = ParseListHeading(heading);
    QStringList captions;
    for (const ListColumn& column : columns) captions << ToQt(column.caption);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(captions);
    QVariantList declared;
    for (size_t i = 0; i < columns.size(); ++i) {
        list->setColumnWidth(int(i), columns[i].width);
        declared << columns[i].width;
    }
    // FitListColumns later reads these widths back from this property.
    list->setProperty(kDeclaredWidths, declared);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(true);
}

void FitListColumns(QTreeWidget* list) {
    const QVariantList declared = list->property(kDeclaredWidths).toList();
    const int columns = list->columnCount();
    // The last column is skipped because it takes the room left. The width is clamped between the
    // declared width and the larger of that and kWidestFittedColumn: with 80 declared, contents of
    // 40 give 80 and contents of 500 give 300; with 350 declared, the width stays 350.
    for (int column = 0; column + 1 < columns; ++column) {
        list->resizeColumnToContents(column);
        const int least = column < declared.size() ? declared[column].toInt() : 0;
        list->setColumnWidth(column, std::clamp(list->columnWidth(column), least,
                                                std::max(least, kWidestFittedColumn)));
    }
    // What a cell needs is what the list's own delegate would draw.
    QStyleOptionViewItem option;
    // The option is given the list's state and font, so sizeHint measures as the list draws.
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            const int needed = list->itemDelegateForIndex(index)->sizeHint(option, index).width();
            // The last column stretches once the list is laid out; before,
            // it has at least what the heading declares.
            int room = list->columnWidth(column);
            if (column == columns - 1 && column < declared.size())
                room = std::max(room, declared[column].toInt());
            // The tooltip is also cleared when the text fits, so a row refitted after a change
            // loses a tooltip it no longer needs.
            item->setToolTip(column, needed > room ? item->text(column) : QString());
        }
    }
}

QTreeWidgetItem* AddListRow(QTreeWidget* list, std::string_view rowText, const Json::Value& row,
                            bool checkable) {
    auto* item = new QTreeWidgetItem(list);
    const std::vector<std::string> cells = SplitRowText(rowText);
    QStringList cellTexts;
    for (size_t i = 0; i < cells.size(); ++i) {
        cellTexts << ToQt(cells[i]);
        // Cells beyond the column count are not shown, but they are still kept in the cells role.
        if (int(i) < list->columnCount()) item->setText(int(i), ToQt(cells[i]));
    }
    item->setData(0, kRowCellsRole, cellTexts);
    // The row is stored as text and parsed again on each RowJson call, so changing the returned
    // value never changes the item.
    item->setData(0, kRowJsonRole, ToQt(JsonCompact(row)));
    if (checkable) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return item;
}

Json::Value RowJson(const QTreeWidgetItem* item) {
    if (!item) return Json::Value();
    return ParseJson(FromQt(item->data(0, kRowJsonRole).toString()));
}

std::vector<std::string> RowCells(const QTreeWidgetItem* item) {
    std::vector<std::string> cells;
    if (!item) return cells;
    for (const QString& cell : item->data(0, kRowCellsRole).toStringList())
        cells.push_back(FromQt(cell));
    return cells;
}

void SetRowCell(QTreeWidgetItem* item, int column, std::string_view text) {
    if (!item || column < 0) return;
    QStringList cells = item->data(0, kRowCellsRole).toStringList();
    while (cells.size() <= column) cells << QString();
    cells[column] = ToQt(text);
    item->setData(0, kRowCellsRole, cells);
    item->setText(column, cells[column]);
}

bool RowTicked(const QTreeWidgetItem* item) {
    return item && item->checkState(0) == Qt::Checked;
}

void SetRowTicked(QTreeWidgetItem* item, bool ticked) {
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void TickRowsWithIds(QTreeWidget* list, const Json::Value& ids, const char* idMember) {
    std::vector<std::string> wanted;
    if (ids.isArray()) {
        // Every wanted id is turned to text, so numeric and string ids can be compared.
        for (const Json::Value& id : ids) wanted.push_back(IdText(id));
    }
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        const Json::Value row = RowJson(item);
        // Every row is set, ticked or not, so a row ticked before but whose id is not in ids loses
        // its tick; a row without an id is never ticked.
        const std::string id = row.isObject() ? IdText(row[idMember]) : std::string();
        const bool ticked =
            !id.empty() && std::find(wanted.begin(), wanted.end(), id) != wanted.end();
        SetRowTicked(item, ticked);
    }
}

Json::Value TickedIds(const QTreeWidget* list, const char* idMember) {
    Json::Value ids(Json::arrayValue);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (!RowTicked(item)) continue;
        const Json::Value row = RowJson(item);
        // A ticked row whose JSON lacks the member is skipped; the id goes into the result as
        // stored, not as text.
        if (row.isObject() && row.isMember(idMember)) ids.append(row[idMember]);
    }
    return ids;
}

}  // namespace wz3

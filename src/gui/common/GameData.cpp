/*
 * Builds the texts and placeholder rows the window shows when the game data is still loading or
 * missing. The texts are fixed strings picked by GameDataState. The AddReasonRow overloads put one
 * grey-red italic row into a tree or list that cannot be selected or ticked.
 */
#include "gui/common/GameData.h"

#include <QListWidget>
#include <QTreeWidget>

namespace wz3 {

namespace {

// A reason is told apart from the rows it stands among.
const QColor kReasonColour(180, 0, 0);

// The reason row takes the list's own font and only adds italics, so it keeps the list's size and
// family.
QFont ReasonFont(const QWidget* list) {
    QFont font = list->font();
    font.setItalic(true);
    return font;
}

}  // namespace

std::string GameDataMissingNotice(const std::filesystem::path& dataDir) {
    // The folder path is put into the notice as given, so the user sees where the file is
    // expected.
    return "没有游戏数据：数据文件夹 " + dataDir.string() +
           " 里没有能用的游戏数据文件 local.o，副本、任务、武将和技能的名字都无法显示，"
           "也选不了要刷的副本。请把 local.o 放进这个文件夹（可以用 wz3-gamedata-gen "
           "生成一份，或从别的数据文件夹复制），然后重新启动。";
}

std::string GameDataStatusLine(GameDataState state) {
    switch (state) {
        case GameDataState::Loading:
            return "游戏数据：正在载入";
        case GameDataState::Missing:
            return "游戏数据：没有载入，名字无法显示";
        case GameDataState::Loaded:
            // Loaded falls out of the switch to the final return, which also covers any value
            // outside the enum.
            break;
    }
    return "游戏数据：已载入";
}

QString GameDataReason(GameDataState state, const QString& what) {
    if (state == GameDataState::Loading)
        return QStringLiteral("游戏数据正在载入，载入后显示%1。").arg(what);
    return QStringLiteral("没有载入游戏数据（数据文件夹里没有能用的local.o），无法显示%1。")
        .arg(what);
}

void AddReasonRow(QTreeWidget* list, const QString& reason) {
    // The item is created with the list as its parent, so the list owns it and frees it on
    // clear().
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, reason);
    item->setToolTip(0, reason);
    // With no flags the row cannot be selected, ticked, edited or dragged.
    item->setFlags(Qt::NoItemFlags);
    item->setFont(0, ReasonFont(list));
    item->setForeground(0, kReasonColour);
    // Spanning the first column lets a long reason run across all columns of the tree.
    item->setFirstColumnSpanned(true);
}

void AddReasonRow(QListWidget* list, const QString& reason) {
    auto* item = new QListWidgetItem(reason, list);
    item->setToolTip(reason);
    item->setFlags(Qt::NoItemFlags);
    item->setFont(ReasonFont(list));
    item->setForeground(kReasonColour);
}

}  // namespace wz3

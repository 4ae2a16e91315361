#pragma once

#include <QString>

#include <filesystem>
#include <string>

class QListWidget;
class QTreeWidget;

namespace wz3 {

// Where the game data stands for the window: the names of dungeons, tasks,
// heroes and skills come from it, so what cannot be named says why.
enum class GameDataState {
    Loading,  // the load at start has not ended yet
    Loaded,
    Missing,  // no usable local.o in the data folder
};

// What the notice box says when the data folder `dataDir` has no usable
// game data: what is missing, what the user sees for it and what to do.
std::string GameDataMissingNotice(const std::filesystem::path& dataDir);
// "游戏数据：未载入" and the like, for the status block.
std::string GameDataStatusLine(GameDataState state);
// Why a list cannot show `what` (for example "副本列表").
QString GameDataReason(GameDataState state, const QString& what);

// One row across a page's list that says why the list is empty or shows
// ids for names; it cannot be chosen, ticked or acted on.
void AddReasonRow(QTreeWidget* list, const QString& reason);
void AddReasonRow(QListWidget* list, const QString& reason);

}  // namespace wz3

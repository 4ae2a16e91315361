/*
 * Maps a raw mode number onto DownloadMode and gives each mode its dialog title and, for the
 * data-folder modes, its file name.
 */
#include "resources/download/DownloadModes.h"

namespace wz3 {

DownloadMode DownloadModeOf(int mode) {
    // Only 1 through 4 convert directly; 0, 5, negatives or 7 all become Data.
    return mode >= 1 && mode <= 4 ? DownloadMode(mode) : DownloadMode::Data;
}

std::string_view DownloadTitle(DownloadMode mode) {
    switch (mode) {
        case DownloadMode::Program:
            return "霁峦辅助精灵 - 更新主程序";
        case DownloadMode::CodecPeer:
            return "霁峦辅助精灵 - 更新obj.o文件";
        case DownloadMode::MainMovie:
            return "霁峦辅助精灵 - 更新r.r文件";
        case DownloadMode::NewData:
            return "霁峦辅助精灵 - 更新local.o文件";
        case DownloadMode::Data:
            break;
    }
    // Data breaks out of the switch to reach this title, which also covers any value outside the
    // enumerators.
    return "霁峦辅助精灵 - 重新更新local.o文件";
}

std::string_view DownloadFileName(DownloadMode mode) {
    switch (mode) {
        case DownloadMode::MainMovie:
            return "r.r";
        case DownloadMode::NewData:
            return "local_new.o";
        case DownloadMode::Data:
            return "local.o";
        default:
            return {};
    }
}

}  // namespace wz3

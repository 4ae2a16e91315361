#pragma once

#include <string_view>

namespace wz3 {

// What the download dialog fetches, each with its window title and the file
// it writes.
enum class DownloadMode : int {
    Program = 1,    // the program's own executable (the running one is kept as "old.o")
    CodecPeer = 2,  // the codec peer program
    MainMovie = 3,  // "r.r" in the data folder
    NewData = 4,    // "local_new.o" in the data folder
    Data = 5,       // "local.o" in the data folder (any other mode number too)
};

DownloadMode DownloadModeOf(int mode);
std::string_view DownloadTitle(DownloadMode mode);
// The file name in the data folder for the modes that write there; empty for
// the two programs.
std::string_view DownloadFileName(DownloadMode mode);

}  // namespace wz3

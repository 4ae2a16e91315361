/*
 * Turns each download event into one program line on the console log, prefixed with the dialog's
 * title. Progress lines join the size, percent and speed texts with blanks.
 */
#include "shell/app/ConsoleDownloadView.h"

#include <string>

namespace wz3 {

void ConsoleDownloadView::Opened(std::string_view title) {
    console_.ProgramLine(std::string(title));
}

void ConsoleDownloadView::Progress(std::string_view title, const DownloadTexts& texts) {
    console_.ProgramLine(std::string(title) + ": " + texts.size + " " + texts.percent + " " +
                         texts.speed);
}

void ConsoleDownloadView::Retrying(std::string_view title, std::string_view text) {
    console_.ProgramLine(std::string(title) + ": " + std::string(text));
}

void ConsoleDownloadView::Closed(std::string_view title, bool ok) {
    // The result is written as "完成" when the download succeeded and "失败" when it failed.
    console_.ProgramLine(std::string(title) + (ok ? ": 完成" : ": 失败"));
}

}  // namespace wz3

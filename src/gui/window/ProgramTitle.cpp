/*
 * Builds the window title, the About text and the running-time text from the version number and
 * the elapsed milliseconds.
 */
#include "gui/window/ProgramTitle.h"

#include <cstdio>

namespace wz3 {

std::string ProgramVersionText(double version) {
    char number[32];
    std::snprintf(number, sizeof number, "%2.2f", version);
    std::string text = number;
    // For 2.05, snprintf gives "2.05" and the insert makes "2.0.5".
    if (!text.empty()) text.insert(text.size() - 1, ".");
    return text;
}

std::string WindowTitle() {
    return std::string(kProgramTitleStart) + " V" + ProgramVersionText();
}

std::string AboutText() {
    return WindowTitle() +
           "\n\n多个帐号同时挂机：每个帐号按自己的设置登录游戏，自动完成副本、任务和各项活动，"
           "记下日志和每天的收获与花费。";
}

std::string RunTimeText(int64_t elapsedMs) {
    // Negative times show as zero, and hours are not wrapped: 3725000 ms reads "运行:001小时02分05秒".
    const int64_t seconds = elapsedMs < 0 ? 0 : elapsedMs / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "运行:%03lld小时%02d分%02d秒",
                  static_cast<long long>(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
    return text;
}

}  // namespace wz3

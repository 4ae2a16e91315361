// wz3: the client. It opens its window when there is a display to show it
// on; `wz3 --headless` runs without one, and so does every run of a build
// without the window or without a display.

#include <cstdio>

#include "shell/app/AppOptions.h"
#include "shell/app/HeadlessRun.h"
#ifdef WZ3_WITH_WINDOW
#include "gui/window/WindowRun.h"
#endif

int main(int argc, char** argv) {
    const wz3::ParsedAppOptions parsed = wz3::ParseAppOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "wz3: %s\nRun \"wz3 --help\" for the options.\n",
                     parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(wz3::AppUsage().c_str(), stdout);
        return 0;
    }
#ifdef WZ3_WITH_WINDOW
    if (!parsed.options.headless) {
        if (wz3::WindowAvailable()) return wz3::RunWindow(parsed.options, argc, argv);
        std::fputs("wz3: no display to show the window on; running headless\n", stderr);
    }
#endif
    return wz3::RunHeadless(parsed.options, argc, argv);
}

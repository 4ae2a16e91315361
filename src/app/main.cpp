// wz3: the client. It opens its window when there is a display to show it
// on; `wz3 --headless` runs without one, and so does every run of a build
// without the window or without a display.

#include <cstdio>

#include "shell/app/AppOptions.h"
#include "shell/app/FreedMemory.h"
#include "shell/app/HeadlessRun.h"
#include "shell/app/LedgerExportRun.h"
#include "shell/app/ProgramRestart.h"
#ifdef WZ3_WITH_WINDOW
#include "gui/window/WindowRun.h"
#endif

int main(int argc, char** argv) {
    wz3::KeepHeapArenasFew();
    wz3::ParsedAppOptions parsed = wz3::ParseAppOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "wz3: %s\nRun \"wz3 --help\" for the options.\n",
                     parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(wz3::AppUsage().c_str(), stdout);
        return 0;
    }
    if (!parsed.options.exportStats.empty()) return wz3::RunLedgerExport(parsed.options);
#ifdef WZ3_PROGRAM_VERSION
    parsed.options.programVersion = WZ3_PROGRAM_VERSION;
#endif
#ifdef WZ3_WITH_WINDOW
    const bool window = !parsed.options.headless && wz3::WindowAvailable();
    if (!parsed.options.headless && !window)
        std::fputs("wz3: no display to show the window on; running headless\n", stderr);
    const int code = window ? wz3::RunWindow(parsed.options, argc, argv)
                            : wz3::RunHeadless(parsed.options, argc, argv);
#else
    const int code = wz3::RunHeadless(parsed.options, argc, argv);
#endif
    // A new main movie or a new program: the program starts again in place.
    return wz3::FinishWithScheduledRestart(code);
}

// wz3: the client. `wz3 --headless` runs without a window; so does every run
// of a build without the window.

#include <cstdio>

#include "shell/app/AppOptions.h"
#include "shell/app/HeadlessRun.h"

int main(int argc, char** argv) {
    const wz3::ParsedAppOptions parsed = wz3::ParseAppOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "wz3: %s\n%s", parsed.error.c_str(), wz3::AppUsage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(wz3::AppUsage().c_str(), stdout);
        return 0;
    }
    return wz3::RunHeadless(parsed.options, argc, argv);
}

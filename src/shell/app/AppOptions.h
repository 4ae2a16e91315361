#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/WebSettings.h"
#include "shell/store/StoreVersions.h"

namespace wz3 {

// How the program was asked to run, from its command line (AppUsage() says
// it all). Every option is one line in AppOptions.cpp; `--option VALUE` and
// `--option=VALUE` both work.
struct AppOptions {
    // Run without a window (also the only way when the window is not built).
    bool headless = false;
    // The folder of data.o, ver.o, err.o, local.o and the logs; empty: the
    // user's data folder (DefaultDataDir).
    std::filesystem::path dataDir;
    // "全部登录挂机" once the codec peer is connected.
    bool loginAll = false;
    // The bridge port; without it the bridge listens on its usual port and
    // falls back to the second one when that is taken.
    std::optional<uint16_t> bridgePort;
    // The codec peer's command (program and arguments; the bridge port is
    // added). Nothing: wz3-codec next to wz3. Empty: an outside peer connects.
    std::optional<std::string> codecCommand;
    // Login records ("info" JSON) to add as accounts, in this order.
    std::vector<std::filesystem::path> importLogins;
    // Capture the logins of the game pages open in a browser started with
    // remote debugging, on this port (0: the setting "browserPort").
    std::optional<uint16_t> captureBrowser;
    // Capture the logins of these game page addresses, in this order.
    std::vector<std::string> captureUrls;
    // Capture the login of a saved game page, which came from pageUrl.
    std::filesystem::path capturePage;
    std::string pageUrl;
    // Keep the login key of imported accounts in data.o ("保存登录key").
    bool saveKey = false;
    // The name given when a new character asks for one.
    std::string characterName;
    // How far apart the accounts of --login-all (and "全部登录挂机", the
    // crash recovery and reconnections) connect; nothing: the program's 5 s.
    std::optional<int64_t> loginSpacingMs;
    // The most a reconnection's turn is put off at random; nothing: 1 s.
    std::optional<int64_t> reconnectJitterMs;
    // Headless only: the program's clock runs this many times as fast as the
    // machine's (for a simulated world run at the same scale); nothing: 1.
    std::optional<double> timeScale;
    // The machine's wall time in ms since 1970 at which the faster clock and
    // the machine's agreed; nothing: the start of this program. A world and
    // its clients given the same origin read the same time.
    std::optional<int64_t> timeOrigin;
    // Write the day statistics of every stored account to this CSV file and
    // end, within the days statsFrom..statsTo ("%Y-%m-%d"; empty: open).
    std::filesystem::path exportStats;
    std::string statsFrom;
    std::string statsTo;
    // The window shows the debug page as its last page.
    bool debug = false;
    // The web side (over the data folder's settings file, web.json).
    WebSettingOverrides web;
    // Not from the command line: the version this build reports (a later
    // build made for the update tests says so).
    int32_t programVersion = kProgramVersion;
    bool help = false;
};

struct ParsedAppOptions {
    AppOptions options;
    // Why the command line was refused; empty when it was not.
    std::string error;
};

ParsedAppOptions ParseAppOptions(int argc, const char* const* argv);

// The command line of the copy started after a crash: the same, without the
// one-time steps (--import-login, --login-all). The new copy logs in the
// accounts that were logged in (err.o), not every account. A faster clock
// keeps its origin (`timeOriginMs`, added when the command line had none),
// so that the new copy's time goes on from the old one's.
std::vector<std::string> RestartArguments(int argc, const char* const* argv,
                                          std::optional<int64_t> timeOriginMs = std::nullopt);

// The usage text printed for --help and after a refused command line.
std::string AppUsage();

// Where the user's data lives without --data-dir: $XDG_DATA_HOME/wz3, else
// ~/.local/share/wz3.
std::filesystem::path DefaultDataDir();
// The data folder a run uses: --data-dir, else DefaultDataDir().
std::filesystem::path DataDirOf(const AppOptions& options);

}  // namespace wz3

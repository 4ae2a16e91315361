/*
 * Describes the wz3 command line with CLI11 and turns it into an AppOptions. MakeApp builds a
 * CLI::App whose options write straight into the AppOptions it is given. AppUsage renders that
 * app's help, and ParseAppOptions parses argv into it. ParseAppOptions also records a help request
 * or a parse error, then checks the option pairs the parser cannot check. RestartArguments
 * rebuilds argv for a restarted copy without its one-time steps, and DefaultDataDir with DataDirOf
 * chooses the data folder.
 */
#include "shell/app/AppOptions.h"

#include "cli/CommandLine.h"
#include "shell/ledger/StatsLedger.h"

#include <cstdlib>
#include <memory>

namespace wz3 {

namespace {

constexpr const char* kDescription =
    "wz3 plays the game for every account of its data folder: it logs the accounts in and\n"
    "runs their activities by each account's settings. Every option is optional.";

constexpr const char* kFooter =
    "Without --data-dir the data folder is $XDG_DATA_HOME/wz3 (~/.local/share/wz3 when\n"
    "XDG_DATA_HOME is not set); the folder in use is printed at start. The game data\n"
    "(local.o) comes from the game's web side (--game-page), or put it there yourself\n"
    "(as wz3-gamedata-gen or wz3-sim --write-game-data writes it). --game-page,\n"
    "--cdn-root, --version-page and --update-key may also stand in DIR/web.json as\n"
    "\"gamePage\", \"cdnRoot\", \"versionPage\" and \"updateKey\", with \"hostingBase\"\n"
    "(the file-hosting service of the version page) and \"checkSeconds\" (how often\n"
    "to look for new versions, 3600 by default) and \"browserPort\" (the port of\n"
    "--capture-browser without PORT, 9222 by default).\n"
    "SIGINT and SIGTERM disconnect every account, save the account store and end wz3.";

// At most an hour between two accounts connecting.
constexpr int64_t kLongestLoginSpacingMs = 3600000;
// A day in under ten seconds is as fast as a pump of 10 ms steps can follow.
constexpr double kFastestTimeScale = 10000;
// The end of the year 9999.
constexpr int64_t kLatestTimeOriginMs = 253402300799999;

// A day as the statistics name them.
CLI::Validator DayText() {
    // CLI11 takes an empty string from the function as a pass and anything else as the error
    // message; "day" is the validator's name, and the description is left empty.
    return CLI::Validator(
        [](const std::string& value) {
            return IsDayText(value) ? "" : "needs a day as 2026-03-04, not \"" + value + "\"";
        },
        "", "day");
}

// The options of wz3, one statement each; `o` receives what the command line
// says. Descriptions break their lines themselves (the formatter indents).
void DescribeOptions(CLI::App& app, AppOptions& o) {
    app.add_flag("--headless", o.headless,
                 "run without a window (also when no display is there\nto show it on)");
    app.add_option("--data-dir", o.dataDir,
                   "folder of the account store, game data and logs\n"
                   "(default below)")
        ->type_name("DIR")
        ->check(NotEmpty("a folder"));
    app.add_flag("--login-all", o.loginAll,
                 "log every account in and start its automation once\n"
                 "the codec peer is connected");
    // allow_extra_args(false) makes each occurrence take exactly one FILE, so "--import-login
    // a.json b.json" does not swallow b.json; several files need the option repeated.
    app.add_option("--import-login", o.importLogins,
                   "add the account of a login record (the \"info\" JSON\n"
                   "the game page or wz3-sim --write-logins gives), or\n"
                   "renew the stored account with its username and\n"
                   "server, and log it in; may be given more than once")
        ->type_name("FILE")
        ->allow_extra_args(false)
        ->check(NotEmpty("a file"));
    // expected(0, 1) lets PORT be left out, so "--capture-browser" alone is accepted as well as
    // "--capture-browser 9333".
    app.add_option("--capture-browser", o.captureBrowser,
                   "add the accounts of the game pages open in a browser\n"
                   "started with --remote-debugging-port=PORT (without\n"
                   "PORT: web.json's \"browserPort\", else 9222), and\n"
                   "log them in")
        ->type_name("[PORT]")
        ->expected(0, 1)
        ->default_str("0");
    app.add_option("--capture-url", o.captureUrls,
                   "add the account of the game page at URL (its frames\n"
                   "are read too) and log it in; may be given more than\n"
                   "once")
        ->type_name("URL")
        ->allow_extra_args(false)
        ->check(NotEmpty("an address"));
    app.add_option("--capture-page", o.capturePage,
                   "add the account of a saved game page (UTF-8 or GBK)\n"
                   "and log it in; needs --page-url")
        ->type_name("FILE")
        ->check(NotEmpty("a file"));
    app.add_option("--page-url", o.pageUrl,
                   "the address the page of --capture-page came from\n"
                   "(its configuration script is fetched beside it)")
        ->type_name("URL")
        ->check(NotEmpty("an address"));
    app.add_flag("--save-key", o.saveKey,
                 "keep the login keys of imported accounts in data.o,\n"
                 "so that the next start logs them in without a new\n"
                 "login record");
    app.add_option("--bridge-port", o.bridgePort,
                   "port of the codec peer bridge on 127.0.0.1\n"
                   "(default 54273, else 5641; 0: any free port)")
        ->type_name("N");
    app.add_option("--codec-command", o.codecCommand,
                   "the codec peer's program and its arguments (default:\n"
                   "the wz3-codec next to wz3); quote a path with blanks,\n"
                   "or give the path alone; \"\": an outside peer connects")
        ->type_name("CMD");
    app.add_option("--character-name", o.characterName,
                   "name for a new character that has none yet")
        ->type_name("NAME");
    // The accepted range is 0 to kLongestLoginSpacingMs inclusive; the jitter below shares the
    // same upper bound.
    app.add_option("--login-spacing-ms", o.loginSpacingMs,
                   "milliseconds between two accounts connecting when\n"
                   "all log in or reconnect (default 5000, at most an hour)")
        ->type_name("N")
        ->check(CLI::Range(int64_t(0), kLongestLoginSpacingMs));
    app.add_option("--reconnect-jitter-ms", o.reconnectJitterMs,
                   "at most this many milliseconds more, at random, before\n"
                   "a reconnection's turn (default 1000, at most an hour)")
        ->type_name("N")
        ->check(CLI::Range(int64_t(0), kLongestLoginSpacingMs));
    // The range refuses a scale below 1, so the clock never runs slower than the machine's;
    // kFastestTimeScale caps it.
    app.add_option("--time-scale", o.timeScale,
                   "with --headless: run the program's clock N times as\n"
                   "fast (timers, server clock, rate limits, day rollover),\n"
                   "for a wz3-sim run with the same --time-scale")
        ->type_name("N")
        ->check(CLI::Range(1.0, kFastestTimeScale));
    // Values run from the epoch to kLatestTimeOriginMs, the last millisecond of the year 9999.
    app.add_option("--time-origin", o.timeOrigin,
                   "with --time-scale: the moment (ms since 1970) from\n"
                   "which the faster clock runs (default: the start);\n"
                   "give wz3-sim the same one")
        ->type_name("MS")
        ->check(CLI::Range(int64_t(0), kLatestTimeOriginMs));
    app.add_flag("--debug", o.debug, "show the debug page in the window");
    app.add_option("--export-stats", o.exportStats,
                   "write the day statistics of every account (data.o as\n"
                   "last saved) to FILE as CSV and end; works while wz3\n"
                   "runs")
        ->type_name("FILE")
        ->check(NotEmpty("a file"));
    app.add_option("--from", o.statsFrom, "with --export-stats: the first day (2026-03-04)")
        ->type_name("DAY")
        ->check(DayText());
    app.add_option("--to", o.statsTo, "with --export-stats: the last day")
        ->type_name("DAY")
        ->check(DayText());
    app.add_option("--game-page", o.web.gamePage,
                   "the game's page host, whose version scripts name the\n"
                   "current game data and main movie (else the first\n"
                   "account's page; none: no resource check)")
        ->type_name("URL");
    app.add_option("--cdn-root", o.web.cdnRoot,
                   "the game's CDN root when the page host names none")
        ->type_name("URL");
    app.add_option("--version-page", o.web.versionPage,
                   "the maker's version page: its announcement, and new\n"
                   "programs to update to (none: no program update)")
        ->type_name("URL");
    app.add_option("--update-key", o.web.updateKey,
                   "the Ed25519 key (64 hexadecimal digits) a new program\n"
                   "must be signed with (default: the built-in release key)")
        ->type_name("HEX");
}

std::unique_ptr<CLI::App> MakeApp(AppOptions& o) {
    auto app = std::make_unique<CLI::App>(kDescription, "wz3");
    app->footer(kFooter);
    // Gives the options column 24 characters; the descriptions carry their own line breaks, which
    // the formatter indents.
    app->get_formatter()->column_width(24);
    DescribeOptions(*app, o);
    return app;
}

}  // namespace

std::string AppUsage() {
    // The AppOptions only receives the bindings: nothing is parsed, and the app exists just to
    // render its help text.
    AppOptions unused;
    return MakeApp(unused)->help();
}

std::filesystem::path DefaultDataDir() {
    // A relative XDG_DATA_HOME is to be ignored, as an unset one.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts, e.g. XDG_DATA_HOME=/srv/d gives /srv/d/wz3, while
    // XDG_DATA_HOME=data falls through to HOME.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "wz3";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".local/share/wz3";
    // Neither variable holds an absolute path, so the folder sits in the working directory.
    return std::filesystem::current_path() / "wz3-data";
}

std::filesystem::path DataDirOf(const AppOptions& options) {
    // An empty dataDir can only mean the option was not given, because NotEmpty refuses an
    // explicit empty --data-dir.
    return options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
}

// argv[0] is always kept, and the other arguments keep their order minus the one-time ones. For
// example, "wz3 --headless --capture-browser 9333 --import-login a.json --time-origin 5" with
// timeOriginMs 7 becomes "wz3 --headless --time-origin=7".
std::vector<std::string> RestartArguments(int argc, const char* const* argv,
                                          std::optional<int64_t> timeOriginMs) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i == 0) {
            arguments.emplace_back(arg);
            continue;
        }
        // The one-time steps: logins come from err.o in the new copy; the
        // time origin goes at the end.
        if (arg == "--capture-browser") {
            // Its port is optional: a next argument that is no option is it.
            const std::string_view next = i + 1 < argc ? argv[i + 1] : "";
            // Only a non-empty, all-digit next argument is taken as the port and skipped with the
            // option. "--capture-browser --headless" therefore keeps --headless.
            if (!next.empty() && next.find_first_not_of("0123456789") == std::string_view::npos)
                ++i;
            continue;
        }
        // These options take their value as the next argument, so that argument is skipped too.
        // When the option is last, i passes argc and the loop simply ends.
        if (arg == "--import-login" || arg == "--capture-url" || arg == "--capture-page" ||
            arg == "--page-url" || arg == "--time-origin") {
            ++i;
            continue;
        }
        // The "=" forms carry their value inside the same argument, so only that argument is
        // dropped. The "--capture-" prefix covers --capture-browser=, --capture-url= and
        // --capture-page= at once.
        if (arg == "--login-all" || arg.starts_with("--import-login=") ||
            arg.starts_with("--capture-") || arg.starts_with("--page-url=") ||
            arg.starts_with("--time-origin="))
            continue;
        arguments.emplace_back(arg);
    }
    // An original --time-origin was dropped above, so the new copy gets one only when timeOriginMs
    // is given, and always at the end.
    if (timeOriginMs) arguments.push_back("--time-origin=" + std::to_string(*timeOriginMs));
    return arguments;
}

ParsedAppOptions ParseAppOptions(int argc, const char* const* argv) {
    ParsedAppOptions parsed;
    const std::unique_ptr<CLI::App> app = MakeApp(parsed.options);
    try {
        app->parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.options.help = true;
    } catch (const CLI::ParseError& error) {
        // Any other parse failure keeps CLI11's own message, and the cross-checks below are
        // skipped.
        parsed.error = error.what();
    }
    // Exactly one of the two given is refused: --capture-page x.html alone fails, and so does
    // --page-url alone.
    if (parsed.error.empty() &&
        parsed.options.capturePage.empty() != parsed.options.pageUrl.empty())
        parsed.error = "--capture-page and --page-url go together: the page and where it came from";
    const AppOptions& o = parsed.options;
    // Each failing check overwrites the message, so when several fail, the last one here is
    // reported.
    if (parsed.error.empty() && !o.help) {
        // The window's timers and clocks stay the machine's.
        if (o.timeScale && !o.headless) parsed.error = "--time-scale needs --headless";
        if (o.timeOrigin && !o.timeScale) parsed.error = "--time-origin needs --time-scale";
        if (o.exportStats.empty() && (!o.statsFrom.empty() || !o.statsTo.empty()))
            parsed.error = "--from and --to go with --export-stats";
    }
    return parsed;
}

}  // namespace wz3

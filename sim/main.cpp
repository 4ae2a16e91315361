// wz3-sim: the simulated game world on loopback. Prints the ports it listens
// on ("game-port N", "control-port N") and "ready", then runs until SIGINT or
// SIGTERM. `wz3-sim --help` lists the options and the control commands. The
// web side (the game's page host and CDN, the maker's version page and file
// hosting) listens as well: "web-port N", and "signing-key HEX" names the
// public key its published programs are signed with.
//
// A script file holds one control command per line (world/Control.h and
// web/WebControl.h); blank lines and lines starting with "#" are skipped.
//
// --demo-accounts N fills the world with N accounts "demo1" ... "demoN" on
// server "s1", each with a character and a fresh login key. --write-logins
// DIR then writes each account's login record to DIR/<username>.<server>.json
// (the "info" object a client imports) and prints "logins DIR"; an account
// whose record is there already keeps that record's key. Every account has
// its game page on the web side, as a player opens the game in a browser
// (web/GamePages.h): "game-page <username>.<server> URL" names each, for the
// client's login capture.
//
// The world plays by the generated game data set of scale X (default 1, the
// scale wz3-gamedata-gen makes by default), so its dungeons and tasks are the
// ones a client loading that data set sees. --write-game-data DIR writes that
// data set (local.o, localData.kqx) into DIR for the client and prints
// "game-data DIR".
//
// --time-scale N runs the server clock N times as fast from --time-origin
// (the start unless given), so that a day of the world passes in minutes;
// a client given the same scale and origin keeps the same time. --ledger
// FILE appends the world's record of each player's wallet changes, kept
// across restarts of the world.

#include <signal.h>
#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Clock.h"
#include "protocol/ScaledClock.h"
#include "protocol/Json.h"
#include "web/WebControl.h"
#include "web/WebServer.h"
#include "world/Control.h"
#include "world/ControlServer.h"
#include "world/GameServer.h"
#include "world/LoginFiles.h"
#include "world/SimWorld.h"

namespace {

struct Options {
    uint16_t gamePort = 0;
    std::optional<uint16_t> controlPort;
    uint16_t webPort = 0;
    std::string start;
    std::string script;
    unsigned threads = 2;
    bool exitWithParent = false;
    unsigned demoAccounts = 0;
    std::string loginDir;
    double dataScale = 1.0;
    std::string gameDataDir;
    double timeScale = 1.0;
    std::optional<int64_t> timeOrigin;
    std::string ledger;
};

constexpr unsigned kMostDemoAccounts = 1000;

int Usage(const std::string& why) {
    std::fprintf(stderr, "wz3-sim: %s\nRun \"wz3-sim --help\" for the options.\n", why.c_str());
    return 2;
}

// The options of wz3-sim, one statement each.
void DescribeOptions(CLI::App& app, Options& o) {
    app.add_option("--game-port", o.gamePort, "game server port on 127.0.0.1 (0: any free one)")
        ->type_name("N");
    app.add_option("--control-port", o.controlPort,
                   "open the control port on 127.0.0.1 (0: any free one);\n"
                   "it takes the control commands below")
        ->type_name("N");
    app.add_option("--web-port", o.webPort,
                   "web side's port on 127.0.0.1 (0, the default: any free one)")
        ->type_name("N");
    app.add_option("--start", o.start, "set the server clock, \"YYYY-MM-DD HH:MM:SS\"")
        ->type_name("TIME");
    app.add_option("--script", o.script, "run the control commands of FILE, one per line")
        ->type_name("FILE");
    app.add_option("--threads", o.threads, "I/O threads of the game server (default 2)")
        ->type_name("N")
        ->check(CLI::Range(1u, 64u));
    app.add_flag("--exit-with-parent", o.exitWithParent, "end when the parent process ends");
    app.add_option("--demo-accounts", o.demoAccounts,
                   "add the accounts demo1..demoN on server s1, each\n"
                   "with a character and a fresh login key")
        ->type_name("N")
        ->check(CLI::Range(0u, kMostDemoAccounts));
    app.add_option("--write-logins", o.loginDir,
                   "write every account's login record to\n"
                   "DIR/<username>.<server>.json, for wz3 --import-login;\n"
                   "an account whose record is there keeps its key")
        ->type_name("DIR")
        ->check(wz3::NotEmpty("a folder"));
    app.add_option("--data-scale", o.dataScale,
                   "scale of the generated game data the world plays by\n"
                   "(default 1; the client must load the same scale)")
        ->type_name("X")
        ->check(CLI::Range(0.000001, 10.0));
    app.add_option("--time-scale", o.timeScale,
                   "run the server clock N times as fast (give the\n"
                   "client the same --time-scale and --time-origin)")
        ->type_name("N")
        ->check(CLI::Range(1.0, 10000.0));
    app.add_option("--time-origin", o.timeOrigin,
                   "the moment (ms since 1970) from which the faster\n"
                   "clock runs (default: the start); printed as\n"
                   "\"time-origin MS\"")
        ->type_name("MS")
        ->check(CLI::Range(int64_t(0), int64_t(253402300799999)));
    app.add_option("--ledger", o.ledger,
                   "append each wallet change of a player's request to\n"
                   "FILE as a JSON line (account, server day, changes)")
        ->type_name("FILE")
        ->check(wz3::NotEmpty("a file"));
    app.add_option("--write-game-data", o.gameDataDir,
                   "write that game data (local.o, localData.kqx) into\n"
                   "DIR, the client's data folder")
        ->type_name("DIR")
        ->check(wz3::NotEmpty("a folder"));
}

// A command of the web side, else of the game world.
Json::Value Execute(wz3::sim::GameServer& server, wz3::sim::WebServer& web,
                    const Json::Value& command) {
    if (std::optional<Json::Value> answer = wz3::sim::ExecuteWebControl(web, command))
        return *answer;
    return wz3::sim::ExecuteControl(server, command);
}

bool RunScript(wz3::sim::GameServer& server, wz3::sim::WebServer& web, const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "wz3-sim: cannot read the script %s\n", path.c_str());
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const Json::Value command = wz3::ParseJson(line);
        const Json::Value answer = Execute(server, web, command);
        if (!answer["ok"].asBool()) {
            std::fprintf(stderr, "wz3-sim: %s line %d: %s\n", path.c_str(), number,
                         command.isNull() ? "not JSON" : answer["error"].asString().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app(
        "wz3-sim: the simulated game world on loopback. It prints \"game-port N\",\n"
        "\"control-port N\", \"web-port N\", \"signing-key HEX\" and \"ready\", then\n"
        "runs until SIGINT or SIGTERM.",
        "wz3-sim");
    app.get_formatter()->column_width(26);
    app.footer(std::string(wz3::sim::ControlCommandsHelp()) + wz3::sim::WebControlCommandsHelp());
    DescribeOptions(app, o);
    if (const std::optional<int> code = wz3::ParseCommandLine(app, argc, argv)) return *code;
    if (o.exitWithParent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    // Every thread started from here on leaves these signals to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!o.gameDataDir.empty()) {
        wz3::datagen::GameDataOptions data;
        data.scale = o.dataScale;
        const std::string error = wz3::datagen::WriteGameDataFiles(
            o.gameDataDir, wz3::datagen::GenerateGameDataJson(data));
        if (!error.empty()) {
            std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
            return 1;
        }
    }
    wz3::SystemClock& machine = wz3::SystemClock::Instance();
    const int64_t timeOrigin = o.timeOrigin.value_or(machine.WallMs());
    wz3::ScaledClock scaled(machine, o.timeScale, timeOrigin);
    wz3::Clock& base = o.timeScale > 1.0 ? static_cast<wz3::Clock&>(scaled) : machine;
    wz3::sim::SimWorld world(base, {o.dataScale});
    if (!o.ledger.empty()) {
        if (std::string error = world.ledger().AppendTo(o.ledger); !error.empty()) {
            std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
            return 1;
        }
    }
    if (!o.start.empty() && !world.clock().SetLocal(o.start)) return Usage("bad --start");
    if (o.demoAccounts > 0) {
        wz3::sim::AddDemoAccounts(world.accounts(), int(o.demoAccounts),
                                  world.clock().NowMs() / 1000);
    }

    wz3::sim::GameServer server(world, {o.gamePort, o.threads});
    if (std::string error = server.Start(); !error.empty()) {
        std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
        return 1;
    }
    wz3::sim::WebServer web({o.webPort, o.dataScale});
    if (std::string error = web.Start(); !error.empty()) {
        std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
        return 1;
    }
    // Every account's game page, for the client's login capture.
    web.gamePages().Serve(
        [&world](const std::string& username, const std::string& server)
            -> std::optional<wz3::sim::GamePageLogin> {
            const std::optional<wz3::sim::SimAccount> account =
                world.accounts().Find(username + "." + server);
            if (!account) return std::nullopt;
            return wz3::sim::GamePageLogin{account->username, account->server, account->key,
                                           account->timestamp};
        },
        "127.0.0.1", server.port());
    wz3::sim::ControlServer control(server);
    control.SetExtension(
        [&web](const Json::Value& command) { return wz3::sim::ExecuteWebControl(web, command); });
    if (o.controlPort) {
        if (std::string error = control.Start(*o.controlPort); !error.empty()) {
            std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
            return 1;
        }
    }
    if (!o.script.empty() && !RunScript(server, web, o.script)) return 1;
    if (!o.loginDir.empty()) {
        // After the script: accounts it added have their records written too.
        // Records already there keep their keys: a client that saved them
        // logs in again.
        wz3::sim::KeepRecordedKeys(world.accounts(), o.loginDir);
        std::string error;
        wz3::sim::WriteLoginRecords(world.accounts(), o.loginDir, "127.0.0.1", server.port(),
                                    error);
        if (!error.empty()) {
            std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
            return 1;
        }
    }

    std::printf("game-port %u\n", unsigned(server.port()));
    if (o.timeScale > 1.0) std::printf("time-origin %lld\n", static_cast<long long>(timeOrigin));
    if (o.controlPort) std::printf("control-port %u\n", unsigned(control.port()));
    if (!o.loginDir.empty()) std::printf("logins %s\n", o.loginDir.c_str());
    if (!o.gameDataDir.empty()) std::printf("game-data %s\n", o.gameDataDir.c_str());
    std::printf("web-port %u\n", unsigned(web.port()));
    for (const wz3::sim::SimAccount& account : world.accounts().All()) {
        std::printf("game-page %s %s\n", account.AccountText().c_str(),
                    wz3::sim::GamePages::PageAddress(web.Origin(), account.server,
                                                     account.username)
                        .c_str());
    }
    std::printf("signing-key %s\n", web.signer().PublicKeyHex().c_str());
    std::printf("ready\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    control.Stop();
    web.Stop();
    server.Stop();
    // A large game data set may still be in the making; nothing of the world
    // needs to outlive the servers, so the process ends without waiting for it.
    std::fflush(stdout);
    std::_Exit(0);
}

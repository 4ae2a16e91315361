// wz3-sim: the simulated game world on loopback. Prints the ports it listens
// on ("game-port N", "control-port N") and "ready", then runs until SIGINT or
// SIGTERM.
//
//   wz3-sim [--game-port N] [--control-port N] [--start "YYYY-MM-DD HH:MM:SS"]
//           [--script FILE] [--threads N] [--exit-with-parent]
//           [--demo-accounts N] [--write-logins DIR]
//           [--data-scale X] [--write-game-data DIR]
//
// A script file holds one control command per line (see world/Control.h);
// blank lines and lines starting with "#" are skipped.
//
// --demo-accounts N fills the world with N accounts "demo1" ... "demoN" on
// server "s1", each with a character and a fresh login key. --write-logins
// DIR then writes each account's login record to DIR/<username>.<server>.json
// (the "info" object a client imports) and prints "logins DIR".
//
// The world plays by the generated game data set of scale X (default 1, the
// scale wz3-gamedata-gen makes by default), so its dungeons and tasks are the
// ones a client loading that data set sees. --write-game-data DIR writes that
// data set (local.o, localData.kqx) into DIR for the client and prints
// "game-data DIR".

#include <signal.h>
#include <sys/prctl.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Clock.h"
#include "protocol/Json.h"
#include "world/Control.h"
#include "world/ControlServer.h"
#include "world/GameServer.h"
#include "world/LoginFiles.h"
#include "world/SimWorld.h"

namespace {

struct Options {
    uint16_t gamePort = 0;
    uint16_t controlPort = 0;
    bool control = false;
    std::string start;
    std::string script;
    unsigned threads = 2;
    bool exitWithParent = false;
    unsigned demoAccounts = 0;
    std::string loginDir;
    double dataScale = 1.0;
    std::string gameDataDir;
};

constexpr unsigned kMostDemoAccounts = 1000;

int Usage(const char* why) {
    std::fprintf(stderr,
                 "wz3-sim: %s\nusage: wz3-sim [--game-port N] [--control-port N] "
                 "[--start \"YYYY-MM-DD HH:MM:SS\"] [--script FILE] [--threads N] "
                 "[--exit-with-parent] [--demo-accounts N] [--write-logins DIR] "
                 "[--data-scale X] [--write-game-data DIR]\n",
                 why);
    return 2;
}

bool ReadNumber(std::string_view text, unsigned max, unsigned& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

bool RunScript(wz3::sim::GameServer& server, const std::string& path) {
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
        const Json::Value answer = wz3::sim::ExecuteControl(server, command);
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
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        unsigned number = 0;
        if (arg == "--game-port" && hasValue) {
            if (!ReadNumber(argv[++i], 65535, number)) return Usage("bad --game-port");
            o.gamePort = uint16_t(number);
        } else if (arg == "--control-port" && hasValue) {
            if (!ReadNumber(argv[++i], 65535, number)) return Usage("bad --control-port");
            o.controlPort = uint16_t(number);
            o.control = true;
        } else if (arg == "--start" && hasValue) {
            o.start = argv[++i];
        } else if (arg == "--script" && hasValue) {
            o.script = argv[++i];
        } else if (arg == "--threads" && hasValue) {
            if (!ReadNumber(argv[++i], 64, number) || number == 0) return Usage("bad --threads");
            o.threads = number;
        } else if (arg == "--exit-with-parent") {
            o.exitWithParent = true;
        } else if (arg == "--demo-accounts" && hasValue) {
            if (!ReadNumber(argv[++i], kMostDemoAccounts, number))
                return Usage("bad --demo-accounts");
            o.demoAccounts = number;
        } else if (arg == "--write-logins" && hasValue) {
            o.loginDir = argv[++i];
            if (o.loginDir.empty()) return Usage("bad --write-logins");
        } else if (arg == "--data-scale" && hasValue) {
            char* end = nullptr;
            o.dataScale = std::strtod(argv[++i], &end);
            if (!end || *end != '\0' || !(o.dataScale > 0) || o.dataScale > 10)
                return Usage("bad --data-scale");
        } else if (arg == "--write-game-data" && hasValue) {
            o.gameDataDir = argv[++i];
            if (o.gameDataDir.empty()) return Usage("bad --write-game-data");
        } else {
            return Usage("unknown argument");
        }
    }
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
    wz3::sim::SimWorld world(wz3::SystemClock::Instance(), {o.dataScale});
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
    wz3::sim::ControlServer control(server);
    if (o.control) {
        if (std::string error = control.Start(o.controlPort); !error.empty()) {
            std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
            return 1;
        }
    }
    if (!o.script.empty() && !RunScript(server, o.script)) return 1;
    if (!o.loginDir.empty()) {
        // After the script: accounts it added have their records written too.
        std::string error;
        wz3::sim::WriteLoginRecords(world.accounts(), o.loginDir, "127.0.0.1", server.port(),
                                    error);
        if (!error.empty()) {
            std::fprintf(stderr, "wz3-sim: %s\n", error.c_str());
            return 1;
        }
    }

    std::printf("game-port %u\n", unsigned(server.port()));
    if (o.control) std::printf("control-port %u\n", unsigned(control.port()));
    if (!o.loginDir.empty()) std::printf("logins %s\n", o.loginDir.c_str());
    if (!o.gameDataDir.empty()) std::printf("game-data %s\n", o.gameDataDir.c_str());
    std::printf("ready\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    control.Stop();
    server.Stop();
    // A large game data set may still be in the making; nothing of the world
    // needs to outlive the servers, so the process ends without waiting for it.
    std::fflush(stdout);
    std::_Exit(0);
}

// Writes the synthetic game data set into a folder: local.o (what the client
// loads) and localData.kqx (what the content server hands out).
//
//   wz3-gamedata-gen DIR [--scale X] [--seed N] [--json]
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <string>

#include "gamedata-gen/GameDataGenerator.h"

int main(int argc, char** argv) {
    using namespace wz3::datagen;
    GameDataOptions options;
    std::string dir;
    bool alsoJson = false;
    CLI::App app(
        "wz3-gamedata-gen: writes the synthetic game data set (local.o, the game data a\n"
        "client loads, and localData.kqx, the resource the content server hands out) into\n"
        "DIR. Into a wz3 data folder it gives the client its game data; wz3-sim plays by\n"
        "the set of the same scale.",
        "wz3-gamedata-gen");
    app.get_formatter()->column_width(20);
    app.add_option("DIR", dir, "folder to write the files into (made when missing)")
        ->required()
        ->check([](const std::string& value) { return value.empty() ? "needs a folder" : ""; });
    app.add_option("--scale", options.scale,
                   "size against a real game's (default 1: about 31 MB of\n"
                   "JSON; tests use 0.004)")
        ->type_name("X")
        ->check(CLI::Range(0.000001, 10.0));
    app.add_option("--seed", options.seed, "another seed gives other rows")->type_name("N");
    app.add_flag("--json", alsoJson, "also write the JSON text as localData.json");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr,
                     "wz3-gamedata-gen: %s\nRun \"wz3-gamedata-gen --help\" for the options.\n",
                     error.what());
        return 2;
    }
    const std::string json = GenerateGameDataJson(options);
    if (std::string error = WriteGameDataFiles(dir, json); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (alsoJson) {
        std::ofstream(dir + "/localData.json", std::ios::binary)
            .write(json.data(), std::streamsize(json.size()));
    }
    std::printf("%zu bytes of JSON written to %s\n", json.size(), dir.c_str());
    return 0;
}

// Writes the synthetic game data set into a folder: local.o (what the client
// loads) and localData.kqx (what the content server hands out).
//
//   wz3-gamedata-gen DIR [--scale X] [--seed N] [--json]
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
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
    // DIR is required and must not be empty, and WriteGameDataFiles makes the folder when it is
    // missing.
    app.add_option("DIR", dir, "folder to write the files into (made when missing)")
        ->required()
        ->check(wz3::NotEmpty("a folder"));
    // The range check keeps scale between 0.000001 and 10, so the generator never sees zero or a
    // negative size.
    app.add_option("--scale", options.scale,
                   "size against a real game's (default 1: about 31 MB of\n"
                   "JSON; tests use 0.004)")
        ->type_name("X")
        ->check(CLI::Range(0.000001, 10.0));
    app.add_option("--seed", options.seed, "another seed gives other rows")->type_name("N");
    app.add_flag("--json", alsoJson, "also write the JSON text as localData.json");
    // A code means stop here with that exit status, and nothing means go on.
    if (const std::optional<int> code = wz3::ParseCommandLine(app, argc, argv)) return *code;
    // The whole JSON text is built in memory once, and both data files and the optional copy are
    // made from it.
    const std::string json = GenerateGameDataJson(options);
    if (std::string error = WriteGameDataFiles(dir, json); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (alsoJson) {
        // localData.json goes beside the other two files, written byte for byte in binary mode,
        // only after they were written.
        std::ofstream(dir + "/localData.json", std::ios::binary)
            .write(json.data(), std::streamsize(json.size()));
    }
    // The size reported is that of the JSON text, not of the encoded files.
    std::printf("%zu bytes of JSON written to %s\n", json.size(), dir.c_str());
    return 0;
}

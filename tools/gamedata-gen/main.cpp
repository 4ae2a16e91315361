// Writes the synthetic game data set into a folder: local.o (what the client
// loads) and localData.kqx (what the content server hands out).
//
//   wz3-gamedata-gen DIR [--scale X] [--seed N] [--json]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "gamedata-gen/GameDataGenerator.h"

int main(int argc, char** argv) {
    using namespace wz3::datagen;
    GameDataOptions options;
    std::string dir;
    bool alsoJson = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            options.scale = std::strtod(argv[++i], nullptr);
        } else if (arg == "--seed" && i + 1 < argc) {
            options.seed = std::strtoull(argv[++i], nullptr, 0);
        } else if (arg == "--json") {
            alsoJson = true;
        } else if (dir.empty() && !arg.starts_with("--")) {
            dir = arg;
        } else {
            dir.clear();
            break;
        }
    }
    if (dir.empty() || !(options.scale > 0)) {
        std::fprintf(stderr, "usage: %s DIR [--scale X] [--seed N] [--json]\n", argv[0]);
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

#include "shell/app/AppOptions.h"

#include <charconv>

namespace wz3 {

namespace {

std::optional<uint16_t> ReadPort(std::string_view text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return {};
    return uint16_t(value);
}

}  // namespace

std::string AppUsage() {
    return "usage: wz3 [--headless] [--data-dir DIR] [--login-all] [--bridge-port N]\n"
           "           [--codec-command CMD] [--import-login FILE]... [--save-key]\n"
           "           [--character-name NAME] [--debug]\n"
           "  --headless            run without a window\n"
           "  --data-dir DIR        folder of the account store, game data and logs\n"
           "                        (default: the folder of the program)\n"
           "  --login-all           log every account in and start its automation\n"
           "                        once the codec peer is connected\n"
           "  --bridge-port N       port of the codec peer bridge on 127.0.0.1\n"
           "                        (default 54273, else 5641; 0: any free port)\n"
           "  --codec-command CMD   command that starts the codec peer (default: the\n"
           "                        wz3-codec next to wz3; empty: an outside peer connects)\n"
           "  --import-login FILE   add the account of a login record (\"info\" JSON), or\n"
           "                        update the stored account with its username and server\n"
           "  --save-key            keep the login keys of imported accounts in data.o\n"
           "  --character-name NAME name for a new character that has none yet\n"
           "  --debug               show the debug page in the window\n";
}

std::vector<std::string> RestartArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 0 && arg == "--login-all") continue;
        if (i > 0 && arg == "--import-login") {
            ++i;
            continue;
        }
        arguments.emplace_back(arg);
    }
    return arguments;
}

ParsedAppOptions ParseAppOptions(int argc, const char* const* argv) {
    ParsedAppOptions parsed;
    AppOptions& o = parsed.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto refuse = [&](std::string why) {
            parsed.error = std::move(why);
            return parsed;
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--login-all") {
            o.loginAll = true;
        } else if (arg == "--save-key") {
            o.saveKey = true;
        } else if (arg == "--debug") {
            o.debug = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--data-dir" || arg == "--bridge-port" || arg == "--codec-command" ||
                   arg == "--import-login" || arg == "--character-name") {
            if (!hasValue) return refuse(std::string(arg) + " needs a value");
            const std::string_view value = argv[++i];
            if (arg == "--data-dir") {
                if (value.empty()) return refuse("--data-dir needs a folder");
                o.dataDir = std::filesystem::path(value);
            } else if (arg == "--bridge-port") {
                o.bridgePort = ReadPort(value);
                if (!o.bridgePort) return refuse("bad --bridge-port: " + std::string(value));
            } else if (arg == "--codec-command") {
                o.codecCommand = std::string(value);
            } else if (arg == "--import-login") {
                if (value.empty()) return refuse("--import-login needs a file");
                o.importLogins.emplace_back(value);
            } else {
                o.characterName = std::string(value);
            }
        } else {
            return refuse("unknown argument: " + std::string(arg));
        }
    }
    return parsed;
}

}  // namespace wz3

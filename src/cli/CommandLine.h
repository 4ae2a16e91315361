#pragma once

// The command line of every executable is read by CLI11: `--option VALUE`
// and `--option=VALUE` alike, --help on standard output, and a refused line
// explained on standard error with exit code 2.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace wz3 {

// Reads the command line into the options `app` describes. Gives the exit
// code when the program is to end at once: 0 after printing the help, 2
// after a line it cannot use.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        const std::string name = app.get_name();
        std::fprintf(stderr, "%s: %s\nRun \"%s --help\" for the options.\n", name.c_str(),
                     error.what(), name.c_str());
        return 2;
    }
    return std::nullopt;
}

// A check for an option whose value must not be empty (a folder, a file).
inline CLI::Validator NotEmpty(const std::string& what) {
    return CLI::Validator(
        [what](const std::string& value) { return value.empty() ? "needs " + what : ""; }, "",
        "not empty");
}

}  // namespace wz3

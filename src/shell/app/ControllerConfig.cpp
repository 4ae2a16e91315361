#include "shell/app/ControllerConfig.h"

#include <memory>
#include <mutex>
#include <system_error>

#include "protocol/Clock.h"
#include "protocol/ScaledClock.h"
#include "shell/CodecPeerLauncher.h"
#include "shell/OwnExecutable.h"

namespace wz3 {

namespace {

// A command that names a program file as it stands, blanks and all, is that
// program alone; anything else is split into program and arguments.
std::vector<std::string> CodecCommand(const std::string& text) {
    std::error_code error;
    if (!text.empty() && std::filesystem::is_regular_file(text, error)) return {text};
    return CodecPeerLauncher::SplitCommand(text);
}

}  // namespace

Clock& ProgramClock(const AppOptions& options) {
    if (!options.timeScale) return SystemClock::Instance();
    static std::once_flag made;
    static std::unique_ptr<ScaledClock> clock;
    std::call_once(made, [&] {
        SystemClock& machine = SystemClock::Instance();
        clock = std::make_unique<ScaledClock>(machine, *options.timeScale,
                                              options.timeOrigin.value_or(machine.WallMs()));
    });
    return *clock;
}

AppControllerConfig ControllerConfigFromOptions(const AppOptions& options,
                                                const std::filesystem::path& dataDir) {
    AppControllerConfig config;
    config.dataDir = dataDir;
    config.clock = &ProgramClock(options);
    config.machineClock = &SystemClock::Instance();
    if (options.bridgePort) {
        config.bridge.port = *options.bridgePort;
        config.bridge.fallbackPort = *options.bridgePort;
    }
    if (options.loginSpacingMs) config.loginSpacingMs = *options.loginSpacingMs;
    if (options.reconnectJitterMs) config.reconnectJitterMs = *options.reconnectJitterMs;
    config.codecCommand = options.codecCommand ? CodecCommand(*options.codecCommand)
                                               : CodecPeerLauncher::DefaultCommand();
    // An update replaces the program, and the codec peer when it is ours
    // (the wz3-codec beside wz3).
    config.programVersion = options.programVersion;
    config.executable = OwnExecutable();
    if (!options.codecCommand && !config.codecCommand.empty())
        config.codecPeerProgram = config.codecCommand.front();
    const LoadedWebSettings web = LoadWebSettings(dataDir, options.web);
    config.web = web.settings;
    config.webProblem = web.problem;
    return config;
}

}  // namespace wz3

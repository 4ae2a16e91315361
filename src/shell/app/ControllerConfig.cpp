#include "shell/app/ControllerConfig.h"

#include "protocol/Clock.h"
#include "shell/CodecPeerLauncher.h"

namespace wz3 {

AppControllerConfig ControllerConfigFromOptions(const AppOptions& options,
                                                const std::filesystem::path& dataDir) {
    AppControllerConfig config;
    config.dataDir = dataDir;
    config.clock = &SystemClock::Instance();
    if (options.bridgePort) {
        config.bridge.port = *options.bridgePort;
        config.bridge.fallbackPort = *options.bridgePort;
    }
    config.codecCommand = options.codecCommand
                              ? CodecPeerLauncher::SplitCommand(*options.codecCommand)
                              : CodecPeerLauncher::DefaultCommand();
    return config;
}

}  // namespace wz3

// Replies and pushes from the game, as a logged-in session with every
// activity group receives them: the first byte is the module, the second the
// action, the rest the body. Every module handler reads members the game may
// leave out, send with another type or fill with nonsense; none may crash.
// Each input meets a fresh session, so that a failing input fails again. The
// reads are watched as in the program: the drift list names what a handler
// missed by its path and never grows past its cap.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "activities/AutomationActivities.h"
#include "activities/common/ProcessContext.h"
#include "gamedata-gen/GameDataGenerator.h"
#include "gamedata/GameConfig.h"
#include "protocol/Clock.h"
#include "session/CMainWz3.h"
#include "session/drift/ProtocolDrift.h"
#include "session/settings/SettingsDefaults.h"

using namespace wz3;

namespace {

// The data folder of every session, removed when the run ends.
std::filesystem::path sessionFolder;

struct Setting {
    Setting() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wz3-fuzz-session-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = sessionFolder = pattern;
        const std::filesystem::path data = dir / "game-data";
        if (!datagen::WriteGameDataFiles(data, datagen::GenerateGameDataJson({.scale = 0.004})).empty())
            std::abort();
        config = std::make_unique<GameConfig>(data);
        if (!config->LoadGameConfig()) std::abort();
        std::filesystem::remove_all(data);
        std::atexit([] { std::filesystem::remove_all(sessionFolder); });
        process = std::make_unique<ProcessContext>(*config);
        clock.SetLocal(2026, 1, 5, 20, 0, 0);
    }
    std::filesystem::path dir;
    std::unique_ptr<GameConfig> config;
    std::unique_ptr<ProcessContext> process;
    ManualClock clock;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Setting& s = TheSetting();
    SessionServices services;
    services.clock = &s.clock;
    services.dataDir = s.dir;
    ProtocolDrift drift;
    services.drift = &drift;
    CMainWz3 session(7, services);
    ApplySettingsDefaults(session.Document(), "", 5);
    AddAutomationActivities(session, *s.process);
    session.SetOnline(true);
    session.SetLoginState(LoginState::Running);
    session.PlayerField(9) = "2001";

    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
    session.EnqueueReceived(WireMessage{0, 1, data[1], data[0], body});
    session.ReceivePass();
    // What the reply set in motion runs once more.
    session.PumpPass();
    if (drift.Entries().size() > ProtocolDrift::kMaxShapes) std::abort();
    return 0;
}

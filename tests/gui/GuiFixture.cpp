/*
 * Builds the shared GUI test fixture. Each test first ensures one QApplication exists, then sets
 * the stepped clock and wires the page services to the recording message boxes, the manual timers,
 * the trace flag and the drift record. AddAccount creates a real session, fills in its login
 * record and settings defaults, and attaches the automation activities. Sessions are owned in
 * held_, and Accounts rebuilds ShownAccount views from them whenever it is asked.
 */
#include "gui/GuiFixture.h"

#include <QApplication>

#include "activities/AutomationActivities.h"
#include "gamedata/GameConfig.h"
#include "session/settings/SettingsDefaults.h"

namespace wz3::test {

// The application is created once per process and never deleted. argc and argv are static because
// QApplication requires them to stay valid for its whole lifetime.
QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "wz3_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct GuiTest::Held {
    std::unique_ptr<CMainWz3> session;
};

GuiTest::GuiTest() {
    TestApplication();
    // A fixed local start time, so that timestamps in the tests can be asserted exactly.
    clock.SetLocal(2026, 1, 5, 10, 0, 0);
    services.config = &SmallGameConfig();
    services.messages = &boxes;
    services.timers = timers.Factory();
    services.traceEnabled = &trace;
    services.drift = &drift;
    // The lambda reads held_ each time it is called, so pages also see accounts added after
    // construction.
    services.accounts = [this] { return Accounts(); };
}

GuiTest::~GuiTest() {
    // Sessions are destroyed here, while the clock, trace flag, drift record and process they were
    // given are still alive.
    held_.clear();
}

ShownAccount GuiTest::AddAccount(const std::string& username, const std::string& server,
                                 const std::string& playerName) {
    SessionServices sessionServices;
    sessionServices.clock = &clock;
    sessionServices.dataDir = dataDir;
    sessionServices.levels = &SmallGameConfig();
    sessionServices.traceEnabled = &trace;
    sessionServices.drift = &drift;
    auto held = std::make_unique<Held>();
    // Session ids start at 1 and count the sessions already held.
    held->session = std::make_unique<CMainWz3>(uint32_t(held_.size() + 1), sessionServices);
    CMainWz3& session = *held->session;
    session.WithAccountDocument([&](Json::Value& document) {
        document["info"]["username"] = username;
        document["info"]["server"] = server;
        // Applying the defaults must succeed; this is what gives switches such as auto and
        // autoHelp, and the chat limit, their starting values.
        EXPECT_TRUE(ApplySettingsDefaults(document, "", 5));
        // The player name is written only when one was given, so accounts without one have no
        // data.10_7 at first.
        if (!playerName.empty()) document["data"]["10_7"]["content"]["player"]["name"] = playerName;
    });
    EXPECT_TRUE(AddAutomationActivities(session, process));
    held_.push_back(std::move(held));
    // The returned view is built from the session that was just added.
    return Accounts().back();
}

void GuiTest::GivePlayerData(ShownAccount& account, const Json::Value& content) {
    account.session->WithAccountDocument(
        [&](Json::Value& document) { document["data"]["10_7"]["content"] = content; });
}

std::vector<ShownAccount> GuiTest::Accounts() const {
    std::vector<ShownAccount> accounts;
    for (const auto& held : held_) {
        // Each view refers to a session that held_ still owns.
        accounts.push_back(AccountOf(held->session.get()));
    }
    return accounts;
}

}  // namespace wz3::test

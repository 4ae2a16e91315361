/*
 * Sets up the main-window fixture. Open writes the given account documents to an account store in
 * dir and can also write small game data. It then builds an AppController and a Cwz3Dlg wired to
 * the fixture's clock, timers and message boxes, and pumps the application until game data is no
 * longer loading. Afterwards tests move time with Step, attach a loopback peer to the bridge with
 * ConnectPeer, and read back the window's status, log, notice and tab texts.
 */
#include "gui/MainWindowFixture.h"

#include <QTabBar>
#include <QTextBrowser>
#include <fstream>

#include "gamedata-gen/GameDataGenerator.h"
#include "gui/window/AccountTabs.h"
#include "protocol/FileRead.h"
#include "protocol/Json.h"
#include "protocol/net/BridgeServer.h"
#include "shell/store/AccountStore.h"
#include "shell/store/DataFile.h"
#include "support/WaitUntil.h"

namespace wz3::test {

// A QApplication is made before any widget, and the local clock is fixed so that time-based texts
// match on every run.
MainWindowTest::MainWindowTest() {
    TestApplication();
    clock.SetLocal(2026, 1, 5, 10, 0, 0);
}

MainWindowTest::~MainWindowTest() {
    // The window is released before the controller, because it was constructed with a reference to
    // *app.
    window.reset();
    app.reset();
}

// Builds a stored account document. info holds the user, the server, a fixed flag and time, and a
// loopback server address. Key saving is on, and the player's name and level are set. Copper is
// level × 1000, so level 30 gives 30000.
Json::Value MainWindowTest::StoredAccount(const std::string& user, const std::string& server,
                                          const std::string& name, int level) {
    Json::Value document;
    Json::Value& info = document["info"];
    info["username"] = user;
    info["server"] = server;
    info["flag"] = "k0123456789012345678901234567890";
    info["time"] = "1400000000";
    info["serverIP"] = "127.0.0.1";
    info["serverPort"] = "1";
    document["set"]["savekey"] = true;
    Json::Value& player = document["data"]["10_7"]["content"]["player"];
    player["name"] = name;
    player["level"] = level;
    document["data"]["10_7"]["content"]["wallet"]["copper"] = level * 1000;
    return document;
}

void MainWindowTest::Open(const std::vector<Json::Value>& accounts, int selected,
                          GameData gameData) {
    // owned keeps each LockedAccountDocument alive until SaveAccountStore has returned, and owners
    // hands the store raw pointers to the same objects.
    std::vector<std::unique_ptr<LockedAccountDocument>> owned;
    std::vector<AccountDocumentOwner*> owners;
    for (const Json::Value& document : accounts) {
        owned.push_back(std::make_unique<LockedAccountDocument>(document));
        owners.push_back(owned.back().get());
    }
    AccountStore(dir).SaveAccountStore({}, owners, selected);
    // The game data is in place, as after the first resource check.
    if (gameData == GameData::Written) {
        // An empty string from the writer means success. The ASSERT ends Open at once if the
        // writer fails.
        ASSERT_EQ(datagen::WriteGameDataFiles(dir, SmallGameDataJson()), "");
    }

    AppControllerConfig config;
    config.dataDir = dir;
    config.clock = &clock;
    // Port 0 lets the system choose free ports, and ConnectPeer later reads the port the bridge
    // got.
    config.bridge.port = 0;
    config.bridge.fallbackPort = 0;
    config.notice = [this](std::string_view caption, std::string_view text) {
        window->Notice(caption, text);
    };
    // The program's own lines go to the notice box, as in the program.
    config.report = [this](std::string_view text) {
        if (window) window->Report(text);
    };
    app = std::make_unique<AppController>(config);

    WindowServices services;
    services.messages = &boxes;
    services.clock = &clock;
    services.timers = timers.Factory();
    // Quitting only records the call. Choosing a login file returns whatever path the test put in
    // loginFile.
    services.quit = [this] { quitCalled = true; };
    services.chooseLoginFile = [this] { return loginFile; };
    window = std::make_unique<Cwz3Dlg>(*app, services);
    window->Initialise();
    Settle();
    // Open fails if WaitUntil gives up before the game data leaves the Loading state. Each poll
    // first pumps the application and then processes Qt events.
    ASSERT_TRUE(WaitUntil([&] {
        window->PumpApplication();
        Settle();
        return window->GameData() != GameDataState::Loading;
    }));
}

void MainWindowTest::ConnectPeer() {
    // The peer connects to the port the bridge actually opened, and the fixture waits until the
    // bridge reports the connection.
    peer = LoopbackSocket::Connect(app->Bridge()->port());
    ASSERT_TRUE(WaitUntil([&] { return app->Bridge()->peerConnected(); }));
    Settle();
}

void MainWindowTest::Settle() {
    // Events are processed twice, so events posted while handling the first pass are handled too.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void MainWindowTest::Step(int64_t ms) {
    // The clock moves first, so the pumped application sees the new time.
    clock.Advance(ms);
    window->PumpApplication();
    Settle();
}

std::vector<std::string> MainWindowTest::StatusLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < window->StatusList()->count(); ++i)
        lines.push_back(window->StatusList()->item(i)->text().toStdString());
    return lines;
}

std::vector<std::string> MainWindowTest::LogLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < window->LogList()->count(); ++i)
        lines.push_back(window->LogList()->item(i)->text().toStdString());
    return lines;
}

std::vector<std::string> MainWindowTest::NoticeLines() const {
    std::vector<std::string> lines;
    // The notice box's plain text is split at newlines, and empty lines are dropped.
    for (const QString& line : window->NoticeBox()->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    }
    return lines;
}

std::filesystem::path MainWindowTest::LoginFile(const std::string& user,
                                                const std::string& server) const {
    // Writes "user.server.json" in dir with the same info fields as StoredAccount and returns its
    // path.
    const std::filesystem::path file = dir / (user + "." + server + ".json");
    std::ofstream out(file);
    out << R"({"username":")" << user << R"(","server":")" << server
        << R"(","flag":"k0123456789012345678901234567890",)"
           R"("time":"1400000000","serverIP":"127.0.0.1","serverPort":"1"})";
    return file;
}

std::vector<std::string> MainWindowTest::TabCaptions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < window->Tabs()->count(); ++i)
        captions.push_back(window->Tabs()->tabText(i).toStdString());
    return captions;
}

}  // namespace wz3::test

namespace wz3::test {

std::vector<std::string> MainWindowTest::StoredUsers() const {
    std::vector<std::string> users;
    std::string bytes;
    // The result is empty when data.o is missing or cannot be decoded. Otherwise it holds each
    // stored account's username in the store's order.
    if (!ReadWholeFile(dir / "data.o", bytes)) return users;
    std::optional<DataFileContent> content = DecodeDataFile(bytes);
    if (!content) return users;
    for (const std::string& text : content->accountTexts)
        users.push_back(ParseJson(text)["info"]["username"].asString());
    return users;
}

}  // namespace wz3::test

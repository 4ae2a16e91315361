#pragma once

// The main window over a real application: a data folder with stored
// accounts, a stepped clock, no codec peer unless a test plays one, message
// boxes that record what they show, and window timers stepped by hand.

#include <gtest/gtest.h>
#include <json/value.h>

#include <QApplication>
#include <QListWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiFixture.h"
#include "gui/window/Cwz3Dlg.h"
#include "protocol/Clock.h"
#include "shell/app/AppController.h"
#include "support/LoopbackSocket.h"
#include "support/TempFolder.h"

namespace wz3::test {

class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // A stored account: its login record, its character's name and level.
    static Json::Value StoredAccount(const std::string& user, const std::string& server,
                                     const std::string& name, int level);
    // Whether the data folder holds the game data (local.o).
    enum class GameData { Written, Absent };
    // Writes data.o with these accounts (`selected` shown at start) and the
    // game data unless it is to be absent, then makes the application and
    // the window, initialises it and waits for the game data's load to end.
    void Open(const std::vector<Json::Value>& accounts, int selected = 0,
              GameData gameData = GameData::Written);
    // A codec peer connects to the bridge (the login buttons need one).
    void ConnectPeer();
    // Lets the window take what the sessions queued for it.
    static void Settle();
    // Moves the clock and runs the application's due work.
    void Step(int64_t ms);

    std::vector<std::string> StatusLines() const;
    std::vector<std::string> LogLines() const;
    std::vector<std::string> TabCaptions() const;
    // The lines of the notice box, oldest first.
    std::vector<std::string> NoticeLines() const;
    // Writes a login record file for `user` on `server` into the data folder.
    std::filesystem::path LoginFile(const std::string& user, const std::string& server) const;
    // The "info"."username" of the accounts data.o holds, in order.
    std::vector<std::string> StoredUsers() const;
    QWidget* Control(int id) const { return window->Control(id); }
    CMainWz3& Session(int index) { return *app->Account(size_t(index)); }

    TempFolder folder{"wz3-window"};
    std::filesystem::path dir = folder.path();
    ManualClock clock;
    ManualTimerHub timers;
    RecordingMessageBoxes boxes;
    std::unique_ptr<AppController> app;
    std::unique_ptr<Cwz3Dlg> window;
    bool quitCalled = false;
    // What "登录新帐号" is given to import.
    std::filesystem::path loginFile;
    LoopbackSocket peer;
};

}  // namespace wz3::test

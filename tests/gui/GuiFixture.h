#pragma once

// Real sessions on a stepped clock, with the small generated game data, and
// the pages' services: window timers stepped by hand and message boxes that
// record what they would have shown.

#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "activities/common/ProcessContext.h"
#include "gui/ManualTimers.h"
#include "gui/common/MessageBoxes.h"
#include "gui/pages/ShownAccount.h"
#include "protocol/Clock.h"
#include "session/CMainWz3.h"
#include "session/drift/ProtocolDrift.h"
#include "support/SmallGameConfig.h"
#include "support/TempFolder.h"

class QApplication;

namespace wz3::test {

// The one QApplication of the test program (offscreen).
QApplication& TestApplication();

struct ShownBox {
    std::string text;
    std::string title;
};

class RecordingMessageBoxes final : public MessageBoxes {
  public:
    void Show(std::string_view text, std::string_view title) override {
        shown.push_back({std::string(text), std::string(title)});
    }
    bool Ask(std::string_view text, std::string_view title) override {
        asked.push_back({std::string(text), std::string(title)});
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The texts shown since the last call.
    std::vector<std::string> TakeShown() {
        std::vector<std::string> texts;
        for (const ShownBox& box : shown) texts.push_back(box.text);
        shown.clear();
        return texts;
    }

    std::vector<ShownBox> shown;
    std::vector<ShownBox> asked;
    std::deque<bool> answers;
};

class GuiTest : public ::testing::Test {
  protected:
    GuiTest();
    ~GuiTest() override;

    // A session with its settings defaults and the activity groups, its
    // login record naming `username` on `server`.
    ShownAccount AddAccount(const std::string& username, const std::string& server = "s1",
                            const std::string& playerName = "");
    // The player data "10_7" of a logged-in account.
    void GivePlayerData(ShownAccount& account, const Json::Value& content);
    std::vector<ShownAccount> Accounts() const;

    ManualClock clock;
    ManualTimerHub timers;
    RecordingMessageBoxes boxes;
    std::atomic<bool> trace{false};
    // Every account's messages are watched, as in the program.
    ProtocolDrift drift;
    PageServices services;
    ProcessContext process{SmallGameConfig()};
    TempFolder dataFolder{"wz3-gui"};
    std::filesystem::path dataDir = dataFolder.path();

  private:
    struct Held;
    std::vector<std::unique_ptr<Held>> held_;
};

}  // namespace wz3::test

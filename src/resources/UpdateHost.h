#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wz3 {

// The versions the store keeps for the web side (ver.o).
struct UpdateVersions {
    double mainMovie = 0.0;
    double data = 0.0;
    int32_t program = 0;
    int32_t codecPeer = 0;
};

// What the game resource versions and the program update need of the
// application: its stored versions, its message boxes and main log, its
// timer 100, the codec peer and the restarts. Called from worker threads.
class UpdateHost {
  public:
    virtual ~UpdateHost() = default;

    virtual UpdateVersions Versions() = 0;
    virtual void SetMainMovieVersion(double version) = 0;
    virtual void SetDataVersion(double version) = 0;
    virtual void SetCodecPeerVersion(int32_t version) = 0;
    // Writes the versions (ver.o) without touching the accounts.
    virtual void SaveVersions() = 0;

    // The login page address ("info"."url") of the first stored account;
    // empty when there is none.
    virtual std::string FirstAccountPageUrl() = 0;

    // A message box with an OK button.
    virtual void MessageBox(std::string_view text) = 0;
    // A line for the shown account's log, or the top of the main log list
    // when no account is shown.
    virtual void MainLog(std::string_view text) = 0;
    // A line of the program's own (what it did and why it did not).
    virtual void Report(std::string_view text) = 0;
    // The announcement box of the main window.
    virtual void ShowAnnouncement(std::string_view text) = 0;

    // Timer 100: ResourceTimeout after `ms`; killed when the update ends.
    virtual void ArmResourceTimeout(int64_t ms) = 0;
    virtual void KillResourceTimeout() = 0;

    // Whether the codec peer has been started.
    virtual bool CodecPeerRunning() = 0;
    // Saves the store and starts the program again (a new main movie).
    virtual void RestartProgram() = 0;
    // The new program is in place (the previous one kept beside it): save,
    // end and start it, taking the previous one back if it does not start.
    virtual void StartUpdatedProgram(int32_t version) = 0;
};

}  // namespace wz3

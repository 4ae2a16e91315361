/*
 * Drives ProgramUpdate end to end against the web fixture. Each test publishes a version page
 * through control messages, runs CheckProgramUpdate, and reads the outcome from the fixture's
 * request log, the files in the temp folder and the RecordingHost. The fixture wires one
 * HttpClient and ManualClock into a DownloadDialog that targets the program file wz3 and the codec
 * peer wz3-codec, and it trusts the fixture signer's key. It also injects the pending-resource
 * probe and the wait function, so the hand-over loop runs without sleeping. Make must run again
 * whenever the settings change, because the update receives them only at construction.
 */
#include "resources/update/ProgramUpdate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "protocol/Clock.h"
#include "resources/RecordingHost.h"
#include "resources/WebFixture.h"
#include "resources/WebSettings.h"
#include "resources/download/DownloadDialog.h"
#include "resources/http/HttpClient.h"
#include "resources/update/HostedLinks.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// Both host versions start at this value, so publishing it downloads nothing, and publishing it
// plus one counts as newer.
constexpr int32_t kOwnVersion = 2014101300;

class ProgramUpdateTest : public WebFixture {
  protected:
    // Both installed files start with "old" contents and the replacements sit beside them, so
    // reading a file shows which version ended up in place.
    void SetUp() override {
        WebFixture::SetUp();
        Write("wz3", "old program");
        Write("wz3-codec", "old codec peer");
        Write("new-program", "new program");
        Write("new-peer", "new codec peer");
        host.versions.program = kOwnVersion;
        host.versions.codecPeer = kOwnVersion;
        DownloadDialogOptions options;
        // With no start delay, downloads begin at once under the manual clock.
        options.startDelayMs = 0;
        downloads = std::make_unique<DownloadDialog>(
            http, clock, DownloadTargets{dir, Path("wz3"), Path("wz3-codec")}, options);
        // The dialog's boxes go into the same host list as the update's own boxes, so a test sees
        // both in one sequence.
        downloads->SetMessageBox([this](std::string_view text) { host.MessageBox(text); });
        // Signatures are checked against the fixture signer's key, so files published as "good"
        // pass and those published as "bad" fail.
        downloads->SetTrustedKey(ParsePublicKey(web->signer().PublicKeyHex()));
        Make();
    }

    // Empty arguments fall back to the fixture's version page and to its origin as the hosting
    // base. The hand-over test passes another base so that the fixture's own addresses fall off
    // the hosting service.
    void Make(std::string versionPage = "", std::string hostingBase = "") {
        ProgramUpdateSettings settings;
        settings.versionPage = versionPage.empty() ? Url("/update/ver.txt") : versionPage;
        settings.hostingBase = hostingBase.empty() ? web->Origin() : hostingBase;
        // The probe reads the atomic on every call. The wait records its delay and then runs
        // onWait, so a test can flip pending or cancel HTTP at a chosen wait count.
        update = std::make_unique<ProgramUpdate>(
            http, *downloads, host, settings, [this] { return pending.load(); },
            [this](int64_t ms) {
                waits.push_back(ms);
                if (onWait) onWait();
            });
    }

    // Builds the control JSON by concatenation. The file name is made absolute through Path,
    // signature names the signature the fixture serves, and hosted is sent as a JSON boolean.
    void Publish(const char* op, int32_t version, const std::string& file,
                 const char* signature = "good", bool hosted = true) {
        Control(std::string(R"({"op":")") + op + R"(","version":)" + std::to_string(version) +
                R"(,"file":")" + Path(file).string() + R"(","signature":")" + signature +
                R"(","hosted":)" + (hosted ? "true" : "false") + "}");
    }

    ManualClock clock;
    HttpClient http;
    RecordingHost host;
    std::unique_ptr<DownloadDialog> downloads;
    std::unique_ptr<ProgramUpdate> update;
    std::atomic<bool> pending{false};
    std::vector<int64_t> waits;
    std::function<void()> onWait;
};

TEST_F(ProgramUpdateTest, TheAnnouncementIsShownAndEqualVersionsDownloadNothing) {
    // The host receives the announcement with CRLF line breaks, the form the version page parser
    // produces.
    Control(R"({"op":"announce","text":"今晚维护\n请提前下线"})");
    Publish("publishProgram", kOwnVersion, "new-program");
    Publish("publishPeer", kOwnVersion, "new-peer");
    // With equal versions neither the hosting pages nor the files are requested, nothing is
    // replaced and no box appears.
    update->CheckProgramUpdate();
    EXPECT_EQ(host.announcement, "今晚维护\r\n请提前下线");
    EXPECT_EQ(web->Requests("/pan").size(), 0u);
    EXPECT_EQ(web->Requests("/files").size(), 0u);
    EXPECT_EQ(Read("wz3"), "old program");
    EXPECT_EQ(host.handovers, 0);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ProgramUpdateTest, ANewCodecPeerAloneIsPutInPlaceWithoutARestart) {
    // Only the peer is newer: it is replaced in place and its version is set and saved, with no
    // hand-over and no restart.
    Publish("publishPeer", kOwnVersion + 1, "new-peer");
    update->CheckProgramUpdate();
    EXPECT_EQ(Read("wz3-codec"), "new codec peer");
    EXPECT_EQ(host.versions.codecPeer, kOwnVersion + 1);
    EXPECT_EQ(host.saved.back().codecPeer, kOwnVersion + 1);
    EXPECT_EQ(Read("wz3"), "old program");
    EXPECT_EQ(host.handovers, 0);
    EXPECT_EQ(host.restarts, 0);
    // Its link came through the hosting pages.
    EXPECT_EQ(web->Requests("/pan/wz3").size(), 1u);
    EXPECT_EQ(web->Requests("/fn").size(), 2u);
}

TEST_F(ProgramUpdateTest, ANewProgramReplacesTheOldOneAndHandsOverToIt) {
    Publish("publishProgram", kOwnVersion + 1, "new-program");
    update->CheckProgramUpdate();
    // The previous program is kept as old.o, and exactly one wait of kBetweenUpdatesMs comes
    // before the hand-over.
    EXPECT_EQ(Read("wz3"), "new program");
    EXPECT_EQ(Read("old.o"), "old program");
    EXPECT_EQ(host.handovers, 1);
    EXPECT_FALSE(host.saved.empty());
    EXPECT_EQ(waits, std::vector<int64_t>{ProgramUpdate::kBetweenUpdatesMs});
    // An address off the hosting service is the file's own.
    std::filesystem::remove(Path("old.o"));
    // The files are reset and the update is rebuilt with another hosting base, so the newer
    // program arrives by its direct address and the second hand-over happens without any /pan
    // request.
    Write("wz3", "old program");
    Publish("publishProgram", kOwnVersion + 2, "new-program", "good", false);
    Make("", "http://pan.example");
    web->ClearRequests();
    update->CheckProgramUpdate();
    EXPECT_TRUE(web->Requests("/pan").empty());
    EXPECT_EQ(host.handovers, 2);
}

TEST_F(ProgramUpdateTest, AProgramWithABadSignatureIsRefusedAndNothingIsReplaced) {
    // Both files are published with bad signatures. Each refusal shows its own
    // kBadSignatureMessage box, so two appear, and nothing is replaced or moved to old.o.
    Publish("publishProgram", kOwnVersion + 1, "new-program", "bad");
    Publish("publishPeer", kOwnVersion + 1, "new-peer", "bad");
    update->CheckProgramUpdate();
    EXPECT_EQ(Read("wz3"), "old program");
    EXPECT_EQ(Read("wz3-codec"), "old codec peer");
    EXPECT_FALSE(Exists("old.o"));
    EXPECT_EQ(host.handovers, 0);
    EXPECT_EQ(host.versions.codecPeer, kOwnVersion);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{std::string(kBadSignatureMessage),
                                                    std::string(kBadSignatureMessage)}));
}

TEST_F(ProgramUpdateTest, TheHandOverWaitsForAPendingResourceUpdate) {
    Publish("publishProgram", kOwnVersion + 1, "new-program");
    // With pending true, the update polls in 500 ms waits after the first wait. Trace: waits go
    // kBetweenUpdatesMs, 500, 500, 500, and the fourth recorded wait sets pending false, so the
    // hand-over follows with four entries in the list.
    pending = true;
    bool pendingAtHandover = true;
    // The hook samples the probe at the moment of hand-over, to show it was already false.
    host.onHandover = [&] { pendingAtHandover = pending; };
    onWait = [&] {
        // The decoded data arrives during the third wait.
        if (waits.size() == 4) pending = false;
    };
    update->CheckProgramUpdate();
    EXPECT_EQ(waits, (std::vector<int64_t>{ProgramUpdate::kBetweenUpdatesMs, 500, 500, 500}));
    EXPECT_EQ(host.handovers, 1);
    EXPECT_FALSE(pendingAtHandover);
}

TEST_F(ProgramUpdateTest, AProgramEndingBeforeTheHandOverKeepsThePreviousOne) {
    Publish("publishProgram", kOwnVersion + 1, "new-program");
    pending = true;
    // The program ends while the resource update is still pending.
    onWait = [&] {
        // Cancelling the HTTP client stands for the program ending. The update then leaves wz3 as
        // it was and makes no old.o.
        if (waits.size() == 3) http.Cancel();
    };
    update->CheckProgramUpdate();
    EXPECT_EQ(host.handovers, 0);
    EXPECT_EQ(Read("wz3"), "old program");
    EXPECT_FALSE(Exists("old.o"));
}

TEST_F(ProgramUpdateTest, AHostingPageOfAnotherLayoutAsksForAManualUpdate) {
    // The address is on the hosting service, but no share page: it has no frame.
    Publish("publishProgram", kOwnVersion + 1, "new-program", "good", false);
    // The links step fails, so a single kHostedLinksFailed box asks for a manual update and the
    // program stays as it was.
    update->CheckProgramUpdate();
    EXPECT_EQ(host.boxes, std::vector<std::string>{std::string(kHostedLinksFailed)});
    EXPECT_EQ(Read("wz3"), "old program");
    EXPECT_EQ(host.handovers, 0);
}

TEST_F(ProgramUpdateTest, AnUnreachableVersionPageIsTriedFiveTimesAndShowsNothing) {
    // A page answering 404 is requested kPageAttempts times. The check then gives up with no
    // announcement, no box and no hand-over.
    Make(Url("/test/status/404"));
    update->CheckProgramUpdate();
    EXPECT_EQ(web->Requests("/test/status/404").size(), size_t(ProgramUpdate::kPageAttempts));
    EXPECT_FALSE(host.announcement);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.handovers, 0);
}

TEST(WebSettingsTest, TheFileIsReadAndTheCommandLineWins) {
    const TempFolder folder("wz3-set");
    const std::filesystem::path& dir = folder.path();
    // Without a settings file the defaults hold: an empty game page, a check every 3600 seconds
    // and browser port 9222.
    EXPECT_EQ(LoadWebSettings(dir).settings.gamePage, "");
    EXPECT_EQ(LoadWebSettings(dir).settings.checkSeconds, 3600);
    EXPECT_EQ(LoadWebSettings(dir).settings.browserPort, 9222);
    {
        std::ofstream(dir / kWebSettingsFile)
            << R"({"gamePage":"http://game.example/","versionPage":"http://maker.example/v.txt",)"
            << R"("hostingBase":"http://pan.example","checkSeconds":5,"browserPort":9333})";
    }
    // File values are used, except that the command-line gamePage replaces the file's.
    WebSettingOverrides overrides;
    overrides.gamePage = "http://other.example/";
    const LoadedWebSettings loaded = LoadWebSettings(dir, overrides);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(loaded.settings.gamePage, "http://other.example/");
    EXPECT_EQ(loaded.settings.versionPage, "http://maker.example/v.txt");
    EXPECT_EQ(loaded.settings.hostingBase, "http://pan.example");
    EXPECT_EQ(loaded.settings.checkSeconds, 5);
    EXPECT_EQ(loaded.settings.browserPort, 9333);

    // Each bad file gives a problem text and leaves the checked settings at their defaults. The
    // bad files are: not an object, a wrong type, a zero check period, broken JSON, port 0 or
    // 65536, or a port given as text.
    for (const char* bad : {"[1]", R"({"gamePage":3})", R"({"checkSeconds":0})", "{",
                            R"({"browserPort":0})", R"({"browserPort":65536})",
                            R"({"browserPort":"9222"})"}) {
        std::ofstream(dir / kWebSettingsFile) << bad;
        const LoadedWebSettings read = LoadWebSettings(dir);
        EXPECT_NE(read.problem, "") << bad;
        EXPECT_EQ(read.settings.gamePage, "") << bad;
        EXPECT_EQ(read.settings.checkSeconds, 3600) << bad;
    }
}

}  // namespace

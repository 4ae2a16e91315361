// The application's web side: the game resource versions, the program
// update and the restarts they lead to.

#include "gamedata/GameConfig.h"
#include "resources/download/DownloadDialog.h"
#include "resources/update/ProgramUpdate.h"
#include "resources/versioning/ResourceUpdate.h"
#include "shell/app/AppController.h"
#include "shell/app/AppWebHost.h"

namespace wz3 {

void AppController::StartWeb() {
    webHost_ = std::make_unique<WebHost>(*this);
    DownloadDialogOptions options;
    options.startDelayMs = config_.downloadStartDelayMs;
    downloads_ = std::make_unique<DownloadDialog>(
        http_, clock_,
        DownloadTargets{config_.dataDir, config_.executable, config_.codecPeerProgram}, options);
    downloads_->SetView(config_.downloadView);
    downloads_->SetMessageBox([this](std::string_view text) {
        // Each of these boxes says an update failed.
        NotifyUpdate(std::string(text));
        Notice("", text);
    });
    downloads_->SetReport([this](std::string_view text) { Report(text); });
    const std::string key =
        config_.web.updateKey.empty() ? std::string(kBuiltInUpdateKey) : config_.web.updateKey;
    downloads_->SetTrustedKey(ParsePublicKey(key));
    resources_ = std::make_unique<ResourceUpdate>(
        http_, *downloads_, *gameConfig_, *webHost_, clock_, config_.dataDir,
        ResourceSettings{config_.web.gamePage, config_.web.cdnRoot});
    programUpdate_ = std::make_unique<ProgramUpdate>(
        http_, *downloads_, *webHost_,
        ProgramUpdateSettings{config_.web.versionPage, config_.web.hostingBase},
        [this] { return ResourceUpdatePending(); });
}

void AppController::StartWebChecks() {
    Report("program version " + std::to_string(config_.programVersion));
    if (!config_.webProblem.empty()) Report(config_.webProblem);
    if (!ParsePublicKey(config_.web.updateKey.empty() ? std::string(kBuiltInUpdateKey)
                                                      : config_.web.updateKey))
        Report("the update key is not 64 hexadecimal digits: no downloaded program is trusted");
    if (const std::optional<int32_t> refused = RefusedUpdateVersion()) {
        programUpdate_->RefuseProgramVersion(*refused);
        Notice("", kUpdateRestoredNotice);
    }
    StartResourceCheck();
    StartProgramUpdateCheck();
}

void AppController::StartResourceCheck() {
    // Nothing to fetch: the codec peer need not wait for a thread.
    if (resources_->CheckIsOff()) {
        resources_->CheckResourceVersions();
        firstCheckEnded_ = true;
        NoteMissingGameData();
        return;
    }
    jobs_.Start("resource check", [this] {
        resources_->CheckResourceVersions();
        // A later check's frame goes to the running codec peer at once.
        Post([this] {
            if (peerLoaded_ && resources_->DataUpdateWanted()) timers_.Arm(kResourceFrameTimer, 0);
            firstCheckEnded_ = true;
            NoteMissingGameData();
        });
    });
}

void AppController::NoteMissingGameData() {
    // Without local.o at start the game data is missing only once the first
    // resource check has ended with nothing on its way.
    if (!startLoadEnded_ || !firstCheckEnded_ || gameConfig_->Loaded()) return;
    if (resources_->DataUpdateWanted() || ResourceUpdatePending()) return;
    gameDataMissing_ = true;
}

void AppController::StartProgramUpdateCheck() {
    jobs_.Start("program update", [this] { programUpdate_->CheckProgramUpdate(); });
}

void AppController::OnCodecPeerTimer() {
    // The first load waits for the first resource check, so that a new codec
    // peer is in place first; a reload after a lost peer goes at once.
    if (!peerLoaded_ && !resources_->ResourceCheckDone()) return;
    timers_.Kill(kCodecPeerTimer);
    resources_->ClearResourceCheckDone();
    LoadCodecPeer();
    timers_.Arm(kResourceFrameTimer, kResourceFrameDelayMs);
}

void AppController::OnResourceDecoded(const ResourceResult& result) {
    // On the bridge's thread.
    if (!result.written) {
        Post([this, error = result.error] { Report("game data: " + error); });
        return;
    }
    jobs_.Start("resource swap", [this] {
        resources_->SwapDecodedResource();
        Post([this] { OnResourceUpdateEnded(); });
    });
}

void AppController::OnResourceUpdateEnded() {
    if (ResourceUpdatePending() || !peerConnectedWaiting_ || !bridge_->peerConnected()) return;
    peerConnectedWaiting_ = false;
    if (peerConnectedHandler_) peerConnectedHandler_();
}

bool AppController::ResourceUpdatePending() const {
    return resources_->ResourceUpdatePending();
}

void AppController::RequestRestart(ProgramRestart restart) {
    // The file the program was started from: a new program stands there now.
    restart.executable = config_.executable.string();
    {
        std::lock_guard lock(restartMutex_);
        if (restart_) return;
        restart_ = restart;
    }
    Report(restart.updated ? "ending for the new program"
                           : "starting again for the new main movie");
    Exit();
}

std::optional<ProgramRestart> AppController::RestartRequested() const {
    std::lock_guard lock(restartMutex_);
    return restart_;
}

StoreVersions AppController::CurrentVersions() const {
    std::lock_guard lock(versionsMutex_);
    return versions_;
}

}  // namespace wz3

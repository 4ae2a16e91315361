/*
 * Keeps the game data file local.o current. At start-up it loads local.o, falling back to
 * local_old.o. A check compares the versions published in the game's resource.js with the stored
 * ones and downloads a new main movie, which restarts the program when the codec peer is running.
 * It also downloads new data into local_new.o. The data is handed to the codec peer as a frame
 * through TakeWantedFrame. SwapDecodedResource later loads local.o, and ResourceTimeout covers a
 * decode that never comes. local_old.o holds the previous good copy throughout. mutex_ guards the
 * frame, the flag and the pending version that PrepareFrame, TakeWantedFrame and the finishing
 * steps share.
 */
#include "resources/versioning/ResourceUpdate.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "gamedata/GameConfig.h"
#include "protocol/BridgeFrame.h"
#include "protocol/Clock.h"
#include "protocol/AtomicFile.h"
#include "protocol/FileRead.h"
#include "resources/UpdateHost.h"
#include "resources/download/DownloadDialog.h"
#include "resources/http/HttpClient.h"
#include "resources/http/HttpUrl.h"
#include "resources/versioning/ResourceScripts.h"

namespace wz3 {

namespace {

constexpr const char* kLocalData = "local.o";
constexpr const char* kPreviousData = "local_old.o";
constexpr const char* kNewData = "local_new.o";

// A read error partway through makes this false. Reaching the end does not, since only badbit is
// tested.
bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

void Remove(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::string WithoutTrailingSlashes(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

}  // namespace

ResourceUpdate::ResourceUpdate(HttpClient& http, DownloadDialog& downloads, GameConfig& config,
                               UpdateHost& host, const Clock& clock, std::filesystem::path dataDir,
                               ResourceSettings settings)
    : http_(http),
      downloads_(downloads),
      config_(config),
      host_(host),
      clock_(clock),
      dataDir_(std::move(dataDir)),
      settings_(std::move(settings)) {}

bool ResourceUpdate::DataUpdateWanted() const {
    std::lock_guard lock(mutex_);
    return dataUpdateWanted_;
}

std::unique_ptr<ByteArray> ResourceUpdate::TakeWantedFrame() {
    std::lock_guard lock(mutex_);
    // The frame is handed out once per prepared update. A second call gets null until PrepareFrame
    // sets the flag again.
    if (!dataUpdateWanted_) return nullptr;
    dataUpdateWanted_ = false;
    return std::move(frame_);
}

bool ResourceUpdate::Load() {
    // loadProblem_ is cleared first, so the message shown after a failure names only this load's
    // problem.
    loadProblem_.clear();
    return config_.LoadGameConfig(&loadProblem_);
}

bool ResourceUpdate::RestoreAndLoad() {
    // One rename: local.o is the previous file at once, never missing.
    std::error_code error;
    // On success, local_old.o no longer exists, so the next data update writes a fresh backup in
    // PrepareFrame.
    std::filesystem::rename(File(kPreviousData), File(kLocalData), error);
    if (error) {
        host_.Report("cannot put local_old.o back: " + error.message());
        return false;
    }
    return Load();
}

// ---- Start-up

void ResourceUpdate::LoadConfigAtStart() {
    const bool present = Exists(File(kLocalData));
    if (present && Load()) {
        // A local.o that loads makes any leftover backup unneeded.
        Remove(File(kPreviousData));
        return;
    }
    if (Exists(File(kPreviousData))) {
        // A local.o that is missing or fails to load, alongside a backup, marks an interrupted
        // update. The backup comes back and the update is closed as finished.
        if (RestoreAndLoad()) {
            FinishResourceUpdate();
        } else {
            host_.MessageBox(std::string(kResourceLoadFailed) + " " + loadProblem_);
        }
        return;
    }
    // A data folder that never had game data is not a failure: the resource
    // check brings it.
    if (!present) {
        host_.Report("no game data yet (local.o): it comes with the resource check");
        return;
    }
    host_.MessageBox(std::string(kResourceLoadFailed) + " " + loadProblem_);
}

// ---- The check

void ResourceUpdate::CheckResourceVersions() {
    {
        // checkMutex_ lets only one check run at a time. resourceCheckDone_ is set once the check
        // returns, whatever its outcome.
        std::lock_guard check(checkMutex_);
        RunCheck();
    }
    resourceCheckDone_ = true;
}

std::string ResourceUpdate::BaseAddress() {
    if (std::string site = SiteOf(host_.FirstAccountPageUrl()); !site.empty()) return site;
    return WithoutTrailingSlashes(settings_.gamePage);
}

void ResourceUpdate::RunCheck() {
    const std::string base = BaseAddress();
    if (base.empty()) {
        // Said once, as a line of the program's own (the window's notice box).
        if (!checkOffSaid_.exchange(true)) host_.Report(kResourceCheckOff);
        return;
    }
    // The decoded data of the last check is still awaited.
    if (resourceUpdatePending_) return;

    // Using the time in seconds as the query makes each request's address differ from those of
    // earlier seconds.
    const int64_t now = clock_.WallMs() / 1000;
    const HttpText script = http_.GetText(base + "/js/resource.js?time=" + std::to_string(now));
    if (!script.ok) {
        host_.Report("resource check: " + base + "/js/resource.js: " + http_.LastError());
        return;
    }
    const std::optional<PublishedVersions> published = ParseResourceScript(script.text);
    if (!published) {
        host_.Report("resource check: " + base + "/js/resource.js names no versions");
        return;
    }
    const UpdateVersions stored = host_.Versions();
    // Any difference counts, an older published version as well as a newer one, since the values
    // are compared with !=.
    const bool mainChanged = published->main != stored.mainMovie;
    const bool dataChanged = published->data != stored.data;
    if (!mainChanged && !dataChanged) return;

    const std::string root = CdnRoot(base);
    if (root.empty()) {
        host_.Report("resource check: no CDN root (config/conf_cdn.js, --cdn-root)");
        host_.MessageBox(kResourceUpdateFailed);
        return;
    }
    // The main movie goes first. When it causes a restart, the data is left for the check after
    // the restart.
    if (mainChanged && !UpdateMainMovie(root, published->mainText, published->main)) return;
    if (dataChanged) UpdateData(root, published->dataText, published->data);
}

std::string ResourceUpdate::CdnRoot(const std::string& base) {
    const int64_t now = clock_.WallMs() / 1000;
    const HttpText script = http_.GetText(base + "/config/conf_cdn.js?time=" + std::to_string(now));
    std::optional<std::string> root = script.ok ? ParseCdnRoot(script.text) : std::nullopt;
    // The CDN script's root is used when there is one; settings_.cdnRoot is used when the script
    // cannot be fetched or names none. The slash lets "Main.swf" and "resource/…" be appended
    // directly.
    std::string address = root ? *root : settings_.cdnRoot;
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

// False when the program restarts for the new movie: nothing more is done
// in this run.
bool ResourceUpdate::UpdateMainMovie(const std::string& root, const std::string& versionText,
                                     double version) {
    if (!downloads_.Run(int(DownloadMode::MainMovie), root + "Main.swf?" + versionText)) {
        host_.MessageBox(kResourceUpdateFailed);
        // A failed movie download still lets the data update run, hence true.
        return true;
    }
    host_.SetMainMovieVersion(version);
    // With no codec peer running, nothing has to restart to use the new movie, so the check goes
    // on to the data.
    if (!host_.CodecPeerRunning()) return true;
    host_.SaveVersions();
    host_.RestartProgram();
    return false;
}

void ResourceUpdate::UpdateData(const std::string& root, const std::string& versionText,
                                double version) {
    const std::string url = root + "resource/dynamicRes/localData.kqx?" + versionText;
    // PrepareFrame runs only after a successful download, and either failure shows the same
    // message.
    if (!downloads_.Run(int(DownloadMode::NewData), url) || !PrepareFrame(version)) {
        host_.MessageBox(kResourceUpdateFailed);
    }
}

bool ResourceUpdate::PrepareFrame(double version) {
    std::vector<uint8_t> resource;
    if (!ReadFile(File(kNewData), resource)) {
        host_.Report("cannot read local_new.o");
        return false;
    }
    std::unique_ptr<ByteArray> frame = BuildResourceFrame(kWindowOwnerId, resource);
    // local_new.o is removed as soon as its bytes are held in memory.
    Remove(File(kNewData));
    // The oldest good copy stays: a local_old.o left by an interrupted update
    // is older than a local.o that may be the interrupted one.
    std::string current;
    if (!Exists(File(kPreviousData)) && ReadWholeFile(File(kLocalData), current)) {
        if (std::string error = WriteFileAtomically(File(kPreviousData), current); !error.empty()) {
            host_.Report(error);
            return false;
        }
    }
    {
        std::lock_guard lock(mutex_);
        // All four fields change under one lock, so TakeWantedFrame never sees the flag set
        // without the frame.
        frame_ = std::move(frame);
        pendingDataVersion_ = version;
        dataUpdateWanted_ = true;
        // resourceUpdatePending_ makes RunCheck skip further checks until FinishResourceUpdate or
        // ResourceTimeout clears it.
        resourceUpdatePending_ = true;
    }
    host_.ArmResourceTimeout(kDecodeTimeoutMs);
    host_.MainLog(kResourceDecoding);
    return true;
}

// ---- The decoded resource

void ResourceUpdate::SwapDecodedResource() {
    // When the decoded local.o loads, the update is recorded first and only then is the no longer
    // needed backup removed.
    if (Load()) {
        FinishResourceUpdate();
        Remove(File(kPreviousData));
        return;
    }
    host_.Report("the decoded game data does not load; the previous local.o comes back");
    // Without a backup that restores, nothing is finished here and the update stays pending.
    if (Exists(File(kPreviousData)) && RestoreAndLoad()) FinishResourceUpdate();
}

void ResourceUpdate::ResourceTimeout() {
    host_.Report("the codec peer did not decode the game data within 60 s");
    const bool restored = Exists(File(kPreviousData)) && RestoreAndLoad();
    if (restored) {
        FinishResourceUpdate();
    } else {
        host_.MessageBox(kResourceUpdateFailed);
    }
    // The version counts as installed all the same, so that the same version
    // is not fetched again and again.
    double version = 0.0;
    {
        std::lock_guard lock(mutex_);
        version = pendingDataVersion_;
        // The frame is withdrawn, so a late TakeWantedFrame does not hand out data whose decode
        // timed out.
        dataUpdateWanted_ = false;
        frame_.reset();
    }
    host_.SetDataVersion(version);
    host_.SaveVersions();
    resourceUpdatePending_ = false;
}

void ResourceUpdate::FinishResourceUpdate() {
    double version = 0.0;
    {
        std::lock_guard lock(mutex_);
        // The version recorded is the one PrepareFrame stored in pendingDataVersion_.
        version = pendingDataVersion_;
    }
    host_.SetDataVersion(version);
    host_.SaveVersions();
    host_.MainLog(kResourceDecoded);
    // Killing the timeout and clearing the pending flag let the next check run again.
    host_.KillResourceTimeout();
    resourceUpdatePending_ = false;
}

}  // namespace wz3

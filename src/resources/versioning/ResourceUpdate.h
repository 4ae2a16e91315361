#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "protocol/ByteArray.h"

namespace wz3 {

class Clock;
class DownloadDialog;
class GameConfig;
class HttpClient;
class UpdateHost;

// Texts of the game resource update.
inline constexpr std::string_view kResourceUpdateFailed = "更新资源失败！";
inline constexpr std::string_view kResourceLoadFailed = "加载资源失败！";
inline constexpr std::string_view kResourceDecoding = "【正在解压资源，请不要关闭软件。。。】";
inline constexpr std::string_view kResourceDecoded = "【解压资源完成！】";
inline constexpr std::string_view kResourceCheckOff =
    "没有设置游戏页面地址(--game-page)，不检查游戏资源的更新";

// Where the game's own web side is, when the stored accounts do not say.
struct ResourceSettings {
    // The game page host (its "js/resource.js" and "config/conf_cdn.js").
    std::string gamePage;
    // The CDN root when "config/conf_cdn.js" names none (ends in "ver180/").
    std::string cdnRoot;
};

// The game's data resource and main movie kept at the versions the game
// publishes. A check compares the versions of "js/resource.js" with the
// stored ones and downloads what changed: the main movie into "r.r", the
// data resource into "local_new.o", which becomes a resource frame for the
// codec peer (queued by the application's timer 7). The decoded data comes
// back into "local.o" (the bridge writes it) and SwapDecodedResource loads
// it; the previous "local.o" is kept as "local_old.o" until the new one has
// loaded, and comes back when it does not load or when decoding is never
// answered (ResourceTimeout, timer 100).
//
// Every method runs on a worker thread of its own; the state is guarded by
// one lock. Files are swapped by rename, so "local.o" is always whole.
class ResourceUpdate {
  public:
    static constexpr int64_t kDecodeTimeoutMs = 60000;
    // The owner id of the main window in the resource frame.
    static constexpr uint32_t kWindowOwnerId = 0x57A3D100;

    ResourceUpdate(HttpClient& http, DownloadDialog& downloads, GameConfig& config,
                   UpdateHost& host, const Clock& clock, std::filesystem::path dataDir,
                   ResourceSettings settings);

    // Start-up: loads local.o, or the local_old.o an interrupted update left.
    void LoadConfigAtStart();
    // Why the last load of local.o failed (on the thread that loaded).
    const std::string& LoadProblem() const { return loadProblem_; }
    // Compares the published versions with the stored ones and fetches what
    // changed. Whatever it comes to, ResourceCheckDone() is true afterwards.
    void CheckResourceVersions();
    // The bridge has written the decoded resource to local.o.
    void SwapDecodedResource();
    // Timer 100: decoding was never answered.
    void ResourceTimeout();
    void FinishResourceUpdate();

    // Timer 7: the prepared resource frame, once (null when none is wanted).
    std::unique_ptr<ByteArray> TakeWantedFrame();

    // No game page is known: a check only says so (it is quick).
    bool CheckIsOff() { return BaseAddress().empty(); }

    bool ResourceCheckDone() const { return resourceCheckDone_.load(); }
    void ClearResourceCheckDone() { resourceCheckDone_ = false; }
    bool ResourceUpdatePending() const { return resourceUpdatePending_.load(); }
    bool DataUpdateWanted() const;

  private:
    // The game page host of this check; empty when none is known.
    std::string BaseAddress();
    void RunCheck();
    std::string CdnRoot(const std::string& base);
    bool UpdateMainMovie(const std::string& root, const std::string& versionText, double version);
    void UpdateData(const std::string& root, const std::string& versionText, double version);
    // local_new.o becomes the resource frame, local.o is kept as local_old.o.
    bool PrepareFrame(double version);
    // local_old.o back in place of local.o, then loaded.
    bool RestoreAndLoad();
    bool Load();
    std::filesystem::path File(std::string_view name) const { return dataDir_ / name; }

    HttpClient& http_;
    DownloadDialog& downloads_;
    GameConfig& config_;
    UpdateHost& host_;
    const Clock& clock_;
    const std::filesystem::path dataDir_;
    const ResourceSettings settings_;

    std::atomic<bool> resourceCheckDone_{false};
    std::atomic<bool> resourceUpdatePending_{false};
    std::atomic<bool> checkOffSaid_{false};
    mutable std::mutex mutex_;
    bool dataUpdateWanted_ = false;
    double pendingDataVersion_ = 0.0;
    std::unique_ptr<ByteArray> frame_;
    // One check at a time.
    std::mutex checkMutex_;
    std::string loadProblem_;
};

}  // namespace wz3

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/download/DownloadModes.h"
#include "resources/download/DownloadProgress.h"
#include "resources/update/Signature.h"

namespace wz3 {

class Clock;
class HttpClient;

// Shows a download: the window's progress dialog, or headless mode's lines.
// Called on the thread that runs the download.
class DownloadView {
  public:
    virtual ~DownloadView() = default;
    virtual void Opened(std::string_view title) = 0;
    virtual void Progress(std::string_view title, const DownloadTexts& texts) = 0;
    // An attempt failed and the next one starts ("获取文件失败，重复尝试...").
    virtual void Retrying(std::string_view title, std::string_view text) = 0;
    virtual void Closed(std::string_view title, bool ok) = 0;
};

// Where the download dialog writes.
struct DownloadTargets {
    // r.r, local_new.o and local.o.
    std::filesystem::path dataDir;
    // The running program (mode 1); empty: it is not replaced.
    std::filesystem::path executable;
    // The codec peer's program (mode 2); empty: it is not replaced.
    std::filesystem::path codecPeer;
};

struct DownloadDialogOptions {
    // The wait before the first attempt.
    int64_t startDelayMs = 2000;
    int attempts = 5;
    // The largest file a download can bring.
    size_t bufferBytes = 10485760;
    // Waits the given time; nothing: the thread sleeps.
    std::function<void(int64_t ms)> sleep;
};

// The message boxes of the download dialog.
inline constexpr std::string_view kRetryingText = "获取文件失败，重复尝试...";
inline constexpr std::string_view kDownloadFailedMessage = "获取下载链接出错！更新失败！";
inline constexpr std::string_view kBadSignatureMessage = "下载的文件没有通过签名检查，已拒绝更新！";

// The download dialog: fetches one file into memory with progress shown,
// trying up to five times, and writes it into place. Programs (modes 1 and
// 2) are written only when their signature (SignatureUrl) holds for the
// trusted key; a signature that does not hold ends the dialog at once and
// nothing is written. Every file is written whole or not at all.
//
// One dialog runs at a time in the process (the update lock): a second Run
// waits for the first to end. Run blocks its caller, a worker thread.
class DownloadDialog {
  public:
    DownloadDialog(HttpClient& http, const Clock& clock, DownloadTargets targets,
                   DownloadDialogOptions options = {});

    void SetView(DownloadView* view) { view_ = view; }
    void SetMessageBox(std::function<void(std::string_view text)> messageBox) {
        messageBox_ = std::move(messageBox);
    }
    // The program's own lines (why a file could not be written).
    void SetReport(std::function<void(std::string_view text)> report) {
        report_ = std::move(report);
    }
    void SetTrustedKey(std::optional<PublicKey> key) { trustedKey_ = key; }
    const DownloadTargets& targets() const { return targets_; }

    // True only when the file was written.
    bool Run(int mode, const std::string& url);

  private:
    bool Transfer(DownloadMode mode, const std::string& url, std::vector<uint8_t>& buffer,
                  size_t& size, std::vector<uint8_t>& signature);
    bool Write(DownloadMode mode, std::span<const uint8_t> bytes);
    void Sleep(int64_t ms) const;
    void MessageBox(std::string_view text) const;

    HttpClient& http_;
    const Clock& clock_;
    const DownloadTargets targets_;
    const DownloadDialogOptions options_;
    DownloadView* view_ = nullptr;
    std::function<void(std::string_view)> messageBox_;
    std::function<void(std::string_view)> report_;
    std::optional<PublicKey> trustedKey_;
};

}  // namespace wz3

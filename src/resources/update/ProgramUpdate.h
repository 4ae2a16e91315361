#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wz3 {

class DownloadDialog;
class HttpClient;
class UpdateHost;

inline constexpr std::string_view kHostedLinksFailed = "获取更新文件失败，请手动更新！";

struct ProgramUpdateSettings {
    // The maker's version page; empty: the program does not look for updates.
    std::string versionPage;
    // The file-hosting service: addresses that start with it are its pages,
    // whose download links are scraped (ResolveHostedLinks).
    std::string hostingBase;
};

// The program's own update: the maker's version page (tried five times) gives
// the announcement for the main window and the published versions of the
// codec peer and of the program. A newer codec peer is put in place for its
// next start; a newer program replaces the running one, which then hands over
// to it (UpdateHost::StartUpdatedProgram) once no game resource update is
// pending. Both are written only when their signature holds (DownloadDialog).
class ProgramUpdate {
  public:
    static constexpr int kPageAttempts = 5;
    static constexpr int64_t kBetweenUpdatesMs = 2000;
    static constexpr int64_t kPendingStepMs = 500;

    ProgramUpdate(HttpClient& http, DownloadDialog& downloads, UpdateHost& host,
                  ProgramUpdateSettings settings, std::function<bool()> resourceUpdatePending,
                  std::function<void(int64_t ms)> sleep = {});

    // On a worker thread of its own, at start-up and with timer 9.
    void CheckProgramUpdate();
    // A program of this version did not start and was put back: it is not
    // taken again.
    void RefuseProgramVersion(int32_t version) { refusedVersion_ = version; }

  private:
    // The download link for a published address: scraped from a hosting
    // page, else the address itself. Empty when it cannot be had.
    std::string DownloadLink(const std::string& address, bool program);
    void Sleep(int64_t ms) const;

    HttpClient& http_;
    DownloadDialog& downloads_;
    UpdateHost& host_;
    const ProgramUpdateSettings settings_;
    const std::function<bool()> resourceUpdatePending_;
    const std::function<void(int64_t)> sleep_;
    std::atomic<bool> offSaid_{false};
    std::atomic<int32_t> refusedVersion_{0};
};

}  // namespace wz3

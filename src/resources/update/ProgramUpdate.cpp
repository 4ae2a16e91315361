/*
 * Reads the maker's version page and brings the codec peer, then the program, up to the published
 * versions through DownloadDialog, reporting through UpdateHost. A newer program is written in
 * place first. The process then waits out any pending resource update and only afterwards hands
 * over. If the HTTP client is cancelled in the meantime, the previous program is put back.
 * offSaid_ and refusedVersion_ are atomics because the check runs on its own worker thread while
 * RefuseProgramVersion may be called from elsewhere.
 */
#include "resources/update/ProgramUpdate.h"

#include <chrono>
#include <thread>

#include "resources/UpdateHost.h"
#include "resources/download/DownloadDialog.h"
#include "resources/http/HttpClient.h"
#include "resources/update/ExecutableSwap.h"
#include "resources/update/HostedLinks.h"
#include "resources/update/VersionPage.h"

namespace wz3 {

ProgramUpdate::ProgramUpdate(HttpClient& http, DownloadDialog& downloads, UpdateHost& host,
                             ProgramUpdateSettings settings,
                             std::function<bool()> resourceUpdatePending,
                             std::function<void(int64_t)> sleep)
    : http_(http),
      downloads_(downloads),
      host_(host),
      settings_(std::move(settings)),
      resourceUpdatePending_(std::move(resourceUpdatePending)),
      sleep_(std::move(sleep)) {}

// An injected sleep function takes the wait's place; without one, the calling thread blocks for
// `ms`.
void ProgramUpdate::Sleep(int64_t ms) const {
    if (sleep_) {
        sleep_(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

std::string ProgramUpdate::DownloadLink(const std::string& address, bool program) {
    // Addresses outside the hosting service are downloaded as they stand. When no hosting base is
    // set, every address is.
    if (settings_.hostingBase.empty() || !address.starts_with(settings_.hostingBase))
        return address;
    const HostedLinks links = ResolveHostedLinks(http_, address, settings_.hostingBase);
    // `program` picks the wz3.exe link, otherwise the obj.o link. A failed scrape gives an empty
    // link, which the callers report with kHostedLinksFailed.
    return links.ok ? (program ? links.exeLink : links.objLink) : std::string();
}

void ProgramUpdate::CheckProgramUpdate() {
    if (settings_.versionPage.empty()) {
        // exchange makes the notice appear on the first check only, however often the check runs.
        if (!offSaid_.exchange(true))
            host_.Report("no version page set (--version-page): the program looks for no update");
        return;
    }
    HttpText page;
    // The page is tried up to kPageAttempts times, stopping early on success or when the client is
    // cancelled.
    for (int attempt = 0; attempt < kPageAttempts && !page.ok && !http_.Cancelled(); ++attempt)
        page = http_.GetText(settings_.versionPage);
    if (!page.ok) {
        host_.Report("version page: " + http_.LastError());
        return;
    }
    const VersionPage published = ParseVersionPage(page.text);
    if (published.announcement) host_.ShowAnnouncement(*published.announcement);

    const UpdateVersions own = host_.Versions();
    if (published.codecPeer && own.codecPeer < published.codecPeer->version) {
        if (downloads_.targets().codecPeer.empty()) {
            host_.Report(
                "a new codec peer is published, but the codec peer is not ours to replace");
        } else {
            const std::string link = DownloadLink(published.codecPeer->address, false);
            // A codec peer link that cannot be had ends the whole check, so the program update
            // waits for the next check.
            if (link.empty()) {
                host_.MessageBox(kHostedLinksFailed);
                return;
            }
            if (downloads_.Run(int(DownloadMode::CodecPeer), link)) {
                host_.SetCodecPeerVersion(published.codecPeer->version);
                host_.SaveVersions();
                host_.Report("codec peer updated to version " +
                             std::to_string(published.codecPeer->version));
            }
        }
    }
    Sleep(kBetweenUpdatesMs);

    // Only a strictly newer published program is taken; an equal or older one ends the check here.
    if (!published.program || own.program >= published.program->version) return;
    if (published.program->version == refusedVersion_) {
        host_.Report("program version " + std::to_string(published.program->version) +
                     " did not start before; it is not taken again");
        return;
    }
    const std::string link = DownloadLink(published.program->address, true);
    if (link.empty()) {
        host_.MessageBox(kHostedLinksFailed);
        return;
    }
    if (!downloads_.Run(int(DownloadMode::Program), link)) return;
    host_.Report("program version " + std::to_string(published.program->version) +
                 " is in place; starting it");
    host_.SaveVersions();
    // A game resource update under way ends first: its decoded data and
    // versions would be lost with the process.
    while (resourceUpdatePending_ && resourceUpdatePending_() && !http_.Cancelled())
        Sleep(kPendingStepMs);
    // The program is ending before it could hand over: a new program runs
    // only where the previous one can come back, so the previous one stays.
    if (http_.Cancelled()) {
        // The executable that DownloadDialog targets gets old.o back. A failed rename is reported
        // with the system's reason.
        const std::string error = RestoreExecutable(downloads_.targets().executable);
        host_.Report(error.empty() ? "the program ended before the update; it was undone" : error);
        return;
    }
    host_.StartUpdatedProgram(published.program->version);
}

}  // namespace wz3

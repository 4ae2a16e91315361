/*
 * Runs one download from start to finish on the calling thread. Run holds the process-wide update
 * lock, waits the start delay, and calls Transfer up to the set number of attempts. It then checks
 * program files against the signature, and Write puts the bytes in place. Transfer fetches the
 * file, and for programs its signature, into fixed buffers; Write picks the target by mode. Every
 * failure closes the view as failed and shows one message box.
 */
#include "resources/download/DownloadDialog.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "protocol/AtomicFile.h"
#include "resources/Bytes.h"
#include "resources/http/HttpClient.h"
#include "resources/update/ExecutableSwap.h"

namespace wz3 {

namespace {

// Only one download dialog exists at a time in the process.
std::mutex& UpdateLock() {
    // A function-local static, so the mutex exists before the first Run whatever the order of
    // static initialization.
    static std::mutex lock;
    return lock;
}

// The signature download is read into this many bytes; Transfer then shrinks the vector to what
// arrived.
constexpr size_t kSignatureBufferBytes = 256;
const AtomicWriteOptions kProgram{.ownerOnly = false, .executable = true};

bool IsProgram(DownloadMode mode) {
    return mode == DownloadMode::Program || mode == DownloadMode::CodecPeer;
}

}  // namespace

DownloadDialog::DownloadDialog(HttpClient& http, const Clock& clock, DownloadTargets targets,
                               DownloadDialogOptions options)
    : http_(http), clock_(clock), targets_(std::move(targets)), options_(std::move(options)) {}

bool DownloadDialog::Run(int modeNumber, const std::string& url) {
    std::lock_guard lock(UpdateLock());
    const DownloadMode mode = DownloadModeOf(modeNumber);
    const std::string_view title = DownloadTitle(mode);
    if (view_) view_->Opened(title);
    Sleep(options_.startDelayMs);

    std::vector<uint8_t> buffer(options_.bufferBytes);
    std::vector<uint8_t> signature;
    size_t size = 0;
    bool fetched = false;
    // The loop stops at the first fetched file or when the client reports cancellation. With five
    // attempts that all fail, Retrying is shown four times, before tries two to five.
    for (int attempt = 0; attempt < options_.attempts && !fetched; ++attempt) {
        if (attempt > 0 && view_) view_->Retrying(title, kRetryingText);
        fetched = Transfer(mode, url, buffer, size, signature);
        if (http_.Cancelled()) break;
    }
    if (!fetched) {
        if (view_) view_->Closed(title, false);
        MessageBox(kDownloadFailedMessage);
        return false;
    }
    const std::span<const uint8_t> bytes(buffer.data(), size);
    // With no key set this check fails, so no program is written without a signature check.
    if (IsProgram(mode) && !(trustedKey_ && SignatureHolds(*trustedKey_, bytes, signature))) {
        if (view_) view_->Closed(title, false);
        MessageBox(kBadSignatureMessage);
        return false;
    }
    const bool written = Write(mode, bytes);
    if (view_) view_->Closed(title, written);
    return written;
}

bool DownloadDialog::Transfer(DownloadMode mode, const std::string& url,
                              std::vector<uint8_t>& buffer, size_t& size,
                              std::vector<uint8_t>& signature) {
    DownloadProgress progress(clock_);
    const std::string_view title = DownloadTitle(mode);
    const HttpDownload got = http_.Download(url, buffer, [&](uint64_t total, uint64_t received) {
        if (std::optional<DownloadTexts> texts = progress.Report(total, received); texts && view_)
            view_->Progress(title, *texts);
    });
    if (!got.ok) return false;
    size = got.size;
    if (!IsProgram(mode)) return true;
    signature.assign(kSignatureBufferBytes, 0);
    const HttpDownload sig = http_.Download(SignatureUrl(url), signature);
    // A failed signature download leaves the vector empty and fails the attempt, so the whole file
    // is fetched again on the next try.
    signature.resize(sig.ok ? sig.size : 0);
    return sig.ok;
}

bool DownloadDialog::Write(DownloadMode mode, std::span<const uint8_t> bytes) {
    std::string error;
    switch (mode) {
        case DownloadMode::Program:
            error = targets_.executable.empty() ? "no program to replace"
                                                : ReplaceExecutable(targets_.executable, bytes);
            break;
        case DownloadMode::CodecPeer:
            error = targets_.codecPeer.empty()
                        ? "no codec peer program to replace"
                        : WriteFileAtomically(targets_.codecPeer, BytesText(bytes), kProgram);
            break;
        default:
            error =
                WriteFileAtomically(targets_.dataDir / std::string(DownloadFileName(mode)),
                                        BytesText(bytes));
            break;
    }
    if (error.empty()) return true;
    if (report_) report_(error);
    MessageBox(kDownloadFailedMessage);
    return false;
}

void DownloadDialog::Sleep(int64_t ms) const {
    // Zero or negative delays return at once; the sleep option lets callers replace the real wait.
    if (ms <= 0) return;
    if (options_.sleep) {
        options_.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void DownloadDialog::MessageBox(std::string_view text) const {
    if (messageBox_) messageBox_(text);
}

}  // namespace wz3

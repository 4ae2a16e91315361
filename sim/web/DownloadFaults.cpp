/*
 * Keeps queues of deliberate download failures by file kind, plus a shared queue under the empty
 * key for any kind. Serve takes one queued fault per download. Its content provider stops at half
 * the body for Cut and Stall, and a stalled provider waits on released_ until ReleaseStalls or the
 * time limit.
 */
#include "web/DownloadFaults.h"

#include <chrono>

namespace wz3::sim {

std::optional<FileKind> FileKindFromText(const std::string& text) {
    if (text == "main") return FileKind::MainMovie;
    if (text == "data") return FileKind::GameData;
    if (text == "program") return FileKind::Program;
    if (text == "peer") return FileKind::CodecPeer;
    return std::nullopt;
}

std::optional<FaultMode> FaultModeFromText(const std::string& text) {
    if (text == "error") return FaultMode::Error;
    if (text == "cut") return FaultMode::Cut;
    if (text == "stall") return FaultMode::Stall;
    return std::nullopt;
}

void DownloadFaults::Add(std::optional<FileKind> kind, FaultMode mode, int count) {
    std::lock_guard lock(mutex_);
    // Adding faults rearms stalls after an earlier ReleaseStalls. A count of zero or less queues
    // nothing.
    releasing_ = false;
    for (int i = 0; i < count; ++i) due_[kind].push_back(mode);
}

void DownloadFaults::Clear() {
    std::lock_guard lock(mutex_);
    due_.clear();
}

std::optional<FaultMode> DownloadFaults::Take(FileKind kind) {
    std::lock_guard lock(mutex_);
    for (const std::optional<FileKind> key :
         {std::optional<FileKind>(kind), std::optional<FileKind>()}) {
        auto it = due_.find(key);
        if (it == due_.end() || it->second.empty()) continue;
        const FaultMode mode = it->second.front();
        it->second.pop_front();
        return mode;
    }
    return std::nullopt;
}

void DownloadFaults::ReleaseStalls() {
    std::lock_guard lock(mutex_);
    releasing_ = true;
    released_.notify_all();
}

void DownloadFaults::Serve(FileKind kind, std::shared_ptr<const std::vector<uint8_t>> bytes,
                           const std::string& contentType, httplib::Response& response) {
    const std::optional<FaultMode> fault = Take(kind);
    if (fault == FaultMode::Error) {
        response.status = 500;
        response.set_content("the file is not available", "text/plain");
        return;
    }
    // For the 49152-byte main movie, half is 24576. With a fault, chunks are clipped to end there,
    // and the first call at or past that offset ends the body.
    const size_t half = bytes->size() / 2;
    response.set_content_provider(
        bytes->size(), contentType,
        [this, bytes, fault, half](size_t offset, size_t length, httplib::DataSink& sink) {
            if (!fault || offset < half) {
                const size_t end = fault ? std::min(offset + length, half) : offset + length;
                sink.write(reinterpret_cast<const char*>(bytes->data()) + offset, end - offset);
                return true;
            }
            if (fault == FaultMode::Stall) {
                std::unique_lock lock(mutex_);
                // wait_for gives up mutex_ while it waits, so Take, Add and ReleaseStalls can run
                // meanwhile.
                released_.wait_for(lock, std::chrono::seconds(kLongestStallSeconds),
                                   [this] { return releasing_; });
            }
            return false;  // the connection closes short of the announced length
        });
}

}  // namespace wz3::sim

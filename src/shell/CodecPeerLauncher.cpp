/*
 * Launches and supervises the codec peer from a command, passing the port as its last argument.
 * Start records the port and that the peer is wanted, Restart replaces the peer only while it is
 * wanted, and Stop ends it. Each of these holds the launcher's lock while ChildProcess spawns or
 * reaps, so a stop can hold that lock for the whole grace time.
 */
#include "shell/CodecPeerLauncher.h"

#include <unistd.h>

#include <system_error>

#include "shell/OwnExecutable.h"

namespace wz3 {

namespace {

constexpr int kGraceMs = 2000;

}  // namespace

CodecPeerLauncher::CodecPeerLauncher(std::vector<std::string> command)
    : command_(std::move(command)) {}

CodecPeerLauncher::~CodecPeerLauncher() {
    Stop();
}

std::vector<std::string> CodecPeerLauncher::DefaultCommand() {
    return {(ExecutableFolder() / "wz3-codec").string()};
}

std::vector<std::string> CodecPeerLauncher::SplitCommand(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && quote != '\'') {
            current += text[++i];
            inWord = true;
        } else if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                current += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) parts.push_back(std::move(current));
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) parts.push_back(std::move(current));
    return parts;
}

std::string CodecPeerLauncher::Start(uint16_t port) {
    std::lock_guard lock(mutex_);
    port_ = port;
    wanted_ = true;
    // Port and wanted are recorded even when nothing starts, for a later Restart. An empty command
    // starts nothing and reports no error.
    if (command_.empty()) return {};
    if (child_.Running()) return {};
    return StartLocked();
}

std::string CodecPeerLauncher::Restart() {
    std::lock_guard lock(mutex_);
    if (!wanted_ || command_.empty()) return {};
    child_.Terminate(kGraceMs);
    return StartLocked();
}

void CodecPeerLauncher::Stop() {
    std::lock_guard lock(mutex_);
    wanted_ = false;
    child_.Terminate(kGraceMs);
}

pid_t CodecPeerLauncher::pid() const {
    return child_.pid();
}

int CodecPeerLauncher::starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

std::optional<int> CodecPeerLauncher::ExitStatus() {
    std::lock_guard lock(mutex_);
    if (starts_ == 0) return std::nullopt;
    // A zero timeout checks once; nothing is returned while the peer runs.
    return child_.WaitExit(0);
}

std::string CodecPeerLauncher::CommandLine() const {
    std::string line;
    // Joined with spaces and no quoting, so parts that contain spaces do not split back the same.
    for (const std::string& part : command_) line += (line.empty() ? "" : " ") + part;
    return line;
}

std::string CodecPeerLauncher::StartLocked() {
    std::vector<std::string> argv = command_;
    argv.push_back(std::to_string(port_));
    std::string error = child_.Start(argv);
    // Only successful spawns are counted.
    if (error.empty()) ++starts_;
    return error;
}

}  // namespace wz3

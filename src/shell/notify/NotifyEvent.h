#pragma once

#include <string>
#include <string_view>

namespace wz3 {

// What a notification tells the user about. The values are the settings
// file's and the rate limit's keys; keep them when adding kinds.
enum class NotifyKind {
    // An account lost its connection and was not back within the set time.
    Disconnected,
    // The game refused an account's login key: it needs a new login capture.
    KeyRefused,
    // The program crashed and started again.
    CrashRestart,
    // A game resource or program update succeeded or failed.
    Update,
    // One account's gains and costs of a day.
    DailyDigest,
    // A known game reply changed its shape.
    ProtocolDrift,
    // "发送测试通知": the channels are tried from the settings page.
    Test,
};

// One notification: the kind, the account it is about ("username(server)"
// or the character's name; empty for the program as a whole) and what
// happened in the program's words.
struct NotifyEvent {
    NotifyKind kind = NotifyKind::Test;
    std::string account;
    std::string text;
};

// The kind's key: "disconnect", "key-refused", "crash-restart", "update",
// "daily-digest", "protocol-drift", "test" (the template's {kind}).
std::string_view NotifyKindKey(NotifyKind kind);
// The kind as the user reads it (the template's {event}), e.g. "断线未恢复".
std::string_view NotifyKindTitle(NotifyKind kind);

}  // namespace wz3

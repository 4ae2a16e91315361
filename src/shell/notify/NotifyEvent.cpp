/*
 * Maps each notification kind to its fixed key, used as the template's {kind}, and to its title as
 * the reader sees it.
 */
#include "shell/notify/NotifyEvent.h"

namespace wz3 {

// The same strings appear as the event keys in the settings file's flag table, so the two must
// stay in step.
std::string_view NotifyKindKey(NotifyKind kind) {
    switch (kind) {
        case NotifyKind::Disconnected:
            return "disconnect";
        case NotifyKind::KeyRefused:
            return "key-refused";
        case NotifyKind::CrashRestart:
            return "crash-restart";
        case NotifyKind::Update:
            return "update";
        case NotifyKind::DailyDigest:
            return "daily-digest";
        case NotifyKind::ProtocolDrift:
            return "protocol-drift";
        case NotifyKind::Test:
            return "test";
    }
    // Reached only for a value outside the enum's list; it falls back to the test key.
    return "test";
}

std::string_view NotifyKindTitle(NotifyKind kind) {
    switch (kind) {
        case NotifyKind::Disconnected:
            return "断线未恢复";
        case NotifyKind::KeyRefused:
            return "登录key被拒绝";
        case NotifyKind::CrashRestart:
            return "软件异常重启";
        case NotifyKind::Update:
            return "更新";
        case NotifyKind::DailyDigest:
            return "每日汇总";
        case NotifyKind::ProtocolDrift:
            return "协议变化";
        case NotifyKind::Test:
            return "测试通知";
    }
    // Same fallback as the key: an unlisted value reads as a test.
    return "测试通知";
}

}  // namespace wz3

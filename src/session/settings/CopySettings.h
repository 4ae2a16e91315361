#pragma once

#include "session/settings/AccountDocumentOwner.h"

#include <span>
#include <string>
#include <string_view>

namespace wz3 {

// One account as the copy drop-downs list it: its display name ("%s(%s)",
// character name and server) and the owner of its document.
struct SettingsCopyAccount {
    std::string displayName;
    AccountDocumentOwner* owner = nullptr;
};

// A drop-down's selection: the index of the chosen entry (-1: none) and its text.
struct SettingsCopyChoice {
    int index = -1;
    std::string text;
};

enum class SettingsCopyOutcome {
    NoSource,     // "请先选择一个源帐号！"
    NoTarget,     // "请先选择一个目标帐号！"
    SameAccount,  // "源帐号和目标帐号不能是同一个帐号！"
    Copied,       // "克隆成功！"
    NotFound,     // "克隆失败！"
};

// The text of the notice that reports an outcome.
std::string_view SettingsCopyMessage(SettingsCopyOutcome outcome);

// "确认复制": replaces the target's whole "set" (every group, the day
// counters and the two plain keys) with a copy of the source's. The three
// refusals are checked first, in order; then both accounts are looked up by
// display name among `accounts`. The page refreshes from the shown account
// afterwards.
SettingsCopyOutcome CopySettings(std::span<const SettingsCopyAccount> accounts,
                                 const SettingsCopyChoice& source,
                                 const SettingsCopyChoice& target);

}  // namespace wz3

/*
 * Copies one account's "set" over another's after checking the two drop-down choices, and maps
 * each outcome to the notice the page shows. CopySettings finds both document owners by display
 * name, reads the source through its stored-document view, then writes the target through its
 * account-document view.
 */
#include "session/settings/CopySettings.h"

#include <json/value.h>

namespace wz3 {

namespace {

// Returns the first entry that has an owner and an exactly matching name; entries without an owner
// are skipped, and with duplicate names the earlier entry wins.
AccountDocumentOwner* FindByDisplayName(std::span<const SettingsCopyAccount> accounts,
                                        const std::string& name) {
    for (const SettingsCopyAccount& account : accounts)
        if (account.owner && account.displayName == name) return account.owner;
    return nullptr;
}

}  // namespace

std::string_view SettingsCopyMessage(SettingsCopyOutcome outcome) {
    switch (outcome) {
        case SettingsCopyOutcome::NoSource:
            return "请先选择一个源帐号！";
        case SettingsCopyOutcome::NoTarget:
            return "请先选择一个目标帐号！";
        case SettingsCopyOutcome::SameAccount:
            return "源帐号和目标帐号不能是同一个帐号！";
        case SettingsCopyOutcome::Copied:
            return "克隆成功！";
        case SettingsCopyOutcome::NotFound:
            return "克隆失败！";
    }
    return {};
}

SettingsCopyOutcome CopySettings(std::span<const SettingsCopyAccount> accounts,
                                 const SettingsCopyChoice& source,
                                 const SettingsCopyChoice& target) {
    // Checked in this order, so with neither choice made the result is NoSource; any negative
    // index counts as no choice.
    if (source.index < 0) return SettingsCopyOutcome::NoSource;
    if (target.index < 0) return SettingsCopyOutcome::NoTarget;
    // Only indices are compared; two entries with the same text pass here and may resolve to one
    // owner below.
    if (source.index == target.index) return SettingsCopyOutcome::SameAccount;

    AccountDocumentOwner* from = FindByDisplayName(accounts, source.text);
    AccountDocumentOwner* to = FindByDisplayName(accounts, target.text);
    if (!from || !to) return SettingsCopyOutcome::NotFound;

    // One lock at a time: the two entries may name the same session when two
    // accounts share a display name. "set" whole, as the store has it: with
    // the chat log its session keeps aside.
    Json::Value settings;
    // "set" is copied into a local before the target is touched, so neither lock is held while the
    // other is taken.
    from->WithStoredDocument([&](Json::Value& document) {
        if (document.isObject() && document.isMember("set")) settings = document["set"];
    });
    to->WithAccountDocument([&](Json::Value& document) {
        // A null or non-object target document becomes an empty object before "set" is assigned.
        if (!document.isObject()) document = Json::Value(Json::objectValue);
        document["set"] = settings;
    });
    return SettingsCopyOutcome::Copied;
}

}  // namespace wz3

/*
 * Reads, writes, loads and saves the notification settings file as JSON. The kEventFlags and
 * kNumbers tables, through member pointers, give the keys for both parsing and writing.
 * ParseNotifySettings fills a fresh NotifySettings and assigns it only when every member checks
 * out. LoadNotifySettings reads the file and tightens its permissions when it parses; otherwise it
 * moves the file aside and falls back to defaults. SaveNotifySettings writes atomically for the
 * owner only.
 */
#include "shell/notify/NotifySettings.h"

#include <json/value.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "protocol/AtomicFile.h"
#include "protocol/Clock.h"
#include "protocol/Json.h"

namespace wz3 {

namespace fs = std::filesystem;

namespace {

// The settings file is small: anything much larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

// Ties a key under "events" to the bool member it reads and writes.
struct Flag {
    const char* key;
    bool NotifySettings::*member;
};
constexpr Flag kEventFlags[] = {
    {"disconnect", &NotifySettings::disconnect},
    {"key-refused", &NotifySettings::keyRefused},
    {"crash-restart", &NotifySettings::crashRestart},
    {"update", &NotifySettings::update},
    {"daily-digest", &NotifySettings::dailyDigest},
    {"protocol-drift", &NotifySettings::protocolDrift},
};

// `least` is the smallest value accepted; the upper bound is fixed in the parser.
struct Number {
    const char* key;
    int NotifySettings::*member;
    int least;
};
constexpr Number kNumbers[] = {
    {"disconnectMinutes", &NotifySettings::disconnectMinutes, 1},
    {"repeatMinutes", &NotifySettings::repeatMinutes, 0},
    {"burst", &NotifySettings::burst, 1},
    {"refillSeconds", &NotifySettings::refillSeconds, 1},
};

// Reads member `key` of `object` into `out` when present; false (with the
// problem named) when it has the wrong type.
bool ReadText(const Json::Value& object, const char* key, std::string& out, std::string& problem) {
    // A missing key leaves `out` as it was, so absent members keep their defaults.
    if (!object.isMember(key)) return true;
    if (!object[key].isString()) {
        problem = std::string("\"") + key + "\" is not a text";
        return false;
    }
    out = object[key].asString();
    return true;
}

bool ReadFlag(const Json::Value& object, const char* key, bool& out, std::string& problem) {
    if (!object.isMember(key)) return true;
    if (!object[key].isBool()) {
        problem = std::string("\"") + key + "\" is not true or false";
        return false;
    }
    out = object[key].asBool();
    return true;
}

bool ReadObject(const Json::Value& root, const char* key, const Json::Value*& out,
                std::string& problem) {
    // On return, null means absent or wrong; it is set first so a failure leaves no stale pointer.
    out = nullptr;
    if (!root.isMember(key)) return true;
    if (!root[key].isObject()) {
        problem = std::string("\"") + key + "\" is not an object";
        return false;
    }
    out = &root[key];
    return true;
}

bool ReadWebhook(const Json::Value& object, WebhookChannelSettings& webhook, std::string& problem) {
    // && stops at the first bad member, leaving `problem` naming it.
    return ReadFlag(object, "enabled", webhook.enabled, problem) &&
           ReadText(object, "url", webhook.url, problem) &&
           ReadText(object, "template", webhook.bodyTemplate, problem);
}

bool ReadMail(const Json::Value& object, MailChannelSettings& mail, std::string& problem) {
    return ReadFlag(object, "enabled", mail.enabled, problem) &&
           ReadText(object, "url", mail.url, problem) &&
           ReadText(object, "user", mail.user, problem) &&
           ReadText(object, "password", mail.password, problem) &&
           ReadText(object, "from", mail.from, problem) && ReadText(object, "to", mail.to, problem);
}

// "notify.json.broken-20260101-083000", with "-2", "-3", ... when taken.
fs::path FreeBrokenName(const fs::path& file, const Clock& clock) {
    const std::tm now = clock.LocalTime(std::time_t(clock.WallMs() / 1000));
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const std::string base = file.filename().string() + ".broken-" + stamp;
    fs::path candidate = file.parent_path() / base;
    std::error_code ignored;
    // symlink_status makes a dangling link still count as taken. The first clash tries "-2", then
    // "-3", and so on.
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ignored)); ++n)
        candidate = file.parent_path() / (base + "-" + std::to_string(n));
    return candidate;
}

}  // namespace

bool ParseNotifySettings(std::string_view text, NotifySettings& settings, std::string& problem) {
    const Json::Value root = ParseJson(text);
    if (!root.isObject()) {
        problem = "it is not a JSON object";
        return false;
    }
    // Starting from defaults, a file that sets only some keys gets the defaults for the rest, and
    // `settings` is untouched on any failure.
    NotifySettings read;
    for (const Number& number : kNumbers) {
        if (!root.isMember(number.key)) continue;
        const Json::Value& value = root[number.key];
        // The range is least..1000000, so asInt below cannot overflow. For example, burst 0 is
        // refused because its least is 1.
        if (!value.isIntegral() || value.asInt64() < number.least || value.asInt64() > 1000000) {
            problem = std::string("\"") + number.key + "\" is not a whole number from " +
                      std::to_string(number.least);
            return false;
        }
        read.*number.member = value.asInt();
    }
    const Json::Value* events = nullptr;
    const Json::Value* webhook = nullptr;
    const Json::Value* mail = nullptr;
    if (!ReadObject(root, "events", events, problem) ||
        !ReadObject(root, "webhook", webhook, problem) || !ReadObject(root, "mail", mail, problem))
        return false;
    if (events) {
        for (const Flag& flag : kEventFlags)
            if (!ReadFlag(*events, flag.key, read.*flag.member, problem)) return false;
    }
    if (webhook && !ReadWebhook(*webhook, read.webhook, problem)) return false;
    if (mail && !ReadMail(*mail, read.mail, problem)) return false;
    settings = std::move(read);
    return true;
}

std::string NotifySettingsJson(const NotifySettings& settings) {
    Json::Value root(Json::objectValue);
    // The same tables supply the keys, so what is written parses back under the same names.
    for (const Number& number : kNumbers) root[number.key] = settings.*number.member;
    Json::Value& events = root["events"];
    for (const Flag& flag : kEventFlags) events[flag.key] = settings.*flag.member;
    Json::Value& webhook = root["webhook"];
    webhook["enabled"] = settings.webhook.enabled;
    webhook["url"] = settings.webhook.url;
    webhook["template"] = settings.webhook.bodyTemplate;
    Json::Value& mail = root["mail"];
    mail["enabled"] = settings.mail.enabled;
    mail["url"] = settings.mail.url;
    mail["user"] = settings.mail.user;
    mail["password"] = settings.mail.password;
    mail["from"] = settings.mail.from;
    mail["to"] = settings.mail.to;
    return JsonStyled(root);
}

LoadedNotifySettings LoadNotifySettings(const fs::path& dataDir, const Clock& clock) {
    LoadedNotifySettings loaded;
    const fs::path file = dataDir / kNotifySettingsFile;
    std::error_code error;
    // A missing file is not a problem: the defaults come back with no message.
    if (!fs::exists(fs::symlink_status(file, error))) return loaded;

    std::string why;
    const std::uintmax_t size = fs::file_size(file, error);
    // Files over 1 MiB are refused before reading.
    if (error || size > kMaxFileBytes) {
        why = error ? error.message() : "it is too large";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that could not be opened leaves the stream failed.
        if (!in) {
            why = "it cannot be read";
        } else {
            // A parse failure fills `why` and leaves loaded.settings as it was.
            ParseNotifySettings(text.str(), loaded.settings, why);
        }
    }
    if (why.empty()) {
        // A file put here by hand with the usual 0644 would show the mail
        // password to every user of the machine.
        fs::permissions(file, fs::perms::group_all | fs::perms::others_all,
                        fs::perm_options::remove, error);
        return loaded;
    }

    // Reset explicitly so that a broken file always yields the defaults.
    loaded.settings = NotifySettings{};
    const fs::path aside = FreeBrokenName(file, clock);
    fs::rename(file, aside, error);
    loaded.problem =
        std::string("the notification settings ") + file.string() + " cannot be used (" + why + ")";
    // If the rename fails, the file stays in place, movedAside stays empty, and the problem says
    // why.
    if (error) {
        loaded.problem += "; it cannot be moved aside: " + error.message();
    } else {
        loaded.movedAside = aside;
        loaded.problem += "; moved aside to " + aside.string();
    }
    return loaded;
}

std::string SaveNotifySettings(const fs::path& dataDir, const NotifySettings& settings) {
    AtomicWriteOptions options;
    // ownerOnly keeps the saved password from other users of the machine, as the load does for
    // files placed by hand.
    options.ownerOnly = true;
    return WriteFileAtomically(dataDir / kNotifySettingsFile, NotifySettingsJson(settings),
                               options);
}

}  // namespace wz3

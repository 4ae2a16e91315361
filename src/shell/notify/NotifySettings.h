#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wz3 {

class Clock;

// The file in the data folder that holds the notification channels. It
// holds a mail password and webhook addresses that carry tokens: it is
// written readable by its owner only.
inline constexpr const char* kNotifySettingsFile = "notify.json";

// A JSON POST to a chat bot or push service. `bodyTemplate` is the body with
// placeholders ({event}, {kind}, {account}, {text}, {time}); the URL often
// carries the service's token.
struct WebhookChannelSettings {
    bool enabled = false;
    std::string url;
    std::string bodyTemplate = kDefaultBodyTemplate;
    static constexpr const char* kDefaultBodyTemplate =
        R"({"event":"{kind}","title":"{event}","account":"{account}","text":"{text}","time":"{time}"})";
};

// Mail through an SMTP server: "smtp://host:587" (upgraded with STARTTLS
// when the server offers it) or "smtps://host:465".
struct MailChannelSettings {
    bool enabled = false;
    std::string url;
    std::string user;
    std::string password;
    std::string from;
    // One or more addresses, separated by commas or semicolons.
    std::string to;
};

struct NotifySettings {
    WebhookChannelSettings webhook;
    MailChannelSettings mail;
    // A lost connection is told when the account is not back within this.
    int disconnectMinutes = 10;
    // The same notice goes out at most once within this (see Notifier).
    int repeatMinutes = 10;
    // Each channel sends at most `burst` notices at once and then one more
    // every `refillSeconds`: a storm of events never floods a chat.
    int burst = 5;
    int refillSeconds = 60;
    // Which kinds are sent (the file's "events", by the kinds' keys).
    bool disconnect = true;
    bool keyRefused = true;
    bool crashRestart = true;
    bool update = true;
    bool dailyDigest = true;
    bool protocolDrift = true;

    bool AnyChannel() const { return webhook.enabled || mail.enabled; }
};

struct LoadedNotifySettings {
    NotifySettings settings;
    // What was wrong with the file; empty when it was fine or absent.
    std::string problem;
    // Where a file that could not be used was moved, so that a hand-edited
    // file is never overwritten by the next save.
    std::filesystem::path movedAside;
};

// Reads kNotifySettingsFile of `dataDir`. A missing file gives the
// defaults (no channel on). A file that is no JSON object, or whose members
// have the wrong types, is moved aside to "notify.json.broken-<local time>"
// and the defaults are used.
LoadedNotifySettings LoadNotifySettings(const std::filesystem::path& dataDir, const Clock& clock);

// Writes the settings atomically, owner-only (0600). Returns what went
// wrong, empty on success (the old file is then untouched).
std::string SaveNotifySettings(const std::filesystem::path& dataDir,
                               const NotifySettings& settings);

// The settings as the file holds them, and back; `problem` tells the first
// member of the wrong type.
std::string NotifySettingsJson(const NotifySettings& settings);
bool ParseNotifySettings(std::string_view text, NotifySettings& settings, std::string& problem);

}  // namespace wz3

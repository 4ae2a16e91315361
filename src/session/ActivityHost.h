#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "session/ActivityKind.h"
#include "session/ServerClock.h"

namespace wz3 {

class DocumentPart;

// How a request is queued: sent `delayMs` from now at the earliest, with a tag
// that its reply carries back, and whether a request of the same code still
// queued stays beside it (`allowDuplicate`) or is overwritten in place.
struct RequestOptions {
    int64_t delayMs = 0;
    std::string tag = {};
    bool allowDuplicate = false;
};

// The login state (`loginState`): what the account's connection has reached.
enum class LoginState : int32_t {
    LoggedOut = 0,
    LoggingIn = 1,
    LoggedIn = 2,
    Running = 3,  // the automation runs ("挂机中")
};

// What an activity may do with its session, and nothing more: queue and drop
// requests, arm and disarm its timers, write log lines, read and change the
// settings and the player state, and look at or move the busy state. The
// session implements it; a test can hand an activity a small fake.
class ActivityHost {
  public:
    virtual ~ActivityHost() = default;

    // Queues a request (it is sent by a later pump pass, never at once). The
    // code is "module_action".
    virtual void SendRequest(std::string_view code, std::string body,
                             RequestOptions options = {}) = 0;
    virtual void SendRequest(int32_t module, int32_t action, std::string body,
                             RequestOptions options = {}) = 0;
    virtual void DropQueuedRequests(int32_t module, int32_t action) = 0;
    // Drops every queued request of a module (leaving an activity).
    virtual void DropQueuedModule(int32_t module) = 0;

    // True when the entry is new; an armed id is moved in place.
    virtual bool ArmTimer(int32_t timerId, int64_t delayMs, std::string param = {}) = 0;
    // Arms an id for a clock time of the server's day ("21:30", "05:10:30");
    // a time passed by more than `graceSeconds` arms nothing.
    virtual void ArmTimerAt(int32_t timerId, std::string_view clockText, std::string param,
                            int graceSeconds) = 0;
    virtual bool DisarmTimer(int32_t timerId) = 0;

    virtual void AddLog(std::string_view text) = 0;

    // The account document; "set" holds the settings groups. Jobs and
    // handlers run holding the session's lock and use it directly.
    virtual Json::Value& Document() = 0;
    // Runs `use` with the document under the session's lock: how another
    // session's thread touches it (a group handing what it learned to the
    // accounts of its game server).
    virtual void WithAccountDocument(const std::function<void(Json::Value&)>& use) = 0;
    virtual Json::Value& Settings() = 0;
    // A part of the document that a group keeps beside it from now on: it
    // takes over what the document holds there, and again from any document
    // put in from outside, and is put back for the store's write. The part
    // lives as long as the group.
    virtual void KeepAside(DocumentPart& part) = 0;
    virtual Json::Value& PlayerField(int index) = 0;
    virtual Json::Value& PlayerSection(int index) = 0;
    // Sets a player field and redraws the status line that shows it.
    virtual void SetPlayerField(int index, Json::Value value) = 0;
    virtual void UpdateStatus(int index) = 0;
    // Adds to the day statistics "total".<today>.<name>.<kind> ("Rewards" or "Costs").
    virtual void AddDayTotal(const std::string& name, const char* kind, int64_t amount) = 0;

    virtual wz3::LoginState LoginState() const = 0;
    virtual ActivityKind CurrentActivity() const = 0;
    virtual void SetCurrentActivity(ActivityKind activity) = 0;
    // Ends whatever the account takes part in and moves the chain on.
    virtual void LeaveActivity() = 0;
    virtual const ServerClock& Server() const = 0;
};

}  // namespace wz3

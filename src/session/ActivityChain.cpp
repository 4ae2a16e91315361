#include "session/ActivityChain.h"

#include "protocol/Json.h"
#include "session/ActivityHost.h"

namespace wz3 {

namespace {

// What a window check logs when it throws, by position; positions without a
// text of their own leave the report to the watcher's guard.
constexpr const char* kCheckFailures[kChainPositions] = {
    "【01发生异常！】",
    "【02发生异常！】",
    "【04发生异常！】",
    "【05发生异常！】",
    "【06发生异常！】",
    "【07发生异常！】",
    "【08发生异常！】",
    nullptr,
    nullptr,
    "【03发生异常！】",
};

bool InChain(int32_t position) {
    return position >= 0 && position < kChainPositions;
}

// The player's home map as the map move writes it: text stays text, a number
// is written in decimal.
std::string HomeMapText(const Json::Value& mapId) {
    if (mapId.isString()) return mapId.asString();
    return std::to_string(AsInt(mapId));
}

}  // namespace

ActivityChain::ActivityChain(ActivityHost& host, std::function<void()> changed)
    : host_(host), changed_(std::move(changed)) {}

bool ActivityChain::RegisterWindowCheck(int32_t position, Step check) {
    if (!InChain(position) || !check || checks_[size_t(position)]) return false;
    checks_[size_t(position)] = std::move(check);
    return true;
}

bool ActivityChain::RegisterLeaveStep(int32_t activity, Step step) {
    if (!InChain(activity) || !step || leaveSteps_[size_t(activity)]) return false;
    leaveSteps_[size_t(activity)] = std::move(step);
    return true;
}

bool ActivityChain::RegisterIdleStep(Step restoreDefaultFormation) {
    if (!restoreDefaultFormation || idleStep_) return false;
    idleStep_ = std::move(restoreDefaultFormation);
    return true;
}

void ActivityChain::SetCurrent(int32_t activity) {
    if (current_.exchange(activity) != activity && changed_) changed_();
}

void ActivityChain::Reset() {
    current_ = kIdle;
    lastSeen_ = kIdle;
}

bool ActivityChain::Watch() {
    if (!Changed()) return false;
    lastSeen_ = Current();
    ResumeChain();
    host_.UpdateStatus(10);
    return true;
}

void ActivityChain::ResumeChain() {
    const int32_t position = Current();
    if (!InChain(position)) {
        // Idle however the restore ends: a session left busy would never run
        // its dungeon or task jobs again.
        try {
            if (idleStep_) idleStep_();
        } catch (...) {
            current_ = kIdle;
            lastSeen_ = kIdle;
            throw;
        }
        current_ = kIdle;
        lastSeen_ = kIdle;
        return;
    }
    const Step& check = checks_[size_t(position)];
    if (!check) {
        Advance();
        return;
    }
    try {
        check();
    } catch (...) {
        Advance();
        if (!kCheckFailures[position]) throw;
        host_.AddLog(kCheckFailures[position]);
    }
}

void ActivityChain::LeaveActivity() {
    const int32_t activity = Current();
    const int32_t module = ActivityModule(activity);
    if (module >= 0) host_.DropQueuedModule(module);
    if (InChain(activity) && leaveSteps_[size_t(activity)]) leaveSteps_[size_t(activity)]();
    if (activity == int32_t(ActivityKind::SingleLane)) host_.SendRequest("35_8", "", 0, "", true);

    Json::Value move(Json::objectValue);
    move["mapId"] = HomeMapText(host_.PlayerField(9));
    move["points"] = Json::Value();
    move["saveFlag"] = true;
    host_.SendRequest("22_8", "", 0, "", true);
    host_.SendRequest("32_3", "", 0, "", true);
    host_.SendRequest("27_1", JsonCompact(move), 0, "", true);
    Advance();
}

}  // namespace wz3

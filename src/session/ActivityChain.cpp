/*
 * Holds the busy state and each chain position's registered steps, and walks the chain when the
 * watcher sees the busy state move. Registration fills each slot at most once and checks the owner
 * declared in the ActivityKind.cpp table. Watch marks the new value as seen and runs ResumeChain,
 * which runs the position's window check or advances past it; past the last position it runs the
 * idle step and resets. LeaveActivity tidies the server side of the current activity and also
 * advances.
 */
#include "session/ActivityChain.h"

#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/Owners.h"
#include "session/PlayerFields.h"

namespace wz3 {

namespace {

// The player's home map as the map move writes it: text stays text, a number
// is written in decimal.
std::string HomeMapText(const Json::Value& mapId) {
    if (mapId.isString()) return mapId.asString();
    return std::to_string(AsInt(mapId));
}

// Example: a second entry step for BrideRaid finds the slot filled and returns false; the first
// step stays.
bool FillOnce(ActivityChain::Step& slot, ActivityChain::Step step) {
    if (!step || slot) return false;
    slot = std::move(step);
    return true;
}

}  // namespace

ActivityChain::ActivityChain(ActivityHost& host, std::function<void()> changed)
    : host_(host), changed_(std::move(changed)) {}

bool ActivityChain::RegisterWindowCheck(ActivityKind position, Step check, const char* failureText,
                                        std::string_view owner) {
    if (!InChain(position) || !MayRegister(owner, WindowCheckOwner(position))) return false;
    Position& slot = positions_[size_t(position)];
    if (!FillOnce(slot.check, std::move(check))) return false;
    // Set only after the check is accepted, so a refused registration cannot replace the text of
    // the check already there.
    slot.failureText = failureText;
    return true;
}

bool ActivityChain::RegisterEntry(ActivityKind position, Step enter, std::string_view owner) {
    if (!InChain(position) || !MayRegister(owner, EventOwner(position))) return false;
    return FillOnce(positions_[size_t(position)].entry, std::move(enter));
}

bool ActivityChain::RegisterLeaveStep(ActivityKind activity, Step step, std::string_view owner) {
    if (!InChain(activity) || !MayRegister(owner, EventOwner(activity))) return false;
    return FillOnce(positions_[size_t(activity)].leave, std::move(step));
}

// No InChain test: Idle (-1) lies outside the chain, and its slot is this single step.
bool ActivityChain::RegisterIdleStep(Step restoreDefaultFormation, std::string_view owner) {
    if (!MayRegister(owner, EventOwner(ActivityKind::Idle))) return false;
    return FillOnce(idleStep_, std::move(restoreDefaultFormation));
}

void ActivityChain::SetCurrent(ActivityKind activity) {
    // exchange returns the old value, so `changed` runs only on a real change; Reset stores
    // directly and never calls it.
    if (current_.exchange(activity) != activity && changed_) changed_();
}

void ActivityChain::Reset() {
    current_ = ActivityKind::Idle;
    lastSeen_ = ActivityKind::Idle;
}

bool ActivityChain::Watch() {
    if (!Changed()) return false;
    // Seen is set before ResumeChain, so an Advance inside it leaves Changed() true and the next
    // Watch runs the following position: positions without a check pass at one per look.
    lastSeen_ = Current();
    ResumeChain();
    host_.UpdateStatus(field::kRunState);
    return true;
}

void ActivityChain::ResumeChain() {
    const ActivityKind position = Current();
    if (!InChain(position)) {
        // Idle however the restore ends: a session left busy would never run
        // its dungeon or task jobs again.
        try {
            if (idleStep_) idleStep_();
        } catch (...) {
            Reset();
            throw;
        }
        // Past the dungeon, Advance gives 10, which is also outside the chain and lands here,
        // ending the walk at Idle with nothing left to see.
        Reset();
        return;
    }
    const Position& slot = positions_[size_t(position)];
    if (!slot.check) {
        Advance();
        return;
    }
    try {
        slot.check();
    } catch (...) {
        // The chain moves on before any rethrow, so a check that throws without a text still does
        // not keep the watcher on its position.
        Advance();
        if (!slot.failureText) throw;
        host_.AddLog(slot.failureText);
    }
}

bool ActivityChain::Enter(ActivityKind position) {
    if (!InChain(position)) return false;
    const Step& entry = positions_[size_t(position)].entry;
    if (!entry) return false;
    entry();
    return true;
}

void ActivityChain::LeaveActivity() {
    const ActivityKind activity = Current();
    const int32_t module = ActivityModule(activity);
    // Idle and values past the chain have module -1 and drop nothing.
    if (module >= 0) host_.DropQueuedModule(module);
    if (InChain(activity) && positions_[size_t(activity)].leave) {
        positions_[size_t(activity)].leave();
    }
    if (const char* request = ActivityLeaveRequest(activity)) {
        host_.SendRequest(request, "", {.allowDuplicate = true});
    }

    // The move back to the home map, with "saveFlag" true and "points" null.
    Json::Value move(Json::objectValue);
    move["mapId"] = HomeMapText(host_.PlayerField(field::kMapId));
    move["points"] = Json::Value();
    move["saveFlag"] = true;
    // allowDuplicate keeps these beside same-code requests still queued instead of overwriting
    // them.
    host_.SendRequest("22_8", "", {.allowDuplicate = true});
    host_.SendRequest("32_3", "", {.allowDuplicate = true});
    host_.SendRequest("27_1", JsonCompact(move), {.allowDuplicate = true});
    Advance();
}

}  // namespace wz3

#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// The lineup and the main general's skill: switching to a saved formation
// ("set"."buzhen"."list"), the formation the server has now, and the skill
// choice. Called on the session's pump, and by the formation page through the
// session's document lock.
class Formations {
  public:
    // Running delays of a switch: each removal and each main-general or back
    // placement is 200 ms after the one before, each front placement 100 ms.
    static constexpr int64_t kStepMs = 200;
    static constexpr int64_t kFrontStepMs = 100;

    explicit Formations(ActivityContext context);

    // An empty group restores the default formation; otherwise the group's
    // "checkBuZhen" and "selectBuZhen" settings name the formation to use.
    void CheckFormation(std::string_view group);
    // False, sending nothing, when no saved formation has that name (an
    // empty name means the default formation "set"."buzhen"."def").
    bool SwitchFormation(std::string_view name);
    // The current formation from the cached heroes.
    void RebuildCurrentFormation();
    void SelectSkill(int index, bool onlyIfDifferent);
    // After the login data arrived: the default skill's position is taken
    // from the game the first time, the default skill is put back when
    // "other"."defalutSkill" asks for it, then the default formation.
    void LoginChecks();

    // Replies: 21_5 (a placement) and 21_16 (the skill).
    void OnPlacement(const RECVSTRCT& message);
    void OnSkill(const RECVSTRCT& message);

    // What the server has now, as far as the session knows: "point",
    // "isMainPos", "skillid" (or a saved formation's copy after a switch).
    const Json::Value& Current();

  private:
    void SendMoves(const Json::Value& target);

    ActivityContext context_;
    Json::Value current_;
    bool built_ = false;
};

}  // namespace wz3

#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

class Chat;
class Formations;

// Team battles, fought by rooms of up to three players (game module 30): the
// sworn battle ("结义之战", module 55) and team general slaying ("组队斩将",
// module 51). The account takes either role. As leader it creates a room at
// the allowed hours (timer 28), invites friends (timer 29), starts the battle
// once every member is ready, kicks members who never get ready (timer 34)
// and leaves when its rewards are used up. As member it accepts invitations by
// the settings' rules, gets ready after every battle and leaves when its
// rewards are used up, after five lost battles in a row, or when the room no
// longer suits it. Rooms run beside whatever else the account does; only the
// world boss's evening hour sends the account out of its room.
class TeamBattles final : public Activity {
  public:
    enum Kind : int32_t { kNone = -1, kSworn = 1, kChop = 2 };

    static constexpr int64_t kCreatePeriodMs = 20000;
    static constexpr int64_t kInvitePeriodMs = 122000;
    static constexpr int64_t kFriendRefreshMs = 120000;
    static constexpr int64_t kWatchdogMs = 600000;
    // After a won sworn battle with rewards left, the watchdog waits a good
    // deal longer (the next battle is started by timer 66).
    static constexpr int64_t kWatchdogAfterSwornMs = 6000000;
    static constexpr int64_t kSwornHoursPollMs = 5000;
    static constexpr int64_t kNextSwornMs = 60000;
    static constexpr int64_t kCreateDelayMs = 1000;
    static constexpr int64_t kLeaveDelayMs = 100;
    static constexpr int64_t kReadyAfterLeaderChangeMs = 500;
    static constexpr int64_t kSwornStartMs = 2000;
    static constexpr int64_t kSwornRestartMs = 1000;
    static constexpr int64_t kChopStartLeastMs = 4000;
    static constexpr int64_t kChopWaitExtraMs = 2000;
    static constexpr int64_t kRetryCreateMs = 10000;
    static constexpr int32_t kMostFailures = 5;
    static constexpr int32_t kRoomSize = 3;
    static constexpr int32_t kCards = 5;
    static constexpr const char* kDefaultStage = "MG300";
    static constexpr const char* kSwornName = "结义之战";
    static constexpr const char* kChopName = "组队斩将";

    TeamBattles(ActivityContext context, Chat& chat, Formations& formations);
    std::string_view Owner() const override { return owner::kTeamBattles; }
    bool Register(const SessionTables& tables) override;

    // Timer 28, which also refreshes the day's reward counts at their hours.
    void CreateRoomWhenDue();
    // Timer 29.
    void InviteFriends();
    // Timer 34.
    void WatchRoom();
    // Timer 62.
    void EndSwornHours();
    // Timer 66.
    void StartSwornAgain();
    // The reward counts' refresh: the sworn count at 12:00, the general-slaying
    // count at 12:30 and 18:30.
    void RefreshCounts();
    // The page's button: leaves the room the account is in, else asks timer
    // 28 to look at once.
    void LeaveOrCreate();

    void HandleRooms(const RECVSTRCT& message);
    void HandleSworn(const RECVSTRCT& message);
    void HandleChop(const RECVSTRCT& message);

    // For the page, under the session's document lock.
    bool InRoom() const { return leader_ || member_; }
    bool Leader() const { return leader_; }
    bool Started() const { return started_; }
    int32_t RoomKind() const { return kind_; }
    const Json::Value& Members() const { return members_; }
    int32_t SwornLeft() const;
    int32_t ChopLeft() const;
    int32_t SwornFailures() const { return swornFailures_; }
    int32_t ChopFailures() const { return chopFailures_; }
    // A member whose status counts as ready (ordinals 1, 3 and 4).
    static bool IsReady(const Json::Value& member);

  private:
    // Module 30.
    void OnCreateStep(int32_t code);
    void OnCreated(const RECVSTRCT& message, int32_t code, const Json::Value& content);
    void OnInvited(const RECVSTRCT& message);
    void OnInvitation(const Json::Value& invitation);
    void OnJoined(int32_t code, const Json::Value& content);
    void OnMemberJoined(const Json::Value& member);
    void OnMemberGone(const Json::Value& push);
    void OnLeaderChanged(const Json::Value& leader);
    void OnLeaderRequest(const Json::Value& push);
    void OnTargetChanged(const Json::Value& push);
    void OnMemberStatus(const Json::Value& push);
    void OnLeft(int32_t code);
    // Why an invitation is refused ("" after the activity: none given); no
    // value when it is accepted.
    std::optional<std::string> RefusalOf(const Json::Value& invitation) const;

    // Modules 55 and 51.
    void OnSwornStarted(const RECVSTRCT& message, int32_t code, const Json::Value& content);
    void LogSwornWait(const Json::Value& cancelTime);
    void OnSwornResult(const Json::Value& result);
    void OnChopBout(const Json::Value& push);
    void OnChopWait(const Json::Value& push, const char* answer);
    void OnChopResult(const Json::Value& result);
    // Whether the account stays for the next battle or leaves the room.
    void AfterChopResult();
    void OnCardTurned(const Json::Value& push);

    bool IsSelf(const Json::Value& id) const;
    std::string GainsOf(const Json::Value& rewards);
    int64_t WaitMs(const Json::Value& time, int64_t extraMs) const;
    // Leaving as the room's leader first kicks the others when "auto_t" is on.
    void KickOthersIfAsked();
    void Kick(const Json::Value& memberId);
    void Leave(int64_t delayMs);
    void ClearRoom();
    void SendChatToRoom();
    void Watch(int64_t delayMs);
    bool StageIsMine(const Json::Value& stage) const;
    bool InAcceptList(std::string_view name) const;
    std::string Stage() const;
    std::string NameOfMember(const Json::Value& id) const;
    const char* ActivityName() const { return kind_ == kSworn ? kSwornName : kChopName; }
    void SetSwornLeft(int32_t count);
    void SetChopLeft(int32_t count);

    ActivityContext context_;
    Chat& chat_;
    Formations& formations_;
    bool leader_ = false;                    // `teamLeader`
    bool member_ = false;                    // `teamMember`
    bool started_ = false;                   // `teamStarted`
    int32_t kind_ = kNone;                   // `teamKind`
    Json::Value members_{Json::arrayValue};  // `teamMembers`
    int32_t swornFailures_ = 0;
    int32_t chopFailures_ = 0;
    double chopCooldownAt_ = 0;
    std::array<bool, kCards> chopCards_{};
    // The refresh moment (day and minute of the day) already handled, so that
    // each refresh happens once however often the job looks.
    int64_t refreshedAt_ = -1;
};

}  // namespace wz3

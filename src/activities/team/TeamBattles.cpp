/*
 * Runs the account's side of team rooms. The timer jobs here create rooms at allowed hours, invite
 * friends, watch for members who are not ready, end the sworn hours and restart sworn battles; the
 * module handlers registered in Register move the room state. That state (leader_, member_,
 * started_, kind_, members_ and the failure counts) is shared by the jobs and the handlers and
 * wiped on a session reset. The day's reward counts live in player fields and are refreshed by
 * RefreshCounts, which CreateRoomWhenDue calls. Requests go through the host, often delayed, so
 * the room state changes only when replies arrive.
 */
#include "activities/team/TeamBattles.h"

#include <algorithm>
#include <ctime>

#include "activities/chat/Chat.h"
#include "activities/chat/ChatLog.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/Formations.h"
#include "gamedata/RewardText.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/PlayerFields.h"
#include "session/SessionEvents.h"
#include "session/SessionHooks.h"
#include "session/SessionTables.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// The settings group that holds every team setting read here.
constexpr const char* kGroup = "jzhzhy";
constexpr int32_t kFullSworn = 10;
constexpr int32_t kChopRefill = 5;
constexpr int32_t kMostChop = 10;

// The world boss's evening hour, when nobody sits in a room.
bool WorldBossHour(const std::tm& now) {
    // True from 20:51 through 21:29 of server time.
    return (now.tm_hour == 20 && now.tm_min > 50) || (now.tm_hour == 21 && now.tm_min < 30);
}

}  // namespace

TeamBattles::TeamBattles(ActivityContext context, Chat& chat, Formations& formations)
    : context_(context), chat_(chat), formations_(formations) {}

bool TeamBattles::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kTeams, [this](const RECVSTRCT& m) { HandleRooms(m); });
    ok &= tables.Module(module::kSwornBattle, [this](const RECVSTRCT& m) { HandleSworn(m); });
    ok &= tables.Module(module::kGeneralSlaying, [this](const RECVSTRCT& m) { HandleChop(m); });
    ok &= tables.Job(timer::kSwornRoom, [this](const std::string&) { CreateRoomWhenDue(); });
    ok &= tables.Job(timer::kTeamInvitations, [this](const std::string&) { InviteFriends(); });
    ok &= tables.Job(timer::kTeamRoomWatchdog, [this](const std::string&) { WatchRoom(); });
    ok &= tables.Job(timer::kSwornTimeEnd, [this](const std::string&) { EndSwornHours(); });
    ok &= tables.Job(timer::kSwornBattle, [this](const std::string&) { StartSwornAgain(); });
    // refreshedAt_ survives a reset, so a refresh already done this minute is not repeated.
    tables.Hooks().Subscribe<SessionReset>([this] {
        leader_ = member_ = started_ = false;
        kind_ = kNone;
        members_ = Json::Value(Json::arrayValue);
        swornFailures_ = chopFailures_ = 0;
        chopCooldownAt_ = 0;
        chopCards_ = {};
    });
    return ok;
}

int32_t TeamBattles::SwornLeft() const {
    return AsInt(context_.host.PlayerField(field::kSwornTimes));
}

int32_t TeamBattles::ChopLeft() const {
    return AsInt(context_.host.PlayerField(field::kChop));
}

void TeamBattles::SetSwornLeft(int32_t count) {
    context_.host.SetPlayerField(field::kSwornTimes, count);
}

void TeamBattles::SetChopLeft(int32_t count) {
    context_.host.SetPlayerField(field::kChop, count);
}

std::string TeamBattles::Stage() const {
    // A setting shorter than two characters, the empty one included, falls back to kDefaultStage.
    const std::string stage = SettingText(context_.host.Document(), kGroup, "teamKa");
    return stage.size() < 2 ? kDefaultStage : stage;
}

void TeamBattles::RefreshCounts() {
    const std::tm now = context_.host.Server().ServerLocalTime();
    // A year of -1 is taken as server time that is not known yet.
    if (now.tm_year == -1) return;
    const int32_t minute = now.tm_hour * 60 + now.tm_min;
    const bool sworn = minute == 12 * 60;
    const bool chop = minute == 12 * 60 + 30 || minute == 18 * 60 + 30;
    // Since a minute is at most 1439, the parts cannot overlap. For example, day 10 at 12:30 gives
    // year×1000000 + 100000 + 750.
    const int64_t moment = int64_t(now.tm_year) * 1000000 + now.tm_yday * 10000 + minute;
    if ((!sworn && !chop) || refreshedAt_ == moment) return;
    refreshedAt_ = moment;
    if (sworn) {
        SetSwornLeft(kFullSworn);
        swornFailures_ = 0;
    } else {
        // Five more, kept between 5 and 10. For example, 3 left gives 8, 7 gives 10, and 0 gives
        // 5.
        SetChopLeft(std::min(kMostChop, std::max(kChopRefill, ChopLeft() + kChopRefill)));
        chopFailures_ = 0;
    }
}

void TeamBattles::CreateRoomWhenDue() {
    ActivityHost& host = context_.host;
    // The 20 s poll is re-armed first, so every early return below still keeps the job running.
    host.ArmTimer(timer::kSwornRoom, kCreatePeriodMs);
    RefreshCounts();
    const std::tm now = host.Server().ServerLocalTime();
    if (now.tm_year == -1) return;
    if (WorldBossHour(now)) {
        // During the boss hour the account leaves any room and creates nothing.
        if (InRoom()) host.SendRequest("30_8", "");
        return;
    }
    const Json::Value& document = host.Document();
    if (SettingOn(document, kGroup, "create") && (now.tm_hour == 12 || now.tm_hour == 20)) {
        // Before minute "last_t" of hours 12 and 20 nothing is created, and that includes
        // general-slaying rooms.
        if (now.tm_min < SettingInt(document, kGroup, "last_t")) return;
        // With no sworn count left, or five failures, control falls through to the general-slaying
        // room.
        if (SwornLeft() > 0 && swornFailures_ < kMostFailures) {
            if (InRoom() && kind_ == kSworn) return;
            // A general-slaying room is given up for the sworn battle.
            if (InRoom()) host.SendRequest("30_8", "");
            host.SendRequest(
                "30_5",
                Format(R"({"password":%s,"target":null,"type":{"name":"SWORN2","ordinal":5}})",
                       JsonString(SettingText(document, kGroup, "pass"))),
                {.delayMs = kCreateDelayMs});
            return;
        }
    }
    // A general-slaying room is created at any other hour too, but only when not in a room, with
    // "create2" on, counts left and fewer than five failures.
    if (!InRoom() && SettingOn(document, kGroup, "create2") && ChopLeft() > 0 &&
        chopFailures_ < kMostFailures)
        host.SendRequest("30_21", R"({"type":{"name":"CHOP","ordinal":4}})",
                         {.delayMs = kCreateDelayMs});
}

void TeamBattles::InviteFriends() {
    ActivityHost& host = context_.host;
    // The job re-arms every 122 s. It invites only as a leader whose room has not started and
    // holds fewer than three members, and only when the document has a friend list.
    host.ArmTimer(timer::kTeamInvitations, kInvitePeriodMs);
    const Json::Value& friends = FindPath(host.Document(), {"data", "playerList"});
    if (!leader_ || started_ || friends.isNull() || members_.size() >= kRoomSize) return;
    host.SendRequest("19_1", "", {.delayMs = kFriendRefreshMs});
    const bool everyone = SettingOn(host.Document(), kGroup, "check_all");
    const Json::Value& chosen = Setting(host.Document(), kGroup, "check_list");
    for (const Json::Value& f : friends) {
        // Only online friends are invited: all of them with "check_all" on, otherwise those whose
        // name is in "check_list".
        if (!SettingOn(MemberOf(f, "online"))) continue;
        const std::string name = TextOf(MemberOf(f, "name"));
        bool listed = false;
        if (chosen.isArray())
            for (const Json::Value& n : chosen) listed |= TextOf(n) == name;
        if (!everyone && !listed) continue;
        // The friend's id comes from "friendId" when present, else from "id".
        const Json::Value& id = f.isMember("friendId") ? f["friendId"] : MemberOf(f, "id");
        host.SendRequest(
            "30_4", Format(R"({"memberId":%s})", HeroIdText(id)),
            {.tag = Format("【邀请:%s 参加%s】", name, ActivityName()), .allowDuplicate = true});
    }
}

bool TeamBattles::IsSelf(const Json::Value& id) const {
    const Json::Value& self = context_.host.PlayerField(field::kPlayerId);
    if (self.isNull() || id.isNull()) return false;
    // Two numbers compare as doubles; anything else compares by id text. A null on either side is
    // never self.
    if (self.isNumeric() && id.isNumeric()) return self.asDouble() == id.asDouble();
    return IdOf(self) == IdOf(id);
}

bool TeamBattles::IsReady(const Json::Value& member) {
    const int32_t ordinal = AsInt(MemberOf(MemberOf(member, "status"), "ordinal"));
    return ordinal == 1 || ordinal == 3 || ordinal == 4;
}

void TeamBattles::WatchRoom() {
    ActivityHost& host = context_.host;
    if (!InRoom()) return;
    // The loop runs over a copy of members_. A member who is not the leader leaves at the first
    // other member who is not ready, while the leader kicks every such member.
    for (const Json::Value& member : Json::Value(members_)) {
        if (IsSelf(MemberOf(member, "id")) || IsReady(member)) continue;
        if (!leader_) {
            host.AddLog("【组队超过10分没有开始，自动退出房间】");
            Leave(kLeaveDelayMs);
            return;
        }
        host.AddLog(
            Format("【组员:%s 超过10分没准备，自动踢了！】", TextOf(MemberOf(member, "name"))));
        Kick(MemberOf(member, "id"));
    }
}

void TeamBattles::EndSwornHours() {
    ActivityHost& host = context_.host;
    // This acts only on sworn rooms. During hours 12 and 20 it polls again every 5 s, and
    // afterwards it leaves and checks the formation.
    if (!InRoom() || kind_ != kSworn) return;
    const std::tm now = host.Server().ServerLocalTime();
    if (now.tm_hour == 12 || now.tm_hour == 20) {
        host.ArmTimer(timer::kSwornTimeEnd, kSwornHoursPollMs);
        return;
    }
    host.AddLog("【结义时间结束，退出房间！】");
    host.SendRequest("30_8", "");
    formations_.CheckFormation("");
}

void TeamBattles::StartSwornAgain() {
    // Only the leader restarts, sending "55_1" after 1 s.
    if (leader_) context_.host.SendRequest("55_1", "", {.delayMs = kSwornRestartMs});
}

void TeamBattles::LeaveOrCreate() {
    ActivityHost& host = context_.host;
    if (InRoom()) {
        host.AddLog("【退出组队房间】");
        Leave(kLeaveDelayMs);
        return;
    }
    host.ArmTimer(timer::kSwornRoom, 500);
}

void TeamBattles::Kick(const Json::Value& memberId) {
    context_.host.SendRequest("30_9", Format(R"({"memberId":%s})", HeroIdText(memberId)),
                              {.allowDuplicate = true});
}

void TeamBattles::KickOthersIfAsked() {
    // With "auto_t" off nobody is kicked; the account itself is never kicked.
    if (!SettingOn(context_.host.Document(), kGroup, "auto_t")) return;
    for (const Json::Value& member : Json::Value(members_)) {
        if (!IsSelf(MemberOf(member, "id"))) Kick(MemberOf(member, "id"));
    }
}

void TeamBattles::Leave(int64_t delayMs) {
    context_.host.SendRequest("30_8", "", {.delayMs = delayMs});
}

void TeamBattles::ClearRoom() {
    // Only the three flags are reset; kind_ and members_ keep their last values.
    leader_ = member_ = started_ = false;
}

void TeamBattles::Watch(int64_t delayMs) {
    context_.host.ArmTimer(timer::kTeamRoomWatchdog, delayMs);
}

void TeamBattles::SendChatToRoom() {
    const Json::Value& document = context_.host.Document();
    if (!SettingOn(document, "chat", "autoSend")) return;
    chat_.SendChat(chat::kRoom, SettingText(document, "chat", "content"));
}

std::string TeamBattles::GainsOf(const Json::Value& rewards) {
    const Json::Value& self = context_.host.PlayerField(field::kPlayerId);
    // Rewards are keyed by the player's id text. With no entry for it, the result is empty.
    const Json::Value& mine = MemberOf(rewards, HeroIdText(self).c_str());
    return mine.isNull() ? std::string() : context_.rewards.FormatRewards(mine, true);
}

int64_t TeamBattles::WaitMs(const Json::Value& time, int64_t extraMs) const {
    // The time is in server milliseconds. For example, a time 3000 ms ahead with 2000 extra gives
    // 5000; a past time can go negative.
    return int64_t(NumberOf(time) - context_.host.Server().ServerNowMs()) + extraMs;
}

std::string TeamBattles::NameOfMember(const Json::Value& id) const {
    for (const Json::Value& member : members_) {
        const Json::Value& memberId = MemberOf(member, "id");
        // A member matches on an equal JSON value or, for a non-null id, on the same id text.
        if (memberId == id || (!id.isNull() && IdOf(memberId) == IdOf(id)))
            return TextOf(MemberOf(member, "name"));
    }
    return {};
}

bool TeamBattles::StageIsMine(const Json::Value& stage) const {
    // This compares with raw "teamKa", so the kDefaultStage fallback of Stage() does not apply,
    // and a null stage is never the account's.
    return !stage.isNull() &&
           IdOf(stage) == SettingText(context_.host.Document(), kGroup, "teamKa");
}

bool TeamBattles::InAcceptList(std::string_view name) const {
    // The accept list is "check_list2", separate from "check_list" used for invitations.
    const Json::Value& list = Setting(context_.host.Document(), kGroup, "check_list2");
    if (!list.isArray()) return false;
    return std::any_of(list.begin(), list.end(),
                       [&](const Json::Value& n) { return TextOf(n) == name; });
}

}  // namespace wz3

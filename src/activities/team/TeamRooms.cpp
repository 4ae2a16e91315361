// The messages of game module 30, the rooms: creating a room ("30_21" then
// "30_5"), inviting ("30_4"), joining ("30_3"), leaving ("30_8"), agreeing to
// a leader request ("30_12"), and the room's pushes: an invitation (-2), a
// member joined (-3) or gone (-4), a new leader (-5), a leader request (-6), a
// new target (-10) and a member's readiness (-11).
#include <ctime>

#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/team/TeamBattles.h"
#include "gamedata/RewardKind.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SettingValue.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "jzhzhy";

// Actions of module 30. The positive ones answer requests and the negative ones are room pushes.
constexpr int32_t kJoin = 3;
constexpr int32_t kInvite = 4;
constexpr int32_t kCreate = 5;
constexpr int32_t kLeave = 8;
constexpr int32_t kAgreeLeader = 12;
constexpr int32_t kCreateStep = 21;
constexpr int32_t kInvitationPush = -2;
constexpr int32_t kJoinedPush = -3;
constexpr int32_t kGonePush = -4;
constexpr int32_t kLeaderPush = -5;
constexpr int32_t kLeaderRequestPush = -6;
constexpr int32_t kTargetPush = -10;
constexpr int32_t kStatusPush = -11;

// The join reply code for a room that already has all its members.
constexpr int32_t kRoomFull = -452;
// Below this code a failed creation means a general-slaying bout is still
// open on the server: it is answered so that the next creation can go ahead.
constexpr int32_t kBoutStillOpen = -100;

// A reply that is the bare number 0, however it is spaced.
bool IsZeroText(const std::string& body) {
    // Blanks are trimmed at both ends. " 0\n" gives first = last = 1 and the text "0", so it is
    // true. An empty or all-blank body gives npos and is false, and "00" is false.
    const size_t first = body.find_first_not_of(" \t\r\n");
    const size_t last = body.find_last_not_of(" \t\r\n");
    return first != std::string::npos && body.substr(first, last - first + 1) == "0";
}

// A room type given as {"name":...} or as its name.
std::string TypeName(const Json::Value& type) {
    // The name is read from an object's "name" member or from the value itself, so {"name":"CHOP"}
    // and "CHOP" both give "CHOP".
    return TextOf(type.isObject() ? MemberOf(type, "name") : type);
}

}  // namespace

void TeamBattles::HandleRooms(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    // Replies are read through their content, but every push handler below gets the whole
    // reply.json.
    const Json::Value& content = reply.Content();
    switch (message.action) {
        case kCreateStep:
            return OnCreateStep(reply.code);
        case kCreate:
            return OnCreated(message, reply.code, content);
        case kInvite:
            return OnInvited(message);
        case kJoin:
            return OnJoined(reply.code, content);
        case kLeave:
            return OnLeft(reply.code);
        case kAgreeLeader:
            // When the reply to agreeing to a leader request is the bare number 0, a leader hands
            // over the role and becomes a member.
            if (IsZeroText(message.body) && leader_) {
                leader_ = false;
                member_ = true;
            }
            return;
        case kInvitationPush:
            return OnInvitation(reply.json);
        case kJoinedPush:
            return OnMemberJoined(reply.json);
        case kGonePush:
            return OnMemberGone(reply.json);
        case kLeaderPush:
            return OnLeaderChanged(reply.json);
        case kLeaderRequestPush:
            return OnLeaderRequest(reply.json);
        case kTargetPush:
            return OnTargetChanged(reply.json);
        case kStatusPush:
            return OnMemberStatus(reply.json);
        default:
            return;
    }
}

void TeamBattles::OnCreateStep(int32_t code) {
    // Only after step 21 succeeds is the room created. The "30_5" sent here always names CHOP and
    // carries the "pass" setting as a JSON string.
    if (code < 0) return;
    context_.host.SendRequest(
        "30_5", Format(R"({"password":%s,"target":null,"type":{"name":"CHOP","ordinal":4}})",
                       JsonString(SettingText(context_.host.Document(), kGroup, "pass"))));
}

void TeamBattles::OnCreated(const RECVSTRCT& message, int32_t code, const Json::Value& content) {
    ActivityHost& host = context_.host;
    if (code < 0) {
        host.AddLog(Format("【组队创建房间失败(code:%d)】", code));
        // For example, code -120 sends "51_7" to close the open bout, while -50 is only logged.
        if (code < kBoutStillOpen) host.SendRequest("51_7", "");
        return;
    }
    // A sworn room is recognised by "SWORN2" in the body of the request this reply answers.
    const bool sworn = message.requestBody.find("\"SWORN2\"") != std::string::npos;
    // The member list falls back to an empty array when the reply has none.
    members_ =
        MemberOf(content, "members").isArray() ? content["members"] : Json::Value(Json::arrayValue);
    // The creator always becomes the leader. The failure count of the chosen kind is reset and the
    // room's target is then set with "30_15".
    leader_ = true;
    if (sworn) {
        swornFailures_ = 0;
        kind_ = kSworn;
        host.AddLog("【结义之战创建房间成功!】");
        host.SendRequest("30_15", R"({"target":"SWORN2","type":{"name":"SWORN2","ordinal":5}})");
    } else {
        chopFailures_ = 0;
        kind_ = kChop;
        host.AddLog("【组队斩将创建房间成功!】");
        host.SendRequest("30_15", Format(R"({"target":%s,"type":{"name":"CHOP","ordinal":4}})",
                                         JsonString(Stage())));
    }
    // With "gonggao" on, the room's id is sent with "30_19".
    if (SettingOn(host.Document(), kGroup, "gonggao"))
        host.SendRequest("30_19", Format(R"({"teamId":%d})", AsInt(MemberOf(content, "id"))));
    host.SendRequest("19_1", "");
    Watch(kWatchdogMs);
    // Only a sworn room arms the timer that polls the sworn hours.
    if (sworn) host.ArmTimer(timer::kSwornTimeEnd, kSwornHoursPollMs);
}

void TeamBattles::OnInvited(const RECVSTRCT& message) {
    // When the reply is 0, the request's tag is written as the log line.
    if (IsZeroText(message.body)) context_.host.AddLog(message.requestTag);
}

// Returns the log line that explains a refusal, or nothing when the invitation is to be accepted.
// The checks run in a fixed order and the first one that fails decides the reason.
std::optional<std::string> TeamBattles::RefusalOf(const Json::Value& invitation) const {
    const Json::Value& document = context_.host.Document();
    const std::string inviter = TextOf(MemberOf(invitation, "name"));
    const Json::Value& target = MemberOf(invitation, "teamTarget");
    const std::string type = TypeName(MemberOf(target, "type"));
    const bool sworn = type == "SWORN2";
    const char* activity = sworn ? kSwornName : kChopName;
    // `refused` leaves its bracket open so that a reason can be appended. `plain` closes it with
    // no reason.
    const std::string refused = Format("【拒绝‘%s’邀请参加%s", inviter, activity);
    const std::string plain = refused + "】";
    const int32_t count = sworn ? SwornLeft() : ChopLeft();
    const bool noReward = SettingOn(document, kGroup, "noReward");
    const bool anyone = SettingOn(document, kGroup, "check_all2");
    const bool listed = InAcceptList(inviter);
    if (!sworn) {
        const std::tm now = context_.host.Server().ServerLocalTime();
        // General slaying only: with no count left, invitations from server time 12:00 to 12:30
        // and 18:00 to 18:30 are refused. At 12:15 the invitation is refused; at 12:31 the check
        // passes.
        if (count < 1 && (now.tm_hour == 12 || now.tm_hour == 18) && now.tm_min <= 30)
            return refused + " 原因:更新次数前30分钟不接收别人邀请】";
        if (!SettingOn(document, kGroup, "invitation2")) return plain;
        const Json::Value& stage = MemberOf(target, "id");
        const bool mine = StageIsMine(stage);
        // A stage that is neither unset nor this account's own passes only when no count is left.
        // With count 1 and another account's stage, no term holds and the invitation is refused.
        const bool qualifies = (stage.isNull() && count >= 1) || (mine && count >= 1) ||
                               (count < 1 && noReward) || (mine && anyone) ||
                               (count < 1 && anyone) || (mine && listed) || (count < 1 && listed);
        if (!qualifies) return plain;
    }
    if (InRoom()) return refused + " 原因:正在组长中!】";
    // For slaying this repeats the "invitation2" check. A sworn invitation needs "invitation"
    // instead.
    if (!SettingOn(document, kGroup, sworn ? "invitation" : "invitation2")) return plain;
    // The inviter must be allowed by "check_all2" or by the accept list. The only exception is
    // having no count left with "noReward" on.
    if (!anyone && !listed && !(count < 1 && noReward)) return plain;
    if (SettingOn(document, kGroup, "invitationCheck2") && count < 1)
        return refused + " 原因:没有奖励次数后拒绝所有人邀请!】";
    return std::nullopt;
}

void TeamBattles::OnInvitation(const Json::Value& invitation) {
    ActivityHost& host = context_.host;
    const std::string type = TypeName(MemberOf(MemberOf(invitation, "teamTarget"), "type"));
    // Invitations to anything but the sworn battle or general slaying are ignored without a log
    // line.
    if (type != "SWORN2" && type != "CHOP") return;
    if (const std::optional<std::string> refusal = RefusalOf(invitation)) {
        host.AddLog(*refusal);
        return;
    }
    host.AddLog(Format("【接受‘%s’邀请参加%s】", TextOf(MemberOf(invitation, "name")),
                       type == "SWORN2" ? kSwornName : kChopName));
    // Acceptance joins with the invitation's own password and team id.
    host.SendRequest("30_3", Format(R"({"password":%s,"teamId":%d})",
                                    JsonString(TextOf(MemberOf(invitation, "password"))),
                                    AsInt(MemberOf(invitation, "teamId"))));
}

void TeamBattles::OnJoined(int32_t code, const Json::Value& content) {
    ActivityHost& host = context_.host;
    if (code == kRoomFull) {
        host.AddLog("【接受邀请组队出错,队员已满！】");
        return;
    }
    if (code < 0) {
        host.AddLog(Format("【接受邀请组队出错(code:%d)】", code));
        return;
    }
    const Json::Value& type = MemberOf(MemberOf(content, "targetType"), "name");
    // A reply without a target type name changes no state.
    if (type.isNull()) return;
    SendChatToRoom();
    // Any type name other than "SWORN2" is taken as general slaying.
    kind_ = TextOf(type) == "SWORN2" ? kSworn : kChop;
    // A leader keeps its role. Anyone else becomes a member and sends ready.
    if (!leader_) member_ = true;
    host.SendRequest("30_17", "true");
    members_ =
        MemberOf(content, "members").isArray() ? content["members"] : Json::Value(Json::arrayValue);
    if (kind_ == kSworn) host.ArmTimer(timer::kSwornTimeEnd, kSwornHoursPollMs);
    Watch(kWatchdogMs);
}

void TeamBattles::OnMemberJoined(const Json::Value& member) {
    ActivityHost& host = context_.host;
    if (!member.isObject()) return;
    bool replaced = false;
    // Every known entry with the same id is replaced, duplicates included. Only when none matches
    // is the member appended.
    for (Json::Value& known : members_) {
        if (IdOf(MemberOf(known, "id")) == IdOf(MemberOf(member, "id"))) {
            known = member;
            replaced = true;
        }
    }
    if (!replaced) members_.append(member);
    SendChatToRoom();
    Watch(kWatchdogMs);
    // The count shown is the size of the member list: with two members it reads "2/3".
    if (leader_)
        host.AddLog(
            Format(kind_ == kSworn ? "【%s 加入结义之战 %d/3】" : "【%s 加入组队斩将 %d/3】",
                   TextOf(MemberOf(member, "name")), int32_t(members_.size())));
}

void TeamBattles::OnMemberGone(const Json::Value& push) {
    ActivityHost& host = context_.host;
    const Json::Value& id = MemberOf(push, "memberId");
    const std::string reason = TextOf(MemberOf(MemberOf(push, "reason"), "name"));
    const std::string name = NameOfMember(id);
    // Reasons other than "KICK" and "MEMBER_LEFT" are not logged, but the member is still removed.
    if (reason == "KICK") host.AddLog(Format("【队员:%s 被踢出组队】", name));
    if (reason == "MEMBER_LEFT") host.AddLog(Format("【队员:%s 离开组队】", name));
    // When this account is the one gone, the whole member list is emptied and the room cleared,
    // instead of filtering.
    if (IsSelf(id)) {
        members_ = Json::Value(Json::arrayValue);
        ClearRoom();
        return;
    }
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& member : members_)
        if (IdOf(MemberOf(member, "id")) != IdOf(id)) kept.append(member);
    members_.swap(kept);
}

void TeamBattles::OnLeaderChanged(const Json::Value& leader) {
    ActivityHost& host = context_.host;
    // The new leader's id is either the "content" of an object push or the push itself.
    const Json::Value& id = leader.isObject() ? MemberOf(leader, "content") : leader;
    // If this account becomes leader, it leaves the room at once. Any other change sends ready
    // after kReadyAfterLeaderChangeMs.
    if (IsSelf(id)) {
        ClearRoom();
        kind_ = kNone;
        host.SendRequest("30_8", "");
        host.AddLog("【队长改变,自动退出房间】");
        return;
    }
    host.SendRequest("30_17", "true", {.delayMs = kReadyAfterLeaderChangeMs});
}

void TeamBattles::OnLeaderRequest(const Json::Value& push) {
    ActivityHost& host = context_.host;
    const std::string name = NameOfMember(MemberOf(push, "id"));
    // The "agree" setting decides between "30_12" (agree) and "30_13" (refuse).
    if (SettingOn(host.Document(), kGroup, "agree")) {
        host.AddLog(Format("【玩家:%s 申请队长，自动同意申请！】", name));
        host.SendRequest("30_12", "");
    } else {
        host.AddLog(Format("【玩家:%s 申请队长，自动拒绝申请！】", name));
        host.SendRequest("30_13", "");
    }
}

void TeamBattles::OnTargetChanged(const Json::Value& push) {
    ActivityHost& host = context_.host;
    // Only a change to a general-slaying target is checked. Other target types are ignored.
    if (TypeName(MemberOf(push, "type")) != "CHOP") return;
    const Json::Value& document = host.Document();
    const int32_t count = ChopLeft();
    bool listedMember = false;
    for (const Json::Value& member : members_)
        listedMember |= InAcceptList(TextOf(MemberOf(member, "name")));
    // With "invitationCheck2" on and no count left the account always leaves. Otherwise it stays
    // for its own stage with a count left, or, with no count left, when "noReward" is on or any
    // member is on the accept list. For example, count 0, both settings off and no listed member
    // means it leaves.
    const bool stays =
        !(SettingOn(document, kGroup, "invitationCheck2") && count < 1) &&
        ((StageIsMine(MemberOf(push, "target")) && count >= 1) ||
         (count < 1 && SettingOn(document, kGroup, "noReward")) || (count < 1 && listedMember));
    if (!stays) {
        host.AddLog(Format("【%s 退出房间,队长换了地图！】", kChopName));
        host.SendRequest("30_8", "");
        return;
    }
    if (!leader_) member_ = true;
    kind_ = kChop;
    host.SendRequest("30_17", "true");
    Watch(kWatchdogMs);
}

void TeamBattles::OnMemberStatus(const Json::Value& push) {
    ActivityHost& host = context_.host;
    const Json::Value& id = MemberOf(push, "id");
    // Statuses are updated only for other members. This account's entry is left as it was.
    if (!IsSelf(id)) {
        const Json::Value& status = MemberOf(push, "status");
        for (Json::Value& member : members_) {
            if (IdOf(MemberOf(member, "id")) != IdOf(id)) continue;
            if (status.isString()) {
                // A status by name: its ordinal is that of the reward kind of
                // the same name; an unknown name keeps what the member had.
                Json::Value kind(Json::objectValue);
                kind["type"] = status;
                const int32_t ordinal = RewardKindOf(kind);
                // An unknown status name leaves that member's status unchanged.
                if (ordinal < 0) continue;
                member["status"]["name"] = status;
                member["status"]["ordinal"] = ordinal;
            } else {
                member["status"] = status;
            }
        }
    }
    int32_t ready = 0;
    for (const Json::Value& member : members_) ready += IsReady(member) ? 1 : 0;
    // Only a leader starts a battle, and only when every known member is ready.
    if (!leader_ || ready != int32_t(members_.size())) return;
    // A sworn battle needs a full room of kRoomSize ready members.
    if (kind_ == kSworn && ready == kRoomSize) {
        started_ = true;
        host.SendRequest("55_1", "", {.delayMs = kSwornStartMs});
        host.DisarmTimer(timer::kTeamRoomWatchdog);
        return;
    }
    const bool needThree = SettingOn(host.Document(), kGroup, "num2");
    // General slaying starts with a full room, or with two ready members when "num2" is off.
    if (kind_ == kChop && (ready == kRoomSize || (ready == 2 && !needThree))) {
        started_ = true;
        // The start waits until the stored cooldown has passed plus kChopStartLeastMs, and never
        // less than kChopStartLeastMs. A cooldown 10000 ms ahead gives 10000 + kChopStartLeastMs;
        // a cooldown already past, or never set, gives kChopStartLeastMs.
        const int64_t untilCool =
            int64_t(chopCooldownAt_ - host.Server().ServerNowMs()) + kChopStartLeastMs;
        host.SendRequest("51_1", "", {.delayMs = std::max(kChopStartLeastMs, untilCool)});
        host.DisarmTimer(timer::kTeamRoomWatchdog);
    }
}

void TeamBattles::OnLeft(int32_t code) {
    ActivityHost& host = context_.host;
    // A failed leave changes nothing. A successful one clears the room, drops the queued messages
    // of both battle modules and disarms the watchdog.
    if (code < 0) return;
    ClearRoom();
    kind_ = kNone;
    host.DropQueuedModule(module::kGeneralSlaying);
    host.DropQueuedModule(module::kSwornBattle);
    host.DisarmTimer(timer::kTeamRoomWatchdog);
}

}  // namespace wz3

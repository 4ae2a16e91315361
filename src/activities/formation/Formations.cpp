/*
 * Keeps a picture of the lineup in current_, built lazily from the player's heroes, and switches
 * to formations saved in the settings. SwitchFormation looks up the saved formation by name and
 * compares its point map with current_; if they differ, SendMoves queues 21_5 placement requests
 * at rising delays, and in either case the formation's skill is chosen. current_ is set to the
 * target without waiting for replies. OnPlacement retries a failed placement once and otherwise
 * rebuilds current_ from player data, and LoginChecks rebuilds it at login before applying the
 * default skill and formation.
 */
#include "activities/formation/Formations.h"

#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "activities/formation/HeroRoster.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

std::string PlacementBody(double heroId, const char* position) {
    // %2.0f prints the numeric id without decimals, as the request expects.
    return Format("{\"heroId\":%2.0f,\"position\":\"%s\"}", heroId, position);
}

}  // namespace

Formations::Formations(ActivityContext context) : context_(context) {}

// Built on first use; SwitchFormation, RebuildCurrentFormation and LoginChecks keep it current
// afterwards.
const Json::Value& Formations::Current() {
    if (!built_) RebuildCurrentFormation();
    return current_;
}

// An empty group means the default formation; a named group switches only when its check is on and
// names a formation.
void Formations::CheckFormation(std::string_view group) {
    if (group.empty()) {
        SwitchFormation("");
        return;
    }
    const Json::Value& document = context_.host.Document();
    const std::string name = SettingText(document, group, "selectBuZhen");
    if (SettingOn(document, group, "checkBuZhen") && !name.empty()) SwitchFormation(name);
}

// Returns false, changing nothing, when no saved formation carries the wanted name.
bool Formations::SwitchFormation(std::string_view name) {
    ActivityHost& host = context_.host;
    const Json::Value& document = host.Document();
    const std::string wanted =
        name.empty() ? SettingText(document, "buzhen", "def") : std::string(name);
    const Json::Value& list = Setting(document, "buzhen", "list");
    const Json::Value* saved = nullptr;
    if (list.isArray()) {
        for (const Json::Value& formation : list) {
            const Json::Value& formationName = MemberOf(formation, "name");
            if (formationName.isString() && formationName.asString() == wanted) {
                saved = &formation;
                break;
            }
        }
    }
    if (!saved) return false;
    const Json::Value target = *saved;  // the settings may change under later steps

    // The whole point maps are compared; when they match, no moves are sent, but the skill is
    // still checked.
    if (MemberOf(target, "point") == MemberOf(Current(), "point")) {
        host.AddLog(Format("【保持布阵:%s】", wanted));
    } else {
        SendMoves(target);
        host.AddLog(Format("【切换布阵:%s】", wanted));
    }
    SelectSkill(AsInt(MemberOf(target, "skillId")), true);
    // current_ takes the target at once; a failed placement later rebuilds it from player data.
    current_ = target;
    built_ = true;
    return true;
}

void Formations::SendMoves(const Json::Value& target) {
    ActivityHost& host = context_.host;
    const Json::Value& heros = PlayerContent(host, "heros");
    const Json::Value& nowPoint = MemberOf(current_, "point");
    const Json::Value& point = MemberOf(target, "point");
    const Json::Value& mainPos = MemberOf(target, "isMainPos");
    const std::string mainText = mainPos.isString() ? mainPos.asString() : std::string();
    int64_t delay = 0;
    // delay accumulates through the function, so each request is queued after the one before it.
    auto send = [&](std::string body) {
        host.SendRequest("21_5", std::move(body), {.delayMs = delay, .allowDuplicate = true});
    };

    // Everyone off first, so that no placement collides with a hero still
    // standing there; but the main general, whom the game never lets leave
    // the lineup: it stays, or moves first to its new place below.
    for (const char* position : kGridPositions) {
        // Skips empty slots, heroes not found in the roster and ids that are not positive.
        const Json::Value& baseId = MemberOf(nowPoint, position);
        if (!HoldsHero(baseId)) continue;
        const Json::Value* hero = FindHeroByBaseId(heros, baseId);
        if (!hero || IsMainGeneral(*hero)) continue;
        const double heroId = NumberOf(MemberOf(*hero, "id"));
        if (heroId <= 0) continue;
        delay += kStepMs;
        send(Format("{\"heroId\":%2.0f,\"position\":null}", heroId));
    }
    // An extra step separates the removals from the placements.
    delay += kStepMs;

    // The main general moves only when its position changes, and only to a front slot, before
    // anyone else is placed.
    if (mainPos != MemberOf(current_, "isMainPos")) {
        for (size_t j = 0; j < kFrontCount; ++j) {
            if (mainText != kGridPositions[j]) continue;
            delay += kStepMs;
            send(PlacementBody(InstanceIdOfBase(heros, MemberOf(point, kGridPositions[j])),
                               kGridPositions[j]));
        }
    }
    // Front slot j is paired with back slot j, which is kGridPositions[kFrontCount + j]; a front
    // slot already taken by the main general is skipped.
    for (size_t j = 0; j < kFrontCount; ++j) {
        const char* front = kGridPositions[j];
        const char* back = kGridPositions[kFrontCount + j];
        if (HoldsHero(MemberOf(point, front)) && mainText != front) {
            delay += kFrontStepMs;
            send(PlacementBody(InstanceIdOfBase(heros, MemberOf(point, front)), front));
        }
        if (HoldsHero(MemberOf(point, back))) {
            delay += kStepMs;
            send(PlacementBody(InstanceIdOfBase(heros, MemberOf(point, back)), back));
        }
    }
}

// Every grid slot starts at -1; a hero is placed when it is the main general or has a non-empty
// current, and its point names a grid slot.
void Formations::RebuildCurrentFormation() {
    const Json::Value& heros = PlayerContent(context_.host, "heros");
    Json::Value formation(Json::objectValue);
    Json::Value& point = formation["point"] = Json::Value(Json::objectValue);
    for (const char* position : kGridPositions) point[position] = -1;
    formation["isMainPos"] = Json::Value(Json::nullValue);
    if (heros.isArray() || heros.isObject()) {
        for (const Json::Value& hero : heros) {
            const bool main = IsMainGeneral(hero);
            const Json::Value& at = MemberOf(hero, "point");
            if (!(main || NonEmpty(MemberOf(hero, "current"))) || !at.isString()) continue;
            if (!point.isMember(at.asString())) continue;  // not a grid position
            point[at.asString()] = MemberOf(hero, "baseId");
            if (main) formation["isMainPos"] = at;
        }
    }
    formation["skillid"] = MainSkills(heros).CurrentIndex();
    current_ = std::move(formation);
    built_ = true;
}

void Formations::SelectSkill(int index, bool onlyIfDifferent) {
    const MainGeneralSkills skills = MainSkills(PlayerContent(context_.host, "heros"));
    // Out-of-range indexes and a skill list that is not an array do nothing.
    if (!skills.list.isArray() || index < 0 || Json::ArrayIndex(index) >= skills.list.size())
        return;
    const Json::Value& skill = skills.list[Json::ArrayIndex(index)];
    // With onlyIfDifferent, nothing is sent when the skill is already the current one.
    if (onlyIfDifferent && SameId(skill, skills.current)) return;
    context_.host.SendRequest("21_16", JsonString(IdOf(skill)), {.allowDuplicate = true});
}

void Formations::LoginChecks() {
    ActivityHost& host = context_.host;
    RebuildCurrentFormation();
    Json::Value& position = MakePath(host.Document(), {"set", "other", "defalutSkillPos"});
    // -1 marks an unset default skill position, which is filled with the current skill's index
    // before it is used.
    if (AsInt(position) == -1) {
        position = MainSkills(PlayerContent(host, "heros")).CurrentIndex();
    }
    if (SettingOn(host.Document(), "other", "defalutSkill")) {
        SelectSkill(SettingInt(host.Document(), "other", "defalutSkillPos"), true);
    }
    // The default formation is applied last, after current_ was rebuilt and the skill was chosen.
    CheckFormation("");
}

void Formations::OnPlacement(const RECVSTRCT& message) {
    // A body of "0" is a successful placement.
    if (message.body == "0") return;
    // One retry: a placement may fail while the removal before it is still
    // being applied. A reply whose request was forgotten cannot be retried.
    if (message.requestTag.empty() && !message.requestBody.empty()) {
        // Only untagged requests with a body are retried; the retry carries the tag noFirst, so if
        // it fails too it is logged and current_ is rebuilt.
        context_.host.SendRequest("21_5", message.requestBody,
                                  {.tag = "noFirst", .allowDuplicate = true});
        return;
    }
    context_.host.AddLog("【切换布阵不完全成功！请注意登录游戏查看！】");
    RebuildCurrentFormation();
}

void Formations::OnSkill(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    // The skill's name comes from the id sent in the request body, since the reply does not carry
    // it.
    const std::string name = context_.config.SkillName(IdOf(ParseJson(message.requestBody)));
    context_.host.AddLog(reply.code >= 0 ? Format("【切换技能:%s】", name)
                                         : Format("【切换技能:%s 失败】", name));
}

}  // namespace wz3

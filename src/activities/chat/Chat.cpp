/*
 * Chat activity over the chat and friends modules. Pushes from either module are normalised by
 * MessagesOf and written to the log through AddEntry; system announcements are first filled with
 * FillAnnouncement from the template of their id. SendChat sends channels at or above the world
 * channel as "15_1", and a world message needs a horn in the bag. Lower channels become a "19_9"
 * private message to a friend found in the cached "data"."playerList", which OnFriendList rewrites
 * each time the friend list arrives. A private message that was sent is logged right away under
 * "我->name".
 */
#include "activities/chat/Chat.h"

#include <ctime>

#include "activities/chat/Announcement.h"
#include "activities/chat/ChatLog.h"
#include "activities/common/GameTime.h"
#include "activities/common/PlayerData.h"
#include "activities/common/Reply.h"
#include "activities/common/TextFormat.h"
#include "gamedata/GameConfig.h"
#include "gamedata/RewardText.h"
#include "protocol/Json.h"
#include "session/ActivityHost.h"
#include "session/ModuleHandlerTable.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace {

// kSendReply and kFriendList share the value 1 but belong to different modules (chat and friends).
constexpr int32_t kSendReply = 1;
constexpr int32_t kFriendList = 1;
constexpr int32_t kFriendMessageReply = 9;
constexpr const char* kTimeFormat = "%m-%d %H:%M:%S";

// The messages of a push: one message, an array of them, or either under
// "content".
Json::Value MessagesOf(const Json::Value& body) {
    // The "content" member is unwrapped only when the object has neither "channel" nor "name". A
    // single message like {"channel":2,"name":"A","content":"hi"} therefore stays one message,
    // while {"content":[...]} is unwrapped.
    const Json::Value& inner = body.isObject() && body.isMember("content") &&
                                       !body.isMember("channel") && !body.isMember("name")
                                   ? body["content"]
                                   : body;
    // An array is returned as it is; a single object becomes a one-element list; anything else
    // gives an empty list.
    if (inner.isArray()) return inner;
    Json::Value list(Json::arrayValue);
    if (inner.isObject()) list.append(inner);
    return list;
}

}  // namespace

Chat::Chat(ActivityContext context) : context_(context), log_(ChatLogPath()) {
    context_.host.KeepAside(log_);
}

void Chat::AddEntry(int32_t channel, std::string_view name, std::string_view content,
                    std::string_view time) {
    // The size limit is read from the account document on every append, so a changed setting
    // applies to the next entry.
    log_.Append(ChatEntry(channel, name, content, time),
                size_t(ChatLogLimit(context_.host.Document())));
}

bool Chat::Register(const SessionTables& tables) {
    bool ok = tables.Module(module::kChat, [this](const RECVSTRCT& m) { HandleChat(m); });
    ok &= tables.Module(module::kFriends, [this](const RECVSTRCT& m) { HandleFriends(m); });
    return ok;
}

void Chat::SendChat(int32_t channel, std::string_view text, std::string_view friendName) {
    ActivityHost& host = context_.host;
    // The text is remembered before any check, so text that is then refused for lack of a horn or
    // friend is still kept for reuse.
    RememberSentText(host.Document(), text);
    if (channel == chat::kWorld && !HasHorn()) {
        host.AddLog("【没有小号角了，无法在世界上发信息】");
        return;
    }
    // Every channel at or above the world channel goes to module 15, and duplicates are allowed so
    // the same text can be sent twice.
    if (channel >= chat::kWorld) {
        // The text goes in as a JSON string: quotes and backslashes in it
        // stay part of the message.
        host.SendRequest("15_1",
                         Format(R"({"channel":%d,"content":%s,"target":null})", channel,
                                JsonString(text)),
                         {.allowDuplicate = true});
        return;
    }
    // Friends are looked up by exact name in the list written by OnFriendList; no request is made
    // here.
    const Json::Value& friends = FindPath(host.Document(), {"data", "playerList"});
    const Json::Value* found = nullptr;
    if (friends.isArray()) {
        for (const Json::Value& f : friends) {
            if (TextOf(MemberOf(f, "name")) == friendName) {
                found = &f;
                break;
            }
        }
    }
    // An empty friend name is refused even if some cached friend has an empty name.
    if (!found || friendName.empty()) {
        host.AddLog("【聊天发送失败！没有找到好友！】");
        return;
    }
    host.SendRequest("19_9",
                     Format(R"({"friendId":%s,"message":%s})",
                            HeroIdText(MemberOf(*found, "friendId")), JsonString(text)),
                     {.allowDuplicate = true});
    // A null time makes TimeText stamp the entry with the server's current time.
    AddEntry(chat::kPrivate, "我->" + std::string(friendName), text,
                    TimeText(Json::Value()));
}

void Chat::HandleChat(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    if (message.action == kSendReply) {
        // The reply to a sent chat only logs its cost, and only when the code is not negative.
        if (reply.code >= 0)
            context_.host.AddLog(
                Format("【聊天花费:%s】", context_.rewards.FormatCosts(reply.Content("results"))));
        return;
    }
    // Other positive actions are replies this class does not handle; only pushes (action 0 or
    // below) reach the log.
    if (message.action > 0) return;
    for (const Json::Value& m : MessagesOf(reply.json)) {
        if (!m.isObject()) continue;
        if (AsInt(MemberOf(m, "channel")) == chat::kSystem) {
            OnAnnouncement(m);
        } else {
            OnMessage(m);
        }
    }
}

void Chat::OnMessage(const Json::Value& message) {
    AddEntry(AsInt(MemberOf(message, "channel")),
                    TextOf(MemberOf(message, "name")), TextOf(MemberOf(message, "content")),
                    TimeText(MemberOf(message, "time")));
}

void Chat::OnAnnouncement(const Json::Value& message) {
    ActivityHost& host = context_.host;
    const std::string id = IdOf(MemberOf(message, "id"));
    const Json::Value& content = MemberOf(message, "content");
    // The distribution announcement goes to the host log pointing the player to mail, and never
    // into the chat log.
    if (id == std::to_string(kDistributionAnnouncement)) {
        host.AddLog(Format("【收到%s的军团分配: 注意查收邮件！】",
                           TextOf(MemberOf(MemberOf(content, "player"), "name"))));
        return;
    }
    const std::string text =
        FillAnnouncement(context_.config.ChatTemplate(id), content, context_.config,
                         context_.rewards);
    AddEntry(chat::kSystem, "系统", text,
                    TimeText(MemberOf(message, "time")));
}

void Chat::HandleFriends(const RECVSTRCT& message) {
    const Reply reply = ReadReply(message);
    ActivityHost& host = context_.host;
    switch (message.action) {
        case kFriendList:
            if (reply.code >= 0) OnFriendList(reply.json);
            return;
        case kFriendMessageReply:
            if (reply.code < 0) host.AddLog("【给好友发送聊天消息失败！】");
            return;
        default:
            break;
    }
    if (message.action > 0) return;
    // Friend message pushes carry their text under "message", or under "content" when "message" is
    // absent.
    for (const Json::Value& m : MessagesOf(reply.json)) {
        if (!m.isObject()) continue;
        const Json::Value& text = m.isMember("message") ? m["message"] : MemberOf(m, "content");
        AddEntry(chat::kPrivate, TextOf(MemberOf(m, "name")),
                        TextOf(text), TimeText(MemberOf(m, "time")));
    }
}

void Chat::OnFriendList(const Json::Value& reply) {
    const Json::Value& content = MemberOf(reply, "content");
    // The friend list content may be the array itself or an object holding it under "friends".
    const Json::Value& friends = content.isArray() ? content : MemberOf(content, "friends");
    Json::Value list(Json::arrayValue);
    if (friends.isArray()) {
        for (const Json::Value& f : friends) {
            if (!f.isObject()) continue;
            Json::Value kept(Json::objectValue);
            // Only these five fields of each friend are cached; non-object entries are dropped.
            for (const char* member : {"name", "friendId", "online", "level", "corpsName"})
                kept[member] = MemberOf(f, member);
            list.append(std::move(kept));
        }
    }
    // The cached list is replaced outright, then "34_20" is requested each time a friend list
    // arrives.
    MakePath(context_.host.Document(), {"data", "playerList"}) = std::move(list);
    context_.host.SendRequest("34_20", "");
}

// True when any bag item has the horn's baseId and a positive amount; a missing item list counts
// as no horn.
bool Chat::HasHorn() const {
    const Json::Value& items = PlayerContent(context_.host, "items");
    if (!items.isArray()) return false;
    for (const Json::Value& item : items) {
        if (IdOf(MemberOf(item, "baseId")) == kHornItem && AsInt(MemberOf(item, "amount")) > 0)
            return true;
    }
    return false;
}

std::string Chat::TimeText(const Json::Value& time) const {
    // A text time is kept as it came. A number is read as game ms and converted to the server's
    // local time. Anything else, or a number that fails to convert, gives the current server time
    // in the same format.
    if (time.isString()) return time.asString();
    const ServerClock& server = context_.host.Server();
    const std::optional<std::tm> local =
        time.isNumeric() ? LocalTimeOfGameMs(server.clock(), time.asDouble()) : std::nullopt;
    if (!local) return server.Format(kTimeFormat);
    // The format yields 14 characters, for example "03-05 21:04:09", so 32 bytes is enough.
    char text[32];
    std::strftime(text, sizeof text, kTimeFormat, &*local);
    return text;
}

Json::Value Chat::Entries() const {
    return log_.Elements();
}

Json::Value Chat::Friends() const {
    const Json::Value& friends = FindPath(context_.host.Document(), {"data", "playerList"});
    // Returns a copy, or an empty array when no friend list has been cached yet.
    return friends.isArray() ? friends : Json::Value(Json::arrayValue);
}

}  // namespace wz3

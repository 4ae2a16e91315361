/*
 * Reads and writes the chat parts of the account document under "set"."YFDG": the page's channel
 * names, where the chat log stands and how long it may grow, the shape of a log entry, and the
 * sent-text history that the page offers again.
 */
#include "activities/chat/ChatLog.h"

#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

namespace chat {

// A text type from an older log is shown as it stands. A number is looked up by its position in
// kPageChannels, and that same position picks the name in kNames, so the two arrays must stay in
// the same order: 8 (kRoom) is at position 3 and gets the fourth name. Any channel not listed,
// such as kSystem, gets the last fallback name.
const char* ChannelName(const Json::Value& type) {
    static constexpr const char* kNames[] = {"私聊", "世界", "军团", "组队"};
    if (type.isString()) return type.asCString();  // an entry of an older log
    const int32_t channel = AsInt(type);
    for (size_t i = 0; i < std::size(kPageChannels); ++i) {
        if (kPageChannels[i] == channel) return kNames[i];
    }
    return "其它";
}

}  // namespace chat

namespace {

// Creates the path when it is missing and replaces a value there that is not an array with an
// empty one, so whatever was stored there is lost.
Json::Value& ArrayAt(Json::Value& document, std::string_view key) {
    Json::Value& list = MakePath(document, {"set", "YFDG", key});
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    return list;
}

// Creates nothing: a missing or non-array value reads as a fresh empty array.
Json::Value ArrayCopy(const Json::Value& document, std::string_view key) {
    const Json::Value& list = FindPath(document, {"set", "YFDG", key});
    return list.isArray() ? list : Json::Value(Json::arrayValue);
}

}  // namespace

int32_t ChatLogLimit(const Json::Value& document) {
    const int32_t limit = SettingInt(document, "chat", "max_count");
    // A stored limit of 0 or below falls back to kDefaultMaxCount (200).
    return limit < 1 ? chat::kDefaultMaxCount : limit;
}

std::vector<std::string> ChatLogPath() {
    return {"set", "YFDG", "chat_list"};
}

Json::Value ChatEntry(int32_t channel, std::string_view name, std::string_view content,
                      std::string_view time) {
    Json::Value entry(Json::objectValue);
    entry["type"] = channel;
    entry["name"] = std::string(name);
    entry["content"] = std::string(content);
    entry["time"] = std::string(time);
    return entry;
}

void RememberSentText(Json::Value& document, std::string_view text) {
    // Linear scan: a text already stored, compared only with string entries, is not added again,
    // so it keeps its first position.
    Json::Value& sent = ArrayAt(document, "conten_oldlist");
    for (const Json::Value& old : sent) {
        if (old.isString() && old.asString() == text) return;
    }
    sent.append(std::string(text));
}

Json::Value SentTexts(const Json::Value& document) {
    return ArrayCopy(document, "conten_oldlist");
}

void ClearSentTexts(Json::Value& document) {
    MakePath(document, {"set", "YFDG", "conten_oldlist"}) = Json::Value(Json::arrayValue);
}

}  // namespace wz3

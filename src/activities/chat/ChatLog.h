#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// The account's chat log, "set"."YFDG"."chat_list": one entry per message,
// {"type": channel number, "name": sender, "content": text, "time": text},
// oldest first, at most "set"."chat"."max_count" entries. The texts come from
// other players and are kept exactly as they came: nothing here reads them.
// While the session runs the chat group keeps the log beside the document.
namespace chat {

// The game's channel numbers as the chat log and "15_1" carry them.
constexpr int32_t kPrivate = 1;
constexpr int32_t kWorld = 2;
constexpr int32_t kCorps = 3;
constexpr int32_t kRoom = 8;  // the team room
constexpr int32_t kSystem = -3;

constexpr int32_t kDefaultMaxCount = 200;

// The channels the page lists, by the page's channel index: "私聊", "世界",
// "军团", "组队", and "其它" for every channel not named.
constexpr int32_t kPageChannels[] = {kPrivate, kWorld, kCorps, kRoom};
const char* ChannelName(const Json::Value& type);

}  // namespace chat

// Where the log stands in the account document.
std::vector<std::string> ChatLogPath();
Json::Value ChatEntry(int32_t channel, std::string_view name, std::string_view content,
                      std::string_view time);
// "chat"."max_count" (a limit below 1 keeps the default).
int32_t ChatLogLimit(const Json::Value& document);

// The sent-text history "set"."YFDG"."conten_oldlist": each text once.
void RememberSentText(Json::Value& document, std::string_view text);
Json::Value SentTexts(const Json::Value& document);
void ClearSentTexts(Json::Value& document);

}  // namespace wz3

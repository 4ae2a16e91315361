#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/PackedJsonList.h"
#include "session/SessionRecords.h"

namespace wz3 {

// Chat and system messages (game modules 15 and 19): the account's chat log
// of every channel's pushes, the system announcements filled from the game's
// chat templates, the friend messages and the friend list, and sending chat
// for the page and for the other groups (team rooms announce themselves
// through SendChat). What other players wrote is outside text: it goes into
// the log and the request bodies as data, never as markup or a format.
class Chat final : public Activity {
  public:
    // The item a world message costs ("小号角").
    static constexpr const char* kHornItem = "10008";
    static constexpr int32_t kDistributionAnnouncement = 5007;

    explicit Chat(ActivityContext context);
    std::string_view Owner() const override { return owner::kChat; }
    bool Register(const SessionTables& tables) override;

    // Sends `text` on a channel of the game (chat:: numbers): a world message
    // needs a small horn in the bag; a channel below the world's is a private
    // message to the friend of that name. The text is remembered for reuse.
    // Queues the request and returns; call under the session's document lock.
    void SendChat(int32_t channel, std::string_view text, std::string_view friendName = {});

    // Module 15: channel pushes, announcements, the reply to "15_1".
    void HandleChat(const RECVSTRCT& message);
    // Module 19: the friend list, friend messages, the reply to "19_9".
    void HandleFriends(const RECVSTRCT& message);

    // Appends to the chat log, which keeps the newest "chat"."max_count"
    // entries; under the session's document lock.
    void AddEntry(int32_t channel, std::string_view name, std::string_view content,
                  std::string_view time);

    // For the page, under the session's document lock.
    Json::Value Entries() const;
    Json::Value Friends() const;  // "data"."playerList"

  private:
    void OnMessage(const Json::Value& message);
    void OnAnnouncement(const Json::Value& message);
    void OnFriendList(const Json::Value& reply);
    bool HasHorn() const;
    // A message's "time" as the log shows it: the server's local time of a
    // number of ms, a text as it came, now when there is none.
    std::string TimeText(const Json::Value& time) const;

    ActivityContext context_;
    PackedJsonList log_;
};

}  // namespace wz3

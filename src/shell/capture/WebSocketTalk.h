#pragma once

#include <string>
#include <vector>

namespace wz3 {

// One exchange of text messages over a WebSocket, led by the caller.
class WebSocketConversation {
  public:
    virtual ~WebSocketConversation() = default;
    // The messages to send once the connection is open.
    virtual std::vector<std::string> Opened() = 0;
    // A message arrived: the messages to send next. Setting `done` ends the
    // talk once those are sent. A throw ends it as failed.
    virtual std::vector<std::string> Received(const std::string& text, bool& done) = 0;
};

// The longest message taken from the peer.
inline constexpr size_t kLargestWebSocketMessage = size_t(64) << 20;

// Connects to the "ws://host:port/path" address `url` and runs
// `conversation` until it is done, the peer closes, or `timeoutMs` have
// passed in all. Returns empty text when the conversation was done, else why
// it was not.
std::string TalkOverWebSocket(const std::string& url, WebSocketConversation& conversation,
                              int timeoutMs);

}  // namespace wz3

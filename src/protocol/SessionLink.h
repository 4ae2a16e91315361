#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "protocol/ByteArray.h"
#include "protocol/WireMessage.h"

namespace wz3 {

// What the game connection and the bridge need from a session, and nothing
// more: the protocol layer moves frames on a session's behalf without knowing
// the session itself.
class SessionLink {
  public:
    virtual ~SessionLink() = default;

    // Appends a decoded message to the session's receive queue.
    virtual void EnqueueReceived(const WireMessage& message) = 0;
    // Arms the session's disconnect job to run after `delayMs`.
    virtual void ArmDisconnect(int delayMs) = 0;
    // The session counts itself logged in over its connection (`online`).
    virtual bool IsOnline() const = 0;
    // Stamps the session's next sequence number into an outgoing game frame
    // from the codec peer and sends it on the session's game connection.
    virtual void SendGameFrame(std::span<uint8_t> gameFrame) = 0;
};

// Finds live sessions by the owner id they use in bridge frames.
class SessionDirectory {
  public:
    virtual ~SessionDirectory() = default;

    // Runs `use` with the live session named `sessionId` and keeps that session
    // alive while it runs; does nothing when no such session is alive (the
    // account was removed meanwhile).
    virtual void WithSession(uint32_t sessionId, const std::function<void(SessionLink&)>& use) = 0;
};

// The bridge queue as the sessions see it: frames for the codec peer. The
// queue owns each frame from here on and deletes it once sent.
class FrameQueue {
  public:
    virtual ~FrameQueue() = default;

    virtual void BridgeEnqueue(std::unique_ptr<ByteArray> frame) = 0;
    virtual void BridgeEnqueueFront(std::unique_ptr<ByteArray> frame) = 0;
    // Game frames the session received that are queued for the peer or wait
    // for its answer: their messages have not reached the session yet.
    virtual size_t GameDataOwed(uint32_t sessionId) const {
        (void)sessionId;
        return 0;
    }
};

}  // namespace wz3

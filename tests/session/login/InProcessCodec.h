#pragma once

// The codec peer's place taken in process: each frame a session hands to the
// bridge queue is answered at once by the payload codec, and the answer goes
// where the bridge would send it (a game frame to the session's socket, a
// message to its receive queue). Tests stay fast and deterministic, and the
// session still talks to the game server over real loopback sockets.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "codec/CodecPeer.h"
#include "protocol/BridgeFrame.h"
#include "protocol/ByteArray.h"
#include "protocol/SessionLink.h"

namespace wz3::test {

class InProcessCodec final : public FrameQueue {
  public:
    // The session the answers go to (the owner id in the frames is not
    // checked: one session per test fixture).
    void Attach(SessionLink* session) { session_ = session; }

    void BridgeEnqueue(std::unique_ptr<ByteArray> frame) override {
        {
            std::lock_guard lock(heldMutex_);
            if (holding_ && frame->length() > int32_t(bridge_frame::kKindAt) &&
                frame->data()[bridge_frame::kKindAt] == uint8_t(BridgeKind::GameData)) {
                held_.push_back(std::move(frame));
                return;
            }
        }
        Answer(std::move(frame));
    }
    void BridgeEnqueueFront(std::unique_ptr<ByteArray> frame) override {
        BridgeEnqueue(std::move(frame));
    }
    size_t GameDataOwed(uint32_t) const override {
        std::lock_guard lock(heldMutex_);
        return held_.size();
    }

    // A busy peer: received game frames wait, in their order, until released.
    void HoldGameData() {
        std::lock_guard lock(heldMutex_);
        holding_ = true;
    }
    void ReleaseGameData() {
        std::deque<std::unique_ptr<ByteArray>> frames;
        {
            std::lock_guard lock(heldMutex_);
            holding_ = false;
            frames.swap(held_);
        }
        for (auto& frame : frames) Answer(std::move(frame));
    }

    std::atomic<int> messages{0};

  private:
    void Answer(std::unique_ptr<ByteArray> frame) {
        const std::vector<uint8_t> reply =
            codec::AnswerBridgeFrame({frame->data(), size_t(frame->length())});
        ByteArray held(uint32_t(reply.size()) + 16);
        held.writeBytes(reply.data(), uint32_t(reply.size()));
        const BridgeParse parsed = ParseBridgeFrame(held);
        SessionLink* session = session_;
        if (!session) return;
        if (parsed.outcome == BridgeParse::Outcome::GameFrame) {
            std::vector<uint8_t> bytes = parsed.bytes;
            session->SendGameFrame(bytes);
        } else if (parsed.outcome == BridgeParse::Outcome::Message) {
            ++messages;
            session->EnqueueReceived(parsed.message);
        }
    }

    std::atomic<SessionLink*> session_{nullptr};
    mutable std::mutex heldMutex_;
    bool holding_ = false;
    std::deque<std::unique_ptr<ByteArray>> held_;
};

}  // namespace wz3::test

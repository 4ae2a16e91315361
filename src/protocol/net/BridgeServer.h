#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "protocol/ByteArray.h"
#include "protocol/Clock.h"
#include "protocol/SessionLink.h"
#include "protocol/net/IoPool.h"

namespace wz3 {

struct BridgeOptions {
    static constexpr uint16_t kDefaultPort = 54273;
    static constexpr uint16_t kFallbackPort = 5641;

    // Port 0 lets the system choose (tests); port() tells which one it was.
    uint16_t port = kDefaultPort;
    uint16_t fallbackPort = kFallbackPort;
    // Where the decoded game data is written as "local.o".
    std::filesystem::path dataDir;
    // Owner id of the greeting frame.
    uint32_t serverId = 0x57A3B001;
};

// What a decoded resource (kind-2 reply) came to.
struct ResourceResult {
    bool written = false;
    std::filesystem::path file;  // the local.o written
    std::string error;           // why it was not written
};

// Called on the bridge's thread; they should arm a timer or post work rather
// than block.
struct BridgeCallbacks {
    // The codec peer connected (after the greeting was queued).
    std::function<void()> peerConnected;
    // The codec peer's connection ended: the owner reloads the peer.
    std::function<void()> peerLost;
    // The bridge dropped the peer for what it did (bytes that are no frame,
    // a reply of the wrong kind or owner or none owed, a frame cut off by
    // its close, no reply within 50 s); `why` says which, for the log.
    // peerLost follows.
    std::function<void(const std::string& why)> peerDropped;
    // A kind-2 reply was handled; on success local.o is in place.
    std::function<void(const ResourceResult&)> resourceDecoded;
};

// The process's bridge to the codec peer: a listener on 127.0.0.1 that takes
// one loopback peer at a time, the queue of frames waiting for it, a
// stop-and-wait sender (one frame in flight; the next goes when the reply has
// been handled) and the receiver that turns the peer's replies into messages,
// game frame sends and local.o.
//
// A peer holds the one place every session's traffic passes, so a peer that
// does not answer each frame with one proper reply is dropped at once: the
// frames waiting stay queued for the next peer, which the owner starts when
// told the peer was lost. The frame a lost peer owed its reply for is kept
// and goes to the next peer first, after its greeting, unless its session
// has gone; once only: a frame that a second peer also leaves unanswered is
// dropped, lest one frame end every peer.
//
// The bridge runs on one I/O thread of its own. Every request and every
// message passes it, one frame in flight at a time, so the time of one round
// trip is what counts: handing each frame from one pool thread to another
// would cost more than the round trip itself. The game connections keep to
// the shared pool, which is also where a game frame send may block without
// holding up their reads.
class BridgeServer final : public FrameQueue {
  public:
    static constexpr int64_t kNoReplyMs = 50000;
    static constexpr uint32_t kReceiveBufferSize = 6800000;
    static constexpr int32_t kReceiveOverflow = 6798501;
    static constexpr int kBacklog = 5;
    static constexpr const char* kResourceFile = "local.o";

    BridgeServer(SessionDirectory& sessions, Clock& clock, BridgeOptions options,
                 BridgeCallbacks callbacks = {});
    // Stops and ends the bridge's thread; not from one of its callbacks.
    ~BridgeServer() override;

    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // Listens on 127.0.0.1 at the port, or at the fallback port when the port
    // cannot be had. True when listening (also when it was already).
    bool StartBridgeServer();
    // Closes the listener and the peer's connection.
    void Stop();

    void BridgeEnqueue(std::unique_ptr<ByteArray> frame) override;
    // Only the greeting goes to the head of the queue.
    void BridgeEnqueueFront(std::unique_ptr<ByteArray> frame) override;
    size_t GameDataOwed(uint32_t sessionId) const override;

    // The port listened on (0 before StartBridgeServer succeeded).
    uint16_t port() const;
    bool peerConnected() const;
    bool replyOutstanding() const;
    // Frames waiting in the queue (not counting the one being written).
    size_t queued() const;

  private:
    struct Impl;
    std::unique_ptr<IoPool> thread_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace wz3

#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>

#include "protocol/ByteArray.h"
#include "protocol/Clock.h"
#include "protocol/GameStream.h"
#include "protocol/PushFilter.h"
#include "protocol/SessionLink.h"
#include "protocol/net/IoPool.h"

namespace wz3 {

// What every game connection of the process shares.
struct GameConnectionContext {
    IoPool& pool;
    // The bridge queue: received game frames go to the codec peer through it.
    FrameQueue& bridge;
    const PushFilter& pushFilter;
    // Message tracing (process-wide): while on, every push reaches the peer.
    const std::atomic<bool>& traceEnabled;
    // What the send timeout is measured on; the machine's clock when null.
    Clock* clock = nullptr;
};

// One session's TCP connection to the game server: connects, cuts whole game
// frames out of the byte stream and hands them on, and sends the game frames
// the codec peer built for the session. It reaches its session only through
// the SessionLink.
//
// Sends never wait for the server: the bridge's one thread hands every
// session its frames, so a server that stops reading must not hold up the
// others. A frame is queued and written on the I/O pool; a connection whose
// frames pile up beyond the backlog limit, or whose write has not finished
// within the send timeout, has failed to send (the disconnect job follows).
class GameConnection {
  public:
    // The receive buffer's cap. It starts at kReceiveStartSize and doubles as
    // a frame needs, and goes back to the start size once a frame larger than
    // kReceiveKeepSize has passed, so that an idle connection holds kilobytes.
    static constexpr uint32_t kReceiveBufferSize = 22481494;
    static constexpr uint32_t kReceiveStartSize = 4 * 1024;
    static constexpr uint32_t kReceiveKeepSize = 32 * 1024;
    static constexpr int32_t kOverflowLength = game_frame::kReassemblyLimit;
    static constexpr size_t kReadSize = 1500;
    static constexpr int kSendFailureDisconnectMs = 200;
    static constexpr int kReceiveEndDisconnectMs = 1000;
    // Bytes that may wait behind the frame being written. A session sends a
    // few small requests a second; this much waiting means the server has
    // not read for a long time.
    static constexpr size_t kSendBacklogLimit = 1 << 20;
    static constexpr int64_t kSendTimeoutMs = 30000;

    GameConnection(const GameConnectionContext& context, SessionLink& link, uint32_t sessionId);
    // Shuts down (see Shutdown).
    ~GameConnection();

    GameConnection(const GameConnection&) = delete;
    GameConnection& operator=(const GameConnection&) = delete;

    // Connects to the dotted-quad address at `port`, blocking the caller.
    // On success `socketOpen` is set, `requestSeq` is 0, the receive buffer is
    // empty and the receive loop runs on the I/O pool.
    bool Connect(const std::string& ipText, uint16_t port);
    // The first IPv4 address of `name` as a dotted quad; empty when the name
    // does not resolve.
    static std::string ResolveHost(const std::string& name);
    // Stamps the next `requestSeq` into an outgoing game frame and queues it
    // to be sent whole, without waiting. A send that fails (no open socket,
    // a write error, the backlog limit or the send timeout) clears
    // `socketOpen` and arms the session's disconnect job in 200 ms, once per
    // connection. False when the frame was not queued.
    bool SendGameFrame(std::span<uint8_t> gameFrame);
    // Clears `socketOpen` and closes the socket; the receive loop ends and
    // the frames not yet sent are dropped. Never waits for a send.
    void CloseConnection();
    // Stops for good: after this returns the connection never calls its
    // SessionLink again. A session calls it first thing when it is destroyed.
    // Must not be called on an I/O pool thread.
    void Shutdown();

    // The receive path: appends `n` bytes to the receive buffer and forwards
    // every whole game frame in it. The receive loop calls it for each read;
    // the debug page feeds its hex input through it too.
    void Reassemble(const uint8_t* bytes, int32_t n);
    // Empties the receive buffer (login reset).
    void ClearReceiveBuffer();

    bool socketOpen() const { return socketOpen_; }
    bool connectionUp() const { return connectionUp_; }
    void setConnectionUp(bool up) { connectionUp_ = up; }
    int32_t requestSeq() const { return requestSeq_; }
    void ResetRequestSeq() { requestSeq_ = 0; }
    uint32_t sessionId() const { return sessionId_; }
    // Bytes queued for sending and not yet written (none once sending failed
    // or the connection was closed).
    size_t sendBacklog() const;

  private:
    struct Chain;
    struct ClockWatch;

    void BeginOp();
    void StartRead(const std::shared_ptr<Chain>& chain);
    bool QueueLocked(std::span<const uint8_t> gameFrame, bool& firstFailure);
    void WriteNextLocked(const std::shared_ptr<Chain>& chain);
    void WriteSomeLocked(const std::shared_ptr<Chain>& chain);
    void OnWritten(const std::shared_ptr<Chain>& chain, const std::error_code& ec, size_t n);
    void CheckSendTimeout();
    void SendFailed();
    void OnRead(const std::shared_ptr<Chain>& chain, bool failed, bool peerClosed, size_t n);
    void EndReceiveLoop(const std::shared_ptr<Chain>& chain, bool peerClosed);
    void ReassembleLocked(const uint8_t* bytes, int32_t n);
    void MakeReceiveRoom(int32_t n);
    void ResetReceiveBuffer();
    void ForwardFrame(std::span<const uint8_t> body);
    void OpDone();

    GameConnectionContext context_;
    SessionLink& link_;
    const uint32_t sessionId_;

    std::atomic<bool> socketOpen_{false};
    std::atomic<bool> connectionUp_{false};
    std::atomic<int32_t> requestSeq_{0};

    // Held while the receive path runs and while shutting down, so that no
    // call into the session follows Shutdown.
    std::mutex receiveMutex_;
    bool detached_ = false;
    std::unique_ptr<ByteArray> receiveBuffer_;

    // Guards the socket object and the frames waiting to be sent: reads and
    // writes are started and the socket closed from different threads. Held
    // only to start an operation or change the queue, never while waiting.
    mutable std::mutex socketMutex_;
    std::shared_ptr<Chain> chain_;
    uint64_t generation_ = 0;

    Clock& clock_;
    std::shared_ptr<ClockWatch> clockWatch_;
    int clockHandle_ = 0;

    std::mutex opsMutex_;
    std::condition_variable opsDone_;
    int opsInFlight_ = 0;
};

}  // namespace wz3

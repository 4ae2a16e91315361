#include "protocol/net/BridgeServer.h"

#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <unordered_map>

#include "protocol/AtomicFile.h"
#include "protocol/BridgeFrame.h"

namespace wz3 {

using asio::ip::tcp;

namespace {

// Calls an owner's callback without letting its failure end the bridge's
// chain of reads and writes.
template <typename F, typename... Args>
void Notify(const F& callback, Args&&... args) {
    if (!callback) return;
    try {
        callback(std::forward<Args>(args)...);
    } catch (...) {
    }
}

bool IsLocalPeer(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    return address.is_v4() && address.to_v4() == asio::ip::address_v4::loopback();
}

// The kind and owner id of a frame for the peer (every builder writes both).
uint8_t KindOf(const ByteArray& frame) {
    if (frame.length() < int32_t(bridge_frame::kBodyAt)) return 0;
    return frame.data()[bridge_frame::kKindAt];
}

bool IsKind(const ByteArray& frame, BridgeKind kind) {
    return frame.length() >= int32_t(bridge_frame::kBodyAt) && KindOf(frame) == uint8_t(kind);
}

uint32_t OwnerOf(const ByteArray& frame) {
    if (frame.length() < int32_t(bridge_frame::kBodyAt)) return 0;
    const uint8_t* p = frame.data() + bridge_frame::kOwnerAt;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::string OwnerText(uint32_t owner) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", owner);
    return text;
}

// Errors after which the listener can still accept the next peer.
bool AcceptCanGoOn(const asio::error_code& ec) {
    return ec == asio::error::connection_aborted || ec == asio::error::interrupted ||
           ec == asio::error::try_again || ec == asio::error::would_block;
}

}  // namespace

// Everything but the queue (its own lock) and the flags (atomics read from
// other threads) is touched only on the strand, so the peer's socket sees one
// operation at a time. Handlers hold the Impl alive; once stopped they touch
// nothing outside it.
struct BridgeServer::Impl : std::enable_shared_from_this<Impl> {
    using Strand = asio::strand<asio::io_context::executor_type>;

    Impl(IoPool& pool, SessionDirectory& sessions, Clock& clock, BridgeOptions options,
         BridgeCallbacks callbacks)
        : sessions(sessions),
          clock(clock),
          options(std::move(options)),
          callbacks(std::move(callbacks)),
          strand(asio::make_strand(pool.context())),
          acceptor(strand),
          noReplyTimer(strand),
          held(kReceiveBufferSize) {}

    template <typename F>
    void RunOnStrand(F&& f) {
        if (strand.running_in_this_thread()) {
            f();
            return;
        }
        std::promise<void> done;
        auto finished = done.get_future();
        asio::post(strand, [&] {
            f();
            done.set_value();
        });
        finished.wait();
    }

    void PostTrySend() {
        asio::post(strand, [self = shared_from_this()] { self->TrySend(); });
    }

    bool Listen(uint16_t at) {
        asio::error_code ec;
        acceptor.open(tcp::v4(), ec);
        if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), at), ec);
        if (!ec) acceptor.listen(kBacklog, ec);
        if (!ec) listeningPort = acceptor.local_endpoint(ec).port();
        if (ec) {
            asio::error_code ignored;
            acceptor.close(ignored);
            return false;
        }
        return true;
    }

    void AcceptNext() {
        acceptor.async_accept(asio::bind_executor(
            strand, [self = shared_from_this()](const asio::error_code& ec, tcp::socket socket) {
                self->OnAccept(ec, std::move(socket));
            }));
    }

    void OnAccept(const asio::error_code& ec, tcp::socket socket) {
        if (stopped) return;
        if (ec) {
            if (acceptor.is_open() && AcceptCanGoOn(ec)) AcceptNext();
            return;
        }
        asio::error_code addressError;
        const auto remote = socket.remote_endpoint(addressError);
        if (peer || addressError || !IsLocalPeer(remote)) {
            // One peer at a time, and only from this machine's own address.
            asio::error_code ignored;
            socket.close(ignored);
        } else {
            AdoptPeer(std::move(socket));
        }
        AcceptNext();
    }

    void AdoptPeer(tcp::socket socket) {
        asio::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        socket.non_blocking(true, ignored);
        peer = std::make_unique<tcp::socket>(std::move(socket));
        ++peerGeneration;
        peerConnected = true;
        // A reply owed by an earlier peer will never come: the new peer's
        // greeting must not wait for it.
        replyOutstanding = false;
        CancelNoReplyWait();
        held.clear();
        const auto now = std::time_t(clock.WallMs() / 1000);
        EnqueueFront(BuildGreetingFrame(options.serverId, GreetingText(now), int32_t(now)));
        StartReceive();
        Notify(callbacks.peerConnected);
        TrySend();
    }

    void PeerLost() {
        asio::error_code ignored;
        peer->close(ignored);
        peer.reset();
        peerConnected = false;
        held.clear();
        CancelNoReplyWait();
        // The reply the lost peer owed will never come; a write to it still
        // waiting ends with it.
        writing = false;
        replyOutstanding = false;
        KeepUnanswered();
        Notify(callbacks.peerLost);
    }

    // The frame in flight was never answered, so nothing came of it: neither
    // a game frame sent nor a message delivered. It goes to the next peer
    // ahead of the frames that waited behind it, and that peer's one reply
    // after its greeting answers it.
    void KeepUnanswered() {
        if (!inFlight) return;
        std::unique_ptr<ByteArray> frame = std::move(inFlight);
        const bool secondLoss = frame.get() == resentFrame;
        resentFrame = nullptr;
        if (IsKind(*frame, BridgeKind::Greeting) || secondLoss || !OwnerLives(*frame)) {
            Settle(*frame);
            return;
        }
        resentFrame = frame.get();
        EnqueueFront(std::move(frame));
    }

    bool OwnerLives(const ByteArray& frame) {
        if (!IsKind(frame, BridgeKind::GameData) && !IsKind(frame, BridgeKind::Request)) {
            return true;  // the main window's resource lives as long as the bridge
        }
        bool alive = false;
        sessions.WithSession(OwnerOf(frame), [&](SessionLink&) { alive = true; });
        return alive;
    }

    // A frame leaves the bridge for good: answered, or dropped unanswered.
    void Settle(const ByteArray& frame) {
        if (!IsKind(frame, BridgeKind::GameData)) return;
        std::lock_guard lock(queueMutex);
        NoteGameDataLocked(OwnerOf(frame), -1);
    }

    void NoteGameDataLocked(uint32_t owner, int change) {
        auto [it, added] = gameDataOwed.try_emplace(owner, 0);
        it->second += change;
        if (it->second <= 0) gameDataOwed.erase(it);
    }

    void Answered() {
        if (inFlight) {
            if (inFlight.get() == resentFrame) resentFrame = nullptr;
            Settle(*inFlight);
            inFlight.reset();
        }
        replyOutstanding = false;
    }

    void DropPeer(const std::string& why) {
        Notify(callbacks.peerDropped, why);
        PeerLost();
    }

    void EnqueueFront(std::unique_ptr<ByteArray> frame) {
        std::lock_guard lock(queueMutex);
        queue.push_front(std::move(frame));
    }

    // A frame taken into the queue; one put back at its front is counted
    // already.
    void Count(const ByteArray& frame) {
        if (!IsKind(frame, BridgeKind::GameData)) return;
        std::lock_guard lock(queueMutex);
        NoteGameDataLocked(OwnerOf(frame), 1);
    }

    // Stop-and-wait: the head of the queue goes when no reply is owed. A peer
    // that owes one for 50 s is stuck: every session waits behind it.
    void TrySend() {
        if (stopped || !peer) return;
        if (replyOutstanding) {
            if (clock.TickMs() - lastSendTick >= kNoReplyMs) DropPeer("no reply within 50 s");
            return;
        }
        if (writing) return;
        {
            std::lock_guard lock(queueMutex);
            if (queue.empty()) return;
            inFlight = std::move(queue.front());
            queue.pop_front();
        }
        owedKind = KindOf(*inFlight);
        owedOwner = OwnerOf(*inFlight);
        writing = true;
        replyOutstanding = true;
        lastSendTick = clock.TickMs();
        if (!noReplyWaitArmed) ArmNoReplyTimer(kNoReplyMs);
        WriteInFlight(0);
    }

    // Frames are small and the socket takes them at once; only what it
    // cannot take now waits until it can.
    void WriteInFlight(size_t done) {
        const size_t total = size_t(inFlight->length());
        asio::error_code ec;
        while (done < total) {
            const size_t n =
                peer->write_some(asio::buffer(inFlight->data() + done, total - done), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec) {
                OnWritten(ec, done);
                return;
            }
            done += n;
        }
        if (done == total) {
            OnWritten({}, total);
            return;
        }
        peer->async_wait(tcp::socket::wait_write,
                         asio::bind_executor(
                             strand, [self = shared_from_this(), done, generation = peerGeneration](
                                         const asio::error_code& waitError) {
                                 // A peer lost meanwhile took its frame with it.
                                 if (generation != self->peerGeneration || !self->peer) return;
                                 if (waitError) {
                                     self->OnWritten(waitError, done);
                                 } else {
                                     self->WriteInFlight(done);
                                 }
                             }));
    }

    // The frame stays in flight until its reply has been handled (or the
    // peer is lost: a write that failed means the peer's connection did).
    void OnWritten(const asio::error_code& ec, size_t n) {
        writing = false;
        if (!ec && n == 0) {
            // Nothing went out: the frame keeps its place and goes again.
            replyOutstanding = false;
            EnqueueFront(std::move(inFlight));
        }
        TrySend();
    }

    // On the machine's clock a timer wakes the sender when the wait for a
    // reply is over; a hand-stepped clock wakes it through its subscription.
    // The timer is not moved for every frame (two system calls per round
    // trip): once armed it stays, and when it fires it looks at the frame
    // owed then and waits again for what is left of that frame's time.
    void ArmNoReplyTimer(int64_t ms) {
        noReplyWaitArmed = true;
        noReplyTimer.expires_after(std::chrono::milliseconds(ms));
        noReplyTimer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec) return;  // cancelled: whoever cancelled it cleared the mark
            self->noReplyWaitArmed = false;
            self->OnNoReplyWaitOver();
        });
    }

    void OnNoReplyWaitOver() {
        if (stopped || !replyOutstanding) return;
        const int64_t waited = clock.TickMs() - lastSendTick;
        if (waited >= kNoReplyMs) {
            TrySend();
        } else {
            ArmNoReplyTimer(kNoReplyMs - waited);
        }
    }

    void CancelNoReplyWait() {
        noReplyTimer.cancel();
        noReplyWaitArmed = false;
    }

    void StartReceive() {
        const uint32_t have = uint32_t(held.length());
        peer->async_read_some(
            asio::buffer(held.data() + have, kReceiveBufferSize - have),
            asio::bind_executor(strand, [self = shared_from_this(), generation = peerGeneration](
                                            const asio::error_code& ec, size_t n) {
                self->OnReceive(generation, ec, n);
            }));
    }

    void OnReceive(uint64_t generation, const asio::error_code& ec, size_t n) {
        if (stopped || generation != peerGeneration || !peer) return;
        if (ec || n == 0) {
            if (held.length() > 0) {
                DropPeer("closed its connection in the middle of a frame");
            } else {
                PeerLost();
            }
            return;
        }
        held.setLength(held.length() + int32_t(n));
        if (held.length() >= kReceiveOverflow) {
            DropPeer("sent a frame larger than the bridge takes");
            return;
        }
        BridgeParse reply = ParseBridgeFrame(held);
        if (reply.outcome == BridgeParse::Outcome::NeedMore) {
            StartReceive();
            return;
        }
        if (const std::string why = ReplyFault(reply); !why.empty()) {
            DropPeer(why);
            return;
        }
        try {
            Handle(reply);
        } catch (...) {
            // A fault while handing one reply on must not stop the bridge:
            // the reply is gone, the next frame may go.
        }
        Answered();
        if (peer) StartReceive();
        TrySend();
    }

    // Why a complete reply shows that the peer does not answer frame by
    // frame; empty for a proper reply (also one for a session that has gone
    // meanwhile, or one that delivers nothing).
    std::string ReplyFault(const BridgeParse& r) const {
        if (r.outcome == BridgeParse::Outcome::Discarded) return "sent bytes that are no bridge frame";
        if (!replyOutstanding) return "sent a frame when no reply was owed";
        if (r.kind != owedKind) {
            return "answered a kind-" + std::to_string(owedKind) + " frame with kind " +
                   std::to_string(r.kind);
        }
        if (r.ownerId != owedOwner) {
            return "answered for owner " + OwnerText(r.ownerId) + " instead of " +
                   OwnerText(owedOwner);
        }
        return {};
    }

    void Handle(BridgeParse& r) {
        switch (r.outcome) {
            case BridgeParse::Outcome::Message:
                sessions.WithSession(r.ownerId,
                                     [&](SessionLink& s) { s.EnqueueReceived(r.message); });
                break;
            case BridgeParse::Outcome::GameFrame:
                sessions.WithSession(r.ownerId, [&](SessionLink& s) { s.SendGameFrame(r.bytes); });
                break;
            case BridgeParse::Outcome::Resource:
                WriteResource(r.bytes);
                break;
            default:  // discarded, ignored, greeting reply: nothing to deliver
                break;
        }
    }

    void WriteResource(const std::vector<uint8_t>& bytes) {
        ResourceResult result;
        result.file = options.dataDir / kResourceFile;
        result.error = WriteFileAtomically(
            result.file,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        result.written = result.error.empty();
        Notify(callbacks.resourceDecoded, result);
    }

    void StopOnStrand() {
        stopped = true;
        asio::error_code ignored;
        acceptor.close(ignored);
        if (peer) peer->close(ignored);
        peerConnected = false;
        CancelNoReplyWait();
    }

    SessionDirectory& sessions;
    Clock& clock;
    const BridgeOptions options;
    const BridgeCallbacks callbacks;
    Strand strand;

    tcp::acceptor acceptor;
    std::unique_ptr<tcp::socket> peer;
    uint64_t peerGeneration = 0;
    asio::steady_timer noReplyTimer;
    bool noReplyWaitArmed = false;
    ByteArray held;
    // The frame sent and not yet answered.
    std::unique_ptr<ByteArray> inFlight;
    // The frame handed to a new peer because its earlier peer was lost.
    const ByteArray* resentFrame = nullptr;
    // The kind and owner of the frame last sent: its reply must name both.
    uint8_t owedKind = 0;
    uint32_t owedOwner = 0;
    bool writing = false;
    int64_t lastSendTick = 0;

    std::atomic<bool> stopped{false};
    std::atomic<bool> peerConnected{false};
    std::atomic<bool> replyOutstanding{false};
    std::atomic<uint16_t> listeningPort{0};

    mutable std::mutex queueMutex;
    std::deque<std::unique_ptr<ByteArray>> queue;
    // Per session, its game frames queued or in flight (queueMutex).
    std::unordered_map<uint32_t, int> gameDataOwed;

    int clockHandle = 0;
    std::once_flag stopOnce;
};

BridgeServer::BridgeServer(SessionDirectory& sessions, Clock& clock, BridgeOptions options,
                           BridgeCallbacks callbacks)
    : thread_(std::make_unique<IoPool>(1)),
      impl_(std::make_shared<Impl>(*thread_, sessions, clock, std::move(options),
                                   std::move(callbacks))) {
    std::weak_ptr<Impl> weak = impl_;
    impl_->clockHandle = clock.Subscribe([weak] {
        if (auto self = weak.lock(); self && !self->stopped) self->PostTrySend();
    });
}

BridgeServer::~BridgeServer() {
    Stop();
    // The thread ends first; the bridge's sockets and timer go before the
    // context they belong to, and handlers left queued go with it.
    thread_->Stop();
    impl_.reset();
    thread_.reset();
}

bool BridgeServer::StartBridgeServer() {
    bool listening = false;
    impl_->RunOnStrand([&] {
        Impl& b = *impl_;
        if (b.stopped) return;
        if (b.acceptor.is_open()) {
            listening = true;
            return;
        }
        listening = b.Listen(b.options.port) ||
                    (b.options.fallbackPort != b.options.port && b.Listen(b.options.fallbackPort));
        if (listening) b.AcceptNext();
    });
    return listening;
}

void BridgeServer::Stop() {
    std::call_once(impl_->stopOnce, [this] {
        impl_->clock.Unsubscribe(impl_->clockHandle);
        impl_->RunOnStrand([this] { impl_->StopOnStrand(); });
    });
}

void BridgeServer::BridgeEnqueue(std::unique_ptr<ByteArray> frame) {
    if (!frame || frame->length() <= 0) return;  // nothing to send, nothing to answer
    {
        std::lock_guard lock(impl_->queueMutex);
        if (IsKind(*frame, BridgeKind::GameData)) {
            impl_->NoteGameDataLocked(OwnerOf(*frame), 1);
        }
        impl_->queue.push_back(std::move(frame));
    }
    impl_->PostTrySend();
}

void BridgeServer::BridgeEnqueueFront(std::unique_ptr<ByteArray> frame) {
    if (!frame || frame->length() <= 0) return;
    impl_->Count(*frame);
    impl_->EnqueueFront(std::move(frame));
    impl_->PostTrySend();
}

size_t BridgeServer::GameDataOwed(uint32_t sessionId) const {
    std::lock_guard lock(impl_->queueMutex);
    const auto it = impl_->gameDataOwed.find(sessionId);
    return it == impl_->gameDataOwed.end() ? 0 : size_t(it->second);
}

uint16_t BridgeServer::port() const {
    return impl_->listeningPort;
}

bool BridgeServer::peerConnected() const {
    return impl_->peerConnected;
}

bool BridgeServer::replyOutstanding() const {
    return impl_->replyOutstanding;
}

size_t BridgeServer::queued() const {
    std::lock_guard lock(impl_->queueMutex);
    return impl_->queue.size();
}

}  // namespace wz3

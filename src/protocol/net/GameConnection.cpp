#include "protocol/net/GameConnection.h"

#include <array>
#include <asio.hpp>
#include <chrono>
#include <deque>
#include <vector>

#include "protocol/BridgeFrame.h"
#include "protocol/GameFrame.h"
#include "protocol/GameStream.h"

namespace wz3 {

using asio::ip::tcp;

// One connect's socket, its read buffer and its frames to send. A reconnect
// starts a new chain; operations still pending on an old one end quietly.
// The sending fields are guarded by socketMutex_.
struct GameConnection::Chain {
    Chain(asio::io_context& context, uint64_t generation)
        : socket(context), sendTimer(context), generation(generation) {}
    tcp::socket socket;
    asio::steady_timer sendTimer;
    std::array<uint8_t, kReadSize> buffer{};
    uint64_t generation;

    // The frame being written (empty: none) and how much of it is out.
    std::vector<uint8_t> writing;
    size_t written = 0;
    int64_t writeStartedMs = 0;
    std::deque<std::vector<uint8_t>> waiting;
    size_t waitingBytes = 0;
    // A send failed or the connection was closed: nothing more goes out on
    // this socket, and the disconnect job has been armed for it already.
    bool sendingOver = false;

    void EndSending() {
        sendingOver = true;
        waiting.clear();
        waitingBytes = 0;
        sendTimer.cancel();
    }
};

// A hand-stepped clock tells its subscribers after each step; the connection
// may be gone by then, so the subscription reaches it only through this.
struct GameConnection::ClockWatch {
    std::mutex mutex;
    GameConnection* owner = nullptr;
};

GameConnection::GameConnection(const GameConnectionContext& context, SessionLink& link,
                               uint32_t sessionId)
    : context_(context),
      link_(link),
      sessionId_(sessionId),
      receiveBuffer_(std::make_unique<ByteArray>(kReceiveStartSize)),
      clock_(context.clock ? *context.clock : SystemClock::Instance()),
      clockWatch_(std::make_shared<ClockWatch>()) {
    clockWatch_->owner = this;
    clockHandle_ = clock_.Subscribe([watch = clockWatch_] {
        std::lock_guard lock(watch->mutex);
        if (watch->owner) watch->owner->CheckSendTimeout();
    });
}

GameConnection::~GameConnection() {
    Shutdown();
}

bool GameConnection::Connect(const std::string& ipText, uint16_t port) {
    {
        std::lock_guard lock(socketMutex_);
        if (chain_) {
            chain_->EndSending();
            asio::error_code ignored;
            chain_->socket.close(ignored);
            chain_.reset();
        }
        ++generation_;
    }
    socketOpen_ = false;

    asio::error_code ec;
    const auto address = asio::ip::make_address_v4(ipText, ec);
    if (ec) return false;
    auto chain = std::make_shared<Chain>(context_.pool.context(), 0);
    chain->socket.connect(tcp::endpoint(address, port), ec);
    if (ec) {
        asio::error_code ignored;
        chain->socket.close(ignored);
        return false;
    }
    chain->socket.set_option(tcp::no_delay(true), ec);
    // Writes try the socket at once and wait only for what it does not take
    // (WriteNextLocked); a blocking socket would wait in the caller instead.
    chain->socket.non_blocking(true, ec);

    std::lock_guard receiveLock(receiveMutex_);
    if (detached_) return false;
    ResetReceiveBuffer();
    requestSeq_ = 0;
    std::lock_guard socketLock(socketMutex_);
    if (chain_) {  // another connect finished meanwhile: the newest one wins
        chain_->EndSending();
        asio::error_code ignored;
        chain_->socket.close(ignored);
    }
    chain->generation = ++generation_;
    chain_ = chain;
    socketOpen_ = true;
    StartRead(chain);
    return true;
}

std::string GameConnection::ResolveHost(const std::string& name) {
    try {
        asio::io_context context;
        tcp::resolver resolver(context);
        asio::error_code ec;
        auto results = resolver.resolve(tcp::v4(), name, "", ec);
        if (ec) return {};
        for (const auto& entry : results) {
            const auto address = entry.endpoint().address();
            if (address.is_v4()) return address.to_string();
        }
    } catch (...) {
    }
    return {};
}

bool GameConnection::SendGameFrame(std::span<uint8_t> gameFrame) {
    const int32_t seq = ++requestSeq_;
    StampSequence(gameFrame, double(seq));
    bool firstFailure = false;
    bool queued;
    {
        std::lock_guard lock(socketMutex_);
        queued = QueueLocked(gameFrame, firstFailure);
    }
    if (firstFailure) SendFailed();
    return queued;
}

// Takes a copy of the frame: the caller's bytes are gone once it returns.
bool GameConnection::QueueLocked(std::span<const uint8_t> gameFrame, bool& firstFailure) {
    if (!chain_) {  // never connected, or the connect failed
        firstFailure = true;
        return false;
    }
    Chain& c = *chain_;
    if (c.sendingOver) return false;  // its disconnect is on the way already
    const bool busy = !c.writing.empty();
    if (!c.socket.is_open() || gameFrame.empty() ||
        (busy && c.waitingBytes + gameFrame.size() > kSendBacklogLimit)) {
        c.EndSending();
        firstFailure = true;
        return false;
    }
    c.waiting.emplace_back(gameFrame.begin(), gameFrame.end());
    c.waitingBytes += gameFrame.size();
    if (!busy) WriteNextLocked(chain_);
    return true;
}

// One frame at a time, in order, each written whole: a frame cut short or
// two frames interleaved would leave the server's stream unreadable. A frame
// the socket takes whole at once needs no timer and no completion: most do,
// and each of those would wake an I/O thread twice.
void GameConnection::WriteNextLocked(const std::shared_ptr<Chain>& chain) {
    Chain& c = *chain;
    asio::error_code ec;
    size_t n = 0;
    do {
        c.writing = std::move(c.waiting.front());
        c.waiting.pop_front();
        c.waitingBytes -= c.writing.size();
        n = c.socket.write_some(asio::buffer(c.writing), ec);
    } while (!ec && n == c.writing.size() && !c.waiting.empty());
    if (!ec && n == c.writing.size()) {
        c.writing.clear();
        return;
    }
    // The rest, or a failure, goes the way of a write that waits: its
    // completion reports the failure as before.
    c.written = ec ? 0 : n;
    c.writeStartedMs = clock_.TickMs();
    // On the machine's clock this timer ends a write that takes too long; a
    // hand-stepped clock does it through its subscription.
    BeginOp();
    c.sendTimer.expires_after(std::chrono::milliseconds(kSendTimeoutMs));
    c.sendTimer.async_wait([this](const asio::error_code& ec) {
        if (!ec) CheckSendTimeout();
        OpDone();
    });
    WriteSomeLocked(chain);
}

// Each part is started under socketMutex_, like every other operation on the
// socket (a composed write would start its later parts without it).
void GameConnection::WriteSomeLocked(const std::shared_ptr<Chain>& chain) {
    Chain& c = *chain;
    BeginOp();
    c.socket.async_write_some(
        asio::buffer(c.writing.data() + c.written, c.writing.size() - c.written),
        [this, chain](const asio::error_code& ec, size_t n) {
            OnWritten(chain, ec, n);
            OpDone();
        });
}

void GameConnection::OnWritten(const std::shared_ptr<Chain>& chain, const std::error_code& ec,
                               size_t n) {
    bool firstFailure = false;
    {
        std::lock_guard lock(socketMutex_);
        Chain& c = *chain;
        if (c.sendingOver) return;  // closed, replaced, or failed already
        if (ec && !c.socket.is_open()) {
            // The receive loop closed the socket: it decides about the disconnect.
            c.EndSending();
        } else if (ec) {
            c.EndSending();
            firstFailure = true;
        } else if ((c.written += n) < c.writing.size()) {
            WriteSomeLocked(chain);
        } else {
            c.writing.clear();
            c.sendTimer.cancel();
            if (!c.waiting.empty()) WriteNextLocked(chain);
        }
    }
    if (firstFailure) SendFailed();
}

void GameConnection::CheckSendTimeout() {
    bool expired = false;
    {
        std::lock_guard lock(socketMutex_);
        if (chain_ && !chain_->sendingOver && !chain_->writing.empty() &&
            clock_.TickMs() - chain_->writeStartedMs >= kSendTimeoutMs) {
            chain_->EndSending();
            expired = true;
        }
    }
    if (expired) SendFailed();
}

// Called without socketMutex_: the session's disconnect job takes its own
// locks and closes this connection.
void GameConnection::SendFailed() {
    socketOpen_ = false;
    link_.ArmDisconnect(kSendFailureDisconnectMs);
}

size_t GameConnection::sendBacklog() const {
    std::lock_guard lock(socketMutex_);
    if (!chain_ || chain_->sendingOver) return 0;
    return chain_->writing.size() - chain_->written + chain_->waitingBytes;
}

void GameConnection::CloseConnection() {
    socketOpen_ = false;
    std::lock_guard lock(socketMutex_);
    if (chain_) {
        chain_->EndSending();
        asio::error_code ignored;
        chain_->socket.close(ignored);
    }
}

void GameConnection::Shutdown() {
    clock_.Unsubscribe(clockHandle_);
    {
        std::lock_guard lock(clockWatch_->mutex);
        clockWatch_->owner = nullptr;
    }
    {
        std::lock_guard lock(receiveMutex_);
        detached_ = true;
    }
    CloseConnection();
    std::unique_lock lock(opsMutex_);
    opsDone_.wait(lock, [this] { return opsInFlight_ == 0; });
}

void GameConnection::BeginOp() {
    std::lock_guard lock(opsMutex_);
    ++opsInFlight_;
}

// Called with socketMutex_ held.
void GameConnection::StartRead(const std::shared_ptr<Chain>& chain) {
    BeginOp();
    chain->socket.async_read_some(
        asio::buffer(chain->buffer), [this, chain](const asio::error_code& ec, size_t n) {
            const bool peerClosed = ec == asio::error::eof || ec == asio::error::connection_reset;
            OnRead(chain, ec || n == 0, peerClosed, n);
            OpDone();
        });
}

void GameConnection::OpDone() {
    std::lock_guard lock(opsMutex_);
    // Notified under the lock: Shutdown may destroy this object as soon as it sees zero.
    if (--opsInFlight_ == 0) opsDone_.notify_all();
}

void GameConnection::OnRead(const std::shared_ptr<Chain>& chain, bool failed, bool peerClosed,
                            size_t n) {
    std::lock_guard receiveLock(receiveMutex_);
    if (detached_) return;
    {
        std::lock_guard lock(socketMutex_);
        if (chain->generation != generation_) return;  // a newer connect took over
    }
    if (failed) {
        EndReceiveLoop(chain, peerClosed);
        return;
    }
    ReassembleLocked(chain->buffer.data(), int32_t(n));
    if (!socketOpen_) {  // a send failed or the connection was closed meanwhile
        EndReceiveLoop(chain, false);
        return;
    }
    std::lock_guard lock(socketMutex_);
    if (chain->generation == generation_) StartRead(chain);
}

void GameConnection::EndReceiveLoop(const std::shared_ptr<Chain>& chain, bool peerClosed) {
    socketOpen_ = false;
    if (peerClosed) {
        std::lock_guard lock(socketMutex_);
        asio::error_code ignored;
        chain->socket.close(ignored);
    }
    if (link_.IsOnline()) {
        connectionUp_ = false;
        link_.ArmDisconnect(kReceiveEndDisconnectMs);
    }
}

void GameConnection::ClearReceiveBuffer() {
    std::lock_guard lock(receiveMutex_);
    ResetReceiveBuffer();
}

// Called with receiveMutex_ held.
void GameConnection::ResetReceiveBuffer() {
    if (receiveBuffer_->allocated() > int32_t(kReceiveKeepSize)) {
        receiveBuffer_ = std::make_unique<ByteArray>(kReceiveStartSize);
    } else {
        receiveBuffer_->clear();
    }
}

// Called with receiveMutex_ held. Doubling keeps the copies of a large
// frame's many reads few; the cap is never passed.
void GameConnection::MakeReceiveRoom(int32_t n) {
    ByteArray& buffer = *receiveBuffer_;
    const int64_t needed = int64_t(buffer.length()) + n;
    if (needed <= buffer.allocated()) return;
    const int64_t doubled = std::min<int64_t>(int64_t(buffer.allocated()) * 2, kReceiveBufferSize);
    buffer.grow(uint32_t(std::max(needed, doubled) - buffer.allocated()));
}

void GameConnection::Reassemble(const uint8_t* bytes, int32_t n) {
    std::lock_guard lock(receiveMutex_);
    if (!detached_) ReassembleLocked(bytes, n);
}

void GameConnection::ReassembleLocked(const uint8_t* bytes, int32_t n) {
    MakeReceiveRoom(n);
    ReassembleGameStream(*receiveBuffer_, bytes, n,
                         [this](std::span<const uint8_t> body) { ForwardFrame(body); });
    if (receiveBuffer_->length() == 0) ResetReceiveBuffer();
}

void GameConnection::ForwardFrame(std::span<const uint8_t> body) {
    const int32_t L = int32_t(body.size());
    const int32_t action = int32_t(uint32_t(body[game_frame::kActionAt]) << 24 |
                                   uint32_t(body[game_frame::kActionAt + 1]) << 16 |
                                   uint32_t(body[game_frame::kActionAt + 2]) << 8 |
                                   uint32_t(body[game_frame::kActionAt + 3]));
    const uint8_t module = body[game_frame::kModuleAt];

    if (IsShort64Frame(module, action, L)) {
        link_.EnqueueReceived(MakeShort64Message(body));
        return;
    }
    if (!context_.pushFilter.Passes(module, action, context_.traceEnabled)) return;
    context_.bridge.BridgeEnqueue(BuildGameDataFrame(sessionId_, body.data(), L));
}

}  // namespace wz3

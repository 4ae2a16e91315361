#include "protocol/net/GameConnection.h"

#include <array>
#include <asio.hpp>
#include <cstring>

#include "protocol/BridgeFrame.h"
#include "protocol/GameFrame.h"

namespace wz3 {

using asio::ip::tcp;

// One connect's socket and its read buffer. A reconnect starts a new chain;
// reads still pending on an old one end quietly.
struct GameConnection::Chain {
    Chain(asio::io_context& context, uint64_t generation)
        : socket(context), generation(generation) {}
    tcp::socket socket;
    std::array<uint8_t, kReadSize> buffer{};
    uint64_t generation;
};

GameConnection::GameConnection(const GameConnectionContext& context, SessionLink& link,
                               uint32_t sessionId)
    : context_(context), link_(link), sessionId_(sessionId), receiveBuffer_(kReceiveBufferSize) {}

GameConnection::~GameConnection() {
    Shutdown();
}

bool GameConnection::Connect(const std::string& ipText, uint16_t port) {
    {
        std::lock_guard lock(socketMutex_);
        if (chain_) {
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

    std::lock_guard receiveLock(receiveMutex_);
    if (detached_) return false;
    receiveBuffer_.clear();
    requestSeq_ = 0;
    std::lock_guard socketLock(socketMutex_);
    if (chain_) {  // another connect finished meanwhile: the newest one wins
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
    bool sent = false;
    {
        std::lock_guard lock(socketMutex_);
        if (chain_ && chain_->socket.is_open() && !gameFrame.empty()) {
            asio::error_code ec;
            // All of it: a frame cut short would leave the server's stream unreadable.
            const size_t n =
                asio::write(chain_->socket, asio::buffer(gameFrame.data(), gameFrame.size()), ec);
            sent = !ec && n == gameFrame.size();
        }
    }
    if (!sent) {
        socketOpen_ = false;
        link_.ArmDisconnect(kSendFailureDisconnectMs);
    }
    return sent;
}

void GameConnection::CloseConnection() {
    socketOpen_ = false;
    std::lock_guard lock(socketMutex_);
    if (chain_) {
        asio::error_code ignored;
        chain_->socket.close(ignored);
    }
}

void GameConnection::Shutdown() {
    {
        std::lock_guard lock(receiveMutex_);
        detached_ = true;
    }
    CloseConnection();
    std::unique_lock lock(opsMutex_);
    opsDone_.wait(lock, [this] { return opsInFlight_ == 0; });
}

// Called with socketMutex_ held.
void GameConnection::StartRead(const std::shared_ptr<Chain>& chain) {
    {
        std::lock_guard lock(opsMutex_);
        ++opsInFlight_;
    }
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
    receiveBuffer_.clear();
}

void GameConnection::Reassemble(const uint8_t* bytes, int32_t n) {
    std::lock_guard lock(receiveMutex_);
    if (!detached_) ReassembleLocked(bytes, n);
}

void GameConnection::ReassembleLocked(const uint8_t* bytes, int32_t n) {
    if (n < 1) return;
    ByteArray& buf = receiveBuffer_;
    buf.setPosition(uint32_t(buf.length()));
    buf.writeBytes(bytes, uint32_t(n));
    buf.setPosition(0);
    if (buf.length() >= kOverflowLength) {  // no frame can complete any more
        buf.clear();
        return;
    }

    while (buf.remaining() >= game_frame::kHeaderSize) {
        // Marker scan, one byte at a time: garbage before a marker is skipped.
        bool found = true;
        while (buf.readInt() != game_frame::kMarker) {
            buf.setPosition(buf.position() - 3);
            if (buf.remaining() < game_frame::kHeaderSize) {
                found = false;
                break;
            }
        }
        if (!found) break;
        if (buf.remaining() < 4) {
            buf.setPosition(buf.position() - 4);
            break;
        }
        const int32_t L = buf.readInt();
        // An impossible length drops the marker and the length only; the scan
        // goes on at the next byte, so a frame right behind them is not held
        // back until more bytes arrive.
        if (L < game_frame::kMinBodyLength || L >= kOverflowLength) continue;
        if (buf.remaining() < uint32_t(L)) {
            buf.setPosition(buf.position() - game_frame::kHeaderSize);
            break;
        }
        ForwardFrame(L);
        buf.setPosition(buf.position() + uint32_t(L));
    }

    // Compact: keep the unconsumed bytes at the front for the next read.
    const uint32_t rest = buf.remaining();
    if (rest == 0) {
        buf.clear();
    } else if (buf.position() > 0) {
        std::memmove(buf.data(), buf.data() + buf.position(), rest);
        buf.setLength(int32_t(rest));
    }
    buf.setPosition(0);
}

// The cursor is at the first of the L body bytes and is left there.
void GameConnection::ForwardFrame(int32_t L) {
    ByteArray& buf = receiveBuffer_;
    const uint8_t* body = buf.data() + buf.position();
    buf.setPosition(buf.position() + game_frame::kActionAt);
    const int32_t action = buf.readInt();
    const uint8_t module = buf.readByte();
    buf.setPosition(buf.position() - game_frame::kPayloadAt);

    if (IsShort64Frame(module, action, L)) {
        link_.EnqueueReceived(MakeShort64Message({body, size_t(L)}));
        return;
    }
    if (!context_.pushFilter.Passes(module, action, context_.traceEnabled)) return;
    context_.bridge.BridgeEnqueue(BuildGameDataFrame(sessionId_, body, L));
}

}  // namespace wz3

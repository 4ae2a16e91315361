#include "world/GameServer.h"

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <thread>

#include "codec/PayloadCodec.h"
#include "world/RequestStream.h"
#include "world/modules/TimeModule.h"

namespace wz3::sim {

using asio::ip::tcp;

struct GameServer::Impl {
    explicit Impl(asio::io_context& context)
        : acceptor(asio::make_strand(context)), world(asio::make_strand(context)) {}
    // On a strand of its own: accepting and closing never overlap.
    tcp::acceptor acceptor;
    // Every request is handled here, one at a time.
    asio::strand<asio::io_context::executor_type> world;
    std::atomic<uint16_t> port{0};
    std::atomic<bool> stopped{false};
};

// One client connection: reads requests, writes replies and pushes in order.
class GameServer::Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(GameServer& server, tcp::socket socket, uint32_t id)
        : server_(server), socket_(std::move(socket)), strand_(socket_.get_executor()), id_(id) {}

    uint32_t id() const { return id_; }

    void Start() {
        asio::dispatch(strand_, [self = shared_from_this()] { self->Read(); });
    }

    void Send(std::vector<uint8_t> frame) {
        asio::post(strand_, [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->outbox_.push_back(std::move(frame));
            if (self->outbox_.size() == 1) self->WriteHead();
        });
    }

    // Ends the connection after the replies already handed to it: what the
    // world played and recorded reaches the client, as it would over a line
    // that the server hangs up. No request read from here on is played.
    void Close() {
        closing_ = true;
        asio::post(strand_, [self = shared_from_this()] {
            self->closeWhenWritten_ = true;
            if (self->outbox_.empty()) self->ShutDown();
        });
    }

    bool Closing() const { return closing_; }
    // Closed, with every reply it was handed before Close written out.
    bool Closed() const { return closed_; }

  private:
    void ShutDown() {
        closed_ = true;
        asio::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    void Read() {
        socket_.async_read_some(
            asio::buffer(chunk_),
            asio::bind_executor(strand_,
                                [self = shared_from_this()](const asio::error_code& ec, size_t n) {
                                    self->OnRead(ec, n);
                                }));
    }

    void OnRead(const asio::error_code& ec, size_t n) {
        if (ec) {
            server_.Forget(id_);
            return;
        }
        if (closing_) return;
        inbox_.insert(inbox_.end(), chunk_.begin(), chunk_.begin() + std::ptrdiff_t(n));
        // A frame the server cannot read goes unanswered.
        const auto used = TakeRequests(inbox_, [this](codec::RequestRecord r) {
            server_.Dispatch(shared_from_this(),
                             SimRequest{id_, r.seq, r.module, r.action, std::move(r.body)});
        });
        if (!used) {  // not a game frame: a real server hangs up
            asio::error_code ignored;
            socket_.close(ignored);
            server_.Forget(id_);
            return;
        }
        inbox_.erase(inbox_.begin(), inbox_.begin() + std::ptrdiff_t(*used));
        Read();
    }

    void WriteHead() {
        asio::async_write(socket_, asio::buffer(outbox_.front()),
                          asio::bind_executor(strand_, [self = shared_from_this()](
                                                           const asio::error_code& ec, size_t) {
                              self->outbox_.pop_front();
                              if (ec) {
                                  self->outbox_.clear();
                                  if (self->closeWhenWritten_) self->ShutDown();
                                  return;
                              }
                              if (!self->outbox_.empty()) {
                                  self->WriteHead();
                              } else if (self->closeWhenWritten_) {
                                  self->ShutDown();
                              }
                          }));
    }

    GameServer& server_;
    tcp::socket socket_;
    asio::strand<asio::any_io_executor> strand_;
    const uint32_t id_;
    std::array<uint8_t, 64 * 1024> chunk_{};
    std::vector<uint8_t> inbox_;
    std::deque<std::vector<uint8_t>> outbox_;
    std::atomic<bool> closing_{false};
    std::atomic<bool> closed_{false};
    bool closeWhenWritten_ = false;  // on the strand
};

namespace {

// The replier a handler sees: everything goes out on the request's connection.
class ConnectionReplier : public SimReplier {
  public:
    ConnectionReplier(std::function<void(const WireMessage&)> send,
                      std::function<void(uint32_t, const WireMessage&)> sendTo,
                      const SimRequest& request)
        : send_(std::move(send)), sendTo_(std::move(sendTo)), request_(request) {}
    void Reply(const std::string& body, int32_t code) override {
        send_(WireMessage{code, request_.seq, request_.action, request_.module, body});
    }
    void Send(const WireMessage& message) override { send_(message); }
    void SendTo(uint32_t connection, const WireMessage& message) override {
        // Connection 0 would reach every client.
        if (connection != 0) sendTo_(connection, message);
    }

  private:
    std::function<void(const WireMessage&)> send_;
    std::function<void(uint32_t, const WireMessage&)> sendTo_;
    const SimRequest& request_;
};

}  // namespace

GameServer::GameServer(SimWorld& world, GameServerOptions options)
    : world_(world),
      options_(options),
      pool_(std::make_unique<IoPool>(options.threads)),
      impl_(std::make_unique<Impl>(pool_->context())) {}

GameServer::~GameServer() {
    Stop();
    // The threads end first; what they left queued is dropped with the pool,
    // after the sockets and the listener that belong to its context.
    pool_->Stop();
    impl_.reset();
    {
        std::lock_guard lock(mutex_);
        connections_.clear();
    }
    pool_.reset();
}

std::string GameServer::Start() {
    asio::error_code ec;
    tcp::acceptor& a = impl_->acceptor;
    a.open(tcp::v4(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(tcp::endpoint(asio::ip::address_v4::loopback(), options_.port), ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) impl_->port = a.local_endpoint(ec).port();
    if (ec) {
        asio::error_code ignored;
        a.close(ignored);
        return "cannot listen on port " + std::to_string(options_.port) + ": " + ec.message();
    }
    AcceptNext();
    return {};
}

void GameServer::AcceptNext() {
    impl_->acceptor.async_accept(asio::make_strand(pool_->context()),
                                 [this](const asio::error_code& error, tcp::socket socket) {
                                     if (impl_->stopped || error == asio::error::operation_aborted)
                                         return;
                                     if (!error) {
                                         asio::error_code ignored;
                                         socket.set_option(tcp::no_delay(true), ignored);
                                         std::shared_ptr<Connection> c;
                                         {
                                             std::lock_guard lock(mutex_);
                                             const uint32_t id = nextConnection_++;
                                             c = std::make_shared<Connection>(
                                                 *this, std::move(socket), id);
                                             connections_[id] = c;
                                         }
                                         c->Start();
                                     }
                                     AcceptNext();
                                 });
}

void GameServer::Stop() {
    if (impl_->stopped.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        requestArrived_.notify_all();
    }
    asio::post(impl_->acceptor.get_executor(), [this] {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
    });
    // The replies to what the world has played go out before it ends, for a
    // moment at most: its ledger has recorded them.
    const auto targets = Targets(0);
    Drop(0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (const auto& c : targets) {
        while (!c->Closed() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

uint16_t GameServer::port() const {
    return impl_->port;
}

void GameServer::Dispatch(const std::shared_ptr<Connection>& from, SimRequest request) {
    {
        std::lock_guard lock(mutex_);
        journal_.push_back({request.connection, request.seq, request.module, request.action,
                            request.body, world_.clock().NowMs()});
        if (journal_.size() > kJournalLimit) journal_.pop_front();
    }
    requestArrived_.notify_all();
    if (held_) return;
    asio::post(impl_->world, [this, from, request = std::move(request)] {
        // Dropped before the world came to it: the client never hears of it.
        if (from->Closing()) return;
        auto send = [this, &from](WireMessage m) {
            renames_.Apply(m);
            from->Send(codec::EncodeMessageFrame(m, double(world_.clock().NowMs())));
        };
        auto sendTo = [this](uint32_t connection, const WireMessage& m) { Push(connection, m); };
        ConnectionReplier replier(send, sendTo, request);
        try {
            world_.modules().RunWorldTicks(request, replier);
        } catch (...) {
            // Time moves on with the next request.
        }
        if (auto scripted = answers_.Take(request.module, request.action)) {
            replier.Reply(scripted->body, scripted->result);
            return;
        }
        if (const ModuleHandler* handler = world_.modules().Find(request.module)) {
            try {
                (*handler)(request, replier);
            } catch (...) {
                // A broken handler leaves this one request unanswered, no more.
            }
        }
    });
}

void GameServer::Forget(uint32_t connection) {
    {
        std::lock_guard lock(mutex_);
        if (connections_.erase(connection) == 0) return;
    }
    // The world learns of it in turn with the requests it is handling.
    asio::post(impl_->world, [this, connection] { world_.ConnectionClosed(connection); });
}

std::vector<std::shared_ptr<GameServer::Connection>> GameServer::Targets(
    uint32_t connection) const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Connection>> targets;
    for (const auto& [id, c] : connections_) {
        if (connection == 0 || id == connection) targets.push_back(c);
    }
    return targets;
}

void GameServer::Answer(ScriptedAnswers::Answer answer) {
    answers_.Add(std::move(answer));
}

void GameServer::ClearAnswers() {
    answers_.Clear();
}

int GameServer::Push(uint32_t connection, const WireMessage& message) {
    auto targets = Targets(connection);
    WireMessage renamed = message;
    renames_.Apply(renamed);
    const auto frame = codec::EncodeMessageFrame(renamed, double(world_.clock().NowMs()));
    for (const auto& c : targets) c->Send(frame);
    return int(targets.size());
}

int GameServer::PushTime(uint32_t connection) {
    return Push(connection, TimePush(world_.clock().NowMs()));
}

int GameServer::Drop(uint32_t connection) {
    auto targets = Targets(connection);
    for (const auto& c : targets) {
        // In turn with the requests the world is handling: the replies of
        // those before it are on the connection's queue when it closes.
        asio::post(impl_->world, [c] { c->Close(); });
        Forget(c->id());
    }
    return int(targets.size());
}

std::vector<uint32_t> GameServer::Connections() const {
    std::vector<uint32_t> ids;
    for (const auto& c : Targets(0)) ids.push_back(c->id());
    return ids;
}

std::vector<ReceivedRequest> GameServer::Requests() const {
    std::lock_guard lock(mutex_);
    return std::vector<ReceivedRequest>(journal_.begin(), journal_.end());
}

bool GameServer::WaitForRequests(CommandCode code, size_t count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    bool stopped = false;
    const bool seen = requestArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        stopped = impl_->stopped;
        if (stopped) return true;  // the server is going away: no more requests come
        size_t seen = 0;
        for (const auto& r : journal_) {
            if (r.module == code.module && r.action == code.action) ++seen;
        }
        return seen >= count;
    });
    return seen && !stopped;
}

}  // namespace wz3::sim

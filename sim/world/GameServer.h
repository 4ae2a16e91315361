#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/CommandCode.h"
#include "protocol/WireMessage.h"
#include "protocol/net/IoPool.h"
#include "world/ReplyRenames.h"
#include "world/ScriptedAnswers.h"
#include "world/SimWorld.h"

namespace wz3::sim {

struct GameServerOptions {
    uint16_t port = 0;  // 0: the system chooses
    unsigned threads = 2;
};

// One request the server received, for tests to look at.
struct ReceivedRequest {
    uint32_t connection = 0;
    double seq = 0.0;
    int32_t module = 0;
    int32_t action = 0;
    std::string body;
    int64_t serverMs = 0;
};

// The game server on 127.0.0.1: takes any number of client connections,
// decodes each request with the payload codec, answers it from the scripted
// answers or the world's module handlers (one at a time, in arrival order),
// and sends replies and pushes through the same codec.
class GameServer {
  public:
    static constexpr size_t kJournalLimit = 100000;

    GameServer(SimWorld& world, GameServerOptions options = {});
    ~GameServer();

    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Empty text when listening, else why not.
    std::string Start();
    void Stop();
    uint16_t port() const;

    // Scripting, from any thread. Connection 0 means every connection; the
    // result is how many connections it reached.
    void Answer(ScriptedAnswers::Answer answer);
    void ClearAnswers();
    // From now on every reply and push of the rename's code has that member
    // renamed (a simulated game update); false for an empty name.
    bool Rename(ReplyRenames::Rename rename) { return renames_.Add(std::move(rename)); }
    void ClearRenames() { renames_.Clear(); }
    int Push(uint32_t connection, const WireMessage& message);
    int PushTime(uint32_t connection);
    int Drop(uint32_t connection);
    // While held, game requests arrive (and are journaled) but nothing acts
    // on them: what the world has answered so far is all there is, for a
    // test that compares its record with a client's.
    void Hold(bool held) { held_ = held; }
    std::vector<uint32_t> Connections() const;

    std::vector<ReceivedRequest> Requests() const;
    // Waits until `count` requests of `code` have arrived in all.
    bool WaitForRequests(CommandCode code, size_t count, int timeoutMs);

    SimWorld& world() { return world_; }

  private:
    class Connection;
    struct Impl;

    void AcceptNext();
    void Dispatch(const std::shared_ptr<Connection>& from, SimRequest request);
    void Forget(uint32_t connection);
    std::vector<std::shared_ptr<Connection>> Targets(uint32_t connection) const;

    SimWorld& world_;
    const GameServerOptions options_;
    std::unique_ptr<IoPool> pool_;
    std::unique_ptr<Impl> impl_;
    ScriptedAnswers answers_;
    ReplyRenames renames_;

    mutable std::mutex mutex_;
    std::condition_variable requestArrived_;
    std::map<uint32_t, std::shared_ptr<Connection>> connections_;
    uint32_t nextConnection_ = 1;
    std::deque<ReceivedRequest> journal_;
    std::atomic<bool> held_ = false;
};

}  // namespace wz3::sim

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "protocol/WireMessage.h"

namespace wz3::sim {

// One request as the game server read it from a client's game frame.
struct SimRequest {
    uint32_t connection = 0;
    double seq = 0.0;
    int32_t module = 0;
    int32_t action = 0;
    std::string body;
};

// How a module handler answers: a reply to the request, or any message
// (a push) on the same connection.
class SimReplier {
  public:
    virtual ~SimReplier() = default;
    // Same module and action, the request's sequence number, `code` 0 unless told.
    virtual void Reply(const std::string& body, int32_t code = 0) = 0;
    virtual void Send(const WireMessage& message) = 0;
    // A push on another client connection (one logged in as the same account).
    virtual void SendTo(uint32_t connection, const WireMessage& message) = 0;
};

using ModuleHandler = std::function<void(const SimRequest&, SimReplier&)>;

// The game server's dispatch table: one handler per module; the handler
// switches on the action. Modules without a handler get no answer.
class ModuleTable {
  public:
    void Register(int32_t module, ModuleHandler handler);
    const ModuleHandler* Find(int32_t module) const;

    // The world has no timer of its own: what moves with time by itself (the
    // chatter of the channels) catches up first thing in every request, of
    // any module, and pushes what happened meanwhile.
    void AddWorldTick(ModuleHandler tick);
    void RunWorldTicks(const SimRequest& request, SimReplier& replier) const;

  private:
    std::map<int32_t, ModuleHandler> handlers_;
    std::vector<ModuleHandler> ticks_;
};

}  // namespace wz3::sim

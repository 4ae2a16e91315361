// The simulated game server's side of a client connection: the bytes a
// client sends, cut into requests as the server cuts them, each handed to
// the world's module handler on a connection logged in as a demo account
// (as it was at the start, for every input). A handler may refuse a request
// by throwing, as the server allows; nothing else may go wrong.

#include <cstdlib>
#include <span>

#include "codec/PayloadCodec.h"
#include "protocol/Clock.h"
#include "world/RequestStream.h"
#include "world/SimWorld.h"

using namespace wz3;
using namespace wz3::sim;

namespace {

// Replies and pushes are encoded as the server would send them.
class EncodingReplier final : public SimReplier {
  public:
    explicit EncodingReplier(const SimRequest& request) : request_(request) {}
    void Reply(const std::string& body, int32_t code) override {
        Send(WireMessage{code, request_.seq, request_.action, request_.module, body});
    }
    void Send(const WireMessage& message) override { codec::EncodeMessageFrame(message); }
    void SendTo(uint32_t, const WireMessage& message) override { Send(message); }

  private:
    const SimRequest& request_;
};

struct World {
    World() {
        AddDemoAccounts(world.accounts(), 1, clock.WallMs() / 1000);
        demo = world.accounts().All().front();
    }
    ManualClock clock;
    SimWorld world{clock};
    SimAccount demo;
    uint32_t connection = 0;
};

World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    const uint32_t connection = ++w.connection;
    w.world.accounts().Put(w.demo);
    w.world.accounts().Login(connection, w.demo.AccountText(), w.demo.key);
    TakeRequests(std::span<const uint8_t>(data, size), [&](codec::RequestRecord r) {
        const SimRequest request{connection, r.seq, r.module, r.action, std::move(r.body)};
        const ModuleHandler* handler = w.world.modules().Find(request.module);
        if (!handler) return;
        EncodingReplier replier(request);
        try {
            (*handler)(request, replier);
        } catch (...) {
        }
    });
    w.world.ConnectionClosed(connection);
    return 0;
}

// Whatever takes the codec peer's place on the bridge, the sessions' traffic
// goes on: the bridge drops a peer that does not answer frame by frame, says
// why in one line, and the real wz3-codec carries the traffic again.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "BridgeWorld.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr uint32_t kSessionId = kBridgeWorldSession;

class BadCodecPeer : public BridgeWorld {};

// Each stand-in connects the moment the real peer has been killed, before
// the real one is started again (the new wz3-codec then finds the place
// taken and is refused), reads its greeting and misbehaves.
TEST_F(BadCodecPeer, EachIsDroppedAndTheRealPeerCarriesTheTrafficAgain) {
    using Act = std::function<void(LoopbackSocket&)>;
    const uint32_t greetingOwner = BridgeOptions().serverId;
    const std::vector<uint8_t> properGreetingReply =
        PeerReply(3, greetingOwner, Bytes().I32(0).I32(0).Take());
    struct Case {
        const char* name;
        Act misbehave;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](LoopbackSocket& peer) {
             const std::string junk = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
             ASSERT_TRUE(peer.Write({reinterpret_cast<const uint8_t*>(junk.data()), junk.size()}));
         },
         "sent bytes that are no bridge frame"},
        {"silence", [&](LoopbackSocket&) { bridgeClock.Advance(BridgeServer::kNoReplyMs); },
         "no reply within 50 s"},
        {"closing mid-frame",
         [&](LoopbackSocket& peer) {
             ASSERT_TRUE(peer.Write({properGreetingReply.data(), 20}));
             EXPECT_TRUE(peer.QuietFor(50));
             peer.Close();
         },
         "closed its connection in the middle of a frame"},
        {"a reply of the wrong kind",
         [](LoopbackSocket& peer) {
             ASSERT_TRUE(peer.Write(PeerReply(1, kSessionId, Bytes().I32(-100).Take())));
         },
         "answered a kind-3 frame with kind 1"},
        {"a reply for an unknown session",
         [&](LoopbackSocket& peer) {
             // A proper greeting reply, then the frame sent next is answered
             // in its own kind for a session that does not exist. That frame
             // is the request waiting behind the greeting, or the world's
             // frame the killed peer owed (handed to the next peer first).
             ASSERT_TRUE(peer.Write(properGreetingReply));
             auto next = peer.ReadBridgeFrame();
             ASSERT_TRUE(next);
             const uint8_t kind = (*next)[8];
             const auto body = kind == 0 ? Bytes().I32(0).F64(1).I32(2).U8(0).I32(2).Text("{}").Take()
                                         : Bytes().I32(-1).I32(30).Fill(30, 0).Take();
             ASSERT_TRUE(peer.Write(PeerReply(kind, 0x0DEAD000, body)));
         },
         "answered for owner 0DEAD000 instead of 5E55104E"},
    };
    ASSERT_TRUE(RoundTrip(0, 2, ""));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        HoldRestart(true);
        const int lossesBefore = peerLosses;
        ::kill(launcher.pid(), SIGKILL);
        ASSERT_TRUE(WaitUntil([&] { return peerLosses == lossesBefore + 1; }));

        LoopbackSocket standIn = LoopbackSocket::Connect(bridge->port());
        auto greeting = standIn.ReadBridgeFrame();
        ASSERT_TRUE(greeting);
        ASSERT_EQ((*greeting)[8], 3);
        // A session's request waits behind the greeting.
        bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 2, 0, ""));
        // The real peer starts again and is refused: the place is taken.
        const int startsBefore = launcher.starts();
        HoldRestart(false);
        ASSERT_EQ(launcher.starts(), startsBefore + 1);
        // Only once the refused peer has ended is the stand-in the one to
        // misbehave: a slow start would otherwise reach the bridge after the
        // drop, take the place, and be ended by the drop's own restart.
        ASSERT_TRUE(WaitUntil([&] { return launcher.ExitStatus().has_value(); }));

        c.misbehave(standIn);
        ASSERT_TRUE(WaitUntil([&] { return Drops().size() == i + 1; }));
        EXPECT_EQ(Drops().back(), c.why);
        EXPECT_TRUE(!standIn.valid() || standIn.WaitClosed());

        // The drop starts the real peer once more; it takes the place and
        // the sessions' requests get through again.
        ASSERT_TRUE(WaitUntil([&] {
            return launcher.starts() == startsBefore + 2 && bridge->peerConnected();
        }));
        auto again = RoundTrip(0, 2, "");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->module, 0);
        EXPECT_EQ(again->action, 2);
    }
    EXPECT_EQ(Drops().size(), cases.size());
}

}  // namespace

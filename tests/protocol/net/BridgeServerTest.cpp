#include "protocol/net/BridgeServer.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "protocol/BridgeFrame.h"
#include "protocol/GameFrame.h"
#include "protocol/net/NetTestDoubles.h"
#include "support/LoopbackSocket.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr uint32_t kSessionId = 0x11223344;
constexpr uint32_t kServerId = 0x0B0B0B0B;  // the greeting's owner

std::vector<uint8_t> FrameBytes(const ByteArray& b) {
    return std::vector<uint8_t>(b.data(), b.data() + b.length());
}

std::vector<uint8_t> RequestBytes(int32_t action, uint8_t module, const std::string& body) {
    return FrameBytes(*BuildRequestFrame(kSessionId, action, module, body));
}

// A received game frame on its way to the peer, which answers it with a message.
std::unique_ptr<ByteArray> GameDataFrame(uint32_t owner, int32_t module, int32_t action) {
    const std::vector<uint8_t> frame = GameFrame(module, action);
    return BuildGameDataFrame(owner, frame.data() + 8, int32_t(frame.size() - 8));
}

std::vector<uint8_t> MessageReply(uint32_t owner, int32_t code, double seq, int32_t action,
                                  uint8_t module, const std::string& body) {
    return PeerReply(0, owner,
                     Bytes()
                         .I32(code)
                         .F64(seq)
                         .I32(action)
                         .U8(module)
                         .I32(int32_t(body.size()))
                         .Text(body)
                         .Take());
}

// The IPv4 addresses of this machine's interfaces other than loopback.
std::vector<std::string> OwnOutsideAddresses() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN];
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found.emplace_back(text);
    }
    ::freeifaddrs(list);
    return found;
}

std::vector<uint8_t> GreetingReply() {
    return PeerReply(3, kServerId, Bytes().I32(0).I32(0).Take());
}

class BridgeServerTest : public ::testing::Test {
  protected:
    BridgeServerTest() { sessions.Add(kSessionId, link); }
    ~BridgeServerTest() override { bridge.reset(); }

    // Starts the bridge on a port of the system's choosing.
    void Start(BridgeCallbacks callbacks = {}) {
        callbacks.peerLost = [this, outer = callbacks.peerLost] {
            ++peerLosses;
            if (outer) outer();
        };
        callbacks.resourceDecoded = [this](const ResourceResult& r) {
            std::lock_guard lock(resultMutex);
            resources.push_back(r);
        };
        callbacks.peerDropped = [this](const std::string& why) {
            std::lock_guard lock(resultMutex);
            drops.push_back(why);
        };
        BridgeOptions options;
        options.port = 0;
        options.fallbackPort = 0;
        options.dataDir = dataDir;
        options.serverId = kServerId;
        bridge = std::make_unique<BridgeServer>(sessions, clock, options, callbacks);
        ASSERT_TRUE(bridge->StartBridgeServer());
        ASSERT_NE(bridge->port(), 0);
    }

    // Connects a peer and answers its greeting.
    LoopbackSocket ConnectPeer() {
        LoopbackSocket peer = LoopbackSocket::Connect(bridge->port());
        EXPECT_TRUE(peer.valid());
        auto greeting = peer.ReadBridgeFrame();
        EXPECT_TRUE(greeting);
        if (greeting) {
            EXPECT_EQ((*greeting)[8], 3);
        }
        EXPECT_TRUE(peer.Write(GreetingReply()));
        return peer;
    }

    std::vector<ResourceResult> Resources() {
        std::lock_guard lock(resultMutex);
        return resources;
    }
    std::vector<std::string> Drops() {
        std::lock_guard lock(resultMutex);
        return drops;
    }

    IoPool pool;
    ManualClock clock;
    RecordingLink link;
    MapDirectory sessions;
    TempFolder dataFolder{"wz3-bridge"};
    std::filesystem::path dataDir = dataFolder.path();
    std::unique_ptr<BridgeServer> bridge;
    std::atomic<int> peerLosses{0};
    std::mutex resultMutex;
    std::vector<ResourceResult> resources;
    std::vector<std::string> drops;
};

TEST_F(BridgeServerTest, FallsBackWhenThePortIsTaken) {
    LoopbackListener taken;
    BridgeOptions options;
    options.port = taken.port();
    options.fallbackPort = 0;
    BridgeServer fallback(sessions, clock, options);
    ASSERT_TRUE(fallback.StartBridgeServer());
    EXPECT_NE(fallback.port(), taken.port());
    EXPECT_TRUE(fallback.StartBridgeServer());  // already listening

    options.fallbackPort = taken.port();
    BridgeServer refused(sessions, clock, options);
    EXPECT_FALSE(refused.StartBridgeServer());
    EXPECT_EQ(refused.port(), 0);
}

TEST_F(BridgeServerTest, GreetingGoesFirstEvenWithFramesQueuedBefore) {
    Start();
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 2, 0, ""));

    LoopbackSocket peer = LoopbackSocket::Connect(bridge->port());
    auto first = peer.ReadBridgeFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[8], 3);
    EXPECT_EQ(LoadU32(first->data() + 9), kServerId);
    ASSERT_TRUE(peer.Write(GreetingReply()));

    auto second = peer.ReadBridgeFrame();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, RequestBytes(1, 22, "{}"));
    ASSERT_TRUE(peer.Write(PeerReply(1, kSessionId, Bytes().I32(-100).Take())));
    auto third = peer.ReadBridgeFrame();
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, RequestBytes(2, 0, ""));
}

TEST_F(BridgeServerTest, OnePeerAtATime) {
    Start();
    LoopbackSocket peer = ConnectPeer();
    ASSERT_TRUE(WaitUntil([&] { return bridge->peerConnected(); }));

    LoopbackSocket second = LoopbackSocket::Connect(bridge->port());
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(second.WaitClosed());

    // The first peer still gets its frames.
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
    auto frame = peer.ReadBridgeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, RequestBytes(1, 22, "{}"));
}

// With no peer connected, so that only the address check can refuse them:
// another loopback address, and this machine's own outside addresses where
// it has any (a connection from one of them to 127.0.0.1 stays on the
// machine but does not come from 127.0.0.1).
TEST_F(BridgeServerTest, PeersFromAnyOtherAddressThan127001AreRefused) {
    std::atomic<int> connects{0};
    BridgeCallbacks callbacks;
    callbacks.peerConnected = [&] { ++connects; };
    Start(callbacks);
    std::vector<std::string> others = {"127.0.0.2"};
    for (const std::string& address : OwnOutsideAddresses()) others.push_back(address);
    for (const std::string& from : others) {
        SCOPED_TRACE(from);
        LoopbackSocket other = LoopbackSocket::Connect(bridge->port(), from.c_str());
        ASSERT_TRUE(other.valid());
        // Closed without a greeting.
        EXPECT_FALSE(other.ReadBridgeFrame(5000));
        EXPECT_FALSE(bridge->peerConnected());
    }
    EXPECT_EQ(connects, 0);

    LoopbackSocket peer = ConnectPeer();
    ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
}

TEST_F(BridgeServerTest, StopAndWaitSendsTheNextFrameOnlyAfterTheReply) {
    Start();
    LoopbackSocket peer = ConnectPeer();
    bridge->BridgeEnqueue(GameDataFrame(kSessionId, 22, 1));
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 2, 0, ""));

    ASSERT_TRUE(peer.ReadBridgeFrame());
    EXPECT_TRUE(peer.QuietFor(150));
    EXPECT_TRUE(bridge->replyOutstanding());
    EXPECT_EQ(bridge->queued(), 1u);

    // A reply split over two writes is still one reply.
    auto reply = MessageReply(kSessionId, 0, 1.0, 1, 22, R"({"list":[]})");
    ASSERT_TRUE(peer.Write({reply.data(), 10}));
    EXPECT_TRUE(peer.QuietFor(50));
    ASSERT_TRUE(peer.Write({reply.data() + 10, reply.size() - 10}));
    auto next = peer.ReadBridgeFrame();
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, RequestBytes(2, 0, ""));
    ASSERT_EQ(link.messages().size(), 1u);
    EXPECT_EQ(link.messages()[0].body, R"({"list":[]})");
}

TEST_F(BridgeServerTest, SilentPeerIsDroppedAfterFiftySecondsAndTheQueueWaitsForTheNext) {
    Start();
    LoopbackSocket peer = LoopbackSocket::Connect(bridge->port());
    ASSERT_TRUE(peer.ReadBridgeFrame());  // the greeting, left unanswered
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));

    clock.Advance(49999);
    EXPECT_TRUE(peer.QuietFor(150));
    EXPECT_TRUE(bridge->peerConnected());

    clock.Advance(1);
    EXPECT_TRUE(peer.WaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return peerLosses == 1; }));
    EXPECT_EQ(Drops(), std::vector<std::string>{"no reply within 50 s"});
    EXPECT_EQ(bridge->queued(), 1u);

    LoopbackSocket next = ConnectPeer();
    auto frame = next.ReadBridgeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, RequestBytes(1, 22, "{}"));
}

TEST_F(BridgeServerTest, RepliesReachTheirSessions) {
    constexpr uint32_t kGone = 0x99;  // a session removed while its frame was out
    std::vector<uint8_t> gameFrame = Bytes().I32(-1).I32(30).Fill(30, 0x5A).Take();
    struct Case {
        const char* name;
        uint32_t owner;  // of the frame in flight: received game data for
                         // a message reply, a request for the others
        std::vector<uint8_t> reply;
        size_t messages;  // the link's messages afterwards
        size_t sends;     // the link's game frame sends afterwards
    };
    const std::vector<Case> cases = {
        {"message", kSessionId, MessageReply(kSessionId, -3, 7.0, 5, 22, R"({"a":1})"), 1, 0},
        {"game frame", kSessionId, PeerReply(1, kSessionId, gameFrame), 1, 1},
        {"nothing delivered", kSessionId, PeerReply(1, kSessionId, Bytes().I32(-100).Take()), 1,
         1},
        {"session gone", kGone, PeerReply(1, kGone, gameFrame), 1, 1},
    };
    Start();
    LoopbackSocket peer = ConnectPeer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool message = c.reply[8] == 0;
        bridge->BridgeEnqueue(message ? GameDataFrame(c.owner, 22, 5)
                                      : BuildRequestFrame(c.owner, 1, 22, "{}"));
        ASSERT_TRUE(peer.ReadBridgeFrame());
        ASSERT_TRUE(peer.Write(c.reply));
        // Every one of them answers the frame in flight.
        ASSERT_TRUE(WaitUntil([&] { return !bridge->replyOutstanding(); }));
        EXPECT_EQ(link.messages().size(), c.messages);
        EXPECT_EQ(link.sent().size(), c.sends);
    }
    EXPECT_TRUE(bridge->peerConnected());
    EXPECT_TRUE(Drops().empty());
    const WireMessage m = link.messages()[0];
    EXPECT_EQ(m.code, -3);
    EXPECT_EQ(m.seq, 7.0);
    EXPECT_EQ(m.action, 5);
    EXPECT_EQ(m.module, 22);
    EXPECT_EQ(link.sent()[0], gameFrame);
}

// Each peer below gets the greeting answered and one request frame in
// flight, then misbehaves. The bridge drops it with one line and keeps the
// frames queued behind for a peer that answers properly.
TEST_F(BridgeServerTest, PeersThatDoNotAnswerFrameByFrameAreDropped) {
    using Act = std::function<void(LoopbackSocket&)>;
    auto writes = [](std::vector<uint8_t> bytes) {
        return Act([bytes](LoopbackSocket& peer) { ASSERT_TRUE(peer.Write(bytes)); });
    };
    std::vector<uint8_t> tooLarge = Bytes().I32(-2).I32(6800000).U8(1).I32(kSessionId).Take();
    tooLarge.resize(BridgeServer::kReceiveOverflow, 0);
    const auto halfReply = MessageReply(kSessionId, 0, 1, 1, 22, R"({"cut":"short"})");
    struct Case {
        const char* name;
        Act misbehave;
        std::string why;
        // The request the bad peer left unanswered goes to the next one.
        bool resent = true;
    };
    const std::vector<Case> cases = {
        {"garbage", writes(std::vector<uint8_t>(40, 'g')), "sent bytes that are no bridge frame"},
        {"frame length 19", writes(Bytes().I32(-2).I32(19).Fill(19, 0).Take()),
         "sent bytes that are no bridge frame"},
        {"wrong kind", writes(GreetingReply()), "answered a kind-1 frame with kind 3"},
        {"unknown kind", writes(PeerReply(9, kSessionId, Bytes().I32(1).Take())),
         "answered a kind-1 frame with kind 9"},
        {"wrong owner", writes(PeerReply(1, 0x99, Bytes().I32(-100).Take())),
         "answered for owner 00000099 instead of 11223344"},
        {"a reply nobody asked for",
         [&](LoopbackSocket& peer) {
             const auto nothing = PeerReply(1, kSessionId, Bytes().I32(-100).Take());
             ASSERT_TRUE(peer.Write(nothing));
             // The frame waiting goes out once the reply is handled; after
             // its reply nothing is owed.
             ASSERT_TRUE(peer.ReadBridgeFrame());
             const size_t before = link.messages().size();
             ASSERT_TRUE(peer.Write(MessageReply(kSessionId, 0, 2, 2, 0, "{}")));
             ASSERT_TRUE(WaitUntil([&] { return link.messages().size() > before; }));
             ASSERT_TRUE(peer.Write(nothing));
             ASSERT_TRUE(peer.WaitClosed());
             bridge->BridgeEnqueue(GameDataFrame(kSessionId, 0, 2));  // for the next peer
         },
         "sent a frame when no reply was owed", false},
        {"closing mid-frame",
         [&](LoopbackSocket& peer) {
             ASSERT_TRUE(peer.Write({halfReply.data(), halfReply.size() / 2}));
             EXPECT_TRUE(peer.QuietFor(50));
             ::shutdown(peer.fd(), SHUT_WR);
         },
         "closed its connection in the middle of a frame"},
        {"a frame larger than the bridge takes", writes(tooLarge),
         "sent a frame larger than the bridge takes"},
        {"silence", [&](LoopbackSocket&) { clock.Advance(BridgeServer::kNoReplyMs); },
         "no reply within 50 s"},
    };
    Start();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        LoopbackSocket peer = ConnectPeer();
        bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
        ASSERT_TRUE(peer.ReadBridgeFrame());
        bridge->BridgeEnqueue(GameDataFrame(kSessionId, 0, 2));  // waits behind it
        c.misbehave(peer);
        EXPECT_TRUE(peer.WaitClosed());
        // Each round loses two peers: the bad one, then the good one below.
        ASSERT_TRUE(WaitUntil([&] { return peerLosses == int(2 * i + 1); }));
        ASSERT_EQ(Drops().size(), i + 1);
        EXPECT_EQ(Drops().back(), c.why);
        EXPECT_FALSE(bridge->peerConnected());
        EXPECT_EQ(bridge->queued(), c.resent ? 2u : 1u);

        // The next peer is greeted and gets what was owed, then what was
        // waiting.
        LoopbackSocket good = ConnectPeer();
        if (c.resent) {
            auto owed = good.ReadBridgeFrame();
            ASSERT_TRUE(owed);
            EXPECT_EQ(*owed, RequestBytes(1, 22, "{}"));
            ASSERT_TRUE(good.Write(PeerReply(1, kSessionId, Bytes().I32(-100).Take())));
        }
        auto waiting = good.ReadBridgeFrame();
        ASSERT_TRUE(waiting);
        EXPECT_EQ(*waiting, FrameBytes(*GameDataFrame(kSessionId, 0, 2)));
        const size_t before = link.messages().size();
        ASSERT_TRUE(good.Write(MessageReply(kSessionId, 0, 2, 2, 0, R"({"time":1})")));
        ASSERT_TRUE(WaitUntil([&] { return link.messages().size() == before + 1; }));
        EXPECT_EQ(link.messages().back().body, R"({"time":1})");
        good.Close();  // a plain close between frames is no drop
        ASSERT_TRUE(WaitUntil([&] { return peerLosses == int(2 * i + 2); }));
        EXPECT_EQ(Drops().size(), i + 1);
    }
}

TEST_F(BridgeServerTest, DecodedResourceIsWrittenToLocalOThenReported) {
    Start();
    LoopbackSocket peer = ConnectPeer();
    {
        std::ofstream old(dataDir / "local.o", std::ios::binary);
        old << "an older and longer game data file";
    }
    const std::vector<uint8_t> decoded = {0x78, 0x9C, 1, 2, 3, 4, 5};
    bridge->BridgeEnqueue(BuildResourceFrame(0x0C0C0C0C, std::vector<uint8_t>(100, 7)));
    auto sent = peer.ReadBridgeFrame();
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)[8], 2);
    ASSERT_TRUE(peer.Write(PeerReply(2, 0x0C0C0C0C, Bytes().I32(0).Raw(decoded).Take())));

    ASSERT_TRUE(WaitUntil([&] { return !Resources().empty(); }));
    const ResourceResult r = Resources()[0];
    EXPECT_TRUE(r.written) << r.error;
    EXPECT_EQ(r.file, dataDir / "local.o");
    std::ifstream in(r.file, std::ios::binary);
    std::vector<uint8_t> content((std::istreambuf_iterator<char>(in)), {});
    // The reply was padded to the smallest frame length: the bytes up to the
    // frame's end are the resource.
    ASSERT_GE(content.size(), decoded.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), content.begin()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir), {}), 1);
}

TEST_F(BridgeServerTest, UnwritableResourceIsReportedAsAFailure) {
    std::filesystem::remove_all(dataDir);  // the data folder is gone
    Start();
    LoopbackSocket peer = ConnectPeer();
    bridge->BridgeEnqueue(BuildResourceFrame(1, std::vector<uint8_t>(10, 7)));
    ASSERT_TRUE(peer.ReadBridgeFrame());
    ASSERT_TRUE(peer.Write(PeerReply(2, 1, Bytes().I32(0).Fill(20, 1).Take())));
    ASSERT_TRUE(WaitUntil([&] { return !Resources().empty(); }));
    EXPECT_FALSE(Resources()[0].written);
    EXPECT_FALSE(Resources()[0].error.empty());
}

TEST_F(BridgeServerTest, PeerLossIsReportedAndTheNextPeerIsGreetedFirst) {
    std::atomic<int> connects{0};
    BridgeCallbacks callbacks;
    callbacks.peerConnected = [&] { ++connects; };
    Start(callbacks);
    {
        LoopbackSocket peer = ConnectPeer();
        bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
        ASSERT_TRUE(peer.ReadBridgeFrame());  // in flight when the peer goes
    }
    ASSERT_TRUE(WaitUntil([&] { return peerLosses == 1; }));
    EXPECT_FALSE(bridge->peerConnected());

    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 2, 0, ""));
    LoopbackSocket peer = LoopbackSocket::Connect(bridge->port());
    auto greeting = peer.ReadBridgeFrame();
    ASSERT_TRUE(greeting);
    EXPECT_EQ((*greeting)[8], 3);
    ASSERT_TRUE(peer.Write(GreetingReply()));
    // The frame the lost peer never answered comes first.
    auto owed = peer.ReadBridgeFrame();
    ASSERT_TRUE(owed);
    EXPECT_EQ(*owed, RequestBytes(1, 22, "{}"));
    ASSERT_TRUE(peer.Write(PeerReply(1, kSessionId, Bytes().I32(-100).Take())));
    auto queued = peer.ReadBridgeFrame();
    ASSERT_TRUE(queued);
    EXPECT_EQ(*queued, RequestBytes(2, 0, ""));
    EXPECT_EQ(connects, 2);
}

// A frame in flight at a peer that goes away was never answered: nothing came
// of it, so the next peer gets it first, unless its session has gone or a
// second peer has already left it unanswered.
TEST_F(BridgeServerTest, TheFrameALostPeerOwedGoesToTheNextPeerOnce) {
    constexpr uint32_t kGone = 0x99;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ByteArray>()> frame;
        int peersLost;
        bool resent;
    };
    const std::vector<Case> cases = {
        {"a received game frame", [] { return GameDataFrame(kSessionId, 22, 1); }, 1, true},
        {"a request", [] { return BuildRequestFrame(kSessionId, 1, 22, "{}"); }, 1, true},
        {"a frame of a session that has gone", [] { return GameDataFrame(kGone, 22, 1); }, 1,
         false},
        {"a frame two peers left unanswered", [] { return GameDataFrame(kSessionId, 22, 1); }, 2,
         false},
    };
    Start();
    int lost = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> sent = FrameBytes(*c.frame());
        bridge->BridgeEnqueue(c.frame());
        for (int i = 0; i < c.peersLost; ++i) {
            LoopbackSocket peer = ConnectPeer();
            auto inFlight = peer.ReadBridgeFrame();
            ASSERT_TRUE(inFlight);
            EXPECT_EQ(*inFlight, sent);
            peer.Close();
            ASSERT_TRUE(WaitUntil([&] { return peerLosses == lost + 1; }));
            ++lost;
        }
        bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 2, 0, ""));
        LoopbackSocket next = ConnectPeer();
        if (c.resent) {
            auto owed = next.ReadBridgeFrame();
            ASSERT_TRUE(owed);
            EXPECT_EQ(*owed, sent);
            const size_t before = link.messages().size();
            ASSERT_TRUE(next.Write(sent[8] == 0
                                       ? MessageReply(kSessionId, 0, 1, 1, 22, "{}")
                                       : PeerReply(1, kSessionId, Bytes().I32(-100).Take())));
            if (sent[8] == 0) {
                ASSERT_TRUE(WaitUntil([&] { return link.messages().size() == before + 1; }));
            }
        }
        auto waiting = next.ReadBridgeFrame();
        ASSERT_TRUE(waiting);
        EXPECT_EQ(*waiting, RequestBytes(2, 0, ""));
        ASSERT_TRUE(next.Write(PeerReply(1, kSessionId, Bytes().I32(-100).Take())));
        ASSERT_TRUE(WaitUntil([&] { return !bridge->replyOutstanding(); }));
        EXPECT_EQ(bridge->GameDataOwed(kSessionId), 0u);
        EXPECT_EQ(bridge->GameDataOwed(kGone), 0u);
        next.Close();
        ASSERT_TRUE(WaitUntil([&] { return peerLosses == lost + 1; }));
        ++lost;
    }
}

// A session's received game frames count as owed from the moment they are
// queued until the message of each has reached the session (or the peer
// delivered nothing for it); other sessions' frames and requests do not count.
TEST_F(BridgeServerTest, GameDataOwedCountsReceivedFramesUntilTheirMessagesAreDelivered) {
    constexpr uint32_t kOther = 0x55;
    RecordingLink otherLink;
    sessions.Add(kOther, otherLink);
    Start();
    bridge->BridgeEnqueue(GameDataFrame(kSessionId, 22, 1));
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
    bridge->BridgeEnqueue(GameDataFrame(kOther, 22, 1));
    bridge->BridgeEnqueue(GameDataFrame(kSessionId, 22, 2));
    EXPECT_EQ(bridge->GameDataOwed(kSessionId), 2u);
    EXPECT_EQ(bridge->GameDataOwed(kOther), 1u);

    LoopbackSocket peer = ConnectPeer();
    const std::vector<std::vector<uint8_t>> replies = {
        MessageReply(kSessionId, 0, 1, 1, 22, R"({"n":1})"),
        PeerReply(1, kSessionId, Bytes().I32(-100).Take()),
        PeerReply(0, kOther, Bytes().I32(-100).Take()),
        MessageReply(kSessionId, 0, 2, 2, 22, R"({"n":2})"),
    };
    // Once a frame no longer counts, its message is with the session.
    const std::vector<size_t> owedAfter = {1, 1, 1, 0};
    const std::vector<size_t> deliveredBy = {1, 1, 1, 2};
    for (size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(peer.ReadBridgeFrame());
        ASSERT_TRUE(peer.Write(replies[i]));
        ASSERT_TRUE(WaitUntil([&] { return bridge->GameDataOwed(kSessionId) == owedAfter[i]; }));
        EXPECT_GE(link.messages().size(), deliveredBy[i]);
    }
    ASSERT_TRUE(WaitUntil([&] { return !bridge->replyOutstanding(); }));
    ASSERT_EQ(link.messages().size(), 2u);
    EXPECT_EQ(link.messages()[1].body, R"({"n":2})");
    EXPECT_EQ(bridge->GameDataOwed(kOther), 0u);
}

// The whole loop without a codec: a game frame received by a session goes to
// the peer, the peer's game frame goes out stamped on the session's socket.
TEST_F(BridgeServerTest, CarriesFramesBetweenGameConnectionAndPeer) {
    Start();
    PushFilter filter;
    std::atomic<bool> trace{false};
    GameConnection connection({pool, *bridge, filter, trace}, link, kSessionId);
    link.connection = &connection;
    LoopbackListener server;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    LoopbackSocket game = server.Accept();
    LoopbackSocket peer = ConnectPeer();

    const auto incoming = GameFrame(0, 2, 44, 0, 1.0);
    ASSERT_TRUE(game.Write(incoming));
    auto forwarded = peer.ReadBridgeFrame();
    ASSERT_TRUE(forwarded);
    EXPECT_EQ((*forwarded)[8], 0);
    EXPECT_EQ(LoadU32(forwarded->data() + 9), kSessionId);
    EXPECT_EQ(std::vector<uint8_t>(forwarded->begin() + 21, forwarded->end()),
              std::vector<uint8_t>(incoming.begin() + 8, incoming.end()));
    ASSERT_TRUE(peer.Write(MessageReply(kSessionId, 0, 1.0, 2, 0, R"({"time":1})")));
    ASSERT_TRUE(WaitUntil([&] { return link.messages().size() == 1; }));

    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 2, 0, ""));
    ASSERT_TRUE(peer.ReadBridgeFrame());
    std::vector<uint8_t> outgoing = Bytes().I32(-1).I32(30).Fill(30, 0x33).Take();
    ASSERT_TRUE(peer.Write(PeerReply(1, kSessionId, outgoing)));
    auto onWire = game.ReadGameFrame();
    ASSERT_TRUE(onWire);
    StampSequence(outgoing, 1.0);
    // The reply was padded with zeros after the game frame; the frame itself
    // is what the server reads first.
    EXPECT_EQ(std::vector<uint8_t>(onWire->begin(), onWire->begin() + 38), outgoing);
    connection.Shutdown();
}

}  // namespace

namespace {

// One session's game server stops reading while the bridge keeps bringing
// frames for it and for a second session: the second session's frames go
// out as they come, and the first is failed once its frames pile up.
TEST_F(BridgeServerTest, AServerThatStopsReadingDoesNotHoldUpAnotherSession) {
    constexpr uint32_t kStalled = 0x5A5A0001, kFlowing = 0x5A5A0002;
    Start();
    PushFilter filter;
    std::atomic<bool> trace{false};
    RecordingLink stalledLink, flowingLink;
    GameConnection stalled({pool, *bridge, filter, trace}, stalledLink, kStalled);
    GameConnection flowing({pool, *bridge, filter, trace}, flowingLink, kFlowing);
    stalledLink.connection = &stalled;
    flowingLink.connection = &flowing;
    sessions.Add(kStalled, stalledLink);
    sessions.Add(kFlowing, flowingLink);
    LoopbackListener stalledServer, flowingServer;
    ASSERT_TRUE(stalled.Connect("127.0.0.1", stalledServer.port()));
    ASSERT_TRUE(flowing.Connect("127.0.0.1", flowingServer.port()));
    LoopbackSocket neverReads = stalledServer.Accept();
    LoopbackSocket reads = flowingServer.Accept();
    LoopbackSocket peer = ConnectPeer();

    // Near the largest game frame a reply can carry.
    const int32_t bigBody = 6000000;
    const std::vector<uint8_t> big = Bytes().I32(-1).I32(bigBody).Fill(bigBody, 0x66).Take();
    const std::vector<uint8_t> small = Bytes().I32(-1).I32(30).Fill(30, 0x77).Take();
    auto answer = [&](uint32_t owner, const std::vector<uint8_t>& gameFrame) {
        bridge->BridgeEnqueue(BuildRequestFrame(owner, 1, 22, "{}"));
        ASSERT_TRUE(peer.ReadBridgeFrame());
        ASSERT_TRUE(peer.Write(PeerReply(1, owner, gameFrame)));
    };
    // Enough for the socket buffers and then the backlog limit.
    for (int round = 1; round <= 12 && stalledLink.disconnects().empty(); ++round) {
        SCOPED_TRACE(round);
        answer(kStalled, big);
        answer(kFlowing, small);
        auto sent = reads.ReadGameFrame();
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->size(), small.size());
    }
    ASSERT_TRUE(WaitUntil([&] { return !stalledLink.disconnects().empty(); }));
    EXPECT_EQ(stalledLink.disconnects(), std::vector<int>{200});
    EXPECT_TRUE(flowingLink.disconnects().empty());

    // The stalled session's disconnect closes it without waiting; the other
    // goes on.
    stalled.CloseConnection();
    answer(kFlowing, small);
    EXPECT_TRUE(reads.ReadGameFrame());
    stalled.Shutdown();
    flowing.Shutdown();
}

}  // namespace

#include "protocol/net/BridgeServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

std::vector<uint8_t> FrameBytes(const ByteArray& b) {
    return std::vector<uint8_t>(b.data(), b.data() + b.length());
}

std::vector<uint8_t> RequestBytes(int32_t action, uint8_t module, const std::string& body) {
    return FrameBytes(*BuildRequestFrame(kSessionId, action, module, body));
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

std::vector<uint8_t> GreetingReply() {
    return PeerReply(3, 0, Bytes().I32(0).I32(0).Take());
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
        BridgeOptions options;
        options.port = 0;
        options.fallbackPort = 0;
        options.dataDir = dataDir;
        options.serverId = 0x0B0B0B0B;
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
    EXPECT_EQ(LoadU32(first->data() + 9), 0x0B0B0B0Bu);
    ASSERT_TRUE(peer.Write(GreetingReply()));

    auto second = peer.ReadBridgeFrame();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, RequestBytes(1, 22, "{}"));
    ASSERT_TRUE(peer.Write(PeerReply(1, kSessionId, Bytes().I32(-100).Take())));
    auto third = peer.ReadBridgeFrame();
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, RequestBytes(2, 0, ""));
}

TEST_F(BridgeServerTest, OnePeerAtATimeAndOnlyFromLoopback) {
    Start();
    LoopbackSocket peer = ConnectPeer();
    ASSERT_TRUE(WaitUntil([&] { return bridge->peerConnected(); }));

    LoopbackSocket second = LoopbackSocket::Connect(bridge->port());
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(second.WaitClosed());

    // Another loopback address is not this machine's peer address.
    LoopbackSocket other = LoopbackSocket::Connect(bridge->port(), "127.0.0.2");
    if (other.valid()) {
        EXPECT_TRUE(other.WaitClosed());
    }

    // The first peer still gets its frames.
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
    auto frame = peer.ReadBridgeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, RequestBytes(1, 22, "{}"));
}

TEST_F(BridgeServerTest, StopAndWaitSendsTheNextFrameOnlyAfterTheReply) {
    Start();
    LoopbackSocket peer = ConnectPeer();
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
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

TEST_F(BridgeServerTest, WithoutAReplyTheNextFrameGoesAfterFiftySeconds) {
    Start();
    LoopbackSocket peer = LoopbackSocket::Connect(bridge->port());
    ASSERT_TRUE(peer.ReadBridgeFrame());  // the greeting, left unanswered
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));

    clock.Advance(49999);
    EXPECT_TRUE(peer.QuietFor(150));
    EXPECT_TRUE(bridge->replyOutstanding());

    clock.Advance(1);
    auto frame = peer.ReadBridgeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, RequestBytes(1, 22, "{}"));
    EXPECT_TRUE(bridge->replyOutstanding());
}

TEST_F(BridgeServerTest, RepliesReachTheirSessions) {
    std::vector<uint8_t> gameFrame = Bytes().I32(-1).I32(30).Fill(30, 0x5A).Take();
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
        size_t messages;  // the link's messages afterwards
        size_t sends;     // the link's game frame sends afterwards
    };
    const std::vector<Case> cases = {
        {"message", MessageReply(kSessionId, -3, 7.0, 5, 22, R"({"a":1})"), 1, 0},
        {"game frame", PeerReply(1, kSessionId, gameFrame), 1, 1},
        {"nothing delivered", PeerReply(0, kSessionId, Bytes().I32(-100).Take()), 1, 1},
        {"session gone", MessageReply(0x99, 0, 0, 1, 1, "{}"), 1, 1},
        {"greeting reply", GreetingReply(), 1, 1},
        {"unknown kind", PeerReply(9, kSessionId, Bytes().I32(1).Take()), 1, 1},
        {"wrong marker", Bytes().I32(-5).I32(20).Fill(20, 0).Take(), 1, 1},
        {"frame length 19", Bytes().I32(-2).I32(19).Fill(19, 0).Take(), 1, 1},
    };
    Start();
    LoopbackSocket peer = ConnectPeer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
        ASSERT_TRUE(peer.ReadBridgeFrame());
        ASSERT_TRUE(peer.Write(c.reply));
        // Every one of them answers the frame in flight.
        ASSERT_TRUE(WaitUntil([&] { return !bridge->replyOutstanding(); }));
        EXPECT_EQ(link.messages().size(), c.messages);
        EXPECT_EQ(link.sent().size(), c.sends);
    }
    const WireMessage m = link.messages()[0];
    EXPECT_EQ(m.code, -3);
    EXPECT_EQ(m.seq, 7.0);
    EXPECT_EQ(m.action, 5);
    EXPECT_EQ(m.module, 22);
    EXPECT_EQ(link.sent()[0], gameFrame);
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
    auto queued = peer.ReadBridgeFrame();
    ASSERT_TRUE(queued);
    EXPECT_EQ(*queued, RequestBytes(2, 0, ""));
    EXPECT_EQ(connects, 2);
}

TEST_F(BridgeServerTest, FullReceiveBufferIsDropped) {
    Start();
    LoopbackSocket peer = ConnectPeer();
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, "{}"));
    ASSERT_TRUE(peer.ReadBridgeFrame());
    // A frame announced at the largest length, cut off where the buffer is full.
    std::vector<uint8_t> huge = Bytes().I32(-2).I32(6800000).U8(0).I32(kSessionId).Take();
    huge.resize(6798501, 0);
    ASSERT_TRUE(peer.Write(huge));
    // Had the bytes been kept, the announced frame would complete with the
    // next ones and arrive as a message of module 0. They are dropped, so a
    // proper reply gets through (a reply that shares a read with the dropped
    // bytes goes with them; send another).
    for (int attempt = 0; attempt < 20 && link.messages().empty(); ++attempt) {
        ASSERT_TRUE(peer.Write(MessageReply(kSessionId, 0, 1, 1, 22, "{}")));
        WaitUntil([&] { return !link.messages().empty(); }, 200);
    }
    ASSERT_FALSE(link.messages().empty());
    for (const auto& m : link.messages()) EXPECT_EQ(m.module, 22);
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

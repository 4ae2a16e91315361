#include "protocol/net/GameConnection.h"

#include <gtest/gtest.h>

#include "protocol/GameFrame.h"
#include "protocol/net/NetTestDoubles.h"
#include "support/LoopbackSocket.h"
#include "support/WaitUntil.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr uint32_t kSessionId = 0xABCD0001;

// The game frame body carried by a kind-0 bridge frame: marker, length, kind,
// owner, -1, L, then the L body bytes.
std::vector<uint8_t> ForwardedBody(const std::vector<uint8_t>& frame) {
    return std::vector<uint8_t>(frame.begin() + 21, frame.end());
}

std::vector<uint8_t> BodyOf(const std::vector<uint8_t>& gameFrame) {
    return std::vector<uint8_t>(gameFrame.begin() + 8, gameFrame.end());
}

// `bytes` cut into reads of at most `size`.
std::vector<std::vector<uint8_t>> ReadsOf(const std::vector<uint8_t>& bytes, size_t size) {
    std::vector<std::vector<uint8_t>> reads;
    for (size_t at = 0; at < bytes.size(); at += size) {
        const size_t end = std::min(bytes.size(), at + size);
        reads.emplace_back(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(end));
    }
    return reads;
}

class GameConnectionTest : public ::testing::Test {
  protected:
    IoPool pool;
    RecordingQueue bridge;
    PushFilter pushFilter;
    std::atomic<bool> trace{false};
    RecordingLink link;
    GameConnection connection{{pool, bridge, pushFilter, trace}, link, kSessionId};

    void Feed(const std::vector<uint8_t>& bytes) {
        connection.Reassemble(bytes.data(), int32_t(bytes.size()));
    }

    // Connects to a fresh loopback "game server" and returns its end.
    LoopbackSocket ConnectToServer(LoopbackListener& server) {
        EXPECT_TRUE(connection.Connect("127.0.0.1", server.port()));
        return server.Accept();
    }
};

TEST_F(GameConnectionTest, ReassemblyForwardsWholeFramesOnly) {
    const auto first = GameFrame(22, 1, 40);
    const auto second = GameFrame(10, 7, 300);
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> reads;
        std::vector<std::vector<uint8_t>> forwarded;  // game frames, in order
    };
    // Near-markers included; garbage ending in 0xFF would join the marker and
    // be taken for one, as the one-byte scan does.
    const std::vector<uint8_t> garbage = {0x01, 0xFF, 0xFF, 0xFF, 0x00};
    const std::vector<uint8_t> badLength = Bytes().I32(-1).I32(29).Take();
    const std::vector<uint8_t> hugeLength = Bytes().I32(-1).I32(22480000).Take();
    const auto large = GameFrame(10, 7, 3 * GameConnection::kReceiveKeepSize);
    const std::vector<Case> cases = {
        {"two frames in one read", {Concat({first, second})}, {first, second}},
        {"one frame over three reads",
         {std::vector<uint8_t>(second.begin(), second.begin() + 5),
          std::vector<uint8_t>(second.begin() + 5, second.begin() + 100),
          std::vector<uint8_t>(second.begin() + 100, second.end())},
         {second}},
        {"garbage before a marker", {Concat({garbage, first})}, {first}},
        {"L = 29 drops marker and length", {Concat({badLength, first})}, {first}},
        {"impossible L drops marker and length", {Concat({hugeLength, first})}, {first}},
        {"a frame far larger than the buffer's first block, read as the socket gives it",
         ReadsOf(large, GameConnection::kReadSize), {large}},
        {"seven bytes wait for the eighth",
         {std::vector<uint8_t>(first.begin(), first.begin() + 7),
          std::vector<uint8_t>(first.begin() + 7, first.end())},
         {first}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IoPool casePool(1);
        RecordingQueue caseBridge;
        RecordingLink caseLink;
        GameConnection conn({casePool, caseBridge, pushFilter, trace}, caseLink, kSessionId);
        for (size_t i = 0; i < c.reads.size(); ++i) {
            conn.Reassemble(c.reads[i].data(), int32_t(c.reads[i].size()));
            if (i + 1 < c.reads.size()) {
                EXPECT_EQ(caseBridge.size(), 0u) << "after read " << i;
            }
        }
        const auto frames = caseBridge.frames();
        ASSERT_EQ(frames.size(), c.forwarded.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i][8], 0);  // kind 0
            EXPECT_EQ(LoadU32(frames[i].data() + 9), kSessionId);
            EXPECT_EQ(ForwardedBody(frames[i]), BodyOf(c.forwarded[i]));
        }
    }
}

TEST_F(GameConnectionTest, PushesPassOnlyThroughTheFilterUnlessTracing) {
    // 32_-7 is not in the filter, 32_-8 is, module 5 has no entry at all.
    Feed(Concat({GameFrame(32, -7), GameFrame(32, -8), GameFrame(5, -1), GameFrame(22, 1)}));
    auto frames = bridge.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(ForwardedBody(frames[0]), BodyOf(GameFrame(32, -8)));
    EXPECT_EQ(ForwardedBody(frames[1]), BodyOf(GameFrame(22, 1)));

    trace = true;
    Feed(Concat({GameFrame(32, -7), GameFrame(5, -1)}));
    EXPECT_EQ(bridge.size(), 4u);
}

TEST_F(GameConnectionTest, ShortGeneralStarFrameIsAnsweredWithoutThePeer) {
    Feed(GameFrame(64, 1, 59, 3, 17.0));
    ASSERT_EQ(link.messages().size(), 1u);
    const WireMessage m = link.messages()[0];
    EXPECT_EQ(m.module, 64);
    EXPECT_EQ(m.action, 1);
    EXPECT_EQ(m.code, 3);
    EXPECT_EQ(m.seq, 17.0);
    EXPECT_EQ(m.body, kShort64Body);
    EXPECT_EQ(bridge.size(), 0u);

    Feed(GameFrame(64, 1, 60));
    EXPECT_EQ(link.messages().size(), 1u);
    EXPECT_EQ(bridge.size(), 1u);
}

TEST_F(GameConnectionTest, OverflowingBufferIsDropped) {
    // A frame announced at the largest valid length never completes: once
    // 22,480,000 bytes are held they are all dropped.
    Feed(Bytes().I32(-1).I32(22479999).Take());
    std::vector<uint8_t> filler(1 << 20, 0x11);
    for (int i = 0; i < 21; ++i) Feed(filler);
    Feed(std::vector<uint8_t>(22480000 - 8 - 21 * filler.size(), 0x11));
    // What is held now was dropped: a frame that follows stands on its own.
    Feed(GameFrame(22, 1));
    ASSERT_EQ(bridge.size(), 1u);
    EXPECT_EQ(ForwardedBody(bridge.frames()[0]), BodyOf(GameFrame(22, 1)));
}

TEST_F(GameConnectionTest, ReceivesOverARealSocket) {
    LoopbackListener server;
    LoopbackSocket peer = ConnectToServer(server);
    ASSERT_TRUE(peer.valid());
    EXPECT_TRUE(connection.socketOpen());

    const auto big = GameFrame(22, 4, 4000);  // at least three 1500-byte reads
    ASSERT_TRUE(peer.Write(Concat({{0x01, 0x02, 0x03, 0x04, 0x05},
                                   GameFrame(0, 2),
                                   GameFrame(32, -7),
                                   Bytes().I32(-1).I32(29).Take(),
                                   GameFrame(64, 1, 30),
                                   big})));
    ASSERT_TRUE(WaitUntil([&] { return bridge.size() == 2; }));
    EXPECT_EQ(ForwardedBody(bridge.frames()[0]), BodyOf(GameFrame(0, 2)));
    EXPECT_EQ(ForwardedBody(bridge.frames()[1]), BodyOf(big));
    ASSERT_EQ(link.messages().size(), 1u);
    EXPECT_EQ(link.messages()[0].body, kShort64Body);
}

TEST_F(GameConnectionTest, SendStampsTheSequenceAndSendsTheWholeFrame) {
    LoopbackListener server;
    LoopbackSocket peer = ConnectToServer(server);
    std::vector<uint8_t> frame = Bytes().I32(-1).I32(30).Fill(30, 0xAB).Take();
    for (int expected = 1; expected <= 2; ++expected) {
        ASSERT_TRUE(connection.SendGameFrame(frame));
        auto got = peer.ReadGameFrame();
        ASSERT_TRUE(got);
        std::vector<uint8_t> want = frame;
        StampSequence(want, double(expected));
        EXPECT_EQ(*got, want);
    }
    EXPECT_EQ(connection.requestSeq(), 2);

    // A new connect starts counting again.
    LoopbackSocket second = ConnectToServer(server);
    EXPECT_EQ(connection.requestSeq(), 0);
    ASSERT_TRUE(connection.SendGameFrame(frame));
    auto got = second.ReadGameFrame();
    ASSERT_TRUE(got);
    std::vector<uint8_t> want = frame;
    StampSequence(want, 1.0);
    EXPECT_EQ(*got, want);
    EXPECT_TRUE(link.disconnects().empty());
}

// Most frames go straight into the socket; one the socket cannot take whole
// waits for the rest to be written, and the frames queued behind it follow it
// in order.
TEST_F(GameConnectionTest, FramesBehindAPartlyWrittenOneFollowItInOrder) {
    LoopbackListener server;
    LoopbackSocket peer = ConnectToServer(server);
    const std::vector<uint8_t> big = Bytes().I32(-1).I32(8 << 20).Fill(8 << 20, 0x51).Take();
    const std::vector<uint8_t> small = Bytes().I32(-1).I32(16).Fill(16, 0x52).Take();
    // Sending stamps the frame it is given: each send gets a copy.
    auto send = [&](std::vector<uint8_t> frame) { return connection.SendGameFrame(frame); };
    ASSERT_TRUE(send(small));
    ASSERT_TRUE(send(big));
    EXPECT_GT(connection.sendBacklog(), 0u) << "8 MB fit into the socket at once";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(send(small));

    for (int expected = 1; expected <= 5; ++expected) {
        auto got = peer.ReadGameFrame();
        ASSERT_TRUE(got) << expected;
        std::vector<uint8_t> want = expected == 2 ? big : small;
        StampSequence(want, double(expected));
        EXPECT_TRUE(*got == want) << "frame " << expected;
    }
    EXPECT_TRUE(link.disconnects().empty());
}

TEST_F(GameConnectionTest, ReceiveEndWhileOnlineArmsTheDisconnectInOneSecond) {
    LoopbackListener server;
    LoopbackSocket peer = ConnectToServer(server);
    link.online = true;
    connection.setConnectionUp(true);
    peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return !link.disconnects().empty(); }));
    EXPECT_EQ(link.disconnects(), std::vector<int>{1000});
    EXPECT_FALSE(connection.socketOpen());
    EXPECT_FALSE(connection.connectionUp());
}

TEST_F(GameConnectionTest, ReceiveEndWhileOfflineArmsNothing) {
    LoopbackListener server;
    LoopbackSocket peer = ConnectToServer(server);
    connection.setConnectionUp(true);
    peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return !connection.socketOpen(); }));
    EXPECT_TRUE(link.disconnects().empty());
    EXPECT_TRUE(connection.connectionUp());
}

TEST_F(GameConnectionTest, FailedSendArmsTheDisconnectIn200Ms) {
    LoopbackListener server;
    LoopbackSocket peer = ConnectToServer(server);
    peer.Close();  // the server goes away; the receive loop ends (offline: no job)
    ASSERT_TRUE(WaitUntil([&] { return !connection.socketOpen(); }));

    std::vector<uint8_t> frame = Bytes().I32(-1).I32(30).Fill(30, 0).Take();
    EXPECT_FALSE(connection.SendGameFrame(frame));
    EXPECT_EQ(link.disconnects(), std::vector<int>{200});
    EXPECT_EQ(connection.requestSeq(), 1);
}

TEST_F(GameConnectionTest, CloseConnectionEndsTheLoopQuietlyOnceOffline) {
    LoopbackListener server;
    LoopbackSocket peer = ConnectToServer(server);
    connection.CloseConnection();
    EXPECT_FALSE(connection.socketOpen());
    EXPECT_TRUE(peer.WaitClosed());
    EXPECT_TRUE(link.disconnects().empty());
}

TEST_F(GameConnectionTest, ConnectFailsCleanly) {
    int port;
    {
        LoopbackListener closed;
        port = closed.port();
    }
    EXPECT_FALSE(connection.Connect("127.0.0.1", uint16_t(port)));
    EXPECT_FALSE(connection.Connect("not-an-address", 80));
    EXPECT_FALSE(connection.socketOpen());
    EXPECT_TRUE(link.disconnects().empty());
}

TEST(GameConnectionResolve, GivesTheFirstIpv4AddressOrNothing) {
    EXPECT_EQ(GameConnection::ResolveHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(GameConnection::ResolveHost("localhost"), "127.0.0.1");
    EXPECT_EQ(GameConnection::ResolveHost("no-such-host.invalid"), "");
    EXPECT_EQ(GameConnection::ResolveHost(""), "");
}

}  // namespace

// Sends never wait for the server. One that stops reading fails the send,
// once per connection, when a write has not finished within the timeout or
// when the frames behind it pass the backlog limit; closing does not wait.
TEST(GameConnectionSend, AServerThatStopsReadingFailsTheSendWithoutBlocking) {
    enum class Limit { Timeout, Backlog };
    for (Limit limit : {Limit::Timeout, Limit::Backlog}) {
        SCOPED_TRACE(limit == Limit::Timeout ? "timeout" : "backlog");
        IoPool pool(1);
        RecordingQueue bridge;
        PushFilter pushFilter;
        std::atomic<bool> trace{false};
        RecordingLink link;
        ManualClock clock;
        GameConnection connection({pool, bridge, pushFilter, trace, &clock}, link, kSessionId);
        LoopbackListener server;
        ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
        // A game server that never reads.
        LoopbackSocket stalled = server.Accept();

        // Far more than the socket buffers hold: this write cannot finish.
        std::vector<uint8_t> huge = Bytes().I32(-1).I32(32 << 20).Fill(32 << 20, 0x44).Take();
        ASSERT_TRUE(connection.SendGameFrame(huge));
        EXPECT_GT(connection.sendBacklog(), 0u);

        // A quarter of the backlog limit, header included.
        const int32_t quarterBody = int32_t(GameConnection::kSendBacklogLimit / 4) - 8;
        std::vector<uint8_t> quarter = Bytes().I32(-1).I32(quarterBody).Fill(quarterBody, 0x45).Take();
        if (limit == Limit::Timeout) {
            clock.Advance(GameConnection::kSendTimeoutMs - 1);
            EXPECT_TRUE(link.disconnects().empty());
            clock.Advance(1);
        } else {
            // Exactly the limit may wait behind the write; one byte more may not.
            for (size_t waiting = 0; waiting < GameConnection::kSendBacklogLimit;
                 waiting += quarter.size()) {
                ASSERT_TRUE(connection.SendGameFrame(quarter));
            }
            EXPECT_TRUE(link.disconnects().empty());
            EXPECT_FALSE(connection.SendGameFrame(quarter));
        }
        EXPECT_EQ(link.disconnects(), std::vector<int>{200});
        EXPECT_FALSE(connection.socketOpen());
        // The disconnect job is on its way: later frames are not sent and
        // do not put it off.
        EXPECT_FALSE(connection.SendGameFrame(quarter));
        EXPECT_EQ(link.disconnects(), std::vector<int>{200});

        // The disconnect job's close returns although the write never ended.
        connection.CloseConnection();
        EXPECT_EQ(connection.sendBacklog(), 0u);
        EXPECT_TRUE(stalled.WaitClosed());
    }
}

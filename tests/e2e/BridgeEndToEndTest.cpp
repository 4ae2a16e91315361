// A request queued on the client side crosses the bridge, is encoded by the
// real codec peer, stamped and sent to the real simulated game server; the
// reply comes back through the peer as a message.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "codec/PayloadCodec.h"
#include "protocol/CommandCode.h"
#include "BridgeWorld.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr uint32_t kSessionId = kBridgeWorldSession;

class EndToEnd : public BridgeWorld {};

TEST_F(EndToEnd, RequestCrossesBridgePeerAndServerAndComesBackAsAMessage) {
    auto time = RoundTrip(0, 2, "");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->code, 0);
    EXPECT_EQ(time->module, 0);
    EXPECT_EQ(time->action, 2);
    // The first frame stamped on this connection gets sequence number 1, so each later round trip
    // in a test adds one.
    EXPECT_EQ(time->seq, 1.0);  // the first frame sent on this connection
    const int64_t serverMs = AsInt64(ParseJson(time->body)["time"]);
    // The sim's clock starts at ExpectedStartMs, so the server time must fall between that start
    // and one minute of run time after it.
    EXPECT_GE(serverMs, ExpectedStartMs());
    EXPECT_LT(serverMs, ExpectedStartMs() + 60000);

    // Scripts the sim's reply to code 22_1: "body" becomes the message body and "result" its code,
    // as checked below.
    ASSERT_TRUE(
        Control(R"({"op":"answer","code":"22_1","body":{"list":["张角"]},"result":7})")["ok"]
            .asBool());
    auto dungeon = RoundTrip(22, 1, R"({"id":5})");
    ASSERT_TRUE(dungeon);
    EXPECT_EQ(dungeon->code, 7);
    EXPECT_EQ(dungeon->module, 22);
    EXPECT_EQ(dungeon->action, 1);
    EXPECT_EQ(dungeon->seq, 2.0);
    EXPECT_EQ(dungeon->body, R"({"list":["张角"]})");

    // The server saw the body as queued and the sequence number as stamped.
    const Json::Value seen = Control(R"({"op":"requests","code":"22_1"})")["requests"];
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["body"].asString(), R"({"id":5})");
    EXPECT_EQ(seen[0]["seq"].asDouble(), 2.0);
    // The connection's own counter agrees with the last number stamped, so stamping happens in the
    // connection and not in the peer.
    EXPECT_EQ(connection->requestSeq(), 2);
}

TEST_F(EndToEnd, PushesPassTheFilterOrNot) {
    // Both pushes reach the one connection. Only the time push 0_-1 passes the filter; 5_-1 is
    // dropped, so exactly one message arrives.
    ASSERT_EQ(Control(R"({"op":"push","code":"5_-1","body":"dropped"})")["sent"].asInt(), 1);
    ASSERT_EQ(Control(R"({"op":"pushTime"})")["sent"].asInt(), 1);
    ASSERT_TRUE(WaitUntil([&] { return link.messages().size() == 1; }));
    const WireMessage push = link.messages()[0];
    EXPECT_EQ(push.module, 0);
    EXPECT_EQ(push.action, -1);
    // The time push carries the server's time in milliseconds as its body.
    EXPECT_GE(std::stoll(push.body), ExpectedStartMs());
}

TEST_F(EndToEnd, LostPeerIsStartedAgainAndTheBridgeGoesOn) {
    ASSERT_TRUE(RoundTrip(0, 2, ""));
    const pid_t first = launcher.pid();
    ASSERT_GT(first, 0);
    ::kill(first, SIGKILL);
    // The peerLost callback restarts the launcher, so two starts means the first start plus this
    // one restart.
    ASSERT_TRUE(WaitUntil([&] { return launcher.starts() == 2 && bridge->peerConnected(); }));
    EXPECT_NE(launcher.pid(), first);
    auto again = RoundTrip(0, 2, "");
    ASSERT_TRUE(again);
    // The sequence goes on at 2 after the restart, because the count lives with the game
    // connection and not with the peer process.
    EXPECT_EQ(again->seq, 2.0);
}

// A peer killed with a request in flight never answered it: the restarted
// peer gets it, then the one that waited behind it, and the world sees each
// once, in their order.
TEST_F(EndToEnd, TheFramesAtAKilledPeerGoToTheRestartedOneInTheirOrder) {
    ASSERT_TRUE(RoundTrip(0, 2, ""));
    ASSERT_TRUE(
        Control(R"({"op":"answer","code":"22_1","body":{"list":[]},"result":0})")["ok"].asBool());
    const pid_t first = launcher.pid();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    const size_t before = link.messages().size();
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 2, 0, ""));
    bridge->BridgeEnqueue(BuildRequestFrame(kSessionId, 1, 22, R"({"id":5})"));
    ASSERT_TRUE(WaitUntil([&] { return bridge->replyOutstanding() && bridge->queued() == 1; }));
    ASSERT_EQ(::kill(first, SIGKILL), 0);

    ASSERT_TRUE(WaitUntil([&] { return link.messages().size() == before + 2; }));
    EXPECT_EQ(launcher.starts(), 2);
    const std::vector<WireMessage> got = link.messages();
    EXPECT_EQ(FormatCode(got[before].module, got[before].action), "0_2");
    EXPECT_EQ(got[before].seq, 2.0);
    EXPECT_EQ(FormatCode(got[before + 1].module, got[before + 1].action), "22_1");
    // Each frame is stamped once, when it goes to the server, so the resent frames get 2 and 3 in
    // the order they were queued.
    EXPECT_EQ(got[before + 1].seq, 3.0);
    // Two 0_2 requests: the earlier round trip plus the one the killed peer owed. Each was seen
    // once.
    EXPECT_EQ(Control(R"({"op":"requests","code":"0_2"})")["requests"].size(), 2u);
    EXPECT_EQ(Control(R"({"op":"requests","code":"22_1"})")["requests"].size(), 1u);
}

TEST_F(EndToEnd, GameDataIsDecodedIntoLocalO) {
    const std::string json = R"({"item":{"1":{"name":"酒"}}})";
    // The peer decodes the resource frame, and the bridge reports the result through
    // resourceDecoded, which SetUp collects under the mutex.
    bridge->BridgeEnqueue(BuildResourceFrame(0x3A1D0000, codec::EncodeResource(json)));
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return !resources.empty();
    }));
    ASSERT_TRUE(resources[0].written) << resources[0].error;
    std::ifstream in(dataDir / "local.o", std::ios::binary);
    std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)), {});
    // The buffer is exactly the JSON's length. More output makes uncompress fail, and less leaves
    // trailing zero bytes, so either case fails the checks.
    std::string text(json.size(), '\0');
    uLongf size = uLongf(text.size());
    ASSERT_EQ(::uncompress(reinterpret_cast<Bytef*>(text.data()), &size, stream.data(),
                           uLong(stream.size())),
              Z_OK);
    EXPECT_EQ(text, json);
}

TEST_F(EndToEnd, ServerDroppingTheConnectionArmsTheDisconnect) {
    ASSERT_TRUE(RoundTrip(0, 2, ""));
    // The sim closes its side of the connection; the link records disconnect code 1000 and the
    // socket ends closed.
    ASSERT_EQ(Control(R"({"op":"drop"})")["dropped"].asInt(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !link.disconnects().empty(); }));
    EXPECT_EQ(link.disconnects(), std::vector<int>{1000});
    EXPECT_FALSE(connection->socketOpen());
}

}  // namespace

#include <gtest/gtest.h>

#include <fstream>

#include "SessionFixture.h"
#include "protocol/GameFrame.h"
#include "protocol/PushFilter.h"
#include "protocol/net/IoPool.h"
#include "session/SessionRegistry.h"
#include "session/TimerJobTable.h"
#include "support/LoopbackSocket.h"

namespace wz3::test {
namespace {

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * (width - 1 - i)));
}

// A game frame as the server sends it: marker -1, L, then L body bytes with
// the code, sequence number, action and module at their offsets.
std::vector<uint8_t> ServerFrame(int32_t module, int32_t action, int32_t L, double seq = 5) {
    std::vector<uint8_t> frame(8 + size_t(L), 0);
    PutBigEndian(frame, 0, 0xFFFFFFFFu, 4);
    PutBigEndian(frame, 4, uint32_t(L), 4);
    PutBigEndian(frame, 8 + game_frame::kSeqAt, std::bit_cast<uint64_t>(seq), 8);
    PutBigEndian(frame, 8 + game_frame::kActionAt, uint32_t(action), 4);
    frame[8 + game_frame::kModuleAt] = uint8_t(module);
    return frame;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

class Recorder final : public Activity {
  public:
    bool Register(const SessionTables& tables) override {
        return tables.Module(64, [this](const RECVSTRCT& m) { received.push_back(m); });
    }
    std::vector<RECVSTRCT> received;
};

class ConnectionTest : public SessionTest {
  protected:
    ConnectionTest() {
        SessionServices services = Services();
        services.connection = &context;
        session = std::make_shared<CMainWz3>(21, services);
        auto owned = std::make_unique<Recorder>();
        recorder = owned.get();
        session->AddActivity(std::move(owned));
    }

    IoPool pool{1};
    PushFilter pushFilter;
    GameConnectionContext context{pool, bridge, pushFilter, trace};
    std::shared_ptr<CMainWz3> session;
    Recorder* recorder = nullptr;
};

TEST_F(ConnectionTest, CapturedBytesReplayThroughTheReassembly) {
    EXPECT_EQ(session->ReplayCapturedBytes(), ReplayOutcome::NoFile);

    // The short 64_1 frame is answered by the receive path itself; a whole
    // frame of another code goes to the codec peer.
    const auto shortFrame = ServerFrame(64, 1, 40, 9);
    const auto dungeon = ServerFrame(22, 1, 64);
    std::ofstream(dir.path() / "hex.txt") << "  " << Hex(shortFrame) << "\r\n" << Hex(dungeon);
    EXPECT_EQ(session->ReplayCapturedBytes(), ReplayOutcome::Replayed);

    const auto forwarded = bridge.TakeGameData();
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].size(), dungeon.size() + 13);
    session->SetOnline(true);
    session->PumpPass();
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_EQ(recorder->received[0].seq, 9);
    EXPECT_EQ(recorder->received[0].body, kShort64Body);
}

TEST_F(ConnectionTest, TheSessionSendsAndReceivesOverItsGameConnection) {
    LoopbackListener server;
    ASSERT_TRUE(session->Connection()->Connect("127.0.0.1", server.port()));
    LoopbackSocket peer = server.Accept();
    ASSERT_TRUE(peer.valid());
    session->SetOnline(true);

    // The bridge hands the peer's game frame to the session, which stamps the
    // next sequence number into it and sends it.
    std::vector<uint8_t> outgoing(40, 0xAA);
    session->SendGameFrame(outgoing);
    std::vector<uint8_t> sent(40);
    ASSERT_TRUE(peer.ReadExact(sent.data(), sent.size()));
    uint64_t seqBits = 0;
    for (int i = 0; i < 8; ++i)
        seqBits = seqBits << 8 | sent[size_t(game_frame::kOutgoingSeqAt + i)];
    EXPECT_EQ(std::bit_cast<double>(seqBits), 1.0);
    EXPECT_EQ(session->Connection()->requestSeq(), 1);

    // The trace shows the number the next request will carry.
    trace = true;
    session->PlayerField(1) = "关羽";
    session->SendRequest("22_1", "", {.allowDuplicate = true});
    session->PumpPass();
    EXPECT_NE(ReadFile(session->TraceFile()).find("发送:2 [22_1]"), std::string::npos);

    // A frame from the server goes to the codec peer through the bridge.
    ASSERT_TRUE(peer.Write(ServerFrame(22, 1, 50)));
    ASSERT_TRUE(WaitUntil([&] { return !bridge.TakeGameData().empty(); }));

    // The server closes: the session's disconnect job is armed a second later.
    peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return session->Timers().Find(timer::kDisconnect).has_value(); }));
    EXPECT_EQ(TimerDelay(*session, timer::kDisconnect), 1000);
    clock.Advance(1000);
    session->PumpPass();
    EXPECT_FALSE(session->IsOnline()) << "the disconnect job ran";
}

TEST_F(ConnectionTest, TheRegistryKeepsASessionInUseAlive) {
    SessionRegistry registry;
    EXPECT_TRUE(registry.Add(session));
    EXPECT_FALSE(registry.Add(session));
    std::weak_ptr<CMainWz3> watch = session;
    session.reset();

    int used = 0;
    registry.WithSession(21, [&](SessionLink& link) {
        EXPECT_FALSE(link.IsOnline());
        EXPECT_TRUE(registry.Remove(21));
        EXPECT_FALSE(watch.expired()) << "alive while in use";
        ++used;
    });
    EXPECT_EQ(used, 1);
    EXPECT_TRUE(watch.expired());
    registry.WithSession(21, [&](SessionLink&) { ++used; });
    EXPECT_EQ(used, 1);
}

}  // namespace
}  // namespace wz3::test

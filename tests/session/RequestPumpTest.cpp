/*
 * Checks the session's outgoing request queue and incoming message dispatch, both driven by
 * PumpPass. Requests of the same code merge unless duplicates are allowed, delays hold single
 * requests, sends are capped per server second, and replies match the oldest awaiting request of
 * their code until it is 45 s old. Further tests cover holding requests before a save, dropping
 * unhandled modules, logging a throwing handler, the 51-message pass limit, offline waiting,
 * bridge refusals, the trace file and typed requests from the debug page. The fixture makes one
 * online session with RecordingHandlers. bridge, clock, Run, trace, dir and SetServerTime come
 * from SessionTest.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SessionFixture.h"
#include "session/DebugConsole.h"
#include "session/ModuleHandlerTable.h"
#include "session/PumpScheduler.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

// Module handlers that record what reaches them; 22_4 throws.
class RecordingHandlers final : public Activity {
  public:
    // One lambda serves modules 19 and 22. The &= makes Register false if either registration
    // fails, which fails the fixture's EXPECT.
    bool Register(const SessionTables& tables) override {
        bool ok = true;
        for (int32_t module : {19, 22}) {
            ok &= tables.Module(module, [this](const RECVSTRCT& m) {
                // The throw comes before push_back, so 22_4 is never recorded.
                if (m.module == 22 && m.action == 4) throw std::runtime_error("bad reply");
                received.push_back(m);
            });
        }
        return ok;
    }
    std::vector<RECVSTRCT> received;
};

class RequestPumpTest : public SessionTest {
  protected:
    RequestPumpTest() {
        session = MakeSession();
        auto owned = std::make_unique<RecordingHandlers>();
        handlers = owned.get();
        EXPECT_TRUE(session->AddActivity(std::move(owned)));
        session->SetOnline(true);
    }

    // Builds a WireMessage with fields in the order 0, sequence, action, module, body. The
    // sequence defaults to 1.
    void Receive(int32_t module, int32_t action, std::string body, double seq = 1) {
        session->EnqueueReceived(WireMessage{0, seq, action, module, std::move(body)});
    }

    std::unique_ptr<CMainWz3> session;
    RecordingHandlers* handlers = nullptr;
};

TEST_F(RequestPumpTest, ASecondRequestOfTheSameCodeOverwritesTheFirstUnlessDuplicatesAreAllowed) {
    session->SendRequest("22_1", "", {.delayMs = 50});
    session->SendRequest("19_1", "");
    clock.Advance(20);
    // 20 ms later, the second 22_1 replaces the first's body and tag in its slot, and its due tick
    // restarts at now+50. Two entries remain.
    session->SendRequest("22_1", "{\"b\":2}", {.delayMs = 50, .tag = "second"});
    auto pending = session->Requests().Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].module, 22) << "the record keeps its place";
    EXPECT_EQ(pending[0].body, "{\"b\":2}");
    EXPECT_EQ(pending[0].tag, "second");
    EXPECT_EQ(pending[0].dueTick, clock.TickMs() + 50);

    // With allowDuplicate a third entry is added instead.
    session->SendRequest("22_1", "", {.delayMs = 50, .allowDuplicate = true});
    EXPECT_EQ(session->Requests().Pending().size(), 3u);
    // The numeric overload queues module 10, action 8 as the last entry.
    session->SendRequest(10, 8, "{\"name\":\"x\"}", {.allowDuplicate = true});
    EXPECT_EQ(session->Requests().Pending().back().module, 10);
    EXPECT_EQ(session->Requests().Pending().back().action, 8);

    // Both 22_1 entries go, leaving 19_1 and 10_8.
    session->DropQueuedRequests(22, 1);
    EXPECT_EQ(session->Requests().Pending().size(), 2u);
}

TEST_F(RequestPumpTest, ALaterRequestWaitsInPlaceWhileThoseBehindItGo) {
    // 62_6 is first in the queue but due at 5000. 19_1 goes at once and 49_1 at 200, both by 4990,
    // without waiting behind it.
    session->SendRequest("62_6", "", {.delayMs = 5000});
    session->SendRequest("19_1", "");
    session->SendRequest("49_1", "", {.delayMs = 200});
    Run(*session, 4990);
    auto sent = bridge.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code(), "19_1");
    EXPECT_EQ(sent[1].code(), "49_1");
    EXPECT_EQ(sent[0].owner, 7u);
    Run(*session, 10);
    sent = bridge.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code(), "62_6");
}

TEST_F(RequestPumpTest, TwentyDueRequestsGoAsElevenThenNineOverTwoServerSeconds) {
    // Server time is 10:00:00, and the clock then moves 300 ms into that second.
    SetServerTime(*session, 10, 0, 0);
    clock.Advance(300);
    for (int i = 0; i < 20; ++i) session->SendRequest(39, i, "", {.allowDuplicate = true});
    // One pass sends 11 of the 20. It returns the start of the next server second, 1000 - 300 =
    // 700 ms away.
    const int64_t next = session->PumpPass();
    EXPECT_EQ(bridge.Take().size(), 11u);
    EXPECT_EQ(next - clock.TickMs(), 700) << "the pump sleeps to the next server second";
    // 690 ms later nothing more has gone. Another 10 ms reaches the new second and the other 9 go,
    // starting with action 11.
    Run(*session, 690);
    EXPECT_EQ(bridge.Count(), 0u);
    Run(*session, 10);
    const auto sent = bridge.Take();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0].action, 11) << "in queue order";
    // All 20 sent requests are still awaiting replies.
    EXPECT_EQ(session->Requests().Awaiting().size(), 20u);
}

TEST_F(RequestPumpTest, RepliesTakeTheOldestAwaitingRequestOfTheirCode) {
    session->SendRequest("22_1", "{\"n\":1}", {.tag = "older", .allowDuplicate = true});
    session->SendRequest("22_1", "{\"n\":2}", {.tag = "newer", .allowDuplicate = true});
    Run(*session, 10);
    Receive(22, 1, "{\"r\":1}");
    Receive(22, 1, "{\"r\":2}");
    // Action -1 of module 19 matches no request and gets empty request fields.
    Receive(19, -1, "{}");
    Run(*session, 10);
    ASSERT_EQ(handlers->received.size(), 3u);
    EXPECT_EQ(handlers->received[0].requestBody, "{\"n\":1}");
    EXPECT_EQ(handlers->received[0].requestTag, "older");
    EXPECT_EQ(handlers->received[1].requestTag, "newer");
    EXPECT_EQ(handlers->received[2].requestTag, "") << "a push answers nothing";
    // receivedAt is the session's server time in seconds.
    EXPECT_EQ(handlers->received[0].receivedAt, session->ServerTime().ServerNowSec());
    EXPECT_TRUE(session->Requests().Awaiting().empty());
}

TEST_F(RequestPumpTest, ARequestUnansweredForFortyFiveSecondsIsForgotten) {
    session->SendRequest("22_1", "{}", {.tag = "tag", .allowDuplicate = true});
    Run(*session, 10);
    // 44990 ms after the pass that sent it, the request still awaits. 10 ms more forgets it, so
    // the late reply gets an empty body and tag.
    Run(*session, 44990);
    EXPECT_EQ(session->Requests().Awaiting().size(), 1u);
    Run(*session, 10);
    Receive(22, 1, "{}");
    Run(*session, 10);
    ASSERT_EQ(handlers->received.size(), 1u);
    EXPECT_EQ(handlers->received[0].requestBody, "");
    EXPECT_EQ(handlers->received[0].requestTag, "");
}

// Before the program saves the account at its end or at a crash: what the
// world was sent comes back and is counted, nothing more goes out.
TEST_F(RequestPumpTest, HeldRequestsStayQueuedWhileTheRepliesToThoseSentAreDispatched) {
    session->SendRequest("22_1", "{}", {.tag = "sent"});
    Run(*session, 10);
    ASSERT_EQ(bridge.Take().size(), 1u);
    // Settled stays false while any sent request awaits its reply.
    EXPECT_FALSE(session->Settled()) << "its reply is on its way";

    // HoldRequests stops sending, so the 19_1 queued afterwards stays pending.
    session->HoldRequests();
    session->SendRequest("19_1", "");
    EXPECT_GT(session->PumpPass(), clock.TickMs())
        << "a held request that is due does not call the pump back at once";
    Run(*session, 5000);
    EXPECT_EQ(bridge.Count(), 0u);
    EXPECT_FALSE(session->Settled());

    // Receive only queues the message. Dispatch in the next pass settles the session.
    Receive(22, 1, "{}");
    EXPECT_FALSE(session->Settled()) << "received, not yet dispatched";
    Run(*session, 10);
    ASSERT_EQ(handlers->received.size(), 1u);
    EXPECT_EQ(handlers->received[0].requestTag, "sent");
    EXPECT_TRUE(session->Settled());
    ASSERT_EQ(session->Requests().Pending().size(), 1u);
    EXPECT_EQ(session->Requests().Pending()[0].module, 19);
}

TEST_F(RequestPumpTest, MessagesOfModulesWithoutAHandlerAreDropped) {
    // Module 27, module 200 and the unregistered module 9 are dropped without a log line. Only
    // 22_2 reaches the handlers.
    Receive(27, 1, "{}");
    Receive(200, 3, "{}");
    Receive(9, 1, "{}");  // a module of the table whose handler is not registered
    Receive(22, 2, "{}");
    Run(*session, 10);
    ASSERT_EQ(handlers->received.size(), 1u);
    EXPECT_EQ(handlers->received[0].module, 22);
    EXPECT_TRUE(session->LogLines().empty());
    EXPECT_EQ(session->Requests().ReceivedCount(), 0u);
}

TEST_F(RequestPumpTest, AThrowingHandlerIsLoggedAndTheAccountDisconnectsASecondLater) {
    // 22_4 throws, and the 22_5 behind it is still dispatched in the same pass.
    Receive(22, 4, "{}");
    Receive(22, 5, "{}");
    Run(*session, 10);
    ASSERT_EQ(session->LogLines().size(), 1u);
    EXPECT_EQ(session->LogLines()[0], "【01-05 10:00:00】 【接收:22_4 发生异常】");
    EXPECT_EQ(handlers->received.size(), 1u) << "the next message is still dispatched";
    // The disconnect comes 1000 ms after the exception: online at 990 ms, offline 10 ms later.
    Run(*session, 990);
    EXPECT_TRUE(session->IsOnline());
    Run(*session, 10);
    EXPECT_FALSE(session->IsOnline()) << "the disconnect job ran";
}

TEST_F(RequestPumpTest, AtMostFiftyOneMessagesPerPass) {
    // 60 messages take two passes, 51 and then the remaining 9.
    for (int i = 0; i < 60; ++i) Receive(22, 2, "{}");
    Run(*session, 10);
    EXPECT_EQ(handlers->received.size(), 51u);
    Run(*session, 10);
    EXPECT_EQ(handlers->received.size(), 60u);
}

TEST_F(RequestPumpTest, OfflineRequestsAndMessagesWait) {
    // While offline neither sending nor dispatch happens. Both occur in the first pass after going
    // online.
    session->SetOnline(false);
    session->SendRequest("19_1", "", {.allowDuplicate = true});
    Receive(22, 2, "{}");
    Run(*session, 100);
    EXPECT_EQ(bridge.Count(), 0u);
    EXPECT_TRUE(handlers->received.empty());
    session->SetOnline(true);
    Run(*session, 10);
    EXPECT_EQ(bridge.Count(), 1u);
    EXPECT_EQ(handlers->received.size(), 1u);
}

TEST_F(RequestPumpTest, ARequestTheBridgeRefusesIsLoggedAndDropped) {
    // The failing bridge refuses each send. Each refusal is logged, one line per request, and the
    // request leaves both the pending and awaiting lists.
    bridge.failing = true;
    session->SendRequest("22_5", "{}", {.allowDuplicate = true});
    session->SendRequest("22_6", "{}", {.allowDuplicate = true});
    Run(*session, 10);
    const auto lines = session->LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "【01-05 10:00:00】 【发送:22_5 发生异常】");
    EXPECT_TRUE(session->Requests().Awaiting().empty());
    EXPECT_TRUE(session->Requests().Pending().empty());
}

TEST_F(RequestPumpTest, TheTraceShowsBothDirectionsIndentedWithoutTheLoginKey) {
    // The login key goes in info.flag, and the trace has to mask it wherever it appears.
    const std::string key = "KEY-0123456789-0123456789-0123456789";
    session->Document()["info"]["flag"] = key;
    session->PlayerField(1) = "赵云";
    session->SendRequest("19_1", "", {.allowDuplicate = true});
    Run(*session, 10);
    // With tracing off, the pass writes no trace file.
    EXPECT_FALSE(std::filesystem::exists(session->TraceFile())) << "tracing is off";

    trace = true;
    session->SendRequest("10_2", "{\"account\":\"a.s1\",\"key\":\"" + key + "\"}",
                         {.allowDuplicate = true});
    Run(*session, 10);
    // A reply with sequence 3 and the non-object body "0" is traced as it stands, while the 22_1
    // object at sequence 4 is traced indented.
    Receive(10, 2, "0", 3);
    Receive(22, 1, "{\"code\":0,\"name\":\"关\"}", 4);
    Run(*session, 10);

    // The trace file sits in the fixture directory, named after the player.
    EXPECT_EQ(session->TraceFile(), dir.path() / "赵云_输出.c");
    const std::string text = ReadFile(session->TraceFile());
    EXPECT_EQ(text.find(key), std::string::npos);
    // A sent entry shows the sequence, the code, an empty bracket and the time, then the indented
    // body, with the key's value written as ***.
    EXPECT_NE(text.find("发送:1 [10_2] [] 01-05 10:00:00\r\n{\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"key\" : \"***\""), std::string::npos) << text;
    EXPECT_NE(text.find("接受: 3 [10_2] [] 01-05 10:00:00\r\n0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("接受: 4 [22_1] [] 01-05 10:00:00\r\n{\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"name\" : \"关\""), std::string::npos) << text;
}

TEST_F(RequestPumpTest, APastedTraceEntryIsSentAgainFromTheDebugPage) {
    // A pasted trace entry, with a CRLF and trailing spaces. The code comes from the brackets, and
    // the body runs from after the header up to the closing brace.
    const std::string pasted = "发送:12 [22_5] [] 01-05 10:00:00\r\n{\n   \"id\" : 3\n}\r\n  ";
    // Before login the paste is refused and nothing is queued.
    EXPECT_EQ(session->SendTypedRequest(pasted), TypedRequestOutcome::NotLoggedIn);
    EXPECT_TRUE(session->Requests().Pending().empty());

    session->SetLoginState(LoginState::LoggedIn);
    EXPECT_EQ(session->SendTypedRequest(pasted), TypedRequestOutcome::Sent);
    EXPECT_EQ(session->SendTypedRequest(pasted), TypedRequestOutcome::Sent);
    // Text without a bracketed code gives NoCode.
    EXPECT_EQ(session->SendTypedRequest("no code here"), TypedRequestOutcome::NoCode);
    Run(*session, 10);
    const auto sent = bridge.Take();
    ASSERT_EQ(sent.size(), 2u) << "typed requests are never merged";
    EXPECT_EQ(sent[0].code(), "22_5");
    EXPECT_EQ(sent[0].body, "{\n   \"id\" : 3\n}");

    // A bare code with nothing after it parses to an empty body.
    auto typed = ParseTypedRequest("[0_2]");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->code, "0_2");
    EXPECT_EQ(typed->body, "");
}

TEST(DebugConsole, HexDumpsReadAsBytes) {
    // Hex pairs are read in either case, across spaces, tabs and line breaks. Seven tokens give
    // six bytes: the tokens zz and 7 together yield one 0x00.
    EXPECT_EQ(DecodeHexDump("  ff FF 00 \r\n 1a\n2B\tzz 7"),
              (std::vector<uint8_t>{0xff, 0xff, 0x00, 0x1a, 0x2b, 0x00}));
    EXPECT_TRUE(DecodeHexDump("").empty());
}

TEST(ModuleHandlerTable, HoldsOneHandlerPerModuleOfTheTable) {
    ModuleHandlerTable table;
    auto handler = [](const RECVSTRCT&) {};
    // A second registration of 22 is refused, as are module 27 of the table, and 99 and -1, which
    // lie outside it.
    EXPECT_TRUE(table.Register(22, handler));
    EXPECT_FALSE(table.Register(22, handler));
    EXPECT_FALSE(table.Register(27, handler)) << "map moves have no handler";
    EXPECT_FALSE(table.Register(99, handler));
    EXPECT_FALSE(table.Register(-1, handler));
    EXPECT_NE(table.Find(22), nullptr);
    EXPECT_EQ(table.Find(9), nullptr);
    EXPECT_EQ(table.Find(200), nullptr);
    int withRole = 0;
    // 47 of the modules from 0 to kHighestModule have a role.
    for (int32_t module = 0; module <= ModuleHandlerTable::kHighestModule; ++module) {
        withRole += table.Role(module) != nullptr;
    }
    EXPECT_EQ(withRole, 47);
}

}  // namespace
}  // namespace wz3::test

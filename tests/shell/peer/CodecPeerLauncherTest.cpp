/*
 * Checks ChildProcess, which starts a program from an argument list without a shell, reads its
 * output and reports how it ended. It also checks CodecPeerLauncher, which splits a command
 * setting into arguments and starts, restarts and stops the codec peer against a loopback
 * listener. The peer program itself is run here too, to check it answers the greeting frame, ends
 * when the bridge connection closes and refuses bad arguments.
 */
#include "shell/CodecPeerLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "protocol/BridgeFrame.h"
#include "shell/ChildProcess.h"
#include "support/BuiltPrograms.h"
#include "support/LoopbackSocket.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// Greets a freshly connected peer the way the bridge does and checks that
// it answers.
void ExpectGreetingAnswered(LoopbackSocket& peer) {
    auto greeting = BuildGreetingFrame(1, "20260101000000", 1767225600);
    ASSERT_TRUE(peer.Write({greeting->data(), size_t(greeting->length())}));
    auto reply = peer.ReadBridgeFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[8], 3);
}

TEST(ChildProcess, RunsWithoutAShellAndReportsHowItEnded) {
    ChildProcess echo;
    // The arguments reach echo unchanged: the double space survives and $HOME and ; stay literal,
    // which shows no shell parsed them.
    ASSERT_EQ(echo.Start({"/bin/echo", "one  two", "$HOME;"}, true), "");
    EXPECT_EQ(echo.ReadLine(5000), "one  two $HOME;");
    EXPECT_EQ(echo.WaitExit(5000), 0);
    EXPECT_FALSE(echo.Running());

    ChildProcess sleeper;
    ASSERT_EQ(sleeper.Start({"sleep", "30"}), "");
    EXPECT_TRUE(sleeper.Running());
    sleeper.Terminate();
    EXPECT_FALSE(sleeper.Running());
    // A process ended by a signal reports 128 plus the signal number, so SIGTERM gives 143.
    EXPECT_EQ(sleeper.WaitExit(0), 128 + SIGTERM);

    ChildProcess missing;
    EXPECT_NE(missing.Start({"/no/such/program"}), "");
    // A path that does not exist and an empty argument list both return a problem text instead of
    // starting anything.
    EXPECT_NE(missing.Start({}), "");
}

TEST(CodecPeerLauncher, SplitsACommandSetting) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    };
    // The splitting rules shown: whitespace separates arguments; double quotes, single quotes and
    // a backslash keep spaces inside one argument; a pair of empty quotes gives an empty argument;
    // and ; and $ have no special meaning.
    const std::vector<Case> cases = {
        {"", {}},
        {"   ", {}},
        {"/opt/wz3/wz3-codec", {"/opt/wz3/wz3-codec"}},
        {"  codec --verbose\t-x ", {"codec", "--verbose", "-x"}},
        {R"("/my dir/wz3-codec" 'a b' c\ d)", {"/my dir/wz3-codec", "a b", "c d"}},
        {R"(x "" y)", {"x", "", "y"}},
        {R"(a;rm -rf $HOME)", {"a;rm", "-rf", "$HOME"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodecPeerLauncher::SplitCommand(c.text), c.parts) << c.text;
    }
}

TEST(CodecPeerLauncher, EmptyCommandWaitsForAnOutsidePeer) {
    // With no command the launcher expects a peer started elsewhere. Start and Restart succeed
    // without launching anything, so no pid is set and the start count stays 0.
    CodecPeerLauncher launcher({});
    EXPECT_TRUE(launcher.outsidePeer());
    EXPECT_EQ(launcher.Start(5641), "");
    EXPECT_EQ(launcher.Restart(), "");
    EXPECT_EQ(launcher.pid(), -1);
    EXPECT_EQ(launcher.starts(), 0);
}

TEST(CodecPeerLauncher, StartsRestartsAndEndsTheRealPeer) {
    LoopbackListener bridge;
    CodecPeerLauncher launcher({BuiltProgram("wz3-codec")});
    // The peer is given the listener's port and connects back to it.
    ASSERT_EQ(launcher.Start(bridge.port()), "");
    LoopbackSocket first = bridge.Accept();
    ASSERT_TRUE(first.valid());
    ExpectGreetingAnswered(first);
    const pid_t firstPid = launcher.pid();
    EXPECT_GT(firstPid, 0);

    // A second Start while it runs changes nothing.
    EXPECT_EQ(launcher.Start(bridge.port()), "");
    // starts counts real launches, so the redundant Start above left it at 1.
    EXPECT_EQ(launcher.starts(), 1);

    ASSERT_EQ(launcher.Restart(), "");
    // Restart ends the old process first, which closes its connection, before the new one
    // connects.
    EXPECT_TRUE(first.WaitClosed());
    LoopbackSocket second = bridge.Accept();
    ASSERT_TRUE(second.valid());
    ExpectGreetingAnswered(second);
    EXPECT_NE(launcher.pid(), firstPid);
    EXPECT_EQ(launcher.starts(), 2);

    launcher.Stop();
    EXPECT_TRUE(second.WaitClosed());
    EXPECT_EQ(launcher.pid(), -1);
    // After Stop the launcher stays stopped, and a Restart call does not bring the peer back.
    EXPECT_EQ(launcher.Restart(), "");  // stopped: a late peer loss starts nothing
    EXPECT_EQ(launcher.starts(), 2);
}

TEST(CodecPeerLauncher, PeerEndsByItselfWhenTheBridgeCloses) {
    LoopbackListener bridge;
    ChildProcess peer;
    ASSERT_EQ(peer.Start({BuiltProgram("wz3-codec"), std::to_string(bridge.port())}), "");
    {
        LoopbackSocket connection = bridge.Accept();
        ASSERT_TRUE(connection.valid());
        // Garbage and a truncated frame first: neither breaks it.
        std::vector<uint8_t> junk = {1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F, 0xFF, 0xFF, 0xFF};
        ASSERT_TRUE(connection.Write(junk));
        ExpectGreetingAnswered(connection);
    }
    EXPECT_EQ(peer.WaitExit(10000), 0);
}

TEST(CodecPeerLauncher, PeerRefusesABadCommandLine) {
    // The cases are: no port, port 0, a port above 65535, and text that is not a number. Each one
    // must end the peer with status 2.
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"0"}, {"70000"}, {"x"}}) {
        ChildProcess peer;
        args.insert(args.begin(), BuiltProgram("wz3-codec"));
        ASSERT_EQ(peer.Start(args), "");
        EXPECT_EQ(peer.WaitExit(10000), 2);
    }
}

}  // namespace

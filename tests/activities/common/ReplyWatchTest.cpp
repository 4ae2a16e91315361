/*
 * Checks that a Reply read while a DispatchWatch is alive reports each content path it is asked
 * for and cannot find as a finding, such as "content.position". Lookups on copies of that reply
 * add nothing to the watch. A reply whose own watch has already ended adds nothing to the live one
 * either.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "activities/common/Reply.h"
#include "session/SettingValue.h"
#include "session/drift/DispatchWatch.h"

namespace wz3::test {
namespace {

// Module 22, action 5 in every message; only the body varies between the tests.
RECVSTRCT Message(std::string body) {
    RECVSTRCT message;
    message.module = 22;
    message.action = 5;
    message.body = std::move(body);
    return message;
}

// Collects the `what` of each finding, in the order the watch holds them.
std::vector<std::string> Paths(const DispatchWatch& watch) {
    std::vector<std::string> paths;
    for (const DriftFinding& f : watch.Findings()) paths.push_back(f.what);
    return paths;
}

TEST(ReplyWatchTest, AReplyMadeWhileItsMessageIsHandledIsWatchedButNotItsCopies) {
    DispatchWatch watch;
    // No "code" here: a message without one is no departure.
    const Reply reply = ReadReply(Message(R"({"content":{"success":true}})"));
    EXPECT_TRUE(reply.Content("position").isNull());
    const Reply copy = reply;
    copy.Content("rewards");
    // The copy and the moved reply look up fields that are absent too, yet only the original's
    // lookup is expected as a finding.
    Reply moved = Reply(reply);
    moved.Content("finished");
    EXPECT_EQ(Paths(watch), (std::vector<std::string>{"content.position"}));
}

TEST(ReplyWatchTest, AReplyKeptPastItsMessageLeavesTheEndedWatchAlone) {
    std::optional<Reply> kept;
    {
        DispatchWatch watch;
        kept.emplace(Message(R"({"code":0})"));
    }
    {
        DispatchWatch next;
        const Reply reply = ReadReply(Message(R"({"code":0,"content":{}})"));
        kept.reset();  // its watch has ended: the live one is not touched
        reply.Content("point");
        EXPECT_EQ(Paths(next), (std::vector<std::string>{"content.point"}));
    }
}

}  // namespace
}  // namespace wz3::test

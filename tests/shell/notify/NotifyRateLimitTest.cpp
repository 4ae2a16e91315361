/*
 * Checks the two limits a notification passes through. One is a token bucket kept per channel
 * name, which starts full at its burst size and regains one token per refill period. The other is
 * a gate that lets a notice of one kind about one account through once per repeat period. Every
 * call takes the current time in milliseconds from the caller, so the tests drive time by hand.
 */
#include <gtest/gtest.h>

#include "shell/notify/NotifyRateLimit.h"

using namespace wz3;

namespace {

// The three numbers go to SetLimits in parameter order: burst size, refill period in milliseconds
// and repeat period in milliseconds. A repeat period of 0 leaves the repeat gate out of the bucket
// tests.
NotifyRateLimit Limit(int burst, int64_t refillMs, int64_t repeatMs) {
    NotifyRateLimit limit;
    limit.SetLimits({burst, refillMs, repeatMs});
    return limit;
}

TEST(NotifyRateLimit, AChannelSendsItsBurstThenOneMorePerRefill) {
    NotifyRateLimit limit = Limit(3, 60000, 0);
    int64_t now = 1000;
    std::vector<bool> taken;
    // The bucket starts full, so with a burst of 3 the first three takes succeed at the same
    // instant and the fourth is refused.
    for (int i = 0; i < 4; ++i) taken.push_back(limit.TakeToken("webhook", now));
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, false}));
    // Half a refill is not a token yet; the other half makes one.
    now += 30000;
    EXPECT_FALSE(limit.TakeToken("webhook", now));
    now += 30000;
    EXPECT_TRUE(limit.TakeToken("webhook", now));
    EXPECT_FALSE(limit.TakeToken("webhook", now));
    // A long quiet fills the bucket to its burst, never beyond.
    now += 3600000;
    taken.clear();
    for (int i = 0; i < 4; ++i) taken.push_back(limit.TakeToken("webhook", now));
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, false}));
}

TEST(NotifyRateLimit, EachChannelHasABucketOfItsOwn) {
    NotifyRateLimit limit = Limit(1, 60000, 0);
    EXPECT_TRUE(limit.TakeToken("webhook", 0));
    EXPECT_FALSE(limit.TakeToken("webhook", 0));
    // The "mail" bucket is untouched by the two "webhook" takes, so it still holds its one token.
    EXPECT_TRUE(limit.TakeToken("mail", 0));
}

TEST(NotifyRateLimit, TheSameKindAboutTheSameAccountPassesOncePerRepeatTime) {
    NotifyRateLimit limit = Limit(5, 60000, 600000);
    struct Step {
        int64_t atMs;
        NotifyKind kind;
        const char* account;
        bool passes;
    };
    // The key is the kind plus the account, so the same kind for another account and another kind
    // for the same account each pass on their first step. At 599999 the 600000 repeat time has not
    // fully passed and the notice is refused; at exactly 600000 it passes, so a full period
    // elapsed is enough.
    const Step steps[] = {
        {0, NotifyKind::Disconnected, "赵云", true},
        {1000, NotifyKind::Disconnected, "赵云", false},
        {1000, NotifyKind::Disconnected, "关羽", true},
        {1000, NotifyKind::KeyRefused, "赵云", true},
        {599999, NotifyKind::Disconnected, "赵云", false},
        {600000, NotifyKind::Disconnected, "赵云", true},
        // A test notice is asked for by hand: it always passes.
        {600000, NotifyKind::Test, "", true},
        {600001, NotifyKind::Test, "", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.atMs) + " " + step.account);
        EXPECT_EQ(limit.TakeRepeat(step.kind, step.account, step.atMs), step.passes);
    }
}

}  // namespace

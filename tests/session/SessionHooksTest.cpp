/*
 * Checks that SessionHooks delivers each announced event type only to that type's subscribers, in
 * the order they subscribed, and counts subscribers per type.
 */
#include "session/SessionHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wz3::test {
namespace {

struct Announced {};
struct Counted {
    int count = 0;
};

TEST(SessionHooks, TellsEverySubscriberInTheOrderTheySubscribed) {
    SessionHooks hooks;
    std::vector<std::string> told;
    hooks.Announce<Announced>();  // nobody listens yet: nothing happens
    // A subscriber may take no argument or the event itself, as at 195.
    hooks.Subscribe<Announced>([&] { told.push_back("first"); });
    hooks.Subscribe<Counted>(
        [&](const Counted& event) { told.push_back("counted " + std::to_string(event.count)); });
    hooks.Subscribe<Announced>([&](const Announced&) { told.push_back("second"); });

    hooks.Announce<Announced>();
    hooks.Announce(Counted{3});
    // The Counted subscriber, though added between them, is not told of Announced.
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second", "counted 3"}));
    EXPECT_EQ(hooks.Subscribers<Announced>(), 2u);
    EXPECT_EQ(hooks.Subscribers<Counted>(), 1u);
}

}  // namespace
}  // namespace wz3::test

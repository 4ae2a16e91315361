/*
 * Checks PumpScheduler, which calls PumpPass on registered Pumped objects from its own threads,
 * timed by a Clock. Each pass returns the tick its pump next wants a pass, or kNoPass. Wake asks
 * for an earlier pass, but passes of one pump stay at least 10 ms apart, due ticks share 10 ms
 * steps, and a pump's passes never overlap. A blocked pass must not stall other pumps, Remove
 * waits for a running pass, and Hold waits for running passes and then starts no more. FakePump
 * records the clock tick of each pass and can be parked inside one. The last test runs a real
 * session on the scheduler.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "SessionFixture.h"
#include "session/PumpScheduler.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

// A pump that records the tick of each pass and can be made to block.
class FakePump final : public Pumped {
  public:
    explicit FakePump(const Clock& clock) : clock_(clock) {}

    int64_t PumpPass() override {
        // inside_ counts passes running at once, and maxInside keeps the highest count, so an
        // overlap shows as a value above 1.
        const int inside = ++inside_;
        maxInside = std::max(maxInside.load(), inside);
        {
            std::unique_lock lock(mutex_);
            ticks_.push_back(clock_.TickMs());
            // blocked_ tells the test that the pass is inside and parked, until Release clears
            // blocking_.
            blocked_ = blocking_;
            changed_.notify_all();
            // The wait releases mutex_, so Release and the test's queries can get through while
            // the pass is parked.
            changed_.wait(lock, [&] { return !blocking_; });
            blocked_ = false;
        }
        --inside_;
        // next is read as the pass ends, so a test sets it beforehand to choose the pass's return
        // value.
        return next.load();
    }

    std::vector<int64_t> Ticks() {
        std::lock_guard lock(mutex_);
        return ticks_;
    }
    size_t Passes() { return Ticks().size(); }
    void Block() {
        std::lock_guard lock(mutex_);
        blocking_ = true;
    }
    bool Blocked() {
        std::lock_guard lock(mutex_);
        return blocked_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        blocking_ = false;
        changed_.notify_all();
    }

    std::atomic<int64_t> next{PumpScheduler::kNoPass};
    std::atomic<int> maxInside{0};

  private:
    const Clock& clock_;
    std::atomic<int> inside_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int64_t> ticks_;
    bool blocking_ = false;
    bool blocked_ = false;
};

TEST(PumpScheduler, PassesRunWhenDueOrWokenAndNeverCloserThanTenMs) {
    ManualClock clock;
    PumpScheduler scheduler(clock, 1);
    FakePump pump(clock);
    pump.next = 1000;
    const int handle = scheduler.Add(pump);
    // Add gives the pump a first pass straight away, at tick 0.
    ASSERT_TRUE(WaitUntil([&] { return pump.Passes() == 1; }));

    pump.next = PumpScheduler::kNoPass;
    // The two half-second steps reach the due tick of 1000.
    clock.Advance(500);
    clock.Advance(500);
    ASSERT_TRUE(WaitUntil([&] { return pump.Passes() == 2; }));

    // Nothing due: only a wake brings the next pass, and not within 10 ms of
    // the last one.
    clock.Advance(3);
    scheduler.Wake(handle);
    clock.Advance(7);
    ASSERT_TRUE(WaitUntil([&] { return pump.Passes() == 3; }));
    clock.Advance(7000);
    scheduler.Wake(handle);
    ASSERT_TRUE(WaitUntil([&] { return pump.Passes() == 4; }));
    clock.Advance(4);
    scheduler.Wake(handle);
    clock.Advance(6);
    ASSERT_TRUE(WaitUntil([&] { return pump.Passes() == 5; }));

    // Passes at 1000, then a wake at 1003 runs at 1010. A wake at 8010, far from the last pass,
    // runs at once. A wake at 8014 waits until 8020.
    EXPECT_EQ(pump.Ticks(), (std::vector<int64_t>{0, 1000, 1010, 8010, 8020}))
        << "woken 3 and 4 ms after a pass, the next one waited for the 10 ms";
    scheduler.Remove(handle);
}

TEST(PumpScheduler, PassesDueAboutTheSameTimeShareAStepOfTheGrid) {
    ManualClock clock;
    PumpScheduler scheduler(clock);
    FakePump a(clock), b(clock);
    // Both due ticks fall in the step that ends at 1010. Neither pump runs at 1005, even though a
    // was due at 1003.
    a.next = 1003;
    b.next = 1007;
    const int ha = scheduler.Add(a);
    const int hb = scheduler.Add(b);
    ASSERT_TRUE(WaitUntil([&] { return a.Passes() == 1 && b.Passes() == 1; }));
    a.next = b.next = PumpScheduler::kNoPass;
    clock.Advance(1005);
    clock.Advance(5);
    ASSERT_TRUE(WaitUntil([&] { return a.Passes() == 2 && b.Passes() == 2; }));
    EXPECT_EQ(a.Ticks()[1], 1010);
    EXPECT_EQ(b.Ticks()[1], 1010);
    scheduler.Remove(ha);
    scheduler.Remove(hb);
}

TEST(PumpScheduler, AWakeDuringAPassGivesOneMorePassNeverAnOverlap) {
    ManualClock clock;
    PumpScheduler scheduler(clock, 4);
    FakePump pump(clock);
    // The first pass parks, and the five wakes sent during it add up to one further pass.
    pump.Block();
    const int handle = scheduler.Add(pump);
    ASSERT_TRUE(WaitUntil([&] { return pump.Blocked(); }));
    for (int i = 0; i < 5; ++i) scheduler.Wake(handle);
    // Moving the clock 10 ms ensures the follow-up pass is not held back by the spacing.
    clock.Advance(10);
    pump.Release();
    ASSERT_TRUE(WaitUntil([&] { return pump.Passes() == 2; }));
    // A peak of 1 shows the second pass began only after the first returned.
    EXPECT_EQ(pump.maxInside, 1);
    scheduler.Remove(handle);
}

TEST(PumpScheduler, ABlockedPassDoesNotHoldUpOtherSessions) {
    ManualClock clock;
    PumpScheduler scheduler(clock, 1);
    FakePump slow(clock);
    FakePump other(clock);
    slow.Block();
    const int slowHandle = scheduler.Add(slow);
    ASSERT_TRUE(WaitUntil([&] { return slow.Blocked(); }));
    const int otherHandle = scheduler.Add(other);
    ASSERT_TRUE(WaitUntil([&] { return other.Passes() == 1; }))
        << "a follower takes the lead from the stuck one";
    EXPECT_EQ(scheduler.ThreadCount(), 3) << "and a new follower watches the new leader";

    std::atomic<bool> removed{false};
    // Remove runs on its own thread because it is expected to block until the parked pass returns.
    std::thread remover([&] {
        scheduler.Remove(slowHandle);
        removed = true;
    });
    // The sleep gives a Remove that wrongly does not wait the time to return.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(removed) << "Remove waits for the running pass";
    slow.Release();
    remover.join();
    EXPECT_TRUE(removed);
    scheduler.Remove(otherHandle);
}

// Before the crash save snapshots every session: a pass already running is
// waited for (a bounded time), and none starts afterwards, however due.
TEST(PumpScheduler, AHoldWaitsForTheRunningPassesAndStartsNoMore) {
    ManualClock clock;
    PumpScheduler scheduler(clock, 2);
    FakePump busy(clock);
    FakePump idle(clock);
    busy.Block();
    const int busyHandle = scheduler.Add(busy);
    const int idleHandle = scheduler.Add(idle);
    ASSERT_TRUE(WaitUntil([&] { return busy.Blocked() && idle.Passes() == 1; }));

    // With a 20 ms bound, Hold gives up and returns false while busy is parked.
    EXPECT_FALSE(scheduler.Hold(std::chrono::milliseconds(20))) << "a pass still runs";
    busy.Release();
    // After the release Hold succeeds, and busy has run no further pass.
    EXPECT_TRUE(scheduler.Hold(std::chrono::seconds(10)));
    EXPECT_EQ(busy.Passes(), 1u);

    // Both pumps are due at 100, the clock is past that and both are woken, yet no pass starts
    // while the hold stands.
    idle.next = 100;
    busy.next = 100;
    clock.Advance(1000);
    scheduler.Wake(idleHandle);
    scheduler.Wake(busyHandle);
    // Nothing to wait for but the absence of a pass (as above for Remove).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(idle.Passes(), 1u);
    EXPECT_EQ(busy.Passes(), 1u);
    scheduler.Remove(idleHandle);
    scheduler.Remove(busyHandle);
}

// The crash may come from inside a pass: that pass is the one that saves.
TEST(PumpScheduler, AHoldFromInsideAPassDoesNotWaitForItself) {
    ManualClock clock;
    PumpScheduler scheduler(clock, 2);
    struct HoldingPump final : Pumped {
        explicit HoldingPump(PumpScheduler& s) : scheduler(s) {}
        int64_t PumpPass() override {
            // Hold called from within a pass returns true instead of waiting on that same pass.
            // held stays -1 until the call returns.
            held = scheduler.Hold(std::chrono::seconds(10)) ? 1 : 0;
            return PumpScheduler::kNoPass;
        }
        PumpScheduler& scheduler;
        std::atomic<int> held{-1};
    } pump(scheduler);
    const int handle = scheduler.Add(pump);
    ASSERT_TRUE(WaitUntil([&] { return pump.held != -1; }));
    EXPECT_EQ(pump.held, 1);
    scheduler.Remove(handle);
}

// The session on the scheduler: a request queued from the window thread goes
// out, a reply is dispatched, and timers fire as the clock moves.
class Replies final : public Activity {
  public:
    // Records the request tag of every module 22 message and counts day-rollover job runs.
    // Register succeeds only if both registrations do.
    bool Register(const SessionTables& tables) override {
        return tables.Module(22, [this](const RECVSTRCT& m) {
            std::lock_guard lock(mutex);
            tags.push_back(m.requestTag);
        }) && tables.Job(timer::kDayRollover, [this](const std::string&) { ++jobs; });
    }
    std::mutex mutex;
    std::vector<std::string> tags;
    std::atomic<int> jobs{0};
};

TEST_F(SessionTest, TheScheduledPumpSendsDispatchesAndRunsTimers) {
    PumpScheduler scheduler(clock, 2);
    SessionServices services = Services();
    services.scheduler = &scheduler;
    // With the scheduler in its services, the session's StartPump puts its passes on that
    // scheduler.
    CMainWz3 session(9, services);
    auto owned = std::make_unique<Replies>();
    Replies& replies = *owned;
    session.AddActivity(std::move(owned));
    session.SetOnline(true);
    session.StartPump();

    session.SendRequest("22_1", "", {.tag = "heartbeat", .allowDuplicate = true});
    // The 10 ms step lets the scheduler run the pass that sends the request.
    clock.Advance(10);
    ASSERT_TRUE(WaitUntil([&] { return bridge.Count() == 1; }));
    // The fields run 0, sequence, action, module, body, so this is a 22_1 reply with sequence 1.
    // It takes the tag of the awaiting request.
    session.EnqueueReceived(WireMessage{0, 1, 1, 22, "{}"});
    clock.Advance(10);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(replies.mutex);
        return replies.tags.size() == 1;
    }));
    EXPECT_EQ(replies.tags[0], "heartbeat");

    // The timer is due 10000 ms ahead, and the two clock steps reach exactly that.
    session.ArmTimer(timer::kDayRollover, 10000);
    clock.Advance(9990);
    clock.Advance(10);
    ASSERT_TRUE(WaitUntil([&] { return replies.jobs == 1; }));
    // The pump is stopped before the session goes out of scope.
    session.StopPump();
}

}  // namespace
}  // namespace wz3::test

// The activity groups plug in through the registry alone: each names its
// owner, the tables take everything it registers, and what the tables
// declare for an owner of the registry is all registered.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "activities/ActivityFixture.h"
#include "activities/AutomationActivities.h"
#include "activities/common/GameServerPeers.h"
#include "activities/common/ProcessContext.h"
#include "activities/common/SessionRewards.h"
#include "session/ActivityChain.h"
#include "session/Owners.h"

namespace wz3::test {
namespace {

TEST_F(ActivityTest, EveryJobDeclaredForTheRegisteredGroupsIsTheirs) {
    // Each group made anew for a bare session names its owner; the ladders'
    // independent loops are groups of one owner.
    std::set<std::string_view> owners;
    auto bare = MakeSession(8);
    SessionRewards rewards(*bare, SmallGameConfig());
    const ActivityContext context{*bare, SmallGameConfig(), rewards.Text(), bare->Hooks(), process};
    for (ActivityGroupMaker make : AutomationActivityGroups()) {
        std::unique_ptr<Activity> group = make(*bare, context);
        ASSERT_FALSE(group->Owner().empty());
        EXPECT_TRUE(owners.insert(group->Owner()).second || group->Owner() == owner::kLadders)
            << group->Owner();
        bare->AddActivity(std::move(group));
    }
    owners.insert(owner::kSessionCore);
    owners.insert(owner::kLogin);

    // The fixture's session has them all: every job declared for one of them
    // has its body, every other job is still free.
    const TimerJobTable& jobs = session->Tables().Jobs();
    for (int32_t id = 0; id < timer::kCount; ++id) {
        const TimerJob* job = jobs.Find(id);
        if (!job) continue;
        EXPECT_EQ(jobs.IsRegistered(id), owners.contains(job->owner))
            << "timer " << id << " of " << job->owner;
    }
    EXPECT_TRUE(jobs.IsRegistered(timer::kRestartAutomation));
}

TEST_F(ActivityTest, AStepOfAnotherOwnerIsRefused) {
    class Trespasser final : public Activity {
      public:
        std::string_view Owner() const override { return owner::kWorldBoss; }
        bool Register(const SessionTables& tables) override {
            return tables.Job(timer::kCityWarEnd, [](const std::string&) {}) ||
                   tables.WindowCheck(
                       ActivityKind::WorldBoss, [] {}, nullptr) ||
                   tables.IdleStep([] {});
        }
    };
    // Whether the city war's own group holds the job or not, the refused
    // group leaves it as it was.
    const bool held = session->Tables().Jobs().IsRegistered(timer::kCityWarEnd);
    EXPECT_FALSE(session->AddActivity(std::make_unique<Trespasser>()));
    EXPECT_EQ(session->Tables().Jobs().IsRegistered(timer::kCityWarEnd), held);

    // Its own steps it may register (those its group left free).
    class PalaceContest final : public Activity {
      public:
        std::string_view Owner() const override { return owner::kPalaceAndCityWar; }
        bool Register(const SessionTables& tables) override {
            return tables.Entry(ActivityKind::PalaceContest, [] {}) &&
                   tables.LeaveStep(ActivityKind::PalaceContest, [] {});
        }
    };
    EXPECT_TRUE(session->AddActivity(std::make_unique<PalaceContest>()));
}

struct Member {
    int told = 0;
};

TEST(ProcessContext, HoldsOneSharedObjectOfEachKind) {
    ProcessContext a(SmallGameConfig());
    ProcessContext b(SmallGameConfig());
    EXPECT_EQ(&a.Shared<GameServerPeers<Member>>(), &a.Shared<GameServerPeers<Member>>());
    EXPECT_NE(&a.Shared<GameServerPeers<Member>>(), &b.Shared<GameServerPeers<Member>>());
    EXPECT_EQ(&a.Config(), &SmallGameConfig());
}

TEST(GameServerPeers, ReachesTheOtherMembersOfTheSameServerUntilTheyLeave) {
    GameServerPeers<Member> peers;
    Member first, second, elsewhere;
    auto one = peers.Join("s1", first);
    auto two = peers.Join("s1", second);
    const auto other = peers.Join("s2", elsewhere);
    auto tell = [&](const Member& from) {
        peers.ForEachPeer(from, [](Member& peer) { ++peer.told; });
    };

    tell(first);
    EXPECT_EQ(second.told, 1);
    EXPECT_EQ(first.told, 0) << "not itself";
    EXPECT_EQ(elsewhere.told, 0) << "another server";

    two = {};  // the second account's group goes
    tell(first);
    EXPECT_EQ(second.told, 1);

    // Visits from many sessions' threads at once take turns.
    Member third;
    auto three = peers.Join("s1", third);
    std::thread a([&] {
        for (int i = 0; i < 1000; ++i) tell(first);
    });
    std::thread b([&] {
        for (int i = 0; i < 1000; ++i) tell(third);
    });
    a.join();
    b.join();
    EXPECT_EQ(third.told, 1000);
    EXPECT_EQ(first.told, 1000);
}

}  // namespace
}  // namespace wz3::test

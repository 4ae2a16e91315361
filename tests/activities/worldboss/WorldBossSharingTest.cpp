// The accounts of one game server share the monster list; an account set to
// only keep the list fresh never attacks.

#include <gtest/gtest.h>

#include <thread>

#include "WorldBossTestBase.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

class WorldBossSharingTest : public WorldBossTest {
  protected:
    // Takes `s` into the siege, its cooldown over.
    void EnterAccount(CMainWz3& s) {
        s.SetCurrentActivity(ActivityKind::WorldBoss);
        s.EnqueueReceived(WireMessage{0, 1, 2, 32, EnterReply(s, 0)});
        s.ReceivePass();
        s.Requests().Clear();
    }
    void DeliverTo(CMainWz3& s, const std::string& code, const std::string& body) {
        const CommandCode parsed = ParseCode(code);
        s.EnqueueReceived(WireMessage{0, 1, parsed.action, parsed.module, body});
        s.ReceivePass();
    }
    std::optional<int64_t> FightLoopOf(CMainWz3& s) {
        return test::TimerDelay(s.Timers(), clock, timer::kWorldBossFight);
    }
};

TEST_F(WorldBossSharingTest, AListGoesToTheLoggedInAccountsOfTheSameServerOnly) {
    auto a = Account(11, "s1");
    auto b = Account(12, "s1");
    auto elsewhere = Account(13, "s2");
    auto loggingIn = Account(14, "s1");
    loggingIn->SetLoginState(LoginState::LoggingIn);
    for (CMainWz3* s : {a.get(), b.get(), elsewhere.get(), loggingIn.get()}) EnterAccount(*s);
    b->DisarmTimer(timer::kWorldBossFight);

    DeliverTo(*a, "32_4",
              ListReply({Monster("x", kFootman, 100, 500), Monster("y", kFootman, 200, 500)}));
    EXPECT_EQ(Boss(*b).Monsters(), Boss(*a).Monsters());
    EXPECT_EQ(b->Document()["data"]["32_4"], a->Document()["data"]["32_4"]);
    EXPECT_EQ(FightLoopOf(*b), 50);
    EXPECT_TRUE(Boss(*elsewhere).Monsters().empty());
    EXPECT_FALSE(FightLoopOf(*elsewhere));
    EXPECT_TRUE(Boss(*loggingIn).Monsters().empty());

    // A changed hit point value goes along with a look 50 ms later; a
    // removal without one.
    b->DisarmTimer(timer::kWorldBossFight);
    DeliverTo(*a, "32_-6", R"({"hp":150,"monsterId":"y"})");
    EXPECT_EQ(Boss(*b).Monsters()[1]["hp"], 150);
    EXPECT_EQ(FightLoopOf(*b), 50);
    b->DisarmTimer(timer::kWorldBossFight);
    DeliverTo(*a, "32_-5", R"("x")");
    ASSERT_EQ(Boss(*b).Monsters().size(), 1u);
    EXPECT_FALSE(FightLoopOf(*b));

    // The receiving account takes the list over on its own pump, and its
    // own newer list wins over one handed over before it.
    DeliverTo(*a, "32_4", ListReply({Monster("z", kFootman, 5, 500)}));
    b->Document()["data"]["32_4"] = Json::Value();
    DeliverTo(*b, "32_4", ListReply({Monster("w", kFootman, 7, 500)}));
    ASSERT_EQ(Boss(*b).Monsters().size(), 1u);
    EXPECT_EQ(Boss(*b).Monsters()[0]["id"], "w");
    EXPECT_EQ(Boss(*a).Monsters()[0]["id"], "w") << "b handed its own list to a";
}

// Two accounts each change a different monster before looking at what the
// other handed over: each ends with both changes, neither puts back the
// other's older hit points. An account that never looks gets the whole list
// once too many changes wait for it.
TEST_F(WorldBossSharingTest, CrossingEditsOfDifferentMonstersBothHold) {
    auto a = Account(41, "s1");
    auto b = Account(42, "s1");
    for (CMainWz3* s : {a.get(), b.get()}) {
        EnterAccount(*s);
        DeliverTo(*s, "32_4",
                  ListReply({Monster("x", kFootman, 900, 1000), Monster("y", kFootman, 900, 1000),
                             Monster("z", kFootman, 900, 1000)}));
    }
    a->WithAccountDocument([&](Json::Value&) { Boss(*a).UpdateBossMonsterHp("x", 500); });
    b->WithAccountDocument([&](Json::Value&) {
        Boss(*b).UpdateBossMonsterHp("y", 400);
        Boss(*b).RemoveBossMonster("z");
    });
    for (CMainWz3* s : {a.get(), b.get()}) {
        const Json::Value list = Boss(*s).Monsters();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]["hp"], 500);
        EXPECT_EQ(list[1]["hp"], 400);
    }

    for (int hp = 1; hp <= int(WorldBoss::kMaxWaitingChanges) + 10; ++hp)
        a->WithAccountDocument([&](Json::Value&) { Boss(*a).UpdateBossMonsterHp("x", hp); });
    EXPECT_EQ(Boss(*b).Monsters(), Boss(*a).Monsters());
}

// Two accounts editing and handing over their lists at once from their own
// threads, while a page reads one of them: nobody waits for the other's
// document, and each ends with a whole list.
TEST_F(WorldBossSharingTest, AccountsHandingListsToEachOtherAtOnceNeverWaitForEachOther) {
    auto a = Account(21, "s1");
    auto b = Account(22, "s1");
    for (CMainWz3* s : {a.get(), b.get()}) {
        EnterAccount(*s);
        DeliverTo(*s, "32_4",
                  ListReply({Monster("x", kFootman, 100000, 200000),
                             Monster("y", kFootman, 100000, 200000)}));
    }
    constexpr int kRounds = 2000;
    auto edit = [&](CMainWz3& s, const char* id) {
        for (int i = 1; i <= kRounds; ++i) {
            s.WithAccountDocument(
                [&](Json::Value&) { Boss(s).UpdateBossMonsterHp(Json::Value(id), i); });
        }
    };
    std::thread first(edit, std::ref(*a), "x");
    std::thread second(edit, std::ref(*b), "y");
    size_t read = 0;
    for (int i = 0; i < kRounds; ++i) {
        b->WithAccountDocument([&](Json::Value&) { read += Boss(*b).Monsters().size(); });
    }
    first.join();
    second.join();
    EXPECT_EQ(read, size_t(2 * kRounds));
    for (CMainWz3* s : {a.get(), b.get()}) {
        const Json::Value list = Boss(*s).Monsters();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_GE(AsInt(list[0]["hp"]), 1);
        EXPECT_LE(AsInt(list[0]["hp"]), kRounds);
    }
}

TEST_F(WorldBossSharingTest, AnAccountThatOnlyUpdatesHitPointsNeverAttacksAndKeepsReentering) {
    auto helper = Account(31, "s1");
    auto fighter = Account(32, "s1");
    helper->Document()["set"]["nmrq"]["onlyUpdataHp"] = true;
    EnterAccount(*fighter);
    fighter->DisarmTimer(timer::kWorldBossFight);

    Boss(*helper).EnterWorldBoss();
    int entries = 0;
    int lists = 0;
    int hp = 900;
    for (int64_t t = 0; t < 10000; t += 10) {
        clock.Advance(10);
        helper->PumpPass();
        for (const SentRequest& r : bridge.Take()) {
            ASSERT_NE(r.code(), "32_5") << "it never attacks";
            if (r.owner != 31) continue;
            if (r.code() == "32_2") {
                ++entries;
                DeliverTo(*helper, "32_2", EnterReply(*helper, 0));
            } else if (r.code() == "32_4") {
                ++lists;
                DeliverTo(*helper, "32_4", ListReply({Monster("x", kFootman, hp, 1000)}));
                EXPECT_EQ(Boss(*fighter).Monsters()[0]["hp"], hp);
                hp -= 10;
            }
        }
    }
    // Enter (1 s), list (100 ms), window check (100 ms): about every 1.2 s.
    EXPECT_GE(entries, 7);
    EXPECT_LE(entries, 9);
    EXPECT_GE(lists, entries - 1);
    const std::vector<std::string> lines = helper->LogLines();
    int helped = 0;
    for (const std::string& line : lines)
        helped += line.find("【只帮软件上其它同服的号更新怪物血值(不打怪)】") != std::string::npos;
    EXPECT_EQ(helped, lists);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("【进入南蛮入侵,"), std::string::npos) << "no cooldown of its own";
}

}  // namespace
}  // namespace wz3::test

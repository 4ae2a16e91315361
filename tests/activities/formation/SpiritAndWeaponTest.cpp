/*
 * Tests two formation jobs driven through the fixture's session. The first is the spirit visit
 * timer: it asks the game for its spirit state only once the switch is on and the player level is
 * at least 80, then picks from each reply which spirit level to visit. The second is the spare
 * weapon job: for a young account it queues one equip request at a time, putting swords from the
 * bag on sword heroes. Each test feeds timers, replies or announced hooks, then checks the pending
 * requests, their bodies and delays, and the logged lines.
 */
#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/common/SessionRewards.h"
#include "session/SessionEvents.h"

namespace wz3::test {
namespace {

class SpiritVisitTest : public ActivityTest {};

TEST_F(SpiritVisitTest, TheJobWaitsForTheSwitchAndTheLevel) {
    // Level 90 with the switch still off: the handler queues nothing and re-arms itself 10000 ms
    // past the fixture clock's current tick.
    Content()["player"]["level"] = 90;
    session->HandleTimer(timer::kSpiritVisit, "");
    EXPECT_TRUE(Pending().empty());
    ASSERT_TRUE(session->Timers().Find(timer::kSpiritVisit));
    EXPECT_EQ(session->Timers().Find(timer::kSpiritVisit)->dueTick, clock.TickMs() + 10000);

    // The switch is on now, but level 79 is one below the threshold, so nothing is queued yet.
    Set()["other"]["Bjys"] = true;
    Content()["player"]["level"] = 79;
    session->HandleTimer(timer::kSpiritVisit, "");
    EXPECT_TRUE(Pending().empty());

    // At exactly 80 the job runs. The timer is disarmed first so that its absence afterwards shows
    // the handler did not arm it again.
    Content()["player"]["level"] = 80;
    session->DisarmTimer(timer::kSpiritVisit);
    session->HandleTimer(timer::kSpiritVisit, "");
    EXPECT_FALSE(session->Timers().Find(timer::kSpiritVisit)) << "it stops once it asked";
    // The first request is the INIT query, with spirit level and times both zero.
    ASSERT_EQ(PendingOf("21_37").size(), 1u);
    EXPECT_EQ(PendingOf("21_37")[0].body,
              R"({"spiritLevel":0,"times":0,"type":{"name":"INIT","ordinal":0}})");
}

TEST_F(SpiritVisitTest, EachReplyVisitsTheHighestSpiritWhoseTimeIsStillAhead) {
    // Spirit times in the cases below are compared against this server time, 10:00:00.
    SetServerTime(*session, 10, 0, 0);  // 2026-01-05 10:00:00
    struct Case {
        const char* data;
        const char* visit;  // null: the day's visits are done
    };
    // Keys are spirit levels mapped to their times. Case one: level 7 is one second past, so level
    // 5, one second ahead, is the highest still ahead. Case two: a time equal to the server time
    // is not ahead, and with no listed time ahead level 1 is visited. Case three: a time given as
    // a plain number is read too. Case four: times 10 sends nothing, even though a time is ahead.
    const Case cases[] = {
        {R"({"times":3,"7":"2026-01-05 09:59:59","5":"2026-01-05 10:00:01","2":"2027-01-01 00:00:00"})",
         R"({"spiritLevel":5,"times":1,"type":{"name":"VISIT","ordinal":1}})"},
        {R"({"times":3,"7":"2026-01-05 10:00:00"})",
         R"({"spiritLevel":1,"times":1,"type":{"name":"VISIT","ordinal":1}})"},
        {R"({"times":9,"6":20260106000000})",
         R"({"spiritLevel":6,"times":1,"type":{"name":"VISIT","ordinal":1}})"},
        {R"({"times":10,"7":"2027-01-01 00:00:00"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        session->Requests().Clear();
        // allowDuplicate lets the same code be queued again on each pass, so Answer always has a
        // request to reply to.
        session->SendRequest("21_37", "{}", {.allowDuplicate = true});
        // Wraps the case's data as content.data of a successful reply.
        ASSERT_TRUE(
            Answer("21_37", std::string(R"({"code":0,"content":{"data":)") + c.data + "}}"));
        const std::vector<SENDSTRCT> visits = PendingOf("21_37");
        if (!c.visit) {
            EXPECT_TRUE(visits.empty());
            continue;
        }
        ASSERT_EQ(visits.size(), 1u);
        EXPECT_EQ(visits[0].body, c.visit);
        // Every visit is queued 1000 ms after the reply, and its outgoing times is always 1.
        EXPECT_EQ(visits[0].dueTick - clock.TickMs(), 1000);
    }
    // None of these replies carry costAndReward, so none of them adds a log line.
    EXPECT_TRUE(NewLog().empty()) << "no cost and reward, no line";

    // With costAndReward present the line reports the reply's times (4), the cost's absolute
    // amount (2000 from -2000) and the reward amount (6).
    session->SendRequest("21_37", "{}", {.allowDuplicate = true});
    ASSERT_TRUE(Answer(
        "21_37",
        R"({"code":0,"content":{"data":{"times":4},"costAndReward":{"costs":[{"type":"CURRENCY","code":0,"amount":-2000}],"rewards":[{"type":"SOUL","code":4,"amount":6}]}}})"));
    EXPECT_EQ(NewLog(),
              (std::vector<std::string>{"【元神修行】【拜见元神4次，花费:2000银两 得到:6星魂】"}));
}

// Builds a level-18 account with three heroes and a bag of three stacks. Hero 71 uses the first
// bow hero's base, and heroes 72 and 73 use the first two sword hero bases found in ids 1001 to
// 1030. The bag holds one non-weapon stack and two single swords.
class SpareWeaponTest : public ActivityTest {
  protected:
    SpareWeaponTest() {
        // Two heroes of the game data that carry swords, one that carries a bow.
        for (int id = 1001; id <= 1030; ++id) {
            const std::string weapon = SmallGameConfig().HeroRow(id)["weapon"].asString();
            if (weapon == "SWORD" && swordHeroes.size() < 2) swordHeroes.push_back(id);
            if (weapon == "BOW" && !bowHero) bowHero = id;
        }
        // The tests below depend on the game data yielding exactly this hero mix, so that heroes
        // 72 and 73 are the sword carriers.
        EXPECT_EQ(swordHeroes.size(), 2u);
        EXPECT_NE(bowHero, 0);
        Content()["player"]["level"] = 18;
        Json::Value& heros = Content()["heros"];
        heros.append(ParseJson(R"({"id":71,"baseId":")" + std::to_string(bowHero) + R"("})"));
        // The id comes from the array size before each append. The first sword hero sees size 1
        // and gets 72 + 1 - 1 = 72; the second sees size 2 and gets 73.
        for (int base : swordHeroes)
            heros.append(ParseJson(R"({"id":)" + std::to_string(72 + heros.size() - 1) +
                                   R"(,"baseId":")" + std::to_string(base) + R"("})"));
        // Item 10202 is a sword; 10008 is no weapon.
        Content()["items"].append(ParseJson(R"({"id":801,"baseId":"10008","amount":3})"));
        Content()["items"].append(ParseJson(R"({"id":802,"baseId":"10202","amount":1})"));
        Content()["items"].append(ParseJson(R"({"id":803,"baseId":"10202","amount":1})"));
    }
    // Sword hero base ids, in the order they were found.
    std::vector<int> swordHeroes;
    // Zero means no bow hero was found.
    int bowHero = 0;
};

TEST_F(SpareWeaponTest, SpareSwordsGoToSwordHeroesOneReplyAtATime) {
    // What the automation's start runs for a young account.
    session->Hooks().Announce<NewcomerStarting>();
    ASSERT_EQ(PendingOf("21_3").size(), 1u);
    EXPECT_EQ(PendingOf("21_3")[0].body, R"({"heroId":72,"itemId":802})");

    session->Requests().Clear();
    // Queued again after the Clear so that Answer has a matching request.
    session->SendRequest("21_3", R"({"heroId":72,"itemId":802})");
    ASSERT_TRUE(Answer(
        "21_3",
        R"({"code":0,"content":{"equip":{"equip":{"heroId":72,"id":802,"baseId":"10202"}},"item":{"id":802,"baseId":"10202"}}})"));
    // The reply's equip is stored under the hero id in slot item_0, and the bag drops from three
    // stacks to two.
    EXPECT_EQ(JsonCompact(Content()["equips"]),
              R"({"72":{"item_0":{"baseId":"10202","heroId":72,"id":802}}})");
    EXPECT_EQ(Content()["items"].size(), 2u) << "the sword left the bag";
    const std::string hero = SmallGameConfig().HeroName(swordHeroes[0]);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【" + hero + "穿上:青铜剑】"}));
    // The next spare sword goes to the other sword hero.
    ASSERT_EQ(PendingOf("21_3").size(), 1u);
    EXPECT_EQ(PendingOf("21_3")[0].body, R"({"heroId":73,"itemId":803})");
}

TEST_F(SpareWeaponTest, ASwordWonInARewardIsPutOnAtOnce) {
    // The bag is emptied so that only the rewarded sword can be handed out.
    Content()["items"] = Json::Value(Json::arrayValue);
    // Formatting a reward whose ADD contents hold a SWORD item queues the equip at once, for hero
    // 72 with the new item id 804. The returned text is the item name followed by its amount in
    // parentheses.
    const std::string text = session->FindActivity<SessionRewards>()->Text().FormatRewards(
        ParseJson(
            R"([{"type":"ITEM","code":10202,"amount":1,"contents":[)"
            R"({"type":{"name":"ADD"},"id":804,"baseId":"10202","amount":1,"itemType":"SWORD"}]}])"),
        true);
    EXPECT_EQ(text, "青铜剑(1)");
    ASSERT_EQ(PendingOf("21_3").size(), 1u);
    EXPECT_EQ(PendingOf("21_3")[0].body, R"({"heroId":72,"itemId":804})");
}

TEST_F(SpareWeaponTest, NothingAtLevelTwentyFiveOrWhenEveryHeroIsArmed) {
    // Level 25 is already past the job's range, so nothing is queued despite the spare swords.
    Content()["player"]["level"] = 25;
    Formation().Weapons().EquipSpareWeapons();
    EXPECT_TRUE(Pending().empty());
    // At 24 the job could run, but both sword heroes already have something in item_0. The bow
    // hero has no entry, yet the bag holds only swords, so nothing is queued.
    Content()["player"]["level"] = 24;
    Content()["equips"]["72"]["item_0"]["baseId"] = "10202";
    Content()["equips"]["73"]["item_0"]["baseId"] = "10202";
    Formation().Weapons().EquipSpareWeapons();
    EXPECT_TRUE(Pending().empty());
}

}  // namespace
}  // namespace wz3::test

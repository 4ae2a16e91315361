// The unrivalled campaign on a stepped clock: when the skill is unleashed,
// inspiration with silver and its refusal, the choice of the opponent, the
// lineup exchanges against the chosen opponent, the one revive, and leaving.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/unrivalled/LineupExchanges.h"
#include "activities/unrivalled/UnrivalledCampaign.h"
#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// A status: `list` is the opponents, 's' a soldier and 'g' a general, their
// ids "m1", "m2", ... in order.
struct Status {
    // Default lineup: a general between two soldiers, so a default status lists m1 as a soldier,
    // m2 as a general and m3 as a soldier.
    std::string list = "sgs";
    // Out of the default hpMax of 1000 this gives the "剩下血值:60%" that the won-fight test checks
    // for.
    int hp = 600;
    int hpMax = 1000;
    int skill = 0;
    int killSoldier = 0;
    int killHero = 0;
    int inspire = 0;
    int revivals = 0;
};

// Builds a status reply with code 0. Each character of `list` becomes a monster whose id is "m"
// plus its 1-based position. Its type is SOLDIER for 's' and ARCHER for any other character, which
// the log shows as a general. The other fields of `s` are copied into content. An empty `extra`
// leaves the text unchanged.
std::string StatusReply(const Status& s, const char* extra = "") {
    Json::Value content(Json::objectValue);
    content["monsters"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < s.list.size(); ++i) {
        Json::Value m(Json::objectValue);
        m["id"] = "m" + std::to_string(i + 1);
        m["armsType"]["name"] = s.list[i] == 's' ? "SOLDIER" : "ARCHER";
        content["monsters"].append(m);
    }
    content["hpVo"]["hp"] = s.hp;
    content["hpVo"]["hpMax"] = s.hpMax;
    content["skillValue"] = s.skill;
    content["killSoldier"] = s.killSoldier;
    content["killHero"] = s.killHero;
    content["inspireLevel"] = s.inspire;
    content["revivalCount"] = s.revivals;
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["content"] = content;
    std::string text = JsonCompact(reply);
    // Inserting before the last two characters places `extra` inside content, just ahead of
    // content's brace and the reply's brace. This relies on the compact text ending with those two
    // braces.
    if (*extra) text.insert(text.size() - 2, std::string(",") + extra);
    return text;
}

class UnrivalledCampaignTest : public ActivityTest {
  protected:
    // The clock starts at 20:00:00. All three rule switches start off, so each test turns on only
    // the rules it exercises.
    UnrivalledCampaignTest() {
        SetServerTime(*session, 20, 0, 0);
        session->SetOnline(false);  // requests stay queued, to be read with their delays
        session->SetCurrentActivity(ActivityKind::UnrivalledCampaign);
        Sgws()["check2"] = false;
        Sgws()["check3"] = false;
        Sgws()["check4"] = false;
    }
    UnrivalledCampaign& Campaign() { return *session->FindActivity<UnrivalledCampaign>(); }
    // The campaign's settings. Tests write keys here before delivering a reply so the campaign
    // reads them when it handles that reply.
    Json::Value& Sgws() { return Set()["sgws"]; }
    // "code delay tag body" of every queued request, in queue order.
    Strings Queued() {
        Strings queued;
        for (const SENDSTRCT& r : Pending())
            queued.push_back(FormatCode(r.module, r.action) + " " +
                             std::to_string(r.dueTick - clock.TickMs()) + " " + r.tag + " " +
                             r.body);
        return queued;
    }
};

TEST_F(UnrivalledCampaignTest, TheStatusLineListsTheOpponentsAndTheNextOneIsFoughtAfter3500Ms) {
    Deliver("65_1", StatusReply({.list = "sgs",
                                 .hp = 655,
                                 .skill = 40,
                                 .killSoldier = 2,
                                 .killHero = 1,
                                 .inspire = 2}));
    // 655 of 1000 is shown as 66%, so the percentage is rounded rather than cut off. The opponents
    // are listed by position and kind.
    EXPECT_EQ(NewLog(), (Strings{"【三国无双】【剩下血值:66%, 鼓舞:2, 杀将:1, 杀兵:2 发动值:40】"
                                 "【挑战列表:1兵,2将,3兵】"}));
    // The first opponent is sent at once as 65_9, then fought as 65_2 with the same target and tag
    // 3500 ms later.
    EXPECT_EQ(Queued(), (Strings{"65_9 0 兵 \"m1\"", "65_2 3500 兵 \"m1\""}));
    EXPECT_EQ(Campaign().Inspiration(), 2);
    EXPECT_EQ(Campaign().Opponents().size(), 3u);
}

TEST_F(UnrivalledCampaignTest, TheSkillIsUnleashedAtAFullGaugeByTheRulesOfCheck4) {
    struct Case {
        const char* name;
        bool check4;
        Status status;
        bool unleash;
    };
    // An unleash queues only 65_5, after 1000 ms with an empty tag and body. Otherwise the
    // campaign goes on to the 65_9 and 65_2 pair. A gauge of 99 never unleashes. Without check4,
    // any gauge of 100 unleashes. With check4, the fourth case shows that a full gauge alone is
    // not enough.
    const Case cases[] = {
        {"exactly 100, 17 left but fewer than 17 soldiers killed",
         true,
         {.list = "sgsgssssssss", .skill = 100, .killSoldier = 10, .killHero = 3},
         true},
        {"99 is not enough", false, {.skill = 99}, false},
        {"any full gauge without check4", false, {.skill = 100, .killSoldier = 20}, true},
        {"no rule holds",
         true,
         {.list = "sgsgssssssss", .skill = 100, .killSoldier = 17, .killHero = 3},
         false},
        {"five generals", true, {.list = "ggggg", .skill = 100, .killSoldier = 20}, true},
        {"five left", true, {.skill = 100, .killSoldier = 20, .killHero = 5}, true},
    };
    Sgws()["check2"] = true;
    for (const Case& c : cases) {
        // Clearing between cases makes each case's expectation see only its own requests.
        ClearQueueAndLog();
        Sgws()["check4"] = c.check4;
        Deliver("65_1", StatusReply(c.status));
        if (c.unleash) {
            EXPECT_EQ(Queued(), (Strings{"65_5 1000  "})) << c.name;
        } else {
            EXPECT_EQ(PendingCodes(), (Strings{"65_9", "65_2"})) << c.name;
        }
    }
}

TEST_F(UnrivalledCampaignTest, AfterAWonFightFdNumDecidesAndTheNextOpponentWaits7000Ms) {
    Sgws()["check2"] = true;
    Sgws()["check4"] = true;
    for (int fdNum : {10, 20}) {
        ClearQueueAndLog();
        Sgws()["fdNum"] = fdNum;
        Deliver("65_2", StatusReply({.list = "sg", .skill = 100, .killSoldier = 10},
                                    R"("rewards":[{"type":"CURRENCY","code":0,"amount":300}])"));
        if (fdNum == 10) {
            // The same 10 soldiers killed unleash with fdNum 20 but not with fdNum 10. After a won
            // fight, the next opponent waits 7000 ms instead of the 3500 ms that follows a plain
            // status.
            EXPECT_EQ(Queued(), (Strings{"65_9 0 兵 \"m1\"", "65_2 7000 兵 \"m1\""}));
        } else {
            EXPECT_EQ(Queued(), (Strings{"65_5 1000  "}));
        }
        const Strings log = NewLog();
        ASSERT_EQ(log.size(), 1u);
        // rfind at position 0 is a prefix check. The rest of the line depends on the counters and
        // is not compared.
        EXPECT_EQ(log[0].rfind("【三国无双挑战: 胜利】【得到:300银两】【剩下血值:60%", 0), 0u)
            << log[0];
    }
}

TEST_F(UnrivalledCampaignTest, ASoldierIsPreferredOnlyWithCheck2AndAGeneralIsTaggedSo) {
    struct Case {
        bool check2;
        const char* list;
        const char* queued;
    };
    // With check2, "ggs" picks m3, the only soldier, tagged 兵. Without check2 the first opponent
    // m1 is taken and tagged 将. "gg" has no soldier, so even with check2 it falls back to m1.
    for (const Case& c :
         {Case{true, "ggs", "65_2 3500 兵 \"m3\""}, Case{false, "ggs", "65_2 3500 将 \"m1\""},
          Case{true, "gg", "65_2 3500 将 \"m1\""}}) {
        ClearQueueAndLog();
        Sgws()["check2"] = c.check2;
        Deliver("65_1", StatusReply({.list = c.list}));
        EXPECT_EQ(Queued().back(), c.queued) << c.list;
    }
}

TEST_F(UnrivalledCampaignTest, SilverRaisesInspirationToTheLevelAndARefusalGoesOnToFight) {
    Sgws()["check3"] = true;
    Sgws()["lv"] = 3;
    Deliver("65_1", StatusReply({.inspire = 3}));
    EXPECT_TRUE(PendingOf("65_4").empty()) << "the level is reached";

    ClearQueueAndLog();
    Deliver("65_1", StatusReply({.inspire = 1}));
    // Below the level, silver inspiration is asked for at once with this body, spelled as it is
    // sent.
    EXPECT_EQ(Queued(), (Strings{"65_4 0  {\"type\":{\"name\":\"SLIVER\",\"ordinal\":0}}"}));
    const std::string cost = R"("costResult":[{"type":"CURRENCY","code":0,"amount":2000}])";
    struct Step {
        const char* reply;
        const char* log;
        const char* next;
    };
    // Each reply below the level logs and asks again after 1000 ms. The second reply repeats level
    // 2, so it is logged as a failure while its cost is still shown. Reaching 3 returns at once to
    // the status request 65_1.
    const Step steps[] = {
        {R"({"code":0,"content":{"inspireLevel":2,%s}})",
         "【三国无双】【银两鼓舞到2级，花费:2000银两】", "65_4 1000"},
        {R"({"code":0,"content":{"inspireLevel":2,%s}})",
         "【三国无双】【银两鼓舞失败,花费:2000银两】", "65_4 1000"},
        {R"({"code":0,"content":{"inspireLevel":3,%s}})",
         "【三国无双】【银两鼓舞到3级，花费:2000银两】", "65_1 0"},
    };
    for (const Step& step : steps) {
        ClearQueueAndLog();
        Deliver("65_4", Format(step.reply, cost));
        EXPECT_EQ(NewLog(), (Strings{step.log}));
        ASSERT_EQ(Queued().size(), 1u);
        EXPECT_EQ(Queued()[0].rfind(step.next, 0), 0u) << Queued()[0];
    }
    // The cached inspiration follows the inspireLevel of the last reply.
    EXPECT_EQ(Campaign().Inspiration(), 3);

    ClearQueueAndLog();
    // A refused inspiration logs its code and goes on to the first opponent as after a status.
    Deliver("65_4", R"({"code":-105})");
    EXPECT_EQ(NewLog(), (Strings{"【三国无双】【鼓舞出错(code:-105)】"}));
    EXPECT_EQ(Queued(), (Strings{"65_9 0 兵 \"m1\"", "65_2 3500 兵 \"m1\""}));
}

TEST_F(UnrivalledCampaignTest, OneReviveThenASecondDeathEndsTheCampaign) {
    // Zero hp in a fight reply counts as a lost fight. The status is asked for again after 3000
    // ms.
    Deliver("65_2", StatusReply({.hp = 0}));
    EXPECT_EQ(NewLog(), (Strings{"【三国无双挑战失败!】"}));
    EXPECT_EQ(Queued(), (Strings{"65_1 3000  "}));
    ClearQueueAndLog();
    // With no revival used yet, the revive 65_3 is sent at once. The successful revive then asks
    // for the status after 1000 ms.
    Deliver("65_1", StatusReply({.hp = 0, .revivals = 0}));
    EXPECT_EQ(Queued(), (Strings{"65_3 0  "}));
    ClearQueueAndLog();
    Deliver("65_3", R"({"code":0})");
    EXPECT_EQ(NewLog(), (Strings{"【三国无双】【复活成功！】"}));
    EXPECT_EQ(Queued(), (Strings{"65_1 1000  "}));
    ClearQueueAndLog();
    // With one revival used, a second death ends the campaign. The chain moves to GeneralStar,
    // whose 22_8 is queued.
    Deliver("65_1", StatusReply({.hp = 0, .revivals = 1}));
    EXPECT_EQ(NewLog(), (Strings{"【三国无双结束!】"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::GeneralStar);
    EXPECT_FALSE(PendingOf("22_8").empty());
}

TEST_F(UnrivalledCampaignTest, AnEmptyListEndsTheDayAndLeavingForgetsTheLineup) {
    // The 65_9 reply's attackerList is cached as the account's lineup.
    Deliver("65_9",
            R"({"code":0,"content":{"attackerList":[[{"model":"hero1"}]],"defenserList":[]}})");
    EXPECT_FALSE(Campaign().Attackers().isNull());
    // An empty opponent list ends the day, drops the cached lineup and asks for no further status.
    Deliver("65_1", StatusReply({.list = ""}));
    EXPECT_EQ(NewLog(), (Strings{"【三国无双】【今日挑战已达上限！】"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::GeneralStar);
    EXPECT_TRUE(Campaign().Attackers().isNull());
    EXPECT_TRUE(PendingOf("65_1").empty());

    ClearQueueAndLog();
    Deliver("65_1", StatusReply({}));
    // The campaign is no longer the current activity, so the status is not acted on.
    EXPECT_TRUE(Pending().empty()) << "a late status does not start the campaign again";
}

TEST(LineupExchanges, EachOwnHeroIsBroughtBeforeAnOpponentItBeats) {
    using K = FighterKind;
    struct Case {
        std::array<K, 3> own;
        std::array<K, 3> opponents;
        std::vector<std::pair<int, int>> exchanges;
    };
    // Each expected pair is (source, target) positions of the own lineup. Swapping 0 and 1 in the
    // second case yields the first case's lineup, which needs no exchange. The third case, with no
    // Attack or Defence of its own, gets none.
    const Case cases[] = {
        {{K::Attack, K::Defence, K::Other}, {K::Other, K::Attack, K::Defence}, {}},
        {{K::Defence, K::Attack, K::Other}, {K::Other, K::Attack, K::Defence}, {{0, 1}}},
        {{K::Other, K::Other, K::Other}, {K::Attack, K::Attack, K::Attack}, {}},
        {{K::Other, K::Attack, K::Defence}, {K::Attack, K::Other, K::Defence}, {{0, 2}}},
        {{K::Defence, K::Defence, K::Other}, {K::Other, K::Attack, K::Attack}, {{0, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(LineupExchanges(c.own, c.opponents), c.exchanges);
}

// The own lineup and the opponents repeat the second LineupExchanges case with real models, so one
// exchange, from 0 to 1, is expected.
TEST_F(UnrivalledCampaignTest, TheExchangesAreSent300MsApartByTheHeroesProfessions) {
    // The leaders of the game data: their models name their professions.
    std::string attack, defence, other;
    const Json::Value data = ParseJson(SmallGameDataJson());
    for (const Json::Value& row : data["hero.BaseHero"]) {
        const std::string profession = row["profession"].asString();
        std::string& slot = profession == "MAJOR_ATTACK"    ? attack
                            : profession == "MAJOR_DEFENSE" ? defence
                                                            : other;
        // Only the first model of each profession is kept. `other` may stay empty, since only
        // attack and defence are required.
        if (slot.empty()) slot = row["model"].asString();
    }
    ASSERT_FALSE(attack.empty());
    ASSERT_FALSE(defence.empty());
    auto lineup = [](const std::vector<std::string>& models) {
        Json::Value rows(Json::arrayValue);
        for (const std::string& m : models) {
            Json::Value row(Json::arrayValue);
            // append returns the new element, so this sets the model inside the one object of the
            // row.
            row.append(Json::Value(Json::objectValue))["model"] = m;
            rows.append(row);
        }
        return rows;
    };
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["content"]["attackerList"] = lineup({defence, attack, other});
    reply["content"]["defenserList"] = lineup({other, attack, defence});
    Deliver("65_9", JsonCompact(reply));
    EXPECT_EQ(NewLog(), (Strings{"【三国无双】【调整武将位置】"}));
    // The exchange is sent as 65_8 after 300 ms, with its positions as source and target.
    EXPECT_EQ(Queued(), (Strings{"65_8 300  {\"source\":0,\"target\":1}"}));
}

}  // namespace
}  // namespace wz3::test

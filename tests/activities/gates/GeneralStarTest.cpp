// The general star's floors on a stepped clock: which card is challenged
// again, when a floor counts as cleared, the last floor's reward and reset,
// turning cards while free turns last, and the retries of a refused card.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/gates/GeneralStar.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

class GeneralStarTest : public ActivityTest {
  protected:
    // Every test starts at 10:00:00, offline, inside the star, on auto, with mapPos 2. Delivering
    // 64_1 stores the counters (3 free turns, 0 resets) in the session document, where the
    // activity reads them.
    GeneralStarTest() {
        SetServerTime(*session, 10, 0, 0);
        session->SetOnline(false);
        session->SetCurrentActivity(ActivityKind::GeneralStar);
        Star()["auto"] = true;
        Star()["mapPos"] = 2;
        Deliver("64_1", R"({"countVO":{"freeFlop":3,"resetCount":0}})");
    }
    Json::Value& Star() { return Set()["jiangxin"]; }
    // Writes here change the stored 64_1 reply directly, which is how the cases set resets and
    // free turns.
    Json::Value& Counters() { return session->Document()["data"]["64_1"]["countVO"]; }
    // "code delay tag body" of every queued request.
    Strings Queued() {
        Strings queued;
        for (const SENDSTRCT& r : Pending())
            queued.push_back(FormatCode(r.module, r.action) + " " +
                             std::to_string(r.dueTick - clock.TickMs()) + " " + r.tag + "|" +
                             r.body);
        return queued;
    }
    // Empties the queue and drains the log, so each case sees only its own output.
    void Clear() {
        session->Requests().Clear();
        NewLog();
    }
    // Delivers a 64_2 reply carrying the given floor progress.
    void Floor(const std::string& progress) {
        Deliver("64_2", R"({"code":0,"content":{"progress":)" + progress + "}}");
    }
};

TEST_F(GeneralStarTest, AFloorIsPlayedCardByCardUntilNothingIsLeftToDo) {
    const std::string tried5 =
        R"({"bossCount":1,"boxCount":0,"door":"13","cards":{"1":{"finish":true},)"
        R"("2":{"finish":false,"triggerCount":5},"3":null}})";
    struct Case {
        const char* name;
        bool check1, check2;
        int resets, freeTurns;
        std::string progress;
        Strings queued;
        Strings log;
        bool left;
    };
    // The two cases of tried5 show that check2 sets the limit for challenging the same card. With
    // check2, card 2 (tried 5 times) is challenged again after 2000 ms. Without check2, 5 tries is
    // the limit, so the null card 3 is turned under tag fan, using one free turn (3 to 2). Door 18
    // is the last floor: with a reset left it queues 64_7 at 1000 ms and 64_5 at 5000 ms, and with
    // neither resets nor free turns it leaves the star.
    const Case cases[] = {
        {"tried 5 times, limit 20", true, true, 0, 3, tried5, {"64_3 2000 |2"}, {}, false},
        {"tried 5 times, limit 5: a card is turned",
         true,
         false,
         0,
         3,
         tried5,
         {"64_3 200 fan|3"},
         {"【将星】【翻牌 剩下免费翻牌次数:2】"},
         false},
        {"cleared floor",
         true,
         true,
         0,
         3,
         R"({"bossCount":0,"boxCount":0,"door":"13","cards":{"1":null}})",
         {"64_4 200 |"},
         {},
         false},
        {"a box left counts only with check1",
         false,
         true,
         0,
         3,
         R"({"bossCount":0,"boxCount":1,"door":"13","cards":{"1":null}})",
         {"64_4 200 |"},
         {},
         false},
        {"last floor with a reset",
         true,
         true,
         1,
         3,
         R"({"bossCount":0,"boxCount":0,"door":"18","cards":{}})",
         {"64_7 1000 |", "64_5 5000 |"},
         {},
         false},
        {"last floor, no reset, free turns",
         true,
         true,
         0,
         1,
         R"({"bossCount":0,"boxCount":0,"door":"18","cards":{"1":{"finish":true},"2":null}})",
         {"64_3 200 fan|2"},
         {"【将星】【翻牌 剩下免费翻牌次数:0】"},
         false},
        {"last floor, no reset, no free turns",
         true,
         true,
         0,
         0,
         R"({"bossCount":0,"boxCount":0,"door":"18","cards":{"2":null}})",
         {},
         {"【将星】【免费翻牌次数已用完！】"},
         true},
        {"nothing to turn, a reset left",
         true,
         true,
         1,
         2,
         R"({"bossCount":1,"boxCount":0,"door":"12","cards":{"1":{"finish":true}}})",
         {"64_5 200 |"},
         {},
         false},
    };
    for (const Case& c : cases) {
        Clear();
        // Re-entered on every case, since an earlier case may have left the star.
        session->SetCurrentActivity(ActivityKind::GeneralStar);
        Star()["check1"] = c.check1;
        Star()["check2"] = c.check2;
        Counters()["resetCount"] = c.resets;
        Counters()["freeFlop"] = c.freeTurns;
        Floor(c.progress);
        if (c.left) {
            EXPECT_NE(session->CurrentActivity(), ActivityKind::GeneralStar) << c.name;
        } else {
            EXPECT_EQ(Queued(), c.queued) << c.name;
            EXPECT_EQ(session->CurrentActivity(), ActivityKind::GeneralStar) << c.name;
        }
        EXPECT_EQ(NewLog(), c.log) << c.name;
    }
}

TEST_F(GeneralStarTest, CardRepliesAskForTheChosenMapsFloorOrChallengeAgain) {
    // A null report marks a turned card. The stored free turns become 2, and the floor is asked
    // again after 3000 ms with the quoted body "3" for mapPos 2.
    Deliver("64_3", R"({"code":0,"content":{"countVO":{"freeFlop":1},"report":null}})");
    EXPECT_EQ(NewLog(), Strings{"【将星】【翻牌得到增加1次翻牌次数】"});
    EXPECT_EQ(Counters()["freeFlop"], 2);
    EXPECT_EQ(Queued(), Strings{"64_2 3000 |\"3\""});

    Clear();
    // A lost challenge of card 4 after 2 tries queues the same card again after 4000 ms.
    Deliver("64_3", R"({"code":0,"content":{"countVO":{},"report":{},"win":false,"index":4,)"
                    R"("cardVO":{"triggerCount":2}}})");
    EXPECT_EQ(NewLog(), Strings{"【将星】【挑战失败2次！】"});
    EXPECT_EQ(Queued(), Strings{"64_3 4000 |4"});

    Clear();
    Deliver("64_4", R"({"code":0})");
    EXPECT_EQ(NewLog(), Strings{"【将星】【进入下一层】"});
    // A reset reply stores its resetCount into the counters.
    Deliver("64_5", R"({"code":0,"content":{"resetCount":0}})");
    EXPECT_EQ(NewLog(), Strings{"【将星】【重置成功！】"});
    EXPECT_EQ(Counters()["resetCount"], 0);
}

// What each reply leaves behind: the next request, the line logged, and
// whether the star is left. A fight goes on only in the daily run; the last
// floor's reward failing leaves the reset queued beside it to carry on.
TEST_F(GeneralStarTest, EachReplyGoesOnOrLeavesTheStar) {
    // check2 is turned off in every case, so a loss with triggerCount 5 is at the limit.
    const std::string win =
        R"({"code":0,"content":{"countVO":{},"report":{},"win":true,"rewards":[]}})";
    const std::string lossAtLimit =
        R"({"code":0,"content":{"countVO":{},"report":{},"win":false,"index":4,)"
        R"("cardVO":{"triggerCount":5}}})";
    struct Case {
        const char* name;
        bool daily;
        const char* code;
        std::string reply;
        Strings queued;
        Strings log;
        bool left;
    };
    // Off auto, a fight result leaves the star with no 64_ request. A refused 64_2 leaves without
    // logging. A refused 64_7 logs but stays, and the whole reward line ends after its prefix
    // because the content is empty.
    const Case cases[] = {
        {"a won fight of the daily run",
         true,
         "64_3",
         win,
         {"64_2 3000 |\"3\""},
         {"【将星】【挑战胜利，得到:】"},
         false},
        {"a won fight by hand", false, "64_3", win, {}, {"【将星】【挑战胜利，得到:】"}, true},
        {"a fight lost at the limit",
         true,
         "64_3",
         lossAtLimit,
         {"64_2 3000 |\"3\""},
         {"【将星】【挑战失败5次！】"},
         false},
        {"a fight lost by hand",
         false,
         "64_3",
         lossAtLimit,
         {},
         {"【将星】【挑战失败5次！】"},
         true},
        {"a refused floor", true, "64_2", R"({"code":-1})", {}, {}, true},
        {"a refused next floor",
         true,
         "64_4",
         R"({"code":-5})",
         {},
         {"【将星】【进入下一层出错(code:-5)】"},
         true},
        {"a refused reset",
         true,
         "64_5",
         R"({"code":-6})",
         {},
         {"【将星】【重置出错(code:-6)】"},
         true},
        {"a refused floor reward",
         true,
         "64_7",
         R"({"code":-7})",
         {},
         {"【将星】【领取通关奖励出错(code:-7)】"},
         false},
        {"the floor reward",
         true,
         "64_7",
         R"({"code":0,"content":[]})",
         {},
         {"【将星】【领取通关奖励 得到:"},
         false},
    };
    for (const Case& c : cases) {
        Clear();
        session->SetCurrentActivity(ActivityKind::GeneralStar);
        Star()["auto"] = c.daily;
        Star()["check2"] = false;
        Deliver(c.code, c.reply);
        // Leaving queues the session's own way home beside.
        Strings star;
        // Keeps only the star's own requests, because leaving also queues other codes.
        for (const std::string& q : Queued())
            if (q.starts_with("64_")) star.push_back(q);
        EXPECT_EQ(star, c.queued) << c.name;
        EXPECT_EQ(NewLog(), c.log) << c.name;
        EXPECT_EQ(session->CurrentActivity() != ActivityKind::GeneralStar, c.left) << c.name;
    }
}

TEST_F(GeneralStarTest, ARefusedCardIsRetriedUntilItsTagIsTenLongButABusyOneAlways) {
    // Online, so that each retry can be answered in turn.
    session->SetOnline(true);
    struct Case {
        const char* name;
        std::string tag;
        int code;
        int retries;
    };
    // The counts fit a tag that grows by one on each retry until it is ten long: the empty tag
    // gets 10 retries and the three-letter fan gets 7. A busy -12 keeps retrying until the loop's
    // cap of 12.
    for (const Case& c : {Case{"challenge", "", -3, 10}, Case{"turn", "fan", -3, 7},
                          Case{"busy", "fan", -12, 12}}) {
        Clear();
        session->SetCurrentActivity(ActivityKind::GeneralStar);
        session->SendRequest("64_3", "5", {.tag = c.tag});
        int retries = 0;
        for (; retries < 12; ++retries) {
            ASSERT_TRUE(Answer("64_3", Format(R"({"code":%d})", c.code), 10000)) << c.name;
            if (PendingOf("64_3").empty()) break;
            EXPECT_EQ(PendingOf("64_3")[0].body, "5");
        }
        EXPECT_EQ(retries, c.retries) << c.name;
        // The busy case ends at the cap rather than giving up, so neither the log nor the exit is
        // checked for it.
        if (c.code != -12) {
            EXPECT_EQ(NewLog(), Strings{Format("【将星挑战(翻牌)出错(code:%d)】", c.code)});
            EXPECT_NE(session->CurrentActivity(), ActivityKind::GeneralStar) << c.name;
        }
    }
}

}  // namespace
}  // namespace wz3::test

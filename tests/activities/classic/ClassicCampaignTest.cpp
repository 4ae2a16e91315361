// The classic campaigns on a real session with a stepped clock: the session
// is offline, so the requests stay queued where their bodies, tags and delays
// can be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/classic/ClassicCampaign.h"
#include "gamedata/GameConfig.h"
#include "protocol/CommandCode.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

class ClassicCampaignTest : public ActivityTest {
  protected:
    ClassicCampaignTest() { session->SetOnline(false); }

    // Dereferences the FindActivity result unchecked, so the session must hold a ClassicCampaign.
    ClassicCampaign& Classic() { return *session->FindActivity<ClassicCampaign>(); }
    // Renders each pending module 62 request as code, body, tag and delay, leaving out an empty
    // body or tag. The delay is dueTick minus the stepped clock's tick, so a request due 500 ms
    // from now reads "62_2 {...} tag +500" and one due at once reads "+0".
    Strings Queued62() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 62) continue;
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            if (!r.tag.empty()) line += " " + r.tag;
            out.push_back(line + " +" + std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    // Plays a server answer to `code`. `tag` and `requestBody` stand for the tag and body of the
    // request being answered; the campaign uses them when it logs or repeats a fight.
    void Reply(const std::string& code, const std::string& body, const std::string& tag = "",
               const std::string& requestBody = "") {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        message.requestTag = tag;
        message.requestBody = requestBody;
        // Dispatch runs inside WithAccountDocument, the same wrapper the test puts around
        // StartOrStopNewest; the document argument is not used.
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    // Clears the queue and drains the log, so the next checks see only what the following reply
    // causes.
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
    // Expected fight tag: the config's stage name and point name, joined by a colon.
    std::string Name(const std::string& stage, const std::string& point) {
        return process.Config().KillHeroStageName(stage) + ":" +
               process.Config().KillHeroPointName(point);
    }
    // Stage 1 reached up to `point`, stage 2 opened without points.
    static std::string Status(int fights, const std::string& point) {
        // For example, Status(3, "105") gives actionPoint 3, with points 101 and 105 in stage 1.
        return R"({"code":0,"content":{"actionPoint":)" + std::to_string(fights) +
               R"(,"stages":{"1":{"points":{"101":{"pointId":101,"stageId":1},")" + point +
               R"(":{"pointId":)" + point + R"(,"stageId":1}}},"2":{"points":{}}}}})";
    }
};

TEST_F(ClassicCampaignTest, TheNewestPointIsFoughtByHandUntilItIsWon) {
    // A status tagged login only records the newest stage and point, 1 and 105, and queues no
    // fight.
    Reply("62_1", Status(3, "105"), "login");
    EXPECT_EQ(Set()["other"]["JDZY_mz"], 1);
    EXPECT_EQ(Set()["other"]["JDZY_mg"], 105);
    EXPECT_EQ(Queued62(), Strings{});

    // Starting asks for a fresh status tagged maxnew, due at once.
    session->WithAccountDocument([&](Json::Value&) { Classic().StartOrStopNewest(); });
    EXPECT_EQ(Queued62(), (Strings{"62_1 maxnew +0"}));
    Forget();
    // The newest point reached is 105, so the maxnew answer fights 106 in stage 1 and sets the
    // retry count to kHandFights.
    Reply("62_1", Status(3, "105"), "maxnew");
    const std::string tag = Name("1", "106");
    EXPECT_EQ(Queued62(), (Strings{R"(62_2 {"pointId":106,"stageId":1} )" + tag + " +0"}));
    EXPECT_EQ(Classic().Retries(), ClassicCampaign::kHandFights);

    Forget();
    const std::string body = R"({"pointId":106,"stageId":1})";
    // A DEFENDER result is a loss: it is logged, and the same body and tag are queued again 500 ms
    // later.
    Reply("62_2", R"({"code":0,"content":{"battleResult":{"name":"DEFENDER"}}})", tag, body);
    EXPECT_EQ(NewLog(), (Strings{"【经典战役手动挑战:" + tag + " 失败 99】"}));
    EXPECT_EQ(Queued62(), (Strings{"62_2 " + body + " " + tag + " +500"}));
    Forget();
    // An ATTACKER result is a win: the reward is logged, the retries drop to 0 and nothing more is
    // queued.
    Reply("62_2", R"({"code":0,"content":{"battleResult":{"name":"ATTACKER"},)"
                  R"("rewardResults":[{"type":"CURRENCY","code":0,"amount":300}]}})",
          tag, body);
    EXPECT_EQ(NewLog(), (Strings{"【经典战役手动挑战:" + tag + " 胜利】【得到:300银两】"}));
    EXPECT_EQ(Classic().Retries(), 0);
    EXPECT_EQ(Queued62(), Strings{});

    // The last point of a stage leads to the next stage's first.
    Reply("62_1", Status(3, "112"), "maxnew");
    EXPECT_EQ(Queued62(),
              (Strings{R"(62_2 {"pointId":201,"stageId":2} )" + Name("2", "201") + " +0"}));
    // The button stops a run; without fights left nothing starts.
    session->WithAccountDocument([&](Json::Value&) { Classic().StartOrStopNewest(); });
    EXPECT_EQ(Classic().Retries(), 0);
    Forget();
    // With actionPoint 0, the maxnew answer only logs that no fights are left.
    Reply("62_1", Status(0, "112"), "maxnew");
    EXPECT_EQ(NewLog(), (Strings{"【经典战役没有挑战次数了！】"}));
    // Code -16 gets the daily-limit message naming the point, while -3 is logged as a plain error
    // with its code.
    Reply("62_2", R"({"code":-16})", tag);
    Reply("62_2", R"({"code":-3})", tag);
    EXPECT_EQ(NewLog(), (Strings{"【经典战役: " + tag + " 今日挑战次数已到达上限！】",
                                 "【经典战役手动挑战:" + tag + " 出错(code:-3)】"}));
}

TEST_F(ClassicCampaignTest, TheChosenPointIsHungUpAndItsRoundsLogged) {
    // JDZY_z and JDZY_g choose the stage and point to hang up on. Point 104 is not among the
    // points the status lists (101 and 105), and the campaign refuses it.
    Set()["other"]["JDZY_z"] = 1;
    Set()["other"]["JDZY_g"] = 104;
    Reply("62_1", Status(5, "105"));
    EXPECT_EQ(NewLog(), (Strings{"【经典战役】【设置的章节和关卡无法挂机！】"}));
    Set()["other"]["JDZY_g"] = 105;
    // Point 105 is listed, so 62_5 is queued 1000 ms later with count 5, taken from the status's
    // actionPoint.
    Reply("62_1", Status(5, "105"));
    const std::string tag = "【" + Name("1", "105") + " 次数:5】";
    EXPECT_EQ(Queued62(), (Strings{R"(62_5 {"count":5,"pointId":105,"stageId":1} )" + tag +
                                   " +1000"}));
    Forget();
    // Once hanging up has started, 62_6 is queued 1000 ms later.
    Reply("62_5", R"({"code":0})", tag);
    EXPECT_EQ(NewLog(), (Strings{"【开始经典战役挂机】【" + tag + "】"}));
    EXPECT_EQ(Queued62(), (Strings{"62_6 +1000"}));
    Forget();
    // Each autoChests entry is one round and gets its own log line. The next 62_6 waits 65000 ms:
    // the cooltime of 60 s is 60000 ms, plus 5000.
    Reply("62_6", R"({"code":0,"content":{"cooltime":60,"autoChests":[)"
                  R"([{"type":"CURRENCY","code":0,"amount":10}],[{"type":"CURRENCY","code":0,"amount":20}]]}})");
    EXPECT_EQ(NewLog(), (Strings{"【经典战役挂机完成】【第1轮得到:10银两】",
                                 "【经典战役挂机完成】【第2轮得到:20银两】"}));
    EXPECT_EQ(Queued62(), (Strings{"62_6 +65000"}));
}

}  // namespace
}  // namespace wz3::test

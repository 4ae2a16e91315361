// Mount training from the mount page: a series of trainings with silver or
// whips, ended by its count, by the means running out or by an error.

#include <gtest/gtest.h>

#include "RewardsTestBase.h"
#include "protocol/Format.h"

namespace wz3::test {
namespace {

// Fixture for mount training. Each test starts from a mount with id "1" at level 1, star 0 and exp
// 0, so every training reply is read against a known starting mount.
class MountTrainingTest : public RewardsTest {
  protected:
    MountTrainingTest() {
        Content()["riding"] = ParseJson(R"({"id":"1","level":1,"star":0,"exp":0})");
    }
    MountTraining& Mounts() { return Rewards().Mounts(); }
    // Starts a series inside the session's account-document wrapper, the same wrapper the base
    // fixture's Reply uses. A start and its replies therefore work on the same content.
    void Start(int32_t count, MountTraining::Mode mode) {
        session->WithAccountDocument([&](Json::Value&) { Mounts().StartRidingTraining(count, mode); });
    }
    // A training's reply: the mount afterwards and what it cost.
    static std::string Trained(int level, int star, int exp, int addExp, const char* cost) {
        // Example: Trained(1, 0, 10, 10, kSilverCost) gives code 0, a mount at level 1, star 0,
        // exp 10, addExp 10 and a costs array holding the one silver cost.
        return Format(R"({"code":0,"content":{"riding":{"level":%d,"star":%d,"exp":%d},)"
                      R"("addExp":%d,"costs":[%s]}})",
                      level, star, exp, addExp, cost);
    }
};

// One currency cost of code 0 and amount 15000. Each silver training in these tests deducts it
// from wallet copper, so 50000 becomes 35000 after the first reply.
constexpr const char* kSilverCost = R"({"type":"CURRENCY","code":0,"amount":15000})";

TEST_F(MountTrainingTest, SilverTrainingRunsItsCountAndStopsWhenSilverRunsOut) {
    Content()["wallet"]["copper"] = 50000;
    Start(3, MountTraining::Mode::Silver);
    // The first silver training (29_2) is queued at once: no body and a delay of 0.
    EXPECT_EQ(Queued(), (Strings{"29_2 +0"}));
    EXPECT_EQ(Mounts().RidingRemaining(), 3);
    // A second start while 3 trainings remain leaves the count at 3 instead of replacing it with
    // 5.
    Start(5, MountTraining::Mode::Silver);
    EXPECT_EQ(Mounts().RidingRemaining(), 3) << "a running series is not restarted";

    // Forget clears the queue and the log, so each step below sees only what its own reply
    // produced.
    Forget();
    Reply("29_2", Trained(1, 0, 10, 10, kSilverCost));
    EXPECT_EQ(NewLog(), (Strings{"【银币培养坐骑 花费:15000银两 EXP+10 剩下2次】"}));
    EXPECT_EQ(Queued(), (Strings{"29_2 +0"}));
    EXPECT_EQ(AsInt(Content()["wallet"]["copper"]), 35000);

    Forget();
    // The star goes from 0 to 1. The log shows the star-up wording instead of EXP+, and the stored
    // mount takes the new star.
    Reply("29_2", Trained(1, 1, 5, 10, kSilverCost));
    EXPECT_EQ(NewLog(), (Strings{"【银币培养坐骑 花费:15000银两 升星！ 剩下1次】"}));
    EXPECT_EQ(AsInt(Content()["riding"]["star"]), 1);

    Forget();
    Reply("29_2", Trained(1, 1, 15, 10, kSilverCost));
    // The remaining count reaches 0, so the end line follows and nothing more is queued.
    EXPECT_EQ(NewLog(), (Strings{"【银币培养坐骑 花费:15000银两 EXP+10 剩下0次】",
                                 "【银币培养坐骑结束】"}));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Mounts().RidingRemaining(), 0);

    // Silver for one training only.
    Content()["wallet"]["copper"] = 20000;
    // 20000 copper covers one 15000 training. The 5000 left is below the next cost, so the series
    // ends after one reply with the silver-shortage reason, though 4 were asked.
    Start(4, MountTraining::Mode::Silver);
    Forget();
    Reply("29_2", Trained(1, 1, 25, 10, kSilverCost));
    EXPECT_EQ(NewLog(), (Strings{"【银币培养坐骑 花费:15000银两 EXP+10 剩下3次】",
                                 "【银币培养坐骑结束:银两不足】"}));
    EXPECT_EQ(Mounts().RidingRemaining(), 0) << "a new series may start";
}

TEST_F(MountTrainingTest, WhipTrainingCountsTheWhipsInTheBag) {
    Start(2, MountTraining::Mode::Whip);
    // With no whip in the bag the start logs that it gives up and queues nothing.
    EXPECT_EQ(NewLog(), (Strings{"【神马鞭不足，放弃培养坐骑】"}));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Mounts().RidingRemaining(), 0) << "nothing runs, so a later start works";

    // The bag entry with baseId 10003 and amount 2 is what WhipLine counts.
    Content()["items"].append(ParseJson(R"({"id":501,"baseId":"10003","amount":2})"));
    EXPECT_EQ(Mounts().WhipLine(), "剩下神马鞭:2");
    Start(3, MountTraining::Mode::Whip);
    EXPECT_EQ(Queued(), (Strings{"29_3 +0"}));
    Forget();
    // An ITEM cost whose contents UPDATE bag entry 501 to amount 1. WhipCount then reads 1, so the
    // bag follows the cost's contents.
    const char* whip =
        R"({"type":"ITEM","code":10003,"amount":1,"contents":[{"type":{"name":"UPDATE"},"id":501,"amount":1}]})";
    Reply("29_3", Trained(2, 0, 0, 30, whip));
    EXPECT_EQ(NewLog(), (Strings{"【神马鞭培养坐骑 花费:物品:神马鞭(1) 升级！ 剩下2次】"}));
    EXPECT_EQ(Mounts().WhipCount(), 1);
    EXPECT_EQ(Queued(), (Strings{"29_3 +0"}));

    Forget();
    // REMOVE empties entry 501. One training is still left, but the series ends with the
    // whip-shortage reason.
    const char* lastWhip =
        R"({"type":"ITEM","code":10003,"amount":1,"contents":[{"type":{"name":"REMOVE"},"id":501,"amount":0}]})";
    Reply("29_3", Trained(2, 0, 30, 30, lastWhip));
    EXPECT_EQ(NewLog(), (Strings{"【神马鞭培养坐骑 花费:物品:神马鞭(1) EXP+30 剩下1次】",
                                 "【神马鞭培养坐骑结束:神马鞭不足】"}));
    EXPECT_EQ(Mounts().RidingRemaining(), 0);
}

TEST_F(MountTrainingTest, AnErrorEndsTheSeries) {
    Content()["wallet"]["copper"] = 100000;
    Start(5, MountTraining::Mode::Silver);
    Forget();
    // A nonzero code with no content ends the series at once; it logs the code and queues no
    // retry.
    Reply("29_2", R"({"code":-4})");
    EXPECT_EQ(NewLog(), (Strings{"【银币培养坐骑出错(code:-4)】"}));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Mounts().RidingRemaining(), 0);
    // A whip-training error is logged with its code although no whip series runs.
    Reply("29_3", R"({"code":-2})");
    EXPECT_EQ(NewLog(), (Strings{"【神马鞭培养坐骑出错(code:-2)】"}));

    // Starting with nothing to do does nothing.
    Start(0, MountTraining::Mode::Silver);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(MountTrainingTest, ThePageLineShowsTheMountAgainstItsLevelsNeed) {
    Content()["riding"] = ParseJson(R"({"id":"1","level":1,"star":3,"exp":118})");
    // The name comes from the process config. The assert keeps an empty name from letting the line
    // check pass with the name part untested.
    const std::string name = process.Config().MountName("1");
    ASSERT_FALSE(name.empty());
    // Level 1 needs 1 * 1 * 37 + 200 = 237 experience.
    EXPECT_EQ(Mounts().MountLine(), name + " 3星 118/237(50%)");
}

}  // namespace
}  // namespace wz3::test

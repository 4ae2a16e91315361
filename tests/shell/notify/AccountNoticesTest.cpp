// What the sessions announce, turned into notices: a real session's hooks,
// a stepped clock for the time an account stays lost, and a real webhook
// receiver on loopback.

#include <gtest/gtest.h>

#include "session/SessionEvents.h"
#include "session/SessionFixture.h"
#include "shell/notify/AccountNotices.h"
#include "shell/notify/DailyDigest.h"
#include "shell/notify/Notifier.h"
#include "support/WebhookReceiver.h"

using namespace wz3;
using namespace wz3::test;

namespace {

class AccountNoticesTest : public SessionTest {
  protected:
    AccountNoticesTest() {
        NotifySettings settings;
        settings.webhook.enabled = true;
        settings.webhook.url = receiver.Url("/hook");
        settings.disconnectMinutes = 10;
        Notifier::Options options;
        options.clock = &clock;
        notifier = std::make_unique<Notifier>(std::move(options), settings);
        notices = std::make_unique<AccountNotices>(*notifier, clock);
        session = MakeSession();
        session->WithAccountDocument([](Json::Value& document) {
            document["info"]["username"] = "u1";
            document["info"]["server"] = "s1";
            document["data"]["10_7"]["content"]["player"]["name"] = "赵云";
        });
        notices->Watch(*session);
    }

    // The kinds and texts the receiver has got, once the notifier is idle.
    std::vector<std::string> Received() {
        EXPECT_TRUE(notifier->WaitIdle(10000));
        std::vector<std::string> received;
        for (const Json::Value& body : receiver.Bodies())
            received.push_back(body["event"].asString() + " " + body["account"].asString() + ": " +
                               body["text"].asString());
        return received;
    }

    WebhookReceiver receiver;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<AccountNotices> notices;
    std::unique_ptr<CMainWz3> session;
};

TEST_F(AccountNoticesTest, ALostAccountIsToldOnceWhenNotBackWithinTheSetTime) {
    session->Hooks().Announce<ConnectionLost>();
    clock.Advance(5 * 60000);
    // A reconnection that fails again is the same loss.
    session->Hooks().Announce<ConnectionLost>();
    clock.Advance(5 * 60000 - 1);
    notices->CheckDisconnects();
    EXPECT_TRUE(Received().empty());
    clock.Advance(1);
    notices->CheckDisconnects();
    clock.Advance(60 * 60000);
    notices->CheckDisconnects();
    EXPECT_EQ(Received(),
              (std::vector<std::string>{"disconnect 赵云(s1): 断线10分钟未能重新登录"}));
}

TEST_F(AccountNoticesTest, AnAccountBackInTimeOrRemovedIsNotTold) {
    session->Hooks().Announce<ConnectionLost>();
    clock.Advance(60000);
    session->Hooks().Announce<PlayerDataLoaded>();
    clock.Advance(20 * 60000);
    notices->CheckDisconnects();
    session->Hooks().Announce<ConnectionLost>();
    notices->Forget(*session);
    clock.Advance(20 * 60000);
    notices->CheckDisconnects();
    EXPECT_TRUE(Received().empty());
}

TEST_F(AccountNoticesTest, ARefusedKeyIsToldAtOnceUnderTheLoginsUserWhileNoCharacterIsKnown) {
    session->WithAccountDocument([](Json::Value& document) { document.removeMember("data"); });
    session->Hooks().Announce<LoginKeyRefused>();
    EXPECT_EQ(Received(),
              (std::vector<std::string>{
                  "key-refused u1(s1): 登录key已失效,请重新在游戏网页上登录游戏再按'登录新帐号'"}));
}

TEST_F(AccountNoticesTest, ANewDayTellsTheLastDayNotYetToldOnlyOnce) {
    session->WithAccountDocument([](Json::Value& document) {
        document["total"]["2026-01-03"]["银两"]["Rewards"] = 5;
        document["total"]["2026-01-04"]["银两"]["Rewards"] = 10000;
        document["total"]["2026-01-04"]["银两"]["Costs"] = 2000;
        document["total"]["2026-01-04"]["经验"]["Rewards"] = 300;
    });
    session->SetDayKey("2026-01-05");
    session->Hooks().Announce<NewDay>();
    // A second start on the same day tells nothing again.
    session->Hooks().Announce<NewDay>();
    EXPECT_EQ(
        Received(),
        (std::vector<std::string>{
            "daily-digest 赵云(s1): 2026-01-04 收入: 经验 300, 银两 10000; 支出: 银两 2000"}));
    EXPECT_EQ(session->Document()["data"][AccountNotices::kDigestDayKey].asString(), "2026-01-04");
}

TEST(DailyDigest, TheDayDueIsTheLatestBeforeTodayAfterTheLastTold) {
    Json::Value document;
    for (const char* day : {"2026-01-02", "2026-01-03", "2026-01-05"})
        document["total"][day]["银两"]["Rewards"] = 1;
    document["total"]["2026-01-04"] = Json::objectValue;  // nothing that day
    document["total"]["notaday"]["银两"]["Rewards"] = 1;
    const struct {
        const char* today;
        const char* lastTold;
        std::optional<std::string> due;
    } cases[] = {
        {"2026-01-05", "", "2026-01-03"},           {"2026-01-06", "", "2026-01-05"},
        {"2026-01-06", "2026-01-05", std::nullopt}, {"2026-01-05", "2026-01-03", std::nullopt},
        {"2026-01-03", "", "2026-01-02"},           {"2026-01-02", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigestDay(document, c.today, c.lastTold), c.due) << c.today << " " << c.lastTold;
    }
    EXPECT_EQ(DigestDay(Json::Value(), "2026-01-05", ""), std::nullopt);
}

TEST(DailyDigest, ADayWithoutGainsOrCostsSaysSo) {
    Json::Value document;
    document["total"]["2026-01-04"]["银两"]["Costs"] = 30;
    document["total"]["2026-01-04"]["元宝"]["Rewards"] = 0;
    EXPECT_EQ(DigestText(document, "2026-01-04"), "2026-01-04 收入: 无; 支出: 银两 30");
    EXPECT_EQ(DigestText(document, "2026-01-09"), "2026-01-09 收入: 无; 支出: 无");
}

}  // namespace

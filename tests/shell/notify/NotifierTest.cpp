// The notifier against real receivers on loopback: an HTTP server for the
// webhook, a small SMTP server for mail. The rate limit runs on a clock the
// test steps; only the worker's sending is waited for.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "protocol/Clock.h"
#include "shell/notify/Notifier.h"
#include "support/SmtpResponder.h"
#include "support/WaitUntil.h"
#include "support/WebhookReceiver.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kToken = "t0ken-9f8e7d";

class NotifierTest : public ::testing::Test {
  protected:
    std::unique_ptr<Notifier> Start(NotifySettings settings, size_t queueLimit = 64) {
        Notifier::Options options;
        options.clock = &clock;
        options.report = [this](std::string_view text) {
            std::lock_guard lock(mutex_);
            reports_.emplace_back(text);
        };
        options.sender = std::make_shared<CurlNotifySender>(5000);
        options.queueLimit = queueLimit;
        return std::make_unique<Notifier>(std::move(options), std::move(settings));
    }
    NotifySettings Webhook() const {
        NotifySettings settings;
        settings.webhook.enabled = true;
        settings.webhook.url = receiver.Url(std::string("/bot/send?key=") + kToken);
        return settings;
    }
    std::vector<std::string> Reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    std::string AllReports() {
        std::string all;
        for (const std::string& line : Reports()) all += line + "\n";
        return all;
    }

    ManualClock clock;
    WebhookReceiver receiver;

  private:
    std::mutex mutex_;
    std::vector<std::string> reports_;
};

TEST_F(NotifierTest, APostedEventReachesTheWebhookAsTheTemplatesJson) {
    auto notifier = Start(Webhook());
    ASSERT_TRUE(notifier->Post({NotifyKind::KeyRefused, "赵\"云", "key\nrefused"}));
    ASSERT_TRUE(receiver.WaitForPosts(1));
    const WebhookReceiver::Post post = receiver.Posts().front();
    EXPECT_EQ(post.path, "/bot/send");
    EXPECT_EQ(post.contentType.rfind("application/json", 0), 0u) << post.contentType;
    const Json::Value body = ParseJson(post.body);
    EXPECT_EQ(body["event"].asString(), "key-refused");
    EXPECT_EQ(body["title"].asString(), "登录key被拒绝");
    EXPECT_EQ(body["account"].asString(), "赵\"云");
    EXPECT_EQ(body["text"].asString(), "key\nrefused");
    // The manual clock's 2026-01-01 00:00 UTC, in its UTC+8 zone.
    EXPECT_EQ(body["time"].asString(), "2026-01-01 08:00:00");
    ASSERT_TRUE(notifier->WaitIdle(5000));
    EXPECT_NE(AllReports().find("notification sent by webhook (http://127.0.0.1:"),
              std::string::npos)
        << AllReports();
}

TEST_F(NotifierTest, AFailedPostIsReportedWithoutTheAddressesToken) {
    receiver.SetStatus(500);
    auto notifier = Start(Webhook());
    ASSERT_TRUE(notifier->Post({NotifyKind::Update, "", "更新资源失败！"}));
    ASSERT_TRUE(notifier->WaitIdle(10000));
    const std::string reports = AllReports();
    EXPECT_NE(reports.find("HTTP 500"), std::string::npos) << reports;
    EXPECT_EQ(reports.find(kToken), std::string::npos) << reports;
    EXPECT_EQ(reports.find("/bot/send"), std::string::npos) << reports;
}

TEST_F(NotifierTest, AnUnreachableWebhookIsReportedWithoutTheToken) {
    NotifySettings settings = Webhook();
    // A port nothing listens on: the receiver's own, once it is gone.
    {
        WebhookReceiver gone;
        settings.webhook.url = gone.Url(std::string("/x?key=") + kToken);
    }
    auto notifier = Start(settings);
    ASSERT_TRUE(notifier->Post({NotifyKind::Update, "", "x"}));
    ASSERT_TRUE(notifier->WaitIdle(10000));
    EXPECT_NE(AllReports().find("not sent"), std::string::npos) << AllReports();
    EXPECT_EQ(AllReports().find(kToken), std::string::npos) << AllReports();
}

TEST_F(NotifierTest, WhatIsNotToBeSentIsNotQueued) {
    NotifySettings off = Webhook();
    off.webhook.enabled = false;
    NotifySettings noDigest = Webhook();
    noDigest.dailyDigest = false;
    const struct {
        const char* name;
        NotifySettings settings;
        NotifyKind kind;
    } cases[] = {
        {"no channel on", off, NotifyKind::Disconnected},
        {"the kind switched off", noDigest, NotifyKind::DailyDigest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto notifier = Start(c.settings);
        EXPECT_FALSE(notifier->Post({c.kind, "赵云", "x"}));
        ASSERT_TRUE(notifier->WaitIdle(5000));
    }
    EXPECT_EQ(receiver.Arrived(), 0);
}

TEST_F(NotifierTest, TheSameNoticeAboutTheSameAccountGoesOncePerRepeatTime) {
    auto notifier = Start(Webhook());
    EXPECT_TRUE(notifier->Post({NotifyKind::Disconnected, "赵云", "1"}));
    EXPECT_FALSE(notifier->Post({NotifyKind::Disconnected, "赵云", "2"}));
    EXPECT_TRUE(notifier->Post({NotifyKind::Disconnected, "关羽", "3"}));
    clock.Advance(10 * 60000);
    EXPECT_TRUE(notifier->Post({NotifyKind::Disconnected, "赵云", "4"}));
    ASSERT_TRUE(receiver.WaitForPosts(3));
    ASSERT_TRUE(notifier->WaitIdle(5000));
    std::vector<std::string> texts;
    for (const Json::Value& body : receiver.Bodies()) texts.push_back(body["text"].asString());
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "3", "4"}));
}

TEST_F(NotifierTest, AnotherUpdateOrChangedReplyIsToldWhileTheSameOneIsNot) {
    auto notifier = Start(Webhook());
    EXPECT_TRUE(notifier->Post({NotifyKind::Update, "", "游戏资源已更新"}));
    EXPECT_TRUE(notifier->Post({NotifyKind::Update, "", "游戏主程序已更新到版本 1001"}));
    EXPECT_FALSE(notifier->Post({NotifyKind::Update, "", "游戏资源已更新"}));
    EXPECT_TRUE(notifier->Post({NotifyKind::ProtocolDrift, "赵云", "22_5"}));
    EXPECT_TRUE(notifier->Post({NotifyKind::ProtocolDrift, "赵云", "10_7"}));
    EXPECT_FALSE(notifier->Post({NotifyKind::ProtocolDrift, "赵云", "22_5"}));
    // A lost account is the same notice whatever its words.
    EXPECT_TRUE(notifier->Post({NotifyKind::Disconnected, "赵云", "断线10分钟"}));
    EXPECT_FALSE(notifier->Post({NotifyKind::Disconnected, "赵云", "断线11分钟"}));
    ASSERT_TRUE(receiver.WaitForPosts(5));
}

TEST_F(NotifierTest, AChannelOutOfTokensSkipsTheNoticeAndSaysSo) {
    NotifySettings settings = Webhook();
    settings.burst = 2;
    settings.refillSeconds = 60;
    auto notifier = Start(settings);
    for (const char* account : {"a", "b", "c"})
        ASSERT_TRUE(notifier->Post({NotifyKind::KeyRefused, account, "x"}));
    ASSERT_TRUE(notifier->WaitIdle(10000));
    EXPECT_EQ(receiver.Posts().size(), 2u);
    EXPECT_NE(AllReports().find("too many at once: 【登录key被拒绝】c"), std::string::npos)
        << AllReports();
    clock.Advance(60000);
    ASSERT_TRUE(notifier->Post({NotifyKind::KeyRefused, "d", "x"}));
    ASSERT_TRUE(receiver.WaitForPosts(3));
}

TEST_F(NotifierTest, AFullQueueDropsTheEventCountsItAndNeverWaits) {
    receiver.SetGateOpen(false);
    auto notifier = Start(Webhook(), 2);
    // The worker takes the first and hangs in the receiver's gate.
    ASSERT_TRUE(notifier->Post({NotifyKind::KeyRefused, "first", "x"}));
    ASSERT_TRUE(WaitUntil([&] { return receiver.Arrived() == 1; }));
    EXPECT_TRUE(notifier->Post({NotifyKind::KeyRefused, "a", "x"}));
    EXPECT_TRUE(notifier->Post({NotifyKind::KeyRefused, "b", "x"}));
    EXPECT_FALSE(notifier->Post({NotifyKind::KeyRefused, "c", "x"}));
    EXPECT_EQ(notifier->Dropped(), 1u);
    EXPECT_NE(
        AllReports().find("dropped, the queue is full: 【登录key被拒绝】c (1 dropped so far)"),
        std::string::npos)
        << AllReports();
    receiver.SetGateOpen(true);
    ASSERT_TRUE(receiver.WaitForPosts(3));
    ASSERT_TRUE(notifier->WaitIdle(5000));
    std::vector<std::string> accounts;
    for (const Json::Value& body : receiver.Bodies())
        accounts.push_back(body["account"].asString());
    EXPECT_EQ(accounts, (std::vector<std::string>{"first", "a", "b"}));
}

TEST_F(NotifierTest, ATestNoticeUsesTheSettingsOnThePageAndTellsWhatEachChannelDid) {
    auto notifier = Start(NotifySettings{});
    NotifySettings page = Webhook();
    page.mail.enabled = true;
    page.mail.url = "smtp://127.0.0.1:1";
    page.mail.to = "";
    std::mutex mutex;
    std::string result;
    notifier->SendTest(page, [&](std::string text) {
        std::lock_guard lock(mutex);
        result = std::move(text);
    });
    ASSERT_TRUE(notifier->WaitIdle(10000));
    std::lock_guard lock(mutex);
    EXPECT_EQ(result, "网络推送: 已发送\n邮件: 失败 no recipient is set");
    ASSERT_EQ(receiver.Posts().size(), 1u);
    EXPECT_EQ(receiver.Bodies().front()["event"].asString(), "test");
}

TEST_F(NotifierTest, EndingCutsShortATransferThatHangsInsteadOfWaitingItOut) {
    receiver.SetGateOpen(false);
    auto notifier = Start(Webhook());
    ASSERT_TRUE(notifier->Post({NotifyKind::KeyRefused, "a", "x"}));
    ASSERT_TRUE(WaitUntil([&] { return receiver.Arrived() == 1; }));
    notifier.reset();
    // Cut short by the program, not ended by the transfer's time limit.
    EXPECT_NE(AllReports().find("aborted"), std::string::npos) << AllReports();
    EXPECT_EQ(AllReports().find("imeout"), std::string::npos) << AllReports();
}

NotifySettings MailTo(uint16_t port) {
    NotifySettings settings;
    settings.mail.enabled = true;
    settings.mail.url = "smtp://127.0.0.1:" + std::to_string(port);
    settings.mail.from = "wz3@example.com";
    settings.mail.to = "a@example.com; b@example.com";
    return settings;
}

TEST_F(NotifierTest, AMailGoesToEveryRecipientWithItsSubjectEncoded) {
    SmtpResponder smtp;
    auto notifier = Start(MailTo(smtp.port()));
    ASSERT_TRUE(
        notifier->Post({NotifyKind::DailyDigest, "赵云", "2026-03-02 收入: 银两 10000\n.\n"}));
    ASSERT_TRUE(notifier->WaitIdle(10000));
    ASSERT_EQ(smtp.Mails().size(), 1u) << AllReports();
    const SmtpResponder::Mail mail = smtp.Mails().front();
    EXPECT_EQ(mail.from, "MAIL FROM:<wz3@example.com>");
    EXPECT_EQ(mail.to,
              (std::vector<std::string>{"RCPT TO:<a@example.com>", "RCPT TO:<b@example.com>"}));
    EXPECT_NE(mail.data.find("To: a@example.com, b@example.com\n"), std::string::npos) << mail.data;
    EXPECT_NE(mail.data.find("Subject: =?UTF-8?B?"), std::string::npos) << mail.data;
    EXPECT_NE(mail.data.find("\n\n赵云\n2026-03-02 收入: 银两 10000\n..\n"), std::string::npos)
        << mail.data;
}

TEST_F(NotifierTest, ARefusedMailLoginIsReportedWithoutUserOrPassword) {
    SmtpResponder smtp("535 denied");
    NotifySettings settings = MailTo(smtp.port());
    settings.mail.user = "mailuser-77";
    settings.mail.password = "pa55-w0rd-secret";
    auto notifier = Start(settings);
    ASSERT_TRUE(notifier->Post({NotifyKind::Update, "", "x"}));
    ASSERT_TRUE(notifier->WaitIdle(10000));
    EXPECT_TRUE(smtp.Mails().empty());
    const std::string reports = AllReports();
    EXPECT_NE(reports.find("not sent by mail (smtp://127.0.0.1:"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("pa55-w0rd-secret"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("mailuser-77"), std::string::npos) << reports;
}

TEST(MailMessage, NoSettingOrTextCanAddAHeader) {
    MailChannelSettings mail;
    mail.from = "me@example.com\r\nBcc: evil@example.com";
    mail.to = "a@example.com\nBcc: evil2@example.com";
    const std::string message = MailMessage(mail, "x\r\nBcc: evil3@example.com", "body", 0);
    const std::string headers = message.substr(0, message.find("\r\n\r\n"));
    EXPECT_EQ(headers.find("\r\nBcc"), std::string::npos) << headers;
    EXPECT_EQ(MailRecipients(mail.to),
              (std::vector<std::string>{"a@example.comBcc: evil2@example.com"}));
    EXPECT_EQ(MailRecipients(" a@x ;, b@y,"), (std::vector<std::string>{"a@x", "b@y"}));
}

}  // namespace

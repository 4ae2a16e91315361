// The notification box of the "其它" page over a real notifier, the real
// settings file of a data folder and a real webhook receiver on loopback.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgOther.h"
#include "gui/pages/NotifySettingsBox.h"
#include "shell/notify/Notifier.h"
#include "support/WaitUntil.h"
#include "support/WebhookReceiver.h"

namespace wz3::test {
namespace {

// Builds a real Notifier on the fake clock, with settings read from dataDir. It routes the page
// services' load, save and test callbacks to it, so every box talks to the notifier the test
// inspects.
class NotifyBoxTest : public GuiTest {
  protected:
    NotifyBoxTest() {
        Notifier::Options options;
        options.clock = &clock;
        notifier = std::make_unique<Notifier>(std::move(options),
                                              LoadNotifySettings(dataDir, clock).settings);
        // The box loads the notifier's live settings, not the file.
        services.notify.load = [this] { return notifier->Settings(); };
        services.notify.save = [this](const NotifySettings& settings) {
            const std::string problem = SaveNotifySettings(dataDir, settings);
            // Settings reach the notifier only after the file was written; a non-empty problem
            // string is returned and leaves the notifier unchanged.
            if (problem.empty()) notifier->SetSettings(settings);
            return problem;
        };
        services.notify.test = [this](const NotifySettings& settings,
                                      std::function<void(std::string)> done) {
            // Sends with the settings passed in, which need not have been saved.
            notifier->SendTest(settings, std::move(done));
        };
    }

    // Members are destroyed in reverse order, so notifier is destroyed before receiver.
    WebhookReceiver receiver;
    std::unique_ptr<Notifier> notifier;
};

TEST_F(NotifyBoxTest, TheOtherPageShowsTheBoxOnlyWhenTheWindowGivesTheSettings) {
    CDlgOther with(services);
    ASSERT_NE(with.Notifications(), nullptr);
    EXPECT_EQ(with.Notifications()->title(), QStringLiteral("通知提醒(所有帐号)"));
    EXPECT_EQ(with.Notifications()->TestButton()->text(), QStringLiteral("发送测试通知"));
    // A copy of services with notify emptied makes CDlgOther build no box.
    PageServices none = services;
    none.notify = {};
    CDlgOther without(none);
    EXPECT_EQ(without.Notifications(), nullptr);
}

TEST_F(NotifyBoxTest, SavedSettingsGoToTheOwnerOnlyFileAndComeBackInANewBox) {
    {
        NotifySettingsBox box(services.notify);
        EXPECT_FALSE(box.WebhookOn()->isChecked());
        // With no settings file, the disconnect delay shows its default of 10 minutes.
        EXPECT_EQ(box.DisconnectMinutes()->value(), 10);
        box.WebhookOn()->setChecked(true);
        box.WebhookUrl()->setText(QString::fromStdString(receiver.Url("/h?token=abc")));
        box.MailOn()->setChecked(true);
        box.MailUrl()->setText(QStringLiteral("smtps://mail.example.com:465"));
        box.MailPassword()->setText(QStringLiteral("secret"));
        box.MailTo()->setText(QStringLiteral("a@example.com"));
        box.DisconnectMinutes()->setValue(25);
        // Event box 4 is the one stored as dailyDigest.
        box.EventBox(4)->setChecked(false);
        box.Save();
        EXPECT_EQ(box.Outcome()->text(), QStringLiteral("通知设置已保存"));
    }
    struct stat status {};
    ASSERT_EQ(::stat((dataDir / kNotifySettingsFile).c_str(), &status), 0);
    // Only the owner may read or write the file: mode 0600.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const NotifySettings saved = LoadNotifySettings(dataDir, clock).settings;
    EXPECT_EQ(saved.mail.password, "secret");
    EXPECT_EQ(saved.disconnectMinutes, 25);
    EXPECT_FALSE(saved.dailyDigest);
    // Save also hands the settings to the running notifier.
    EXPECT_TRUE(notifier->Settings().webhook.enabled) << "used at once";

    NotifySettingsBox again(services.notify);
    EXPECT_TRUE(again.WebhookOn()->isChecked());
    EXPECT_EQ(again.MailPassword()->text(), QStringLiteral("secret"));
    EXPECT_FALSE(again.EventBox(4)->isChecked());
    EXPECT_EQ(again.DisconnectMinutes()->value(), 25);
    // Neither the token in the address nor the password is shown unedited.
    EXPECT_EQ(again.WebhookUrl()->echoMode(), QLineEdit::PasswordEchoOnEdit);
    EXPECT_EQ(again.MailPassword()->echoMode(), QLineEdit::Password);
}

TEST_F(NotifyBoxTest, TheTestButtonSendsWithTheSettingsAsShownAndTellsTheOutcome) {
    NotifySettingsBox box(services.notify);
    box.WebhookOn()->setChecked(true);
    box.WebhookUrl()->setText(QString::fromStdString(receiver.Url("/h")));
    box.TestButton()->click();
    // The button stays disabled until the send finishes.
    EXPECT_FALSE(box.TestButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] {
        // Each poll pumps the Qt event loop so the outcome can reach the box.
        QCoreApplication::processEvents();
        return box.TestButton()->isEnabled();
    }));
    EXPECT_EQ(box.Outcome()->text(), QStringLiteral("网络推送: 已发送"));
    // Exactly one request reached the loopback receiver.
    ASSERT_EQ(receiver.Bodies().size(), 1u);
    EXPECT_EQ(receiver.Bodies()[0]["event"].asString(), "test");
    // Not saved: the file is still absent.
    EXPECT_FALSE(std::filesystem::exists(dataDir / kNotifySettingsFile));
}

}  // namespace
}  // namespace wz3::test

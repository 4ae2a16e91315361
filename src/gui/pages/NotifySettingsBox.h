// The notification channels on the "其它" page: a webhook and mail, which
// events are told, and the buttons that save them and send a test notice.

#pragma once

#include <QGroupBox>

#include "gui/pages/ShownAccount.h"
#include "shell/notify/NotifySettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace wz3 {

// "通知提醒": settings of the whole program, not of the shown account; they
// are kept in the data folder's notify.json, apart from the account store.
class NotifySettingsBox final : public QGroupBox {
    Q_OBJECT

  public:
    NotifySettingsBox(NotifyAccess access, QWidget* parent = nullptr);

    // Fills the controls from the saved settings.
    void Load();
    // The settings as the controls show them.
    NotifySettings Shown() const;
    // "保存通知设置".
    void Save();
    // "发送测试通知": the settings as shown, saved or not.
    void SendTest();

    QCheckBox* WebhookOn() const { return webhookOn_; }
    QLineEdit* WebhookUrl() const { return webhookUrl_; }
    QLineEdit* BodyTemplate() const { return bodyTemplate_; }
    QCheckBox* MailOn() const { return mailOn_; }
    QLineEdit* MailUrl() const { return mailUrl_; }
    QLineEdit* MailUser() const { return mailUser_; }
    QLineEdit* MailPassword() const { return mailPassword_; }
    QLineEdit* MailFrom() const { return mailFrom_; }
    QLineEdit* MailTo() const { return mailTo_; }
    QSpinBox* DisconnectMinutes() const { return disconnectMinutes_; }
    QCheckBox* EventBox(int index) const { return events_[index]; }
    QPushButton* TestButton() const { return test_; }
    // What the last save or test did.
    QLabel* Outcome() const { return outcome_; }

    static constexpr int kEventCount = 6;

  private:
    QLineEdit* Field(const QString& placeholder, int minimumWidth);

    NotifyAccess access_;
    QCheckBox* webhookOn_;
    QLineEdit* webhookUrl_;
    QLineEdit* bodyTemplate_;
    QCheckBox* mailOn_;
    QLineEdit* mailUrl_;
    QLineEdit* mailUser_;
    QLineEdit* mailPassword_;
    QLineEdit* mailFrom_;
    QLineEdit* mailTo_;
    QSpinBox* disconnectMinutes_;
    QCheckBox* events_[kEventCount];
    QPushButton* test_;
    QLabel* outcome_;
    // Limits not shown on the page, kept as the file has them.
    NotifySettings loaded_;
};

}  // namespace wz3

/*
 * A group box that edits the notification settings shared by all accounts through the callbacks in
 * NotifyAccess. The settings are loaded once when the box is made, saved by a button, and a second
 * button sends a test with what the fields show. loaded_ holds the last settings that were loaded
 * or saved successfully, and Shown starts from it. The event check boxes are tied to bool members
 * through a table of member pointers, so Load and Shown handle them in one loop. A test's answer
 * arrives later and is posted to the main thread before it touches the box.
 */
#include "gui/pages/NotifySettingsBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/common/QtText.h"

namespace wz3 {

namespace {

// The event switches, in the order of the page.
struct EventSwitch {
    const char* caption;
    // A pointer to one bool member of NotifySettings, so loaded_.*member reads or writes that
    // switch.
    bool NotifySettings::*member;
};
// The table has kEventCount entries, and events_[i] belongs to entry i; the check boxes are laid
// out in this order.
constexpr EventSwitch kEventSwitches[NotifySettingsBox::kEventCount] = {
    {"断线未恢复", &NotifySettings::disconnect},    {"登录key失效", &NotifySettings::keyRefused},
    {"异常重启", &NotifySettings::crashRestart},    {"资源/程序更新", &NotifySettings::update},
    {"每日收支汇总", &NotifySettings::dailyDigest}, {"协议变化", &NotifySettings::protocolDrift},
};

}  // namespace

NotifySettingsBox::NotifySettingsBox(NotifyAccess access, QWidget* parent)
    : QGroupBox(QStringLiteral("通知提醒(所有帐号)"), parent),
      access_(std::move(access)),
      webhookOn_(new QCheckBox(QStringLiteral("网络推送 地址:"), this)),
      webhookUrl_(Field(QStringLiteral("https://... 机器人或推送服务的地址"), 260)),
      bodyTemplate_(Field(QStringLiteral("{event} {account} {text} {time}"), 260)),
      mailOn_(new QCheckBox(QStringLiteral("邮件 服务器:"), this)),
      mailUrl_(Field(QStringLiteral("smtps://smtp.example.com:465"), 180)),
      mailUser_(Field(QStringLiteral("用户名"), 100)),
      mailPassword_(Field(QStringLiteral("密码"), 100)),
      mailFrom_(Field(QStringLiteral("发件人地址"), 140)),
      mailTo_(Field(QStringLiteral("收件人地址,多个用逗号分开"), 200)),
      disconnectMinutes_(new QSpinBox(this)),
      test_(new QPushButton(QStringLiteral("发送测试通知"), this)),
      outcome_(new QLabel(this)) {
    // The address carries the service's token and the password is a
    // password: neither shows while it is not being edited.
    webhookUrl_->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    mailPassword_->setEchoMode(QLineEdit::Password);
    // From 1 minute to a day; a loaded value outside this range is clamped by the spin box.
    disconnectMinutes_->setRange(1, 1440);
    for (int i = 0; i < kEventCount; ++i)
        events_[i] = new QCheckBox(QString::fromUtf8(kEventSwitches[i].caption), this);
    auto* save = new QPushButton(QStringLiteral("保存通知设置"), this);
    // Save and the test both act on what the fields show, not on loaded_.
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(test_, &QPushButton::clicked, this, [this] { SendTest(); });

    auto* grid = new QGridLayout;
    grid->addWidget(webhookOn_, 0, 0);
    grid->addWidget(webhookUrl_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("消息模板:"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(bodyTemplate_, 1, 1, 1, 3);
    grid->addWidget(mailOn_, 2, 0);
    grid->addWidget(mailUrl_, 2, 1);
    auto* login = new QHBoxLayout;
    login->addWidget(mailUser_);
    login->addWidget(mailPassword_);
    grid->addLayout(login, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("发件人:"), this), 3, 0, Qt::AlignRight);
    grid->addWidget(mailFrom_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("收件人:"), this), 3, 2, Qt::AlignRight);
    grid->addWidget(mailTo_, 3, 3);

    auto* events = new QHBoxLayout;
    events->addWidget(new QLabel(QStringLiteral("提醒:"), this));
    for (QCheckBox* box : events_) events->addWidget(box);
    events->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("断线超过"), this));
    buttons->addWidget(disconnectMinutes_);
    buttons->addWidget(new QLabel(QStringLiteral("分钟未恢复时提醒"), this));
    buttons->addStretch(1);
    buttons->addWidget(outcome_);
    buttons->addWidget(save);
    buttons->addWidget(test_);

    auto* rows = new QVBoxLayout(this);
    rows->addLayout(grid);
    rows->addLayout(events);
    rows->addLayout(buttons);
    // Load runs last, once every field and check box exists.
    Load();
}

QLineEdit* NotifySettingsBox::Field(const QString& placeholder, int minimumWidth) {
    // The field's parent is the box, so it is deleted with the box.
    auto* field = new QLineEdit(this);
    field->setPlaceholderText(placeholder);
    field->setMinimumWidth(minimumWidth);
    return field;
}

void NotifySettingsBox::Load() {
    // Without a load callback, the fields show default NotifySettings.
    loaded_ = access_.load ? access_.load() : NotifySettings{};
    webhookOn_->setChecked(loaded_.webhook.enabled);
    webhookUrl_->setText(ToQt(loaded_.webhook.url));
    bodyTemplate_->setText(ToQt(loaded_.webhook.bodyTemplate));
    mailOn_->setChecked(loaded_.mail.enabled);
    mailUrl_->setText(ToQt(loaded_.mail.url));
    mailUser_->setText(ToQt(loaded_.mail.user));
    mailPassword_->setText(ToQt(loaded_.mail.password));
    mailFrom_->setText(ToQt(loaded_.mail.from));
    mailTo_->setText(ToQt(loaded_.mail.to));
    disconnectMinutes_->setValue(loaded_.disconnectMinutes);
    for (int i = 0; i < kEventCount; ++i) events_[i]->setChecked(loaded_.*kEventSwitches[i].member);
}

NotifySettings NotifySettingsBox::Shown() const {
    // Copying loaded_ first keeps any member the box does not edit at its loaded value.
    NotifySettings shown = loaded_;
    shown.webhook.enabled = webhookOn_->isChecked();
    // Only the addresses are trimmed; user, password, recipients and template keep their spaces.
    shown.webhook.url = FromQt(webhookUrl_->text().trimmed());
    shown.webhook.bodyTemplate = FromQt(bodyTemplate_->text());
    shown.mail.enabled = mailOn_->isChecked();
    shown.mail.url = FromQt(mailUrl_->text().trimmed());
    shown.mail.user = FromQt(mailUser_->text());
    shown.mail.password = FromQt(mailPassword_->text());
    shown.mail.from = FromQt(mailFrom_->text().trimmed());
    shown.mail.to = FromQt(mailTo_->text());
    shown.disconnectMinutes = disconnectMinutes_->value();
    for (int i = 0; i < kEventCount; ++i) shown.*kEventSwitches[i].member = events_[i]->isChecked();
    return shown;
}

void NotifySettingsBox::Save() {
    // Without a save callback, nothing happens and the outcome label stays as it was.
    if (!access_.save) return;
    const NotifySettings shown = Shown();
    const std::string problem = access_.save(shown);
    // An empty answer means the save worked. Only then does loaded_ take the shown settings, and
    // on failure the fields keep the edits.
    if (problem.empty()) loaded_ = shown;
    outcome_->setText(problem.empty() ? QStringLiteral("通知设置已保存")
                                      : QStringLiteral("保存失败: ") + ToQt(problem));
}

void NotifySettingsBox::SendTest() {
    if (!access_.test) return;
    // The button stays disabled until the answer comes back.
    test_->setEnabled(false);
    outcome_->setText(QStringLiteral("正在发送测试通知..."));
    // The answer comes on the notifier's thread; the box may be gone by then.
    QPointer<NotifySettingsBox> box(this);
    // The test uses Shown(), so edits not yet saved are tested too.
    access_.test(Shown(), [box](std::string result) {
        // A queued call on the application object runs the lambda on the main thread's event loop,
        // not on the notifier's thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [box, text = ToQt(result)] {
                // The QPointer is null once the box has been deleted, and then the answer is
                // dropped.
                if (!box) return;
                box->test_->setEnabled(true);
                // Line breaks become "; " so that a multi-line answer fits on the one-line label.
                box->outcome_->setText(QString(text).replace('\n', QStringLiteral("; ")));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace wz3

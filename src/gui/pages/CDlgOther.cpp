#include "gui/pages/CDlgOther.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "session/CMainWz3.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/CopySettings.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// An account of the drop-downs by its place and its name: two accounts not
// logged in yet share the name "(server)", and a list that changed since the
// drop-downs were filled must not copy onto the wrong account.
std::string CopyKey(int index, const std::string& displayName) {
    return std::to_string(index) + "\n" + displayName;
}

}  // namespace

CDlgOther::CDlgOther(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      reConnect_(new QCheckBox(QStringLiteral("断线自动重新连接【"), this)),
      enforceLogout_(new QCheckBox(QStringLiteral("在其它地方登录时不重连】"), this)),
      source_(new QComboBox(this)),
      target_(new QComboBox(this)) {
    RegisterControl(kSourceComboId, source_);
    RegisterControl(kTargetComboId, target_);
    auto* copy = new QPushButton(QStringLiteral("确认复制"), this);
    RegisterControl(kCopyButtonId, copy);
    connect(copy, &QPushButton::clicked, this, [this] { CopyAccountSettings(); });
    source_->setMinimumContentsLength(16);
    target_->setMinimumContentsLength(16);

    auto* connection = new QHBoxLayout;
    connection->addWidget(reConnect_);
    connection->addWidget(enforceLogout_);
    connection->addStretch(1);

    auto* copyBox = new QGroupBox(QStringLiteral("复制帐号设置:"), this);
    auto* copyRow = new QHBoxLayout(copyBox);
    copyRow->addWidget(new QLabel(QStringLiteral("源帐号："), copyBox));
    copyRow->addWidget(source_);
    copyRow->addWidget(new QLabel(QStringLiteral("目标帐号："), copyBox));
    copyRow->addWidget(target_);
    copyRow->addWidget(copy);
    copyRow->addStretch(1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(connection);
    page->addWidget(copyBox);
    page->addStretch(1);
    page->addLayout(save);
}

void CDlgOther::FillPage() {
    bool reConnect = false;
    bool enforceLogout = false;
    if (CMainWz3* session = Account().session) {
        session->WithAccountDocument([&](Json::Value& document) {
            reConnect = SettingOn(document, "other", "ReConnect");
            enforceLogout = SettingOn(document, "other", "EnforceLogout");
        });
    }
    reConnect_->setChecked(reConnect);
    enforceLogout_->setChecked(enforceLogout);

    source_->clear();
    target_->clear();
    if (!services_.accounts) return;
    for (const ShownAccount& account : services_.accounts()) {
        if (!account) continue;
        std::string name;
        account.session->WithAccountDocument(
            [&](Json::Value& document) { name = AccountDisplayName(document); });
        source_->addItem(ToQt(name));
        target_->addItem(ToQt(name));
    }
    source_->setCurrentIndex(-1);
    target_->setCurrentIndex(-1);
}

void CDlgOther::ReadSettings(SettingsForm& form) {
    form.CheckBox("other", "ReConnect", reConnect_->isChecked());
    form.CheckBox("other", "EnforceLogout", enforceLogout_->isChecked());
}

void CDlgOther::CopyAccountSettings() {
    std::vector<SettingsCopyAccount> accounts;
    if (services_.accounts) {
        int index = 0;
        for (const ShownAccount& account : services_.accounts()) {
            if (!account) continue;
            std::string name;
            account.session->WithAccountDocument(
                [&](Json::Value& document) { name = AccountDisplayName(document); });
            accounts.push_back({CopyKey(index++, name), account.session});
        }
    }
    auto choice = [](QComboBox* combo) {
        SettingsCopyChoice chosen;
        chosen.index = combo->currentIndex();
        if (chosen.index >= 0) chosen.text = CopyKey(chosen.index, FromQt(combo->currentText()));
        return chosen;
    };
    const SettingsCopyOutcome outcome = CopySettings(accounts, choice(source_), choice(target_));
    services_.messages->Notice(SettingsCopyMessage(outcome));
    if (outcome == SettingsCopyOutcome::Copied || outcome == SettingsCopyOutcome::NotFound) {
        ShowSession(Account());
    }
}

}  // namespace wz3

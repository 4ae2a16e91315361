/*
 * Implements the machinery every page shares. Per-page window timers drive two things. The first
 * is the refresh timer, which ShowSession starts and which stops itself once the page is inactive.
 * The second is one-shot timers keyed by control id, which re-enable buttons that DisableFor
 * turned off. Controls live in a map by id, so RegisterControl must run before Control, CheckBox
 * or SpinBox can find them. SaveSettings runs AcceptSettings, ReadSettings, the write and
 * AfterSave, in that order.
 */
#include "gui/pages/CMyDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>

#include "gamedata/GameConfig.h"
#include "session/CMainWz3.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

CMyDialog::CMyDialog(const PageServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    WindowTimers::Handler handler = [this](int timerId) { OnWindowTimer(timerId); };
    // A timer factory in the services replaces the Qt timers when one is given.
    timers_ = services_.timers ? services_.timers(handler) : MakeQtWindowTimers(handler);
}

CMyDialog::~CMyDialog() = default;

void CMyDialog::ShowSession(const ShownAccount& account) {
    account_ = account;
    ++showSessionCount_;
    timers_->SetTimer(kRefreshTimerId, kRefreshPeriodMs);
    FillPage();
}

void CMyDialog::ForgetAccount(const CMainWz3* session) {
    // Only the page's own session is forgotten; deleting any other account leaves the page as it
    // is.
    if (account_.session != session) return;
    account_ = ShownAccount{};
    timers_->KillTimer(kRefreshTimerId);
}

void CMyDialog::OnWindowTimer(int timerId) {
    if (timerId == kRefreshTimerId) {
        // The timer kills itself on the first tick after the page becomes inactive, and
        // ShowSession starts it again.
        if (!active_) {
            timers_->KillTimer(kRefreshTimerId);
        } else if (account_) {
            RefreshLive();
        }
        return;
    }
    // DisableFor timers use control ids, which here are above 1000, apart from the refresh id 1.
    // Each such timer fires once, is killed, and re-enables its control.
    if (timerId > 1000) {
        timers_->KillTimer(timerId);
        if (QWidget* control = Control(timerId)) control->setEnabled(true);
    }
}

QWidget* CMyDialog::Control(int controlId) const {
    auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

QCheckBox* CMyDialog::CheckBox(int controlId) const {
    // The cast relies on the id having been registered for a check box. An unregistered id yields
    // null.
    return static_cast<QCheckBox*>(Control(controlId));
}

QSpinBox* CMyDialog::SpinBox(int controlId) const {
    return static_cast<QSpinBox*>(Control(controlId));
}

GameDataState CMyDialog::GameData() const {
    if (services_.gameData) return services_.gameData();
    return services_.config && services_.config->Loaded() ? GameDataState::Loaded
                                                          : GameDataState::Missing;
}

bool CMyDialog::WithDocument(const std::function<void(Json::Value&)>& use) const {
    if (!account_.session) return false;
    account_.session->WithAccountDocument(use);
    return true;
}

void CMyDialog::RegisterControl(int controlId, QWidget* control) {
    // A second registration under the same id replaces the first.
    controls_[controlId] = control;
}

QPushButton* CMyDialog::MakeSaveButton() {
    auto* button = new QPushButton(QStringLiteral("保存设置"), this);
    RegisterControl(kSaveButtonId, button);
    connect(button, &QPushButton::clicked, this, [this] { SaveSettings(); });
    return button;
}

void CMyDialog::DisableFor(int controlId, int ms) {
    if (QWidget* control = Control(controlId)) control->setEnabled(false);
    timers_->SetTimer(controlId, ms);
}

void CMyDialog::SaveSettings() {
    // A click that a disabled button would not have delivered (a queued
    // signal) must not save twice within the half second either.
    if (QWidget* button = Control(kSaveButtonId); button && !button->isEnabled()) return;
    if (!AcceptSettings()) return;
    SettingsForm form;
    ReadSettings(form);
    // AfterSave runs only when the write succeeded, but the button is disabled for kSaveReenableMs
    // either way.
    if (SavePageSettings(form, account_.session)) AfterSave();
    DisableFor(kSaveButtonId, kSaveReenableMs);
}

void CMyDialog::keyPressEvent(QKeyEvent* event) {
    // Escape never closes a page or the window around it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace wz3

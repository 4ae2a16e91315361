// The main window's account tabs and account buttons.

#include <algorithm>

#include <QListWidget>
#include <QTabBar>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/FeaturePages.h"
#include "gui/window/AccountTabs.h"
#include "gui/window/Cwz3Dlg.h"
#include "gui/window/LoginCaptureDialog.h"
#include "protocol/net/BridgeServer.h"
#include "session/CMainWz3.h"
#include "session/settings/AccountDocument.h"
#include "shell/app/AccountLogin.h"
#include "shell/app/AppController.h"
#include "shell/app/LoginRecordFile.h"
#include "shell/app/StartupLogins.h"

namespace wz3 {

namespace {

// Texts for LogInOrOut with no shown account, for DeleteShownAccount's question and for
// AskToKeepLoginKey.
constexpr const char* kNoAccountToLogIn =
    "软件中还没有保存有帐号信息，请按‘登录新帐号’来登录获取新的登录帐号";
constexpr const char* kDeleteQuestion = "确认要在软件上删除当前角色的设置？";
constexpr const char* kKeepKeyQuestion =
    "是否保存该帐号的登录key？\n保存后下次启动软件可以直接登录；不保存则退出软件后要重新登录新帐号"
    "。";

}  // namespace

// ---- The accounts and their tabs

void Cwz3Dlg::SyncAccounts() {
    // The tab order is the application's account order, copied anew on each sync.
    accounts_ = app_.Accounts();
    for (const auto& session : accounts_) {
        // operator[] adds an empty slot for a session seen for the first time, and only that case
        // builds a view, so repeated syncs keep each session's existing view.
        std::unique_ptr<SessionViewRelay>& view = views_[session->SessionId()];
        if (!view) {
            view = std::make_unique<SessionViewRelay>(this, *this, session->SessionId());
            session->SetView(view.get());
            if (gameData_ == GameDataState::Missing) LogGameDataMissing(*session);
        }
    }
    // Signals are blocked so adding or removing tabs does not fire a tab change that would call
    // ShowAccount.
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count() > int(accounts_.size())) tabs_->removeTab(tabs_->count() - 1);
    while (tabs_->count() < int(accounts_.size())) tabs_->addTab(QString());
    RewriteCaptions();
    // The shown session is found again by id, since a move or delete can change its place; when it
    // is gone the current tab is left as it is.
    const int shown = ShownIndex();
    if (shown >= 0) tabs_->setCurrentIndex(shown);
}

std::string Cwz3Dlg::TabCaption(CMainWz3& session) const {
    std::string caption;
    session.WithAccountDocument([&](Json::Value& document) {
        caption = characterCaptions_ ? AccountDisplayName(document) : AccountTabCaption(document);
    });
    return caption;
}

void Cwz3Dlg::RewriteCaptions() {
    // Bounded by both counts, in case the tabs and accounts_ differ.
    for (int i = 0; i < tabs_->count() && i < int(accounts_.size()); ++i) {
        CMainWz3& session = *accounts_[size_t(i)];
        tabs_->setTabText(i, ToQt(TabCaption(session)));
        // The accounts whose automation runs are marked in their tab.
        tabs_->setTabTextColor(i,
                               running_.count(session.SessionId()) ? QColor(0, 128, 0) : QColor());
    }
}

int Cwz3Dlg::ShownIndex() const {
    for (size_t i = 0; i < accounts_.size(); ++i) {
        // -1 when no account has shownSessionId_, for example 0 right after a delete.
        if (accounts_[i]->SessionId() == shownSessionId_) return int(i);
    }
    return -1;
}

CMainWz3* Cwz3Dlg::ShownSession() const {
    const int index = ShownIndex();
    return index >= 0 ? accounts_[size_t(index)].get() : nullptr;
}

void Cwz3Dlg::ShowAccount(int index) {
    // An index out of range is ignored.
    if (index < 0 || index >= int(accounts_.size())) return;
    CMainWz3* session = accounts_[size_t(index)].get();
    // Changes still on their way from the account shown so far are dropped
    // from here on.
    shownSessionId_ = session->SessionId();
    app_.ShowAccount(index);
    if (tabs_->currentIndex() != index) {
        // Blocked so moving the tab by code does not report a user selection.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(index);
    }
    pages_->ShowAccount(AccountOf(session));
    UpdateLoginCaption();
}

void Cwz3Dlg::MoveSelectedAccountToFront() {
    const int selected = tabs_->currentIndex();
    // 0 is already at the front and -1 means no tab, so neither moves.
    if (selected <= 0) return;
    app_.MoveAccountToFront(selected);
    // The moved account is now at index 0, which is shown after the tabs are rebuilt.
    SyncAccounts();
    ShowAccount(0);
}

void Cwz3Dlg::SwitchCaptions() {
    characterCaptions_ = !characterCaptions_;
    RewriteCaptions();
}

// ---- The account buttons

bool Cwz3Dlg::PeerReady() {
    BridgeServer* bridge = app_.Bridge();
    // A missing bridge is treated like a peer that is not connected.
    if (!bridge || !bridge->peerConnected()) {
        Notice(kNoticeCaption, kCodecPeerNotConnected);
        return false;
    }
    if (app_.ResourceUpdatePending()) {
        Notice(kNoticeCaption, kResourceUpdatePendingNotice);
        return false;
    }
    return true;
}

void Cwz3Dlg::LoginNewAccount() {
    if (!PeerReady()) return;
    // Built once and kept in a QPointer; if the dialog has been destroyed the pointer is null and
    // a new one is built.
    if (!captureDialog_) {
        LoginCaptureDialog::Actions actions;
        actions.capture = [this](const CaptureSource& source) { return CaptureLogins(source); };
        actions.importFile = [this] { ImportLoginFile(); };
        captureDialog_ = new LoginCaptureDialog(app_.BrowserPort(), std::move(actions), this);
    }
    captureDialog_->show();
    captureDialog_->raise();
}

LoginCaptureDialog* Cwz3Dlg::CaptureDialog() const {
    return captureDialog_;
}

bool Cwz3Dlg::CaptureLogins(const CaptureSource& source) {
    // The outcome may arrive after the window is gone; the guarded pointer then makes the callback
    // do nothing.
    QPointer<Cwz3Dlg> window(this);
    const CaptureStart start = app_.CaptureGameLogin(source, [window](const CaptureOutcome& outcome) {
        if (window) window->LoginsCaptured(outcome);
    });
    // A capture that did not start leaves the button enabled.
    if (start != CaptureStart::Started) return false;
    // One capture at a time; the outcome enables the button again.
    if (QWidget* button = controls_[kLoginNewId]) button->setEnabled(false);
    return true;
}

void Cwz3Dlg::LoginsCaptured(const CaptureOutcome& outcome) {
    // Re-enabled first, whatever the outcome holds.
    if (QWidget* button = controls_[kLoginNewId]) button->setEnabled(true);
    SyncAccounts();
    if (!outcome.accounts.empty()) ShowAccount(outcome.accounts.back().index);
    std::set<int> asked;
    // Each newly added account is shown before its question so the user sees which one is meant;
    // updated accounts and repeated places are skipped.
    for (const LoginRecordAdded& added : outcome.accounts) {
        const std::shared_ptr<CMainWz3> session = app_.Account(size_t(added.index));
        if (!added.added || !session || !asked.insert(added.index).second) continue;
        ShowAccount(added.index);
        AskToKeepLoginKey(*session);
    }
    // After the questions the last captured account is shown again, as before them.
    if (!outcome.accounts.empty()) ShowAccount(outcome.accounts.back().index);
    if (captureDialog_) captureDialog_->ShowOutcome(outcome);
}

void Cwz3Dlg::ImportLoginFile() {
    if (!PeerReady() || !services_.chooseLoginFile) return;
    const std::filesystem::path file = services_.chooseLoginFile();
    // An empty path means the user chose no file.
    if (file.empty()) return;
    const LoginRecordRead read = ReadLoginRecordFile(file);
    if (!read.error.empty()) {
        services_.messages->Notice(read.error);
        return;
    }
    const LoginRecordAdded added = app_.AddLoginRecord(read.info, false);
    SyncAccounts();
    ShowAccount(added.index);
    // Only an account that is logged out starts a login; one already logging in or logged in is
    // left alone.
    if (CMainWz3* session = ShownSession();
        session && session->LoginState() == LoginState::LoggedOut)
        session->StartLogin(0);
    // Only a new account is asked; renewing a stored one keeps its choice.
    if (CMainWz3* session = ShownSession(); added.added && session) AskToKeepLoginKey(*session);
}

void Cwz3Dlg::AskToKeepLoginKey(CMainWz3& session) {
    if (!services_.messages->Ask(kKeepKeyQuestion, kNoticeCaption)) return;
    // On yes the account keeps its key, and the status block is refreshed to match.
    session.SetSaveKey(true);
    session.RefreshStatusBlock();
}

std::vector<int> Cwz3Dlg::ImportStartupLogins(const AppOptions& options,
                                              const std::function<void(std::string_view)>& report) {
    // Kept to tell new accounts from stored ones; they are compared by the shared pointer.
    const std::vector<std::shared_ptr<CMainWz3>> before = app_.Accounts();
    const std::vector<int> imported = BeginStartupLogins(app_, options, report);
    SyncAccounts();
    if (imported.empty()) return imported;
    ShowAccount(imported.back());
    report("accounts after the imports: " + std::to_string(app_.AccountCount()));
    // --save-key keeps every key, so no question is asked.
    if (options.saveKey) return imported;
    // Each new account once, as a captured login asks; an account already
    // stored keeps its own choice.
    std::set<CMainWz3*> asked;
    for (const int place : imported) {
        const std::shared_ptr<CMainWz3> session = app_.Account(size_t(place));
        if (!session || std::find(before.begin(), before.end(), session) != before.end() ||
            !asked.insert(session.get()).second)
            continue;
        ShowAccount(place);
        AskToKeepLoginKey(*session);
    }
    ShowAccount(imported.back());
    return imported;
}

void Cwz3Dlg::LogInOrOut() {
    if (!PeerReady()) return;
    CMainWz3* session = ShownSession();
    if (!session) {
        services_.messages->Notice(kNoAccountToLogIn);
        return;
    }
    // The button is disabled for 200 ms, so a double click gives one login or logout.
    DisableFor(kLoginId, kLoginButtonsReenableMs);
    if (session->LoginState() == LoginState::LoggedOut) {
        app_.LogIn(ShownIndex());
    } else {
        session->RequestLogout();
    }
}

void Cwz3Dlg::StartAutomation() {
    if (!PeerReady()) return;
    CMainWz3* session = ShownSession();
    if (!session) {
        services_.messages->Notice(kNoAccountsForLoginAll);
        return;
    }
    // The state picks the branch: logged out starts a login; otherwise the start button waits and
    // automation starts only at LoggedIn or later.
    const LoginState state = session->LoginState();
    if (state == LoginState::LoggedOut) {
        // While this login starts, "全部登录挂机" waits.
        DisableFor(kLoginAllId, kLoginButtonsReenableMs);
        StartAccountLogin(*session, 0, true);
        return;
    }
    DisableFor(kStartId, kLoginButtonsReenableMs);
    if (state >= LoginState::LoggedIn) session->StartAutomation(true);
}

void Cwz3Dlg::LogInAll() {
    // Disabled for a full second while the application starts every login.
    DisableFor(kLoginAllId, kLoginAllReenableMs);
    app_.LogInAll();
}

void Cwz3Dlg::DeleteShownAccount() {
    const int index = ShownIndex();
    if (index < 0) return;
    if (!services_.messages->Ask(kDeleteQuestion, "警告")) return;
    // The shared pointer keeps the session alive after RemoveAccount so the pages and view can let
    // go of it below.
    const std::shared_ptr<CMainWz3> removed = accounts_[size_t(index)];
    app_.RemoveAccount(index);
    pages_->ForgetSession(removed.get());
    removed->SetView(nullptr);
    views_.erase(removed->SessionId());
    running_.erase(removed->SessionId());
    // Zero stops SyncAccounts from reselecting, and the Apply methods drop anything still coming
    // from the removed session.
    shownSessionId_ = 0;
    SyncAccounts();
    if (accounts_.empty()) {
        status_->clear();
        ShowGameDataLine();
        log_->clear();
        pages_->ShowAccount(ShownAccount{});
        UpdateLoginCaption();
        return;
    }
    // The next account takes the removed one's place, or the last when the last was removed:
    // deleting place 2 of 3 shows place 1.
    ShowAccount(std::min(index, int(accounts_.size()) - 1));
}

}  // namespace wz3

/*
 * Runs the main window over an AppController that owns the accounts. Construction wires the
 * timers, the page services and the application's wake-up; Initialise must follow, to start the
 * application, fill the tabs and pages, and add the tray, hot key and first pump. The
 * application's work runs only in PumpApplication, on the window's thread. A single-shot timer
 * re-arms the pump for the application's next deadline, capped at one second, and wake-ups queue
 * an extra pump. Session updates arrive through the AccountDisplay methods and are dropped unless
 * they come from shownSessionId_. Ending goes ConfirmExit, then ExitNow, then pumps until the
 * application reports Ended, then FinishExit.
 */
#include "gui/window/Cwz3Dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "gamedata/GameConfig.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/FeaturePages.h"
#include "gui/window/AccountTabs.h"
#include "gui/window/AppIcon.h"
#include "gui/window/GlobalHotKey.h"
#include "gui/window/NameDialog.h"
#include "gui/window/NoticeText.h"
#include "gui/window/ProgramTitle.h"
#include "protocol/Clock.h"
#include "session/AccountLog.h"
#include "session/CMainWz3.h"
#include "shell/app/AppController.h"

namespace wz3 {

namespace {

// The longest wait for the application's next timer: a clock that moves by
// hand (or a wake-up that went missing) is looked at again after this.
constexpr int64_t kLongestPumpWaitMs = 1000;

// Marks the status block's line that is the window's own, not the account's.
constexpr int kWindowsOwnLine = Qt::UserRole;

// A log line, whole under the mouse as well.
QListWidgetItem* LogItem(const std::string& line) {
    // The tooltip repeats the text, so a line cut off by the list's width can still be read in
    // full.
    auto* item = new QListWidgetItem(ToQt(line));
    item->setToolTip(item->text());
    return item;
}

}  // namespace

Cwz3Dlg::Cwz3Dlg(AppController& app, WindowServices services, QWidget* parent)
    : QWidget(parent), app_(app), services_(std::move(services)) {
    WindowTimers::Handler handler = [this](int timerId) { OnWindowTimer(timerId); };
    // Either a factory from the services (as tests may give) or Qt's own timers; both deliver each
    // expiry to OnWindowTimer.
    timers_ = services_.timers ? services_.timers(handler) : MakeQtWindowTimers(handler);
    // services_.messages is dereferenced here, so the window needs a message-box service from the
    // start.
    namePrompt_ = std::make_unique<WindowNamePrompt>(this, *services_.messages);

    // These pages hold pointers into app_, which the window holds by reference and so must outlive
    // it.
    pageServices_.config = &app_.Config();
    pageServices_.messages = services_.messages;
    pageServices_.timers = services_.timers;
    pageServices_.traceEnabled = &app_.TraceSwitch();
    pageServices_.drift = &app_.Drift();
    // Reads gameData_ at each call, so pages see later state changes and not the value at
    // construction.
    pageServices_.gameData = [this] { return gameData_; };
    pageServices_.notify.load = [this] { return app_.Notifications().Settings(); };
    pageServices_.notify.save = [this](const NotifySettings& settings) {
        return app_.SaveNotifySettings(settings);
    };
    pageServices_.notify.test = [this](const NotifySettings& settings,
                                       std::function<void(std::string)> done) {
        app_.Notifications().SendTest(settings, std::move(done));
    };
    // Builds a fresh list from accounts_ on each call, in tab order.
    pageServices_.accounts = [this] {
        std::vector<ShownAccount> accounts;
        for (const auto& session : accounts_) accounts.push_back(AccountOf(session.get()));
        return accounts;
    };

    setWindowTitle(ToQt(WindowTitle()));
    setWindowIcon(AppIcon());
    BuildControls();

    pumpTimer_ = new QTimer(this);
    pumpTimer_->setSingleShot(true);
    connect(pumpTimer_, &QTimer::timeout, this, [this] { PumpApplication(); });
    // The wake handler only posts a pump to the window's event loop; the pump runs later on this
    // thread, never inside the caller.
    app_.SetWakeHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { PumpApplication(); }, Qt::QueuedConnection);
    });
}

Cwz3Dlg::~Cwz3Dlg() {
    namePrompt_->Close();
    // Cleared first, so a wake-up after destruction has no handler that points at this window.
    app_.SetWakeHandler({});
    // No session writes to this window once it goes.
    for (const auto& session : accounts_) session->SetView(nullptr);
}

void Cwz3Dlg::Initialise() {
    // Start comes first because SyncAccounts reads the accounts that the application loads when it
    // starts.
    app_.Start();
    SyncAccounts();
    pages_->CreatePages(services_.debugPage);
    pages_->SelectPage(0);
    const int shown = app_.DisplayedIndex();
    // A negative index means the application has no account to show, and the panels stay empty.
    if (shown >= 0) ShowAccount(shown);
    ShowGameDataLine();

    // The run-time line counts from here, not from construction.
    startTick_ = services_.clock->TickMs();
    BuildTray();
    hotKey_ = std::make_unique<GlobalHotKey>();
    // Register returning false falls back to an application-wide Ctrl+F6, which only fires while
    // the program has focus.
    if (!hotKey_->Register([this] { ToggleShown(); })) {
        // Without a key grab the hot key works while the program has the
        // keyboard; a hidden window also comes back when the program is
        // started again.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { ToggleShown(); });
    }

    // The first caption refresh comes after 10 ms; OnWindowTimer then re-arms it every 500 ms.
    timers_->SetTimer(kLoginCaptionTimer, kLoginCaptionFirstMs);
    timers_->SetTimer(kRunTimeTimer, kRunTimePeriodMs);
    // The first pump also arms pumpTimer_, which starts the loop.
    PumpApplication();
}

void Cwz3Dlg::BuildTray() {
    // Parented to the window, so it goes when the window does.
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    tray_->setToolTip(QStringLiteral("霁峦 - 辅助精灵"));
    auto* menu = new QMenu(this);
    menu->setTitle(QStringLiteral("托盘菜单"));
    connect(menu->addAction(QStringLiteral("显示窗口")), &QAction::triggered, this,
            [this] { BringForward(); });
    connect(menu->addAction(QStringLiteral("退出软件")), &QAction::triggered, this,
            [this] { ConfirmExit(); });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a double click brings the window forward; other activations fall through to
                // the context menu or nothing.
                if (reason == QSystemTrayIcon::DoubleClick) BringForward();
            });
    tray_->show();
}

// ---- The application loop

void Cwz3Dlg::PumpApplication() {
    // Pump must only run on the window's thread; a call from another thread is re-posted there.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { PumpApplication(); }, Qt::QueuedConnection);
        return;
    }
    // Pump returns the tick of the application's next timer, or kNoTimer.
    const int64_t next = app_.Pump();
    // Checked right after each pump, so the pump that ExitNow runs (or a later one) reaches
    // FinishExit as soon as the application ends.
    if (app_.Ended()) {
        FinishExit();
        return;
    }
    // The application tells of the load's end on its own thread, this one.
    if (app_.Config().Loaded()) {
        ShowGameDataState(GameDataState::Loaded);
    } else if (app_.GameDataMissing()) {
        ShowGameDataState(GameDataState::Missing);
    }
    if (next == AppController::kNoTimer) {
        // With no timer pending the loop still wakes once a second.
        pumpTimer_->start(int(kLongestPumpWaitMs));
        return;
    }
    // Example: next due at tick 5300 with now 5000 waits 300 ms; a deadline already past waits 0;
    // one 10 s away waits 1000.
    const int64_t wait =
        std::clamp<int64_t>(next - services_.clock->TickMs(), 0, kLongestPumpWaitMs);
    pumpTimer_->start(int(wait));
}

void Cwz3Dlg::Notice(std::string_view caption, std::string_view text) {
    if (QThread::currentThread() != thread()) {
        // The views are copied into owned strings because the caller's buffers may be gone when
        // the queued call runs.
        QMetaObject::invokeMethod(
            this, [this, c = std::string(caption), t = std::string(text)] { Notice(c, t); },
            Qt::QueuedConnection);
        return;
    }
    services_.messages->Show(text, caption);
}

void Cwz3Dlg::Report(std::string_view text) {
    // Queued even from the window's own thread, so the line lands after the current event
    // finishes.
    QMetaObject::invokeMethod(
        this, [this, line = std::string(text)] { notices_->append(ToQt(NoticeText(line))); },
        Qt::QueuedConnection);
}

void Cwz3Dlg::AddMainLogLine(std::string_view text) {
    // Unlike ApplyLogLine, this is not filtered by the shown session and gets no tooltip.
    QMetaObject::invokeMethod(
        this, [this, t = std::string(text)] { log_->insertItem(0, ToQt(t)); },
        Qt::QueuedConnection);
}

void Cwz3Dlg::ShowAnnouncement(std::string_view text) {
    QMetaObject::invokeMethod(
        this, [this, t = std::string(text)] { notices_->setPlainText(ToQt(t)); },
        Qt::QueuedConnection);
}

// ---- Window timers

void Cwz3Dlg::OnWindowTimer(int timerId) {
    // Ids 1 and 3 are the window's own timers; ids above 1000 are the control ids that DisableFor
    // armed.
    if (timerId == kLoginCaptionTimer) {
        UpdateLoginCaption();
        // Re-armed with the steady 500 ms period after the 10 ms first shot.
        timers_->SetTimer(kLoginCaptionTimer, kLoginCaptionPeriodMs);
    } else if (timerId == kRunTimeTimer) {
        // Elapsed milliseconds since Initialise recorded startTick_.
        runTime_->setText(ToQt(RunTimeText(services_.clock->TickMs() - startTick_)));
    } else if (timerId > 1000) {
        // Killed first so a control's timer fires once: the control comes back enabled and stays
        // so.
        timers_->KillTimer(timerId);
        if (QWidget* control = Control(timerId)) control->setEnabled(true);
    }
}

void Cwz3Dlg::UpdateLoginCaption() {
    CMainWz3* session = ShownSession();
    const QString caption = session && session->LoginState() != LoginState::LoggedOut
                                ? QStringLiteral("退出登录")
                                : QStringLiteral("登录帐号");
    // Runs every 500 ms; the text is replaced only when the login state has changed it.
    if (loginButton_->text() != caption) loginButton_->setText(caption);
}

void Cwz3Dlg::DisableFor(int controlId, int ms) {
    // An id with no registered control still arms its timer, which then only kills itself.
    if (QWidget* control = Control(controlId)) control->setEnabled(false);
    timers_->SetTimer(controlId, ms);
}

// ---- What the shown account draws

void Cwz3Dlg::ApplyStatusLine(uint32_t sessionId, int line, const std::string& text) {
    // Drops lines from any session other than the shown one, and any index outside the current
    // list.
    if (sessionId != shownSessionId_ || line < 0 || line >= status_->count()) return;
    status_->item(line)->setText(ToQt(text));
}

void Cwz3Dlg::ApplyStatusBlock(uint32_t sessionId,
                               const std::array<std::string, kStatusLineCount>& lines) {
    if (sessionId != shownSessionId_) return;
    // clear also removes the window's own line, so ShowGameDataLine adds it back after the
    // account's lines.
    status_->clear();
    for (const std::string& line : lines) status_->addItem(ToQt(line));
    ShowGameDataLine();
}

void Cwz3Dlg::ShowGameDataState(GameDataState state) {
    // Called from the loading thread as well; the work is re-posted to the window's thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, state] { ShowGameDataState(state); }, Qt::QueuedConnection);
        return;
    }
    // The same state twice returns here, so the notice and the log lines below are written once
    // per change.
    if (state == gameData_) return;
    gameData_ = state;
    ShowGameDataLine();
    const QString missing = ToQt(GameDataMissingNotice(app_.DataDir()));
    gameDataBanner_->setText(missing);
    // The banner text is always set, but it shows only while the data is missing.
    gameDataBanner_->setVisible(state == GameDataState::Missing);
    if (state == GameDataState::Missing) {
        notices_->append(missing);
        // Only accounts known now get the line here; SyncAccounts writes it for any account that
        // gets a view later.
        for (const auto& session : accounts_) LogGameDataMissing(*session);
    }
    // Showing the same account again makes the active page fill again with the new data state.
    pages_->ShowAccount(pages_->Shown());
}

void Cwz3Dlg::ShowGameDataLine() {
    // The window's line follows the account's lines, or stands alone while
    // no account is shown.
    for (int i = status_->count() - 1; i >= 0; --i) {
        if (status_->item(i)->data(kWindowsOwnLine).toBool()) delete status_->takeItem(i);
    }
    // The line shows while the data is Loading or Missing, and goes once it is Loaded.
    if (gameData_ != GameDataState::Loaded) {
        auto* line = new QListWidgetItem(ToQt(GameDataStatusLine(gameData_)), status_);
        line->setData(kWindowsOwnLine, true);
        line->setForeground(QColor(180, 0, 0));
    }
    FitStatusHeight();
}

void Cwz3Dlg::LogGameDataMissing(CMainWz3& session) {
    session.AddLog("【没有载入游戏数据：副本、任务、武将和技能的名字无法显示，见窗口上方的提示】");
}

void Cwz3Dlg::ApplyLog(uint32_t sessionId, const std::vector<std::string>& newestFirst) {
    if (sessionId != shownSessionId_) return;
    log_->clear();
    // Row 0 is the newest line, matching ApplyLogLine's inserts at the top.
    for (const std::string& line : newestFirst) log_->addItem(LogItem(line));
}

void Cwz3Dlg::ApplyLogLine(uint32_t sessionId, const std::string& line) {
    if (sessionId != shownSessionId_) return;
    log_->insertItem(0, LogItem(line));
    // The account keeps its newest lines only, and so does the list: a window
    // that runs for weeks holds no more lines than the account does.
    if (size_t(log_->count()) > AccountLog::kMaxLines) {
        for (size_t i = 0; i < AccountLog::kLinesDropped; ++i)
            delete log_->takeItem(log_->count() - 1);
    }
}

void Cwz3Dlg::ApplyLogSwitches(uint32_t sessionId, bool saveKey, bool saveLog) {
    if (sessionId != shownSessionId_) return;
    saveKey_->setChecked(saveKey);
    saveLog_->setChecked(saveLog);
}

void Cwz3Dlg::SetRunningMark(uint32_t sessionId, bool running) {
    // Queued, so running_ is only touched on the window's thread whatever thread reports the
    // change.
    QMetaObject::invokeMethod(
        this,
        [this, sessionId, running] {
            if (running) {
                running_.insert(sessionId);
            } else {
                running_.erase(sessionId);
            }
            RewriteCaptions();
        },
        Qt::QueuedConnection);
}

// ---- The log list's menu

std::unique_ptr<QMenu> Cwz3Dlg::LogMenu(const QPoint& pos) {
    // An empty log gets no menu at all.
    if (log_->count() == 0) return nullptr;
    // A right click on a line makes that line the current one before the menu opens.
    if (QListWidgetItem* line = log_->itemAt(pos)) log_->setCurrentItem(line);
    auto menu = std::make_unique<QMenu>(this);
    menu->setTitle(QStringLiteral("日志右键菜单"));
    connect(menu->addAction(QStringLiteral("清空日志")), &QAction::triggered, this,
            [this] { ClearShownLog(); });
    connect(menu->addAction(QStringLiteral("清空所有帐号的日志")), &QAction::triggered, this,
            [this] { ClearAllLogs(); });
    return menu;
}

void Cwz3Dlg::ClearShownLog() {
    if (CMainWz3* session = ShownSession()) session->ClearLog();
}

void Cwz3Dlg::ClearAllLogs() {
    std::vector<CMainWz3*> sessions;
    for (const auto& session : accounts_) sessions.push_back(session.get());
    // The qualified name reaches the free function; unqualified, it would call this member again.
    wz3::ClearAllLogs(sessions);
}

// ---- Showing, hiding and ending

void Cwz3Dlg::ConfirmExit() {
    // Once an exit has started, further close requests and tray exits do nothing.
    if (exiting_) return;
    if (!services_.messages->Ask(kExitQuestion, WindowTitle())) return;
    ExitNow();
}

void Cwz3Dlg::ExitNow() {
    if (exiting_) return;
    // Set before anything else so a second ExitNow or ConfirmExit during the exit returns at once.
    exiting_ = true;
    namePrompt_->Close();
    app_.Exit();
    // Pumps at once so that an exit that completes immediately finishes now; otherwise later pumps
    // reach FinishExit.
    PumpApplication();
}

void Cwz3Dlg::FinishExit() {
    // Stopping the pump timer ends the loop; timers and hot key are released before quit ends the
    // program.
    pumpTimer_->stop();
    timers_->KillTimer(kLoginCaptionTimer);
    timers_->KillTimer(kRunTimeTimer);
    if (tray_) tray_->hide();
    if (hotKey_) hotKey_->Unregister();
    if (services_.quit) services_.quit();
}

void Cwz3Dlg::ToggleShown() {
    // windowShown_ changes only here; a minimise hides the window without touching it.
    if (windowShown_) {
        windowShown_ = false;
        if (tray_) tray_->hide();
        hide();
    } else {
        windowShown_ = true;
        if (tray_) tray_->show();
        BringForward();
    }
}

void Cwz3Dlg::BringForward() {
    // A window that is shown and not minimised keeps its size and place; otherwise it comes back
    // maximised.
    if (isMinimized() || !isVisible()) showMaximized();
    raise();
    activateWindow();
}

void Cwz3Dlg::closeEvent(QCloseEvent* event) {
    // The window stays until the exit is confirmed and the store is saved.
    if (app_.Ended()) {
        event->accept();
        return;
    }
    event->ignore();
    ConfirmExit();
}

void Cwz3Dlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The hide is posted to run after the state change has been handled, not inside it.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Minimised: only the tray icon stays.
        QMetaObject::invokeMethod(
            this, [this] { hide(); }, Qt::QueuedConnection);
    }
}

void Cwz3Dlg::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed here and never reaches the base handler.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace wz3

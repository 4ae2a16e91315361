#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/common/GameData.h"
#include "gui/common/WindowTimers.h"
#include "gui/pages/ShownAccount.h"
#include "gui/window/SessionViewRelay.h"
#include "session/login/CharacterNamePrompt.h"
#include "shell/app/AppOptions.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QSystemTrayIcon;
class QTextBrowser;
class QTimer;

namespace wz3 {

class AccountTabs;
class AppController;
class CMainWz3;
class Clock;
class FeaturePages;
class GlobalHotKey;
class LoginCaptureDialog;
class MessageBoxes;
struct CaptureOutcome;
struct CaptureSource;
class WindowNamePrompt;

// What the main window is given besides the application.
struct WindowServices {
    MessageBoxes* messages = nullptr;
    // The clock of the application (the run-time line, the application's timers).
    Clock* clock = nullptr;
    // The window's and the pages' timers; empty: Qt's.
    WindowTimerFactory timers;
    // The debug page joins the pages (--debug).
    bool debugPage = false;
    // "从登录信息文件导入..." of "登录新帐号": the login record file to
    // import, or an empty path.
    std::function<std::filesystem::path()> chooseLoginFile;
    // The program ends (the exit has saved the store).
    std::function<void()> quit;
};

// The main window: the account tabs, the status block and log of the shown
// account, the account buttons, the feature pages, the tray icon and the
// hide/show hot key, over the application that owns the accounts.
class Cwz3Dlg final : public QWidget, public AccountDisplay, public RunningMarks {
    Q_OBJECT

  public:
    // Control ids of the window (a button that disables itself arms the
    // window timer of its id).
    static constexpr int kLoginNewId = 1030;
    static constexpr int kLoginId = 1031;
    static constexpr int kStartId = 1032;
    static constexpr int kLoginAllId = 1034;
    static constexpr int kDeleteId = 1035;
    static constexpr int kSwitchCaptionsId = 1036;
    static constexpr int kSaveKeyId = 1147;
    static constexpr int kSaveLogId = 1148;
    // Window timers.
    static constexpr int kLoginCaptionTimer = 1;
    static constexpr int kRunTimeTimer = 3;
    static constexpr int kLoginCaptionFirstMs = 10;
    static constexpr int kLoginCaptionPeriodMs = 500;
    static constexpr int kRunTimePeriodMs = 1000;
    static constexpr int kLoginButtonsReenableMs = 200;
    static constexpr int kLoginAllReenableMs = 1000;

    Cwz3Dlg(AppController& app, WindowServices services, QWidget* parent = nullptr);
    ~Cwz3Dlg() override;

    // Initialisation once the window exists: the application starts (the
    // store loads), the account tabs, the pages, the tray icon and the hot
    // key, and the window's timers.
    void Initialise();

    // ---- The account tabs
    // Takes the application's account array into the tabs (after accounts
    // were added elsewhere) and gives every session its view.
    void SyncAccounts();
    // The user selects tab `index`.
    void ShowAccount(int index);
    // Right click on the tabs: the selected account moves to the front.
    void MoveSelectedAccountToFront();
    // "切换显示".
    void SwitchCaptions();
    // The login records of the command line (--import-login) become accounts
    // as in the headless loop, and they or all accounts log in once the
    // codec peer connects; the window then shows the last one imported,
    // asks for each new account whether to keep its login key (unless
    // --save-key keeps them all) and reports how many accounts there are.
    // `report` takes the program's lines. Returns the imported accounts'
    // places.
    std::vector<int> ImportStartupLogins(const AppOptions& options,
                                         const std::function<void(std::string_view)>& report);

    // ---- The account buttons
    // "登录新帐号": the capture's dialog, where the user chooses where the
    // game pages are read from.
    void LoginNewAccount();
    // The dialog's "开始读取": the pages of `source` are read off the
    // window's thread, button 1030 waits; the accounts found come in
    // through LoginsCaptured. False when no capture started.
    bool CaptureLogins(const CaptureSource& source);
    // The dialog's "从登录信息文件导入...": a login record file becomes an
    // account (or renews the stored one) and logs in.
    void ImportLoginFile();
    // The dialog, once opened.
    LoginCaptureDialog* CaptureDialog() const;
    void LogInOrOut();          // "登录帐号" / "退出登录"
    void StartAutomation();     // "启动挂机"
    void LogInAll();            // "全部登录挂机"
    void DeleteShownAccount();  // "删除当前帐号"

    // ---- The log list's menu
    void ClearShownLog();  // "清空日志"
    void ClearAllLogs();   // "清空所有帐号的日志"

    // ---- The system menu
    // "关于 wz3(&A)...": the About box.
    void ShowAbout();

    // ---- Showing, hiding and ending
    void ConfirmExit();
    // The exit without the question (SIGINT and SIGTERM): every logged-in
    // account disconnects, the store is saved and the program ends.
    void ExitNow();
    // The hot key: hides the window and the tray icon, or brings both back.
    void ToggleShown();
    // The tray icon's double click and "显示窗口"; a second start of the program.
    void BringForward();
    bool WindowShown() const { return windowShown_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }

    // ---- The application
    // A message box of the application (from any thread).
    void Notice(std::string_view caption, std::string_view text);
    // A line of the program's own for the notice box (from any thread), in
    // the window's words.
    void Report(std::string_view text);
    // The game data has loaded or is found missing (from any thread): the
    // status block says so in a line of its own, every account's log says
    // when it is missing, and the active page fills again.
    void ShowGameDataState(GameDataState state);
    GameDataState GameData() const { return gameData_; }
    // A line at the top of the log list while no account is shown (from any
    // thread).
    void AddMainLogLine(std::string_view text);
    // The maker's announcement in the notice box, in place of what it showed
    // (from any thread).
    void ShowAnnouncement(std::string_view text);
    // Runs the application's work and timers; from its wake-ups.
    void PumpApplication();

    void OnWindowTimer(int timerId);
    WindowTimers& Timers() { return *timers_; }
    WindowNamePrompt& NamePrompt() { return *namePrompt_; }

    // ---- Parts, for tests
    QWidget* Control(int controlId) const;
    AccountTabs* Tabs() const { return tabs_; }
    QListWidget* StatusList() const { return status_; }
    QListWidget* LogList() const { return log_; }
    // Divides the account panel from the pages, and the log from the notice box.
    QSplitter* PanelSplitter() const { return panels_; }
    QSplitter* LogSplitter() const { return logSplitter_; }
    // The page list beside the feature pages: one caption per page.
    QListWidget* PageList() const { return pageList_; }
    QMenu* SystemMenu() const { return systemMenu_; }
    // What the window says across its top while the game data is missing.
    QLabel* GameDataBanner() const { return gameDataBanner_; }
    QLabel* RunTimeLine() const { return runTime_; }
    QTextBrowser* NoticeBox() const { return notices_; }
    FeaturePages* Pages() const { return pages_; }
    // The log list's menu at `pos` (in the list's coordinates); null when the
    // list has no lines.
    std::unique_ptr<class QMenu> LogMenu(const QPoint& pos);
    CMainWz3* ShownSession() const;

    // ---- AccountDisplay
    void ApplyStatusLine(uint32_t sessionId, int line, const std::string& text) override;
    void ApplyStatusBlock(uint32_t sessionId,
                          const std::array<std::string, kStatusLineCount>& lines) override;
    void ApplyLog(uint32_t sessionId, const std::vector<std::string>& newestFirst) override;
    void ApplyLogLine(uint32_t sessionId, const std::string& line) override;
    void ApplyLogSwitches(uint32_t sessionId, bool saveKey, bool saveLog) override;

    // ---- RunningMarks
    void SetRunningMark(uint32_t sessionId, bool running) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    QWidget* BuildAccountPanel();
    QWidget* BuildPagePanel();
    QMenuBar* BuildMenuBar();
    // The status block's height: its eight lines, and a line of the window's own.
    void FitStatusHeight();
    // The status block's own line for the game data, after the account's lines.
    void ShowGameDataLine();
    // "【没有载入游戏数据...】" in an account's log.
    static void LogGameDataMissing(CMainWz3& session);
    void BuildTray();
    void RewriteCaptions();
    std::string TabCaption(CMainWz3& session) const;
    int ShownIndex() const;
    // The codec peer is connected and no resource update is pending; else
    // the notice says which is missing.
    bool PeerReady();
    void DisableFor(int controlId, int ms);
    void RegisterControl(int controlId, QWidget* control);
    void UpdateLoginCaption();
    // "是否保存该帐号的登录key？": a new account keeps its key on yes.
    void AskToKeepLoginKey(CMainWz3& session);
    // A capture has added or updated its accounts: their tabs, the last one
    // shown, the key question once for each new account.
    void LoginsCaptured(const CaptureOutcome& outcome);
    void FinishExit();

    AppController& app_;
    WindowServices services_;
    PageServices pageServices_;
    std::unique_ptr<WindowTimers> timers_;
    std::unique_ptr<WindowNamePrompt> namePrompt_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::map<int, QWidget*> controls_;

    AccountTabs* tabs_ = nullptr;
    QListWidget* status_ = nullptr;
    QListWidget* log_ = nullptr;
    QCheckBox* saveKey_ = nullptr;
    QCheckBox* saveLog_ = nullptr;
    QTextBrowser* notices_ = nullptr;
    QLabel* runTime_ = nullptr;
    QPushButton* loginButton_ = nullptr;
    FeaturePages* pages_ = nullptr;
    QListWidget* pageList_ = nullptr;
    QSplitter* panels_ = nullptr;
    QSplitter* logSplitter_ = nullptr;
    QMenu* systemMenu_ = nullptr;
    QLabel* gameDataBanner_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer* pumpTimer_ = nullptr;
    QPointer<LoginCaptureDialog> captureDialog_;

    // The application's accounts in tab order, and each one's view.
    std::vector<std::shared_ptr<CMainWz3>> accounts_;
    std::map<uint32_t, std::unique_ptr<SessionViewRelay>> views_;
    std::set<uint32_t> running_;
    uint32_t shownSessionId_ = 0;
    bool characterCaptions_ = false;
    bool windowShown_ = true;
    GameDataState gameData_ = GameDataState::Loading;
    bool exiting_ = false;
    int64_t startTick_ = 0;
};

}  // namespace wz3

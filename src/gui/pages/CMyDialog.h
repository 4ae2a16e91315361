#pragma once

#include <QWidget>

#include <json/value.h>

#include <functional>
#include <map>
#include <memory>

#include "gui/common/WindowTimers.h"
#include "gui/pages/ShownAccount.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace wz3 {

class SettingsForm;

// The base of every feature page: a child of the main window's page tabs that
// shows one account at a time. It keeps the page's account, runs the 100 ms
// refresh timer while the page is the active one, gives the pages the save
// pattern of "保存设置" (write the page's keys, then the button stays disabled
// for 500 ms), and swallows the Escape key so that it never closes anything.
class CMyDialog : public QWidget {
    Q_OBJECT

  public:
    // The refresh timer's id and period, and the common save button's id.
    static constexpr int kRefreshTimerId = 1;
    static constexpr int kRefreshPeriodMs = 100;
    static constexpr int kSaveButtonId = 1086;
    static constexpr int kSaveReenableMs = 500;

    CMyDialog(const PageServices& services, QWidget* parent = nullptr);
    ~CMyDialog() override;

    // True while this page is the one shown in the page tabs.
    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }

    // Remembers the account, starts the refresh timer and fills the page from
    // the account's cached data, the game configuration and its settings.
    void ShowSession(const ShownAccount& account);
    const ShownAccount& Account() const { return account_; }
    // The shown account's activity group of type T; null without one.
    template <typename T>
    T* FindActivity() const {
        return account_.FindActivity<T>();
    }
    // The account is being deleted: the page lets go of it without showing
    // anything else (it shows the next account when it is next selected).
    void ForgetAccount(const CMainWz3* session);
    // How many times ShowSession ran (the window shows only the active page).
    int ShowSessionCount() const { return showSessionCount_; }

    // The window timer handler: the refresh timer, and any id above 1000
    // enables the control of that id again.
    void OnWindowTimer(int timerId);
    WindowTimers& Timers() { return *timers_; }

    // A control by its id (buttons that disable themselves are found so).
    QWidget* Control(int controlId) const;
    // The check box or number field registered under `controlId`.
    QCheckBox* CheckBox(int controlId) const;
    QSpinBox* SpinBox(int controlId) const;

  protected:
    // Fills the page from `Account()`; it may be empty (no account shown).
    virtual void FillPage() {}
    // Updates what follows the session's live state (every 100 ms while active).
    virtual void RefreshLive() {}
    // Whether the page's controls may be saved as they stand; a page that
    // refuses says why in a message box, and nothing is written.
    virtual bool AcceptSettings() { return true; }
    // Reads the page's settings into the form (the save button).
    virtual void ReadSettings(SettingsForm&) {}
    // After the settings were written into the shown account's document.
    virtual void AfterSave() {}

    // Where the game data stands: lists that need it say why they are empty.
    GameDataState GameData() const;

    // Runs `use` on the shown account's document under its lock (the pump
    // changes it meanwhile otherwise); false when no account is shown.
    bool WithDocument(const std::function<void(Json::Value&)>& use) const;

    void RegisterControl(int controlId, QWidget* control);
    // "保存设置" (id 1086), wired to the save pattern.
    QPushButton* MakeSaveButton();
    // A button that starts work disables itself for `ms`; the window timer
    // of its id enables it again.
    void DisableFor(int controlId, int ms);
    void SaveSettings();

    void keyPressEvent(QKeyEvent* event) override;

    const PageServices& services_;

  private:
    ShownAccount account_;
    bool active_ = false;
    int showSessionCount_ = 0;
    std::unique_ptr<WindowTimers> timers_;
    std::map<int, QWidget*> controls_;
};

}  // namespace wz3

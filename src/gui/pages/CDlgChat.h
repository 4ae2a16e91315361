// The chat page ("聊天", settings groups "chat" and the chat keys of "YFDG").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "聊天": the shown account's chat log of every channel, live; sending on a
// channel with the texts sent before offered again, a private message to the
// friend chosen on the left; the text the account says in team rooms and
// how many log entries it keeps. Every text of the log is shown as plain
// text, exactly as it came.
class CDlgChat final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kFriendListId = 1001;
    static constexpr int kLogListId = 1002;
    static constexpr int kChannelId = 1003;
    static constexpr int kTextId = 1004;
    static constexpr int kSendId = 1005;
    static constexpr int kClearSentId = 1006;
    static constexpr int kAutoSendId = 1007;
    static constexpr int kRoomTextId = 1008;
    static constexpr int kMaxCountId = 1009;
    // The log follows the account every 300 ms (every third refresh).
    static constexpr int kLogRefreshEvery = 3;

    explicit CDlgChat(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* FriendList() const { return friends_; }
    QTreeWidget* LogList() const { return log_; }
    QComboBox* Channel() const { return channel_; }
    QComboBox* Text() const { return text_; }
    QSpinBox* MaxCount() const { return maxCount_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillLog();
    void FillSentTexts();
    void Send();
    void ClearSent();

    QTreeWidget* friends_;
    QTreeWidget* log_;
    QComboBox* channel_;
    QComboBox* text_;
    QCheckBox* autoSend_;
    QLineEdit* roomText_;
    QSpinBox* maxCount_;
    int savedMaxCount_ = 0;
    int refreshes_ = 0;
    Json::Value shownLog_;
};

}  // namespace wz3

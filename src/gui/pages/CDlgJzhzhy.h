// The team battles page ("结义/斩将", settings group "jzhzhy").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "结义/斩将": creating sworn and general-slaying rooms (the minute after the
// hour, the password, the stage, the announcement), who is invited and whose
// invitations are accepted (from the friend list), what happens once the
// rewards are used up, the lineup for these battles, and the live room: its
// kind, the account's role, its members and the rewards left.
class CDlgJzhzhy final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kPassId = 1048;
    static constexpr int kMinuteId = 1049;
    static constexpr int kRunId = 1106;
    static constexpr int kCreateId = 1113;
    static constexpr int kInvitationId = 1114;
    static constexpr int kCreate2Id = 1115;
    static constexpr int kInviteListId = 1116;
    static constexpr int kAcceptListId = 1117;
    static constexpr int kInviteAllId = 1118;
    static constexpr int kInvitation2Id = 1119;
    static constexpr int kAcceptAllId = 1120;
    static constexpr int kNum2Id = 1151;
    static constexpr int kStageId = 1152;
    static constexpr int kAnnounceId = 1153;
    static constexpr int kNoRewardId = 1154;
    static constexpr int kRefuseWithoutId = 1155;
    static constexpr int kCountsId = 1159;
    static constexpr int kSelectBuZhenId = 1254;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kKickAllId = 1281;
    static constexpr int kAgreeId = 1314;
    // The room's kind, the account's role and its members (live).
    static constexpr int kRoomId = 1160;
    static constexpr int kRoomMembersId = 1161;
    static constexpr int kRunPauseMs = 1000;
    static constexpr int kLatestMinute = 59;
    static constexpr int kMinuteAfterMistake = 50;

    explicit CDlgJzhzhy(const PageServices& services, QWidget* parent = nullptr);

    QSpinBox* Minute() const { return minute_; }
    QLineEdit* Password() const { return password_; }
    QComboBox* Stage() const { return stage_; }
    QTreeWidget* InviteList() const { return invite_; }
    QTreeWidget* AcceptList() const { return accept_; }
    QTreeWidget* RoomMembers() const { return roomMembers_; }
    QLabel* Counts() const { return counts_; }
    QLabel* Room() const { return room_; }
    QPushButton* RunButton() const { return run_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillFriends(const Json::Value& document);
    void FillStages(const Json::Value& document);
    void FillRoom();
    void CheckMinute();
    void Run();

    QSpinBox* minute_;
    QLineEdit* password_;
    QComboBox* stage_;
    QComboBox* formation_;
    QTreeWidget* invite_;
    QTreeWidget* accept_;
    QTreeWidget* roomMembers_;
    QLabel* counts_;
    QLabel* room_;
    QPushButton* run_;
    std::string shownRoom_;  // what the room list shows, to redraw only on change
};

}  // namespace wz3

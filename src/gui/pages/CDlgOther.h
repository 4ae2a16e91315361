// The other settings page ("其它", settings group "other"): reconnection, the
// daily rewards, the royal challenge, mystic realm and classic campaign, and
// copying settings.

#pragma once

#include <vector>

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace wz3 {

class OtherContests;
class NotifySettingsBox;

// "其它": the reconnection switches of the shown account, whether it joins the
// bridal chamber brawl (and stops after the bouts that still reward), the
// daily rewards it
// collects by itself (with the money tree's daily counts and the button that
// deletes all mail whose attachments are taken), the royal challenge, mystic
// realm and classic campaign (OtherContests), and the copy of all settings
// from one account to another.
class CDlgOther final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kSourceComboId = 1280;
    static constexpr int kTargetComboId = 1282;
    static constexpr int kCopyButtonId = 1257;
    static constexpr int kYaoCountId = 1501;
    static constexpr int kYaoCount2Id = 1502;
    static constexpr int kRemoveMailId = 1503;
    static constexpr int kRemoveMailDisabledMs = 2000;
    // The bridal chamber brawl's switches ("dndf"."auto", "dndf"."noR").
    static constexpr int kBrawlAutoId = 1171;
    static constexpr int kBrawlNoRewardId = 1172;
    // The reward switches: "other".<key> with its caption.
    struct RewardSwitch {
        const char* key;
        const char* caption;
    };
    static const RewardSwitch kRewardSwitches[];
    static const int kRewardSwitchCount;
    static constexpr int kNewestDisabledMs = 1000;

    explicit CDlgOther(const PageServices& services, QWidget* parent = nullptr);

    QCheckBox* ReConnect() const { return reConnect_; }
    QCheckBox* EnforceLogout() const { return enforceLogout_; }
    // The check box of a reward switch by its key; null for another key.
    QCheckBox* RewardSwitchBox(const char* key) const;
    QSpinBox* YaoCount() const { return yaoCount_; }
    QSpinBox* YaoCount2() const { return yaoCount2_; }
    // "删除所有邮件".
    void RemoveAllMail();
    QComboBox* SourceCombo() const { return source_; }
    QComboBox* TargetCombo() const { return target_; }
    OtherContests* Contests() const { return contests_; }
    // "确认复制".
    void CopyAccountSettings();
    // The program's notification settings; null when the window gave no
    // way to them.
    NotifySettingsBox* Notifications() const { return notify_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    QCheckBox* reConnect_;
    QCheckBox* enforceLogout_;
    std::vector<QCheckBox*> rewardSwitches_;
    QSpinBox* yaoCount_;
    QSpinBox* yaoCount2_;
    QComboBox* source_;
    QComboBox* target_;
    OtherContests* contests_;
    NotifySettingsBox* notify_ = nullptr;
};

}  // namespace wz3

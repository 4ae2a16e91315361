// The single-lane defence page ("一夫当关", settings group "YFDG").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "一夫当关": whether and from which hour the account plays the day's
// single-lane defence, on which stage, whether it skips the waves earlier
// runs cleared, when it heals, and which buffs it buys at the boss waves;
// live, the stage being played and where the account stands.
class CDlgYfdg final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kHourId = 1049;
    static constexpr int kStageId = 1152;
    static constexpr int kHealId = 1195;
    static constexpr int kHealBelowId = 1048;
    static constexpr int kSkipId = 1196;
    static constexpr int kBuffListId = 1216;
    static constexpr const char* kBadPercent = "血量百分比只能设置在1~99之间";

    explicit CDlgYfdg(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Stages() const { return stages_; }
    QTreeWidget* Buffs() const { return buffs_; }
    QLabel* Status() const { return status_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    bool AcceptSettings() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    QComboBox* stages_;
    QTreeWidget* buffs_;
    QLabel* status_;
};

}  // namespace wz3

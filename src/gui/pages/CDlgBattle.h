// The dungeon runs page ("副本", settings group "battle").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "副本": the dungeons open at the player's level, the ones ticked for the
// dungeon driver ("battle"."autoList") and its settings, and a run started by
// hand from the selected row.
class CDlgBattle final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kStartButtonId = 1094;
    static constexpr int kRunCountId = 1095;
    static constexpr int kStartReenableMs = 500;

    explicit CDlgBattle(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* DungeonList() const { return list_; }
    QPushButton* StartButton() const { return start_; }
    QSpinBox* RunCount() const { return runCount_; }
    QCheckBox* Auto() const { return auto_; }
    QSpinBox* StaminaAbove() const { return staminaAbove_; }
    // "开始" / "退出".
    void StartOrLeave();

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;
    void AfterSave() override;

  private:
    QTreeWidget* list_;
    QCheckBox* auto_;
    QCheckBox* newest_;
    QCheckBox* gameAuto_;
    QSpinBox* staminaAbove_;
    QSpinBox* runsPerStart_;
    QSpinBox* maxDefeat_;
    QSpinBox* runCount_;
    QPushButton* start_;
};

}  // namespace wz3

// The treasure page ("宝物", settings group "baowu").

#pragma once

#include <string>

#include "gui/pages/CMyDialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "宝物": the treasures of the game, the ticked ones decomposed at the start
// of each day ("baowu"."list"; upgraded ones are always kept), the treasures
// in the bag, and jar smashing: the stage ("选择阶段", "baowu"."type"), the
// number of smashes ("砸罐次数", "baowu"."count") and "开始砸罐",
// "开始砸罐(次数X10)", "停止砸罐".
class CDlgBaoWu final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kStartId = 1180;
    static constexpr int kStartTenId = 1181;
    static constexpr int kStopId = 1182;
    static constexpr int kDecomposeId = 1183;
    static constexpr int kButtonReenableMs = 500;
    static constexpr int kStages = 5;
    // The bag's list follows the treasures every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgBaoWu(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* TreasureKinds() const { return kinds_; }
    QTreeWidget* BagTreasures() const { return bag_; }
    QComboBox* Stage() const { return stage_; }
    QSpinBox* Count() const { return count_; }
    QLabel* State() const { return state_; }
    // The buttons: one jar per request (mode 1) or ten, stop, decompose now.
    void StartJars(int mode);
    void StopJars();
    void DecomposeNow();

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillBag();

    QTreeWidget* kinds_;
    QTreeWidget* bag_;
    QComboBox* stage_;
    QSpinBox* count_;
    QLabel* state_;
    // What the bag's list shows, to fill it again only when it changed.
    std::string shown_;
    int refreshes_ = 0;
};

}  // namespace wz3

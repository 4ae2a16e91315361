// The world conquest page ("征战天下"); it keeps no settings.

#pragma once

#include "gui/pages/CMyDialog.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "征战天下": the points of the game data's conquest maps; "开始挑战"
// challenges the selected point up to the count given, "停止挑战" stops the
// run; live: the challenges left and the cooldown.
class CDlgZztx final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kPointListId = 1080;
    static constexpr int kCountId = 1048;
    static constexpr int kStartId = 1094;
    static constexpr int kStopId = 1238;
    static constexpr int kStartDisabledMs = 1000;
    static constexpr int kDefaultCount = 10;

    explicit CDlgZztx(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* PointList() const { return points_; }
    QLabel* StateLine() const { return state_; }
    void StartSelected();
    void StopRun();

  protected:
    void FillPage() override;
    void RefreshLive() override;

  private:
    QTreeWidget* points_;
    QSpinBox* count_;
    QLabel* state_;
};

}  // namespace wz3

// The "闯关/跨服竞技" page: a box for each of its activities side by side.

#pragma once

#include "gui/pages/CMyDialog.h"

namespace wz3 {

class ChuangGuanGates;

// Hosts the pass-the-gates box; its save writes every box's settings.
class CDlgChuangGuan final : public CMyDialog {
    Q_OBJECT

  public:
    explicit CDlgChuangGuan(const PageServices& services, QWidget* parent = nullptr);

    ChuangGuanGates* Gates() const { return gates_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    ChuangGuanGates* gates_;
};

}  // namespace wz3

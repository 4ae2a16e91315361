// The "闯关/跨服竞技" page: the pass-the-gates box and the cross-server
// contest's box side by side.

#pragma once

#include "gui/pages/CMyDialog.h"

namespace wz3 {

class ChuangGuanArena;
class ChuangGuanGates;

// Hosts both boxes; its save writes every box's settings.
class CDlgChuangGuan final : public CMyDialog {
    Q_OBJECT

  public:
    explicit CDlgChuangGuan(const PageServices& services, QWidget* parent = nullptr);

    ChuangGuanGates* Gates() const { return gates_; }
    ChuangGuanArena* Arena() const { return arena_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    ChuangGuanGates* gates_;
    ChuangGuanArena* arena_;
    int refreshes_ = 0;
};

}  // namespace wz3

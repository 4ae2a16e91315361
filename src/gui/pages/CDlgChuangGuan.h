// The pass-the-gates and cross-server contest page ("闯关/跨服竞技").

#pragma once

#include "gui/pages/CMyDialog.h"

namespace wz3 {

class ChuangGuanArena;

// "闯关/跨服竞技": hosts the cross-server contest's box and saves its keys.
class CDlgChuangGuan final : public CMyDialog {
    Q_OBJECT

  public:
    explicit CDlgChuangGuan(const PageServices& services, QWidget* parent = nullptr);

    ChuangGuanArena* Arena() const { return arena_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    ChuangGuanArena* arena_;
    int refreshes_ = 0;
};

}  // namespace wz3

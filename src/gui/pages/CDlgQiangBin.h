// The troop-training page ("强兵", settings group "qiangbing").

#pragma once

#include "gui/pages/CMyDialog.h"

class QLabel;
class QTreeWidget;

namespace wz3 {

// "强兵": whether the account plays the wooden-ox card game while idle,
// which resources it collects, how many cards of one must show before a
// card is exchanged, and how many exchanges a hand gets; live, the
// exchanges of the current hand and the server's count.
class CDlgQiangBin final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kResourceListId = 1187;
    static constexpr int kLeastId = 1095;
    static constexpr int kMostId = 1193;

    explicit CDlgQiangBin(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* Resources() const { return resources_; }
    QLabel* Status() const { return status_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    QTreeWidget* resources_;
    QLabel* status_;
};

}  // namespace wz3

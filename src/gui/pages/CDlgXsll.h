// The corps page ("军团", settings group "xsll" and the corps keys of "other").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "军团": the daily donation and shop purchase, the beast cage (summon at an
// hour, the beast and its stars, joining the fight, the lineup for it, its
// live status line) and the distribution of the corps warehouse to members.
class CDlgXsll final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1101;
    static constexpr int kAtTimeId = 1102;
    static constexpr int kSelectId = 1103;
    static constexpr int kPosStarId = 1104;
    static constexpr int kCheck2Id = 1105;
    static constexpr int kCheckBuZhenId = 1106;
    static constexpr int kSelectBuZhenId = 1107;
    static constexpr int kSummonId = 1108;
    static constexpr int kSwitchFormationId = 1109;
    static constexpr int kDonateId = 1110;
    static constexpr int kDonateCountId = 1111;
    static constexpr int kBuyId = 1112;
    static constexpr int kBuyPosId = 1113;
    static constexpr int kWarehouseId = 1114;
    static constexpr int kMembersId = 1115;
    static constexpr int kQuantityId = 1116;
    static constexpr int kDistributeId = 1117;
    static constexpr int kCageStatusId = 1118;
    // Buttons that start work stay disabled this long.
    static constexpr int kButtonPauseMs = 2000;

    explicit CDlgXsll(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Choice(int controlId) const;
    QTreeWidget* WarehouseList() const { return warehouse_; }
    QTreeWidget* MemberList() const { return members_; }
    QLabel* CageStatus() const { return cageStatus_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillLists(const Json::Value& document);
    Json::Value TickedArticles() const;
    Json::Value TickedMembers() const;
    void Summon();
    void Distribute();
    void SwitchFormation();

    QTreeWidget* warehouse_;
    QTreeWidget* members_;
    QLabel* cageStatus_;
    QLabel* donated_;
};

}  // namespace wz3

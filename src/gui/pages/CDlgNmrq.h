// The world boss page ("南蛮入侵", settings group "nmrq").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "南蛮入侵": whether and how the account takes part in the evening siege
// (the finishing-blow thresholds in 万, the strongest-monster rule, learning
// the thresholds, the account that only keeps the list fresh, the lineup),
// and, live while the siege runs, its monster list and damage ranking.
class CDlgNmrq final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kOnlyUpdateHpId = 1185;
    static constexpr int kCheckHpId = 1082;
    static constexpr int kHpId = 1048;
    static constexpr int kBossHpId = 1107;
    static constexpr int kWolfRiderHpId = 1108;
    static constexpr int kCheckHp2Id = 1083;
    static constexpr int kHp2Id = 1049;
    static constexpr int kCheckHp3Id = 1137;
    static constexpr int kHp3Id = 1138;
    static constexpr int kAutoAiId = 1312;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kSelectBuZhenId = 1254;
    static constexpr int kMonsterListId = 1080;
    static constexpr int kDamageListId = 1079;
    // The lists follow the siege every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgNmrq(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* MonsterList() const { return monsters_; }
    QTreeWidget* DamageList() const { return damages_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillLists();

    QCheckBox* checkHp_;
    QCheckBox* checkHp3_;
    QComboBox* selectBuZhen_;
    QTreeWidget* monsters_;
    QTreeWidget* damages_;
    int refreshes_ = 0;
};

}  // namespace wz3

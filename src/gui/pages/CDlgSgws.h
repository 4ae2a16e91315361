// The unrivalled campaign page ("三国无双", settings group "sgws").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "三国无双": whether and from which hour the account fights the day's
// campaign, when it unleashes the skill, to which level it inspires with
// silver, and its lineup; live, the opponents the last status listed.
class CDlgSgws final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kHourId = 1048;
    static constexpr int kSoldiersFirstId = 1194;
    static constexpr int kUnleashId = 1195;
    static constexpr int kInspireId = 1196;
    static constexpr int kUnleashRulesId = 1197;
    static constexpr int kLevelId = 1049;
    static constexpr int kSoldiersLeftId = 1200;
    static constexpr int kCheckBuZhenId = 1255;
    static constexpr int kSelectBuZhenId = 1254;
    static constexpr int kOpponentListId = 1080;
    static constexpr const char* kErrorTitle = "设置错误";
    // The list follows the campaign every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;

    explicit CDlgSgws(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* OpponentList() const { return opponents_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    bool AcceptSettings() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillList();

    QComboBox* selectBuZhen_;
    QTreeWidget* opponents_;
    int refreshes_ = 0;
};

}  // namespace wz3

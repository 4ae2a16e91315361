// The tavern and formations page ("对酒/布阵", settings groups "duijiu" and "buzhen").

#pragma once

#include <json/value.h>

#include <array>
#include <vector>

#include "gui/pages/CMyDialog.h"
#include "gui/pages/FormationDraft.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace wz3 {

// "对酒/布阵": the tavern (level, drinks, one-click drinks) and the saved
// formations: six position drop-downs over the cached heroes, the main
// general's skill, the list of saved formations ("buzhen"."list") and the
// default one ("buzhen"."def"). Formation edits take effect with "保存设置".
class CDlgDuiJiu final : public CMyDialog {
    Q_OBJECT

  public:
    explicit CDlgDuiJiu(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* TavernLevel() const { return tavernLevel_; }
    QLineEdit* DrinkCount() const { return drinkCount_; }
    // Position drop-downs in grid order ("0,0" ... "2,1"); the last entry of
    // each is the empty one.
    QComboBox* Position(int index) const { return positions_[size_t(index)]; }
    QListWidget* Skills() const { return skills_; }
    QLineEdit* FormationName() const { return name_; }
    QListWidget* SavedList() const { return saved_; }
    QComboBox* DefaultFormation() const { return default_; }
    // The formations as they will be saved.
    const Json::Value& Formations() const { return formations_; }

    // "立即对酒" and "一键对酒(VIP4以上)".
    void Drink(bool oneClick);
    // "添加/修改布阵".
    void AddOrChangeFormation();
    // "删除选中的布阵".
    void DeleteSelectedFormation();
    // "立即切换布阵".
    void SwitchNow();
    // "立即切换技能".
    void SelectSkillNow();

  protected:
    void FillPage() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void OnTavernLevelChosen(int index);
    void OnPositionChosen(int position);
    void ShowSavedFormation(int row);
    void FillFormationLists();
    // The hero chosen at a position, null for the empty entry.
    const HeroChoice* Chosen(int position) const;
    void SetChosen(int position, const Json::Value& baseId);
    int PlayerLevel() const;

    QComboBox* tavernLevel_;
    QLineEdit* drinkCount_;
    std::array<QComboBox*, 6> positions_;
    QListWidget* skills_;
    // The main general's skills in the list (a line after them may say why
    // they show as ids).
    int skillCount_ = 0;
    QLineEdit* name_;
    QListWidget* saved_;
    QComboBox* default_;

    std::vector<HeroChoice> heroes_;
    Json::Value formations_;
    int savedTavernLevel_ = 0;
    bool filling_ = false;
};

}  // namespace wz3

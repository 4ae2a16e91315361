// The royal challenge, mystic realm and classic campaign controls of the page
// "其它" (settings group "other"), in a box of their own that the page hosts.

#pragma once

#include <QGroupBox>

#include "gui/pages/ShownAccount.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace wz3 {

class GameConfig;
class SettingsForm;

// "王权争霸/神秘之境/经典战役": whether the account challenges the royal
// champion and how often a day, whether it takes the royal tribute and
// worship, whether and on which level it hangs up in the mystic realm, and
// whether and on which campaign stage and point it hangs up; the button
// fights the newest campaign point by hand (or stops doing so). Live: the
// royal challenges made today and the newest point reached.
class OtherContests final : public QGroupBox {
    Q_OBJECT

  public:
    static constexpr int kRoyalId = 1601;
    static constexpr int kRoyalCountId = 1602;
    static constexpr int kTributeId = 1603;
    static constexpr int kMysticId = 1604;
    static constexpr int kMysticLevelId = 1605;
    static constexpr int kClassicId = 1154;
    static constexpr int kStageId = 1306;
    static constexpr int kPointId = 1307;
    static constexpr int kNewestId = 1310;
    // The mystic realm's levels the drop-down offers ("Smzj_lv" 0..4).
    static constexpr int kMysticLevels = 5;
    static constexpr int kMostRoyalChallenges = 999;

    OtherContests(const GameConfig* config, QWidget* parent = nullptr);

    // Fills the box from the account's settings and the game's campaigns.
    void ShowSession(const ShownAccount& account);
    // Follows the day's count and the newest point (the host page's refresh).
    void Refresh();
    // The box's keys for the host page's "保存设置".
    void ReadSettings(SettingsForm& form) const;
    // "手动开始/停止挑战最新战役100次".
    void FightNewest();

    QCheckBox* Royal() const { return royal_; }
    QSpinBox* RoyalCount() const { return royalCount_; }
    QCheckBox* Tribute() const { return tribute_; }
    QCheckBox* Mystic() const { return mystic_; }
    QComboBox* MysticLevel() const { return mysticLevel_; }
    QCheckBox* Classic() const { return classic_; }
    QComboBox* Stage() const { return stage_; }
    QComboBox* Point() const { return point_; }
    QPushButton* Newest() const { return newest_; }
    QLabel* StateLine() const { return state_; }

  private:
    void FillStages();
    void FillPoints();
    // Selects the entry whose item data is `id`; none when no entry has it.
    static void Choose(QComboBox& box, int64_t id);

    const GameConfig* config_;
    ShownAccount account_;
    QCheckBox* royal_;
    QSpinBox* royalCount_;
    QCheckBox* tribute_;
    QCheckBox* mystic_;
    QComboBox* mysticLevel_;
    QCheckBox* classic_;
    QComboBox* stage_;
    QComboBox* point_;
    QPushButton* newest_;
    QLabel* state_;
};

}  // namespace wz3

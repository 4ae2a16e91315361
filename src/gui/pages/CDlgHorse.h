// The mount and lucky house page ("坐骑/幸运满屋", settings group "xymw").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "坐骑/幸运满屋": the mount as the player data shows it, trainings with
// silver or whips started by hand, and the lucky house: whether the account
// turns its cards by itself and which cards it wants (none ticked: every
// card in turn), beside the cards of the last state the game sent.
class CDlgHorse final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kMountLineId = 1401;
    static constexpr int kWhipLineId = 1402;
    static constexpr int kCountId = 1403;
    static constexpr int kModeId = 1404;
    static constexpr int kTrainId = 1405;
    static constexpr int kLuckyAutoId = 1406;
    static constexpr int kCardListId = 1407;
    static constexpr int kFirstCard = 29;
    static constexpr int kLastCard = 40;
    // The button stays disabled this long after a start.
    static constexpr int kTrainDisabledMs = 1000;

    explicit CDlgHorse(const PageServices& services, QWidget* parent = nullptr);

    QLabel* MountLine() const { return mountLine_; }
    QLabel* WhipLine() const { return whipLine_; }
    QSpinBox* Count() const { return count_; }
    QComboBox* Mode() const { return mode_; }
    QCheckBox* LuckyAuto() const { return luckyAuto_; }
    QTreeWidget* Cards() const { return cards_; }
    // "开始培养".
    void StartTraining();

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillMount();
    void FillCards(const Json::Value& document);

    QLabel* mountLine_;
    QLabel* whipLine_;
    QSpinBox* count_;
    QComboBox* mode_;
    QCheckBox* luckyAuto_;
    QTreeWidget* cards_;
};

}  // namespace wz3

// The pass-the-gates box of the "闯关/跨服竞技" page (settings group "CG").

#pragma once

#include <QGroupBox>

#include <json/value.h>

#include <string_view>

class QCheckBox;
class QLabel;

namespace wz3 {

class GameConfig;
class SettingsForm;

// "闯关": whether the account rolls and works the board, rolls for its corps
// members, claims three-fold and gives up tavern or strengthening tasks; live,
// the day's rolls and the open pass-the-gates task.
class ChuangGuanGates final : public QGroupBox {
    Q_OBJECT

  public:
    explicit ChuangGuanGates(QWidget* parent = nullptr);

    // Shows the settings of an account's document (empty: the defaults).
    void ShowSession(const Json::Value& document);
    // Shows the board as the document has it now.
    void ShowBoard(const Json::Value& document, const GameConfig* config);
    // Writes the box's settings into the form of the page's save.
    void Save(SettingsForm& form) const;

    QCheckBox* Switch(std::string_view key) const;
    QLabel* Board() const { return board_; }

  private:
    QCheckBox* switches_[5];
    QLabel* board_;
};

}  // namespace wz3

// The cross-server contest's controls of the page "闯关/跨服竞技" (settings
// group "kfjz"), in a box of their own that the page hosts.

#pragma once

#include <QGroupBox>

#include "gui/pages/ShownAccount.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

class SettingsForm;

// "跨服竞技": whether and from which hour the account fights the contest,
// signing up, which opponents it prefers and in which order of groups it
// walks, the lineup; live: the remembered opponent list with its beaten
// opponents and the challenges left.
class ChuangGuanArena final : public QGroupBox {
    Q_OBJECT

  public:
    explicit ChuangGuanArena(QWidget* parent = nullptr);

    // Fills the box from the account's settings and its remembered list.
    void ShowSession(const ShownAccount& account);
    // Follows the remembered list (the host page's refresh).
    void Refresh();
    // The box's keys for the host page's "保存设置".
    void ReadSettings(SettingsForm& form) const;

    QCheckBox* Auto() const { return auto_; }
    QSpinBox* Hour() const { return hour_; }
    QCheckBox* PreferStronger() const { return ishigh_; }
    QCheckBox* SignUp() const { return baoping_; }
    QCheckBox* Backwards() const { return cba_; }
    QCheckBox* UseFormation() const { return checkBuZhen_; }
    QComboBox* Formation() const { return selectBuZhen_; }
    QTreeWidget* OpponentList() const { return opponents_; }

  private:
    ShownAccount account_;
    QCheckBox* auto_;
    QSpinBox* hour_;
    QCheckBox* ishigh_;
    QCheckBox* baoping_;
    QCheckBox* cba_;
    QCheckBox* checkBuZhen_;
    QComboBox* selectBuZhen_;
    QTreeWidget* opponents_;
};

}  // namespace wz3

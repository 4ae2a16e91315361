// The strengthening page ("强化", settings group "qianghua", and the sealing
// switch "other"."FL").

#pragma once

#include <json/value.h>

#include <string>

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace wz3 {

// "强化": every piece of equipment, worn (by hero) or in the bag, with its
// strengthening level; the ticked ones are strengthened automatically up to
// the level set for them ("qianghua"."list", {"id", "lv"}; 0 = as far as the
// player's level allows) while "自动强化" is on; and "自动封灵" with the time
// of the last sealing.
class CDlgQiangHua final : public CMyDialog {
    Q_OBJECT

  public:
    // The list follows the equipment every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;
    static constexpr int kTargetColumn = 3;

    explicit CDlgQiangHua(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* EquipmentList() const { return list_; }
    QCheckBox* Auto() const { return auto_; }
    QCheckBox* Seal() const { return seal_; }
    QLabel* LastSeal() const { return lastSeal_; }
    // The level the selected row is strengthened to.
    QSpinBox* Target() const { return target_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillList(bool fromSettings);
    void OnSelected();
    // The ticked rows as the settings keep them: {"id", "lv"}.
    Json::Value TickedRows() const;

    QTreeWidget* list_;
    QCheckBox* auto_;
    QCheckBox* seal_;
    QLabel* lastSeal_;
    QSpinBox* target_;
    // What the list shows, to fill it again only when the equipment changed.
    std::string shown_;
    int refreshes_ = 0;
};

}  // namespace wz3

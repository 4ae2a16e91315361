// The bag page ("背包", settings groups "item" and "autoSell").

#pragma once

#include <json/value.h>

#include <set>
#include <string>

#include "gui/pages/CMyDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace wz3 {

// "背包": the items in the bag, filtered by kind, with the bag's room
// ("容量:%d/%d"); the selected item used or sold by hand; the ticked kinds of
// item used automatically ("item"."autolist", kept by config id, so a kind
// stays listed while none is in the bag); and the four goods sold down to
// their keep counts ("autoSell").
class CDlgItems final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kUseButtonId = 1140;
    static constexpr int kSellButtonId = 1141;
    static constexpr int kButtonReenableMs = 500;
    // The list follows the bag every 500 ms (every fifth refresh).
    static constexpr int kListRefreshEvery = 5;
    // The filters, in their order: everything, then the four kinds.
    static constexpr const char* kFilters[] = {"全部", "道具", "装备", "宝石", "材料"};

    explicit CDlgItems(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* ItemList() const { return list_; }
    QLabel* Capacity() const { return capacity_; }
    QSpinBox* Amount() const { return amount_; }
    QCheckBox* SellSwitch(int good) const { return sellSwitches_[good]; }
    QSpinBox* KeepCount(int good) const { return keepCounts_[good]; }
    void SetFilter(int filter);
    // "使用" and "出售" on the selected row, `Amount()` of it (0: the stack).
    void UseSelected();
    void SellSelected();

  protected:
    void FillPage() override;
    void RefreshLive() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    void FillList();
    void ActOnSelected(bool sell);
    void OnRowChanged(QTreeWidgetItem* item);

    QTreeWidget* list_;
    QLabel* capacity_;
    QButtonGroup* filters_;
    QSpinBox* amount_;
    QCheckBox* sellSwitches_[4];
    QSpinBox* keepCounts_[4];
    // The config ids of "item"."autolist" as the page edits them.
    std::set<std::string> autoUse_;
    // What the list shows, to fill it again only when the bag changed.
    std::string shown_;
    int refreshes_ = 0;
    bool filling_ = false;
};

}  // namespace wz3

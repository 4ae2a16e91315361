/*
 * Builds the strengthening page: a list of equipment rows with a target level each, a spin box
 * that edits the target of the selected rows, the auto-strengthen and sealing switches, and the
 * time of the last sealing. FillPage loads the switches from "qianghua" and "other", then fills
 * the list with ticks and targets taken from the settings. RefreshLive refills the list on every
 * kListRefreshEvery-th call, but only when the equipment changed, and carries over the user's
 * unsaved ticks and targets. ReadSettings saves the ticked rows as {"id", "lv"} pairs together
 * with both switches.
 */
#include "gui/pages/CDlgQiangHua.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

#include "activities/common/TextFormat.h"
#include "activities/items/Bag.h"
#include "activities/items/ItemsGroup.h"
#include "gamedata/GameConfig.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "qianghua";
// Passed to NumberField as the target field's bound.
constexpr int kHighestTarget = 999;

// Ticked row id -> target level, as the list or the settings hold them.
using Targets = std::map<std::string, int32_t>;

// Anything that is not an array gives an empty map, so no row is ticked; with a duplicate id, the
// last entry's level wins.
Targets TargetsOf(const Json::Value& list) {
    Targets targets;
    if (!list.isArray()) return targets;
    for (const Json::Value& entry : list)
        targets[IdOf(MemberOf(entry, "id"))] = AsInt(MemberOf(entry, "lv"));
    return targets;
}

// Zero or below shows as "最高", e.g. 0 -> "最高" and 40 -> "40"; TickedRows reads "最高" back with atoi
// as 0, so the round trip keeps it.
std::string TargetText(int32_t level) {
    return level > 0 ? std::to_string(level) : std::string("最高");
}

}  // namespace

CDlgQiangHua::CDlgQiangHua(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      list_(new QTreeWidget(this)),
      auto_(new QCheckBox(QStringLiteral("自动强化"), this)),
      seal_(new QCheckBox(QStringLiteral("自动封灵"), this)),
      lastSeal_(new QLabel(this)),
      target_(NumberField(this, kHighestTarget)) {
    SetListColumns(list_, "装备位置,100;装备名,120;强化等级,60;强化到,60");
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelected(); });
    // Editing the value rewrites the target cell of every selected row; that cell text is what
    // TickedRows later saves.
    connect(target_, &QSpinBox::valueChanged, this, [this](int level) {
        for (QTreeWidgetItem* item : list_->selectedItems())
            SetRowCell(item, kTargetColumn, TargetText(level));
    });

    auto* page = new QVBoxLayout(this);
    page->addWidget(list_, 1);
    page->addLayout(ControlRow({Caption(QStringLiteral("选中的装备强化到:"), this), target_,
                                Caption(QStringLiteral("级(0为主将等级)"), this)}));
    page->addLayout(ControlRow({auto_}));
    page->addLayout(
        ControlRow({Caption(QStringLiteral("(勾选的装备依次强化到设定的等级,银两不足时停止)"), this)}));
    page->addLayout(ControlRow({seal_, lastSeal_}));
    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());
    page->addLayout(save);
}

void CDlgQiangHua::FillPage() {
    int64_t sealedAt = 0;
    WithDocument([&](Json::Value& document) {
        auto_->setChecked(SettingOn(document, kGroup, "auto"));
        seal_->setChecked(SettingOn(document, "other", "FL"));
        sealedAt = AsInt64(Setting(document, "other", "FL_TIME"));
    });
    // FL_TIME is in seconds since the epoch; a zero or missing value leaves the label empty.
    lastSeal_->setText(sealedAt > 0 ? QStringLiteral("上次封灵:") +
                                          QDateTime::fromSecsSinceEpoch(sealedAt).toString(
                                              QStringLiteral("yyyy-MM-dd hh:mm"))
                                    : QString());
    shown_.clear();
    FillList(true);
}

void CDlgQiangHua::RefreshLive() {
    // Only every kListRefreshEvery-th call looks at the equipment; with 5, calls 5, 10 and 15 do.
    if (++refreshes_ % kListRefreshEvery == 0) FillList(false);
}

// Fills the list from the equipment; the ticks and targets come from the
// settings on a fresh show, else from the list as the user left it.
void CDlgQiangHua::FillList(bool fromSettings) {
    Strengthening* equipment = nullptr;
    // Without an ItemsGroup activity, equipment stays null, rows stay empty and the list ends up
    // cleared.
    if (ItemsGroup* items = FindActivity<ItemsGroup>()) equipment = &items->Equipment();
    std::vector<EquipmentRow> rows;
    Targets targets;
    WithDocument([&](Json::Value& document) {
        if (equipment) rows = equipment->Rows();
        if (fromSettings) targets = TargetsOf(Setting(document, kGroup, "list"));
    });
    // The fingerprint joins whether there is an account with each row's compact JSON and holder,
    // so any change in item data, order or holder makes it differ.
    std::string seen = std::to_string(bool(Account()));
    for (const EquipmentRow& row : rows) seen += "|" + JsonCompact(row.item) + row.holder;
    // A live refresh with unchanged equipment stops here, which leaves the user's selection and
    // unsaved edits alone.
    if (seen == shown_ && !fromSettings) return;
    shown_ = seen;
    // On a live refresh the ticks and targets are taken from the list itself, so unsaved edits
    // survive the rebuild.
    if (!fromSettings) targets = TargetsOf(TickedRows());

    // The first selected row's JSON is kept so that the row with the same "id" is selected again
    // after clear().
    const Json::Value selected =
        list_->selectedItems().isEmpty() ? Json::Value() : RowJson(list_->selectedItems().front());
    list_->clear();
    for (const EquipmentRow& row : rows) {
        const std::string id = IdOf(MemberOf(row.item, "id"));
        const auto target = targets.find(id);
        const std::string name =
            services_.config ? ItemNameOf(*services_.config, row.item) : std::string();
        QTreeWidgetItem* item = AddListRow(
            list_,
            row.holder + "-|" + name + "-|" + std::to_string(row.Enhance()) + "-|" +
                TargetText(target == targets.end() ? 0 : target->second) + "-|",
            row.item, true);
        // Rows without a saved target are unticked and show "最高", because a missing id gives level
        // 0.
        SetRowTicked(item, target != targets.end());
        if (MemberOf(selected, "id") == MemberOf(row.item, "id")) item->setSelected(true);
    }
    FitListColumns(list_);
}

Json::Value CDlgQiangHua::TickedRows() const {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        if (!RowTicked(item)) continue;
        Json::Value entry(Json::objectValue);
        entry["id"] = MemberOf(RowJson(item), "id");
        // The target is read back from the cell text, so a row showing "最高" is saved as 0.
        entry["lv"] = std::atoi(RowCells(item).at(kTargetColumn).c_str());
        list.append(entry);
    }
    return list;
}

void CDlgQiangHua::OnSelected() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    // Blocking target_ keeps this setValue from firing valueChanged, which would otherwise write
    // the value back into every selected row.
    const QSignalBlocker quiet(target_);
    const std::vector<std::string> cells = RowCells(selected.front());
    // A row without a target cell sets 0.
    target_->setValue(cells.size() > kTargetColumn ? std::atoi(cells[kTargetColumn].c_str()) : 0);
}

void CDlgQiangHua::ReadSettings(SettingsForm& form) {
    form.CheckBox(kGroup, "auto", auto_->isChecked());
    form.List(kGroup, "list", TickedRows());
    form.CheckBox("other", "FL", seal_->isChecked());
}

}  // namespace wz3

#include "gui/pages/CDlgItems.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/common/TextFormat.h"
#include "activities/items/ItemKinds.h"
#include "activities/items/ItemsGroup.h"
#include "gamedata/GameConfig.h"
#include "gamedata/ItemUse.h"
#include "gui/common/GameData.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kSellGroup = "autoSell";

// The bag as the list shows it.
struct BagView {
    Json::Value items;
    int32_t held = 0;
    int32_t limit = 0;
};

// When an item came into the bag: the record's "createTime" ({"time": ms},
// or ms), as the game writes it; empty when it says nothing.
std::string CreatedText(const Json::Value& createTime) {
    const Json::Value& ms = createTime.isObject() ? MemberOf(createTime, "time") : createTime;
    if (!ms.isNumeric() || ms.asDouble() <= 0) return {};
    return FromQt(QDateTime::fromMSecsSinceEpoch(int64_t(ms.asDouble()))
                      .toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

}  // namespace

CDlgItems::CDlgItems(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      list_(new QTreeWidget(this)),
      capacity_(new QLabel(this)),
      filters_(new QButtonGroup(this)),
      amount_(NumberField(this, 9999)) {
    SetListColumns(list_, "物品名,150;数量,40;类型,40;使用级别,65;获得时间,120");
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        OnRowChanged(item);
    });

    auto* filterRow = new QHBoxLayout;
    for (int i = 0; i < int(std::size(kFilters)); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(kFilters[i]), this);
        filters_->addButton(button, i);
        filterRow->addWidget(button);
    }
    filters_->button(0)->setChecked(true);
    connect(filters_, &QButtonGroup::idClicked, this, [this](int) { FillList(); });
    filterRow->addStretch(1);
    filterRow->addWidget(capacity_);

    auto* use = new QPushButton(QStringLiteral("使用"), this);
    auto* sell = new QPushButton(QStringLiteral("出售"), this);
    RegisterControl(kUseButtonId, use);
    RegisterControl(kSellButtonId, sell);
    connect(use, &QPushButton::clicked, this, [this] { UseSelected(); });
    connect(sell, &QPushButton::clicked, this, [this] { SellSelected(); });
    auto* hand = ControlRow({Caption(QStringLiteral("数量(0为全部):"), this), amount_, use, sell});
    auto* ticks = ControlRow({Caption(QStringLiteral("勾选的物品自动使用"), this)});

    auto* selling = new QGroupBox(QStringLiteral("自动出售"), this);
    auto* sellRows = new QGridLayout(selling);
    for (size_t i = 0; i < std::size(kSoldGoods); ++i) {
        sellSwitches_[i] = new QCheckBox(
            QString::fromUtf8(kSoldGoods[i].name) + QStringLiteral("，保留:"), this);
        keepCounts_[i] = NumberField(this, 99999);
        sellRows->addWidget(sellSwitches_[i], int(i / 2), int(i % 2) * 2);
        sellRows->addWidget(keepCounts_[i], int(i / 2), int(i % 2) * 2 + 1);
    }
    sellRows->setColumnStretch(4, 1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(filterRow);
    page->addWidget(list_, 1);
    page->addLayout(hand);
    page->addLayout(ticks);
    page->addWidget(selling);
    page->addLayout(save);
}

void CDlgItems::SetFilter(int filter) {
    if (QAbstractButton* button = filters_->button(filter)) button->setChecked(true);
    FillList();
}

void CDlgItems::FillPage() {
    autoUse_.clear();
    WithDocument([&](Json::Value& document) {
        const Json::Value& listed = Setting(document, "item", "autolist");
        if (listed.isArray())
            for (const Json::Value& id : listed) autoUse_.insert(IdOf(id));
        for (size_t i = 0; i < std::size(kSoldGoods); ++i) {
            sellSwitches_[i]->setChecked(SettingOn(document, kSellGroup, kSoldGoods[i].key));
            keepCounts_[i]->setValue(
                SettingInt(document, kSellGroup, std::string(kSoldGoods[i].key) + "_count"));
        }
    });
    shown_.clear();
    FillList();
}

void CDlgItems::RefreshLive() {
    if (++refreshes_ % kListRefreshEvery == 0) FillList();
}

void CDlgItems::FillList() {
    BagView bag;
    WithDocument([&](Json::Value& document) {
        const Json::Value& content = FindPath(document, {"data", "10_7", "content"});
        bag.items = FindPath(content, {"items"});
        bag.limit = AsInt(FindPath(content, {"pack", "limit"}));
    });
    const int filter = filters_->checkedId();
    const std::string seen = JsonCompact(bag.items) + "|" + std::to_string(bag.limit) + "|" +
                             std::to_string(filter) + "|" + std::to_string(bool(Account()));
    if (seen == shown_) return;
    shown_ = seen;

    const Json::Value selected =
        list_->selectedItems().isEmpty() ? Json::Value() : RowJson(list_->selectedItems().front());
    filling_ = true;
    list_->clear();
    bag.held = bag.items.isArray() ? int32_t(bag.items.size()) : 0;
    capacity_->setText(ToQt(Format("容量:%d/%d", bag.held, bag.limit)));
    if (Account() && services_.config && bag.items.isArray()) {
        for (const Json::Value& item : bag.items) {
            const std::string baseId = IdOf(MemberOf(item, "baseId"));
            const Json::Value row = services_.config->ItemRow(baseId);
            const std::string type = TextOf(MemberOf(row, "type")).empty()
                                         ? TextOf(MemberOf(item, "type"))
                                         : TextOf(MemberOf(row, "type"));
            const std::string_view kind = ItemKindWord(type);
            if (filter > 0 && kind != kFilters[filter]) continue;
            const std::string name = services_.config->ItemName(baseId);
            QTreeWidgetItem* shown = AddListRow(
                list_,
                (name.empty() ? baseId : name) + "-|" +
                    std::to_string(AsInt(MemberOf(item, "amount"))) + "-|" + std::string(kind) +
                    "-|" + TextOf(MemberOf(row, "level")) + "-|" +
                    CreatedText(MemberOf(item, "createTime")) + "-|",
                item, true);
            SetRowTicked(shown, autoUse_.count(baseId) > 0);
            if (!selected.isNull() && MemberOf(selected, "id") == MemberOf(item, "id"))
                shown->setSelected(true);
        }
    }
    FitListColumns(list_);
    if (const GameDataState data = GameData();
        list_->topLevelItemCount() == 0 && Account() && data != GameDataState::Loaded)
        AddReasonRow(list_, GameDataReason(data, QStringLiteral("物品列表")));
    filling_ = false;
}

void CDlgItems::OnRowChanged(QTreeWidgetItem* item) {
    if (filling_) return;
    const std::string baseId = IdOf(MemberOf(RowJson(item), "baseId"));
    if (baseId.empty()) return;
    if (RowTicked(item)) {
        autoUse_.insert(baseId);
    } else {
        autoUse_.erase(baseId);
    }
    // Every stack of that kind shows the same tick.
    filling_ = true;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* other = list_->topLevelItem(i);
        if (IdOf(MemberOf(RowJson(other), "baseId")) == baseId)
            SetRowTicked(other, autoUse_.count(baseId) > 0);
    }
    filling_ = false;
}

void CDlgItems::UseSelected() {
    ActOnSelected(false);
}

void CDlgItems::SellSelected() {
    ActOnSelected(true);
}

void CDlgItems::ActOnSelected(bool sell) {
    DisableFor(sell ? kSellButtonId : kUseButtonId, kButtonReenableMs);
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    const Json::Value item = selected.isEmpty() ? Json::Value() : RowJson(selected.front());
    const Json::Value& id = MemberOf(item, "id");
    if (!Account() || !id.isNumeric()) {
        services_.messages->Notice("请在上面列表单击选中一个物品");
        return;
    }
    const int32_t count = amount_->value() == 0 ? -1 : amount_->value();
    WithDocument([&](Json::Value&) {
        if (sell) {
            SellItem(*Account().session, id.asDouble(), count);
        } else {
            UseItem(*Account().session, id.asDouble(), count);
        }
    });
}

void CDlgItems::ReadSettings(SettingsForm& form) {
    Json::Value listed(Json::arrayValue);
    for (const std::string& id : autoUse_) {
        // Config ids are stored as numbers, as the list has always held them.
        const Json::Value number = ParseJson(id);
        listed.append(number.isIntegral() ? number : Json::Value(id));
    }
    form.List("item", "autolist", listed);
    for (size_t i = 0; i < std::size(kSoldGoods); ++i) {
        form.CheckBox(kSellGroup, kSoldGoods[i].key, sellSwitches_[i]->isChecked());
        form.Number(kSellGroup, std::string(kSoldGoods[i].key) + "_count",
                    uint32_t(keepCounts_[i]->value()));
    }
}

}  // namespace wz3

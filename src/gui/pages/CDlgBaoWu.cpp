/*
 * Builds the treasure page. It lists the treasure kinds from the game configuration, with a tick
 * per kind, and shows the treasures in the account's bag. Its buttons start and stop jar smashing
 * and decompose the ticked kinds through the ItemsGroup activity. FillPage loads the saved stage,
 * count and ticked list from the account document, and ReadSettings writes the controls back.
 * FillBag refreshes the status line on each call, but rebuilds the bag list only when the bag's
 * JSON or the account's presence has changed. RefreshLive calls FillBag only every
 * kListRefreshEvery-th time.
 */
#include "gui/pages/CDlgBaoWu.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/common/TextFormat.h"
#include "activities/items/ItemsGroup.h"
#include "gamedata/GameConfig.h"
#include "gui/common/GameData.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "baowu";

}  // namespace

CDlgBaoWu::CDlgBaoWu(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      kinds_(new QTreeWidget(this)),
      bag_(new QTreeWidget(this)),
      stage_(new QComboBox(this)),
      count_(NumberField(this, 9999)),
      state_(new QLabel(this)) {
    // Each list's columns come from one "name,width" spec per column, separated by semicolons.
    SetListColumns(kinds_, "宝物名,150;品质,50;最高等级,70");
    SetListColumns(bag_, "背包里的宝物,150;等级,50;经验,60");
    // The combo's entries start at stage 1, so the stage index saved as "type" is the stage number
    // minus one.
    for (int stage = 1; stage <= kStages; ++stage)
        stage_->addItem(ToQt(Format("第%d阶段", stage)));

    auto* start = new QPushButton(QStringLiteral("开始砸罐"), this);
    auto* startTen = new QPushButton(QStringLiteral("开始砸罐(次数X10)"), this);
    auto* stop = new QPushButton(QStringLiteral("停止砸罐"), this);
    auto* decompose = new QPushButton(QStringLiteral("分解勾选的宝物"), this);
    // Registering the buttons under their ids lets DisableFor grey them out and re-enable them
    // later.
    RegisterControl(kStartId, start);
    RegisterControl(kStartTenId, startTen);
    RegisterControl(kStopId, stop);
    RegisterControl(kDecomposeId, decompose);
    connect(start, &QPushButton::clicked, this, [this] { StartJars(1); });
    connect(startTen, &QPushButton::clicked, this, [this] { StartJars(10); });
    connect(stop, &QPushButton::clicked, this, [this] { StopJars(); });
    connect(decompose, &QPushButton::clicked, this, [this] { DecomposeNow(); });

    auto* lists = new QHBoxLayout;
    lists->addWidget(kinds_, 3);
    lists->addWidget(bag_, 2);
    auto* page = new QVBoxLayout(this);
    page->addLayout(lists, 1);
    page->addLayout(ControlRow({Caption(QStringLiteral("勾选的宝物每天自动分解"), this), decompose}));
    page->addLayout(ControlRow({Caption(QStringLiteral("(升级过的宝物不分解)"), this)}));
    page->addLayout(ControlRow({Caption(QStringLiteral("选择阶段:"), this), stage_,
                                Caption(QStringLiteral("砸罐次数:"), this), count_}));
    page->addLayout(ControlRow({start, startTen, stop}));
    page->addLayout(ControlRow({state_}));
    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());
    page->addLayout(save);
}

void CDlgBaoWu::FillPage() {
    Json::Value listed;
    // The saved list is copied out so the document is no longer needed while the tree is built.
    WithDocument([&](Json::Value& document) {
        stage_->setCurrentIndex(SettingInt(document, kGroup, "type"));
        count_->setValue(SettingInt(document, kGroup, "count"));
        listed = Setting(document, kGroup, "list");
    });
    kinds_->clear();
    if (Account() && services_.config) {
        // Each row's column texts are joined with "-|", one piece per column.
        for (const Json::Value& row : services_.config->TreasureTable()) {
            AddListRow(kinds_,
                       TextOf(MemberOf(row, "name")) + "-|" + TextOf(MemberOf(row, "quality")) +
                           "-|" + TextOf(MemberOf(row, "maxLevel")) + "-|",
                       row, true);
        }
        // Kinds whose ids are in the saved list are ticked again.
        TickRowsWithIds(kinds_, listed);
    }
    FitListColumns(kinds_);
    // A reason row is shown only for a logged-in account with an empty kinds list while the data
    // is not yet loaded.
    if (const GameDataState data = GameData();
        Account() && kinds_->topLevelItemCount() == 0 && data != GameDataState::Loaded)
        AddReasonRow(kinds_, GameDataReason(data, QStringLiteral("宝物列表")));
    // Clearing the last shown bag forces FillBag to rebuild the bag list for the new page state.
    shown_.clear();
    FillBag();
}

void CDlgBaoWu::RefreshLive() {
    if (++refreshes_ % kListRefreshEvery == 0) FillBag();
}

void CDlgBaoWu::FillBag() {
    Json::Value treasures;
    int64_t goldSouls = 0;
    int32_t remaining = 0;
    ItemsGroup* items = FindActivity<ItemsGroup>();
    WithDocument([&](Json::Value& document) {
        // The bag and the gold souls are read from the account document's content under "10_7".
        // The remaining jar count is read in the same WithDocument call.
        const Json::Value& content = FindPath(document, {"data", "10_7", "content"});
        treasures = FindPath(content, {"treasures"});
        goldSouls = AsInt64(FindPath(content, {"soul", "gold"}));
        if (items) remaining = items->Jars().JarsRemaining();
    });
    // A missing or non-array treasures value counts as zero held.
    const int held = treasures.isArray() ? int(treasures.size()) : 0;
    state_->setText(ToQt(Format("宝物:%d/%d  金魂:%lld  剩余砸罐次数:%d", held,
                                Treasures::kTreasureLimit, static_cast<long long>(goldSouls),
                                remaining)));
    // The key joins the bag's compact JSON with "0" or "1" for account presence. A logout
    // therefore clears the list even when the bag text is unchanged.
    const std::string seen = JsonCompact(treasures) + std::to_string(bool(Account()));
    if (seen == shown_) return;
    shown_ = seen;
    bag_->clear();
    if (Account() && treasures.isArray()) {
        for (const Json::Value& treasure : treasures) {
            const std::string name =
                services_.config
                    ? services_.config->TreasureName(IdOf(MemberOf(treasure, "baseId")))
                    : std::string();
            AddListRow(bag_,
                       name + "-|" + TextOf(MemberOf(treasure, "level")) + "-|" +
                           TextOf(MemberOf(treasure, "exp")) + "-|",
                       treasure);
        }
    }
    FitListColumns(bag_);
}

void CDlgBaoWu::StartJars(int mode) {
    // Mode 1 disables the single start button. Any other mode disables the ten-times button.
    DisableFor(mode == 1 ? kStartId : kStartTenId, kButtonReenableMs);
    ItemsGroup* items = FindActivity<ItemsGroup>();
    if (!items) return;
    // The jars are smashed at the stage shown, whether or not it was saved.
    const int stage = stage_->currentIndex();
    const int count = count_->value();
    WithDocument([&](Json::Value& document) {
        // The shown stage is stored before SmashJars runs, so the smash uses this stage.
        MakePath(document, {"set", kGroup, "type"}) = stage;
        items->Jars().SmashJars(count, mode);
    });
    FillBag();
}

void CDlgBaoWu::StopJars() {
    DisableFor(kStopId, kButtonReenableMs);
    if (ItemsGroup* items = FindActivity<ItemsGroup>())
        WithDocument([&](Json::Value&) { items->Jars().StopJars(); });
    FillBag();
}

void CDlgBaoWu::DecomposeNow() {
    DisableFor(kDecomposeId, kButtonReenableMs);
    ItemsGroup* items = FindActivity<ItemsGroup>();
    if (!items) return;
    // The ticked kinds are read before WithDocument and stored as the list setting, then
    // DecomposeTreasures runs on that list.
    const Json::Value listed = TickedIds(kinds_);
    WithDocument([&](Json::Value& document) {
        MakePath(document, {"set", kGroup, "list"}) = listed;
        items->Jars().DecomposeTreasures();
    });
}

void CDlgBaoWu::ReadSettings(SettingsForm& form) {
    // The form gets the controls' current values, not the ones last loaded from the document.
    form.ChoiceIndex(kGroup, "type", stage_->currentIndex());
    form.Number(kGroup, "count", uint32_t(count_->value()));
    form.List(kGroup, "list", TickedIds(kinds_));
}

}  // namespace wz3

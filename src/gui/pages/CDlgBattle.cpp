/*
 * Builds the dungeon page: the dungeons the game config offers at the player's level, the settings
 * of the automatic dungeon driver under the "battle" group, and a start button for a run by hand.
 * FillPage copies the settings and the player's level out of the account document inside
 * WithDocument, then fills the list and ticks the rows whose ids are in "battle"."autoList".
 * ReadSettings writes the same keys back, the ticked ids included. RefreshLive only relabels the
 * start button from the session's current activity, and StartOrLeave either leaves the running
 * dungeon or starts the selected one; after a save, AfterSave nudges the driver timer of a running
 * session.
 */
#include "gui/pages/CDlgBattle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/common/TextFormat.h"
#include "activities/dungeon/DungeonEntry.h"
#include "activities/dungeon/DungeonRuns.h"
#include "gamedata/GameConfig.h"
#include "gui/common/MessageBoxes.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/ActivityKind.h"
#include "session/CMainWz3.h"
#include "session/PlayerFields.h"
#include "session/PlayerState.h"
#include "session/TimerJobTable.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {
// Delay in ms after which a save re-arms the dungeon driver timer, so a running session looks at
// the new settings about a second later.
constexpr int64_t kDriverNudgeMs = 1000;
}

CDlgBattle::CDlgBattle(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      list_(new QTreeWidget(this)),
      auto_(new QCheckBox(QStringLiteral("自动刷副本"), this)),
      newest_(new QCheckBox(QStringLiteral("自动选择最高级的副本"), this)),
      gameAuto_(new QCheckBox(QStringLiteral("使用游戏内部挂机方式(建议VIP5以上玩家勾选)"), this)),
      staminaAbove_(NumberField(this)),
      runsPerStart_(NumberField(this)),
      maxDefeat_(NumberField(this)),
      runCount_(NumberField(this)),
      start_(new QPushButton(QStringLiteral("开始"), this)) {
    // Each column is "caption,width", separated by ';'; the rows FillPage adds give their cells in
    // this order, each cell ended by "-|".
    SetListColumns(list_, "副本名,120;级别,60;通关翻牌可能得到的奖励,390");
    // Only the start button and the run count are registered under ids; the run count starts at 1
    // because StartOrLeave refuses anything below 1.
    RegisterControl(kStartButtonId, start_);
    RegisterControl(kRunCountId, runCount_);
    runCount_->setValue(1);
    connect(start_, &QPushButton::clicked, this, [this] { StartOrLeave(); });

    auto* page = new QVBoxLayout(this);
    page->addWidget(list_, 1);
    page->addLayout(ControlRow({auto_, Caption(QStringLiteral("当体力大于"), this), staminaAbove_,
                                Caption(QStringLiteral("时，每次进入"), this), runsPerStart_,
                                Caption(QStringLiteral("次"), this), newest_}));
    page->addLayout(ControlRow({Caption(QStringLiteral("打怪失败后最多尝试:"), this), maxDefeat_,
                                Caption(QStringLiteral("次"), this), gameAuto_}));
    QHBoxLayout* bottom =
        ControlRow({Caption(QStringLiteral("手动刷副本："), this), runCount_, start_});
    bottom->addWidget(MakeSaveButton());
    page->addLayout(bottom);
}

void CDlgBattle::FillPage() {
    // The list is cleared first, so a page without an account or config is left empty rather than
    // showing the previous account's dungeons.
    list_->clear();
    Json::Value autoList;
    int32_t level = 0;
    WithDocument([&](Json::Value& document) {
        auto_->setChecked(SettingOn(document, "battle", "auto"));
        newest_->setChecked(SettingOn(document, "battle", "newest"));
        gameAuto_->setChecked(SettingOn(document, "battle", "type"));
        staminaAbove_->setValue(SettingInt(document, "battle", "count"));
        runsPerStart_->setValue(SettingInt(document, "battle", "count2"));
        maxDefeat_->setValue(SettingInt(document, "battle", "maxDefeat"));
        autoList = Setting(document, "battle", "autoList");
        // Everything is copied out of the document here so the list can be built after the lambda
        // returns; the level stays 0 if the lambda does not run.
        level = AsInt(PlayerFieldValue(document, field::kLevel));
    });
    // Without an account or a config the checkboxes are set but the list stays empty, and neither
    // a reason row nor the button refresh below happens.
    if (!Account() || !services_.config) return;
    for (const Json::Value& dungeon : services_.config->CampaignList(level)) {
        AddListRow(list_,
                   TextOf(dungeon["name"]) + "-|" + TextOf(dungeon["level"]) + "-|" +
                       TextOf(dungeon["rewards"]) + "-|",
                   dungeon, true);
    }
    // Ticks follow the saved ids; a saved dungeon no longer listed gets no row, and since
    // ReadSettings takes TickedIds from the list it is dropped on the next save.
    TickRowsWithIds(list_, autoList);
    FitListColumns(list_);
    // A reason row appears only when no dungeon was listed and the game data is not in the Loaded
    // state, e.g. data still loading with an empty campaign list.
    if (const GameDataState data = GameData();
        list_->topLevelItemCount() == 0 && data != GameDataState::Loaded)
        AddReasonRow(list_, GameDataReason(data, QStringLiteral("副本列表")));
    RefreshLive();
}

void CDlgBattle::RefreshLive() {
    // The button reads "退出" while the session's current activity is a dungeon and "开始" otherwise;
    // setText is called only when the caption differs.
    const bool running = Account() && Account().session->CurrentActivity() == ActivityKind::Dungeon;
    const QString caption = running ? QStringLiteral("退出") : QStringLiteral("开始");
    if (start_->text() != caption) start_->setText(caption);
}

void CDlgBattle::StartOrLeave() {
    // The button is locked for kStartReenableMs before any check, so even a refused click keeps it
    // disabled for 500 ms.
    DisableFor(kStartButtonId, kStartReenableMs);
    DungeonRuns* dungeon = FindActivity<DungeonRuns>();
    if (!dungeon) return;
    CMainWz3* session = Account().session;
    // Same test as RefreshLive: a running dungeon makes the click a leave, and the run count and
    // selection are then not looked at.
    if (session->CurrentActivity() == ActivityKind::Dungeon) {
        WithDocument([&](Json::Value&) { dungeon->LeaveDungeon(); });
        RefreshLive();
        return;
    }
    const int count = runCount_->value();
    if (count < 1) {
        services_.messages->Show("进入次数设置必须大于0", "错误");
        return;
    }
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // Only the first selected row is used; with nothing selected the row is null and fails the
    // isObject test below.
    const Json::Value row = selected.isEmpty() ? Json::Value() : RowJson(selected.front());
    if (!row.isObject()) {
        services_.messages->Notice("请在上面列表单击选中一个副本");
        return;
    }
    WithDocument(
        [&](Json::Value&) { dungeon->StartDungeon(IdOf(row["id"]), kDungeonByHand, count); });
    RefreshLive();
}

// Mirrors FillPage key by key; "count" holds the stamina threshold and "count2" the entries per
// start, and the spin box values are cast to uint32_t.
void CDlgBattle::ReadSettings(SettingsForm& form) {
    form.CheckBox("battle", "auto", auto_->isChecked());
    form.CheckBox("battle", "newest", newest_->isChecked());
    form.CheckBox("battle", "type", gameAuto_->isChecked());
    form.Number("battle", "count", uint32_t(staminaAbove_->value()));
    form.Number("battle", "count2", uint32_t(runsPerStart_->value()));
    form.Number("battle", "maxDefeat", uint32_t(maxDefeat_->value()));
    form.List("battle", "autoList", TickedIds(list_));
}

void CDlgBattle::AfterSave() {
    // A running automation picks the change up at once rather than at the
    // driver's next look.
    CMainWz3* session = Account().session;
    // Only a session in LoginState::Running gets its driver timer armed; for any other state
    // nothing is armed here.
    if (session && session->LoginState() == LoginState::Running)
        session->ArmTimer(timer::kDungeonDriver, kDriverNudgeMs);
}

}  // namespace wz3

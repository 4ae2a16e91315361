/*
 * Lists the conquest points and drives a conquest run by hand. FillPage walks the configuration's
 * conquest maps in id order and adds one row per point, each carrying the point id as its row
 * value. StartSelected reads that value from the selected row and hands it, with the count, to the
 * WorldConquest activity; StopRun stops the activity. RefreshLive reads the remaining challenges,
 * the cooldown and the target, and writes the state line. Every call into the activity goes
 * through WithDocument.
 */
#include "gui/pages/CDlgZztx.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "activities/common/TextFormat.h"
#include "activities/conquest/WorldConquest.h"
#include "gamedata/GameConfig.h"
#include "gui/common/GameData.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Format.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

CDlgZztx::CDlgZztx(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      points_(new QTreeWidget(this)),
      count_(NumberField(this, 999)),
      state_(new QLabel(this)) {
    RegisterControl(kPointListId, points_);
    RegisterControl(kCountId, count_);
    SetListColumns(points_, "关卡,160;征途,160;编号,80");
    count_->setValue(kDefaultCount);

    auto* start = new QPushButton(QStringLiteral("开始挑战"), this);
    auto* stop = new QPushButton(QStringLiteral("停止挑战"), this);
    RegisterControl(kStartId, start);
    RegisterControl(kStopId, stop);
    connect(start, &QPushButton::clicked, this, [this] { StartSelected(); });
    connect(stop, &QPushButton::clicked, this, [this] { StopRun(); });

    auto* run = new QGroupBox(QStringLiteral("征战天下挑战"), this);
    auto* rows = new QVBoxLayout(run);
    rows->addLayout(ControlRow({Caption(QStringLiteral("挑战选中的关卡，最多"), this), count_,
                                Caption(QStringLiteral("次（胜利后停止）"), this)}));
    rows->addLayout(ControlRow({start, stop}));
    rows->addLayout(ControlRow({state_}));

    auto* page = new QVBoxLayout(this);
    page->addWidget(points_, 1);
    page->addWidget(run);
}

void CDlgZztx::FillPage() {
    points_->clear();
    // With no account or no configuration the list stays empty, and the reason row below may
    // explain why.
    if (Account() && services_.config) {
        const GameConfig& config = *services_.config;
        // The conquest's maps are numbered from 1; each lists its points.
        for (int map = 1;; ++map) {
            // A lookup that finds no row answers the table's first one.
            const Json::Value row = config.ConfigRow("bushido.BushidoMapConfig", map);
            // For example, with maps 1 to 3, the lookup for map 4 gets row 1 back. Since "1"
            // differs from "4", the walk stops.
            if (IdOf(MemberOf(row, "id")) != std::to_string(map)) break;
            const std::string mapName = TextOf(MemberOf(row, "name"));
            for (const Json::Value& id : MemberOf(row, "points")) {
                const std::string point = IdOf(id);
                // The cells are point name, map name and point id. The row value is the point id
                // as a string, which StartSelected requires.
                AddListRow(points_, config.BushidoPointName(point) + "-|" + mapName + "-|" +
                                        point + "-|",
                           Json::Value(point));
            }
        }
    }
    FitListColumns(points_);
    // A reason row is added only when an account is shown, nothing was listed and the game data is
    // not loaded. An empty list with loaded data shows no reason.
    if (const GameDataState data = GameData();
        Account() && points_->topLevelItemCount() == 0 && data != GameDataState::Loaded)
        AddReasonRow(points_, GameDataReason(data, QStringLiteral("征战天下关卡")));
    RefreshLive();
}

void CDlgZztx::RefreshLive() {
    int32_t left = 0;
    int64_t cooldown = 0;
    std::string target;
    if (WorldConquest* conquest = FindActivity<WorldConquest>()) {
        WithDocument([&](Json::Value&) {
            // A negative count reads as 0, which switches the line to its idle form.
            left = std::max(0, conquest->Remaining());
            cooldown = conquest->CooldownSeconds();
            target = conquest->Target();
        });
    }
    // The point name is looked up only while challenges remain.
    const std::string name =
        left > 0 && services_.config ? services_.config->BushidoPointName(target) : "";
    state_->setText(ToQt(left > 0 ? Format("挑战中:%s 剩下%d次 冷却:%d秒", name, left,
                                           int(cooldown))
                                  : Format("空闲 冷却:%d秒", int(cooldown))));
}

void CDlgZztx::StartSelected() {
    WorldConquest* conquest = FindActivity<WorldConquest>();
    if (!conquest) return;
    const QList<QTreeWidgetItem*> selected = points_->selectedItems();
    const Json::Value row = selected.isEmpty() ? Json::Value() : RowJson(selected.front());
    // No selection gives null. Any row whose value is not a string is refused with the same
    // notice.
    if (!row.isString()) {
        services_.messages->Notice("请在上面列表单击选中一个关卡");
        return;
    }
    const int32_t count = count_->value();
    WithDocument([&](Json::Value&) { conquest->Start(row.asString(), count); });
    // Start stays disabled for kStartDisabledMs so that a repeated click cannot start a second
    // run. The window timer of kStartId enables it again.
    DisableFor(kStartId, kStartDisabledMs);
    RefreshLive();
}

void CDlgZztx::StopRun() {
    if (WorldConquest* conquest = FindActivity<WorldConquest>())
        WithDocument([&](Json::Value&) { conquest->Stop(); });
    RefreshLive();
}

}  // namespace wz3

/*
 * Builds and runs the single-lane defence page. The constructor creates the three switches, the
 * hour and heal fields, the stage choice and the buff list, and lays them out. FillPage fills the
 * stage choice and buff list from the game configuration and then sets every control from the
 * "YFDG" settings. RefreshLive shows the stage being played, and AcceptSettings then ReadSettings
 * are the save path's check and write. Controls are registered by id, so the settings code reaches
 * them through CheckBox and SpinBox. Both lists must be filled before the settings are applied,
 * because the saved values are positions and row ids in those lists.
 */
#include "gui/pages/CDlgYfdg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "activities/singlelane/SingleLane.h"
#include "gamedata/GameConfig.h"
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

constexpr const char* kGroup = "YFDG";
// Upper bound for the saved hour; ReadSettings clamps the field to it.
constexpr int kLastHour = 23;

struct Switch {
    int id;
    const char* key;
    const char* caption;
};
// Each switch pairs a control id with its key under "YFDG". The constructor, FillPage and
// ReadSettings all walk this one table, so a row added here is created, loaded and saved.
constexpr Switch kSwitches[] = {
    {CDlgYfdg::kAutoId, "auto", "定时在"},
    {CDlgYfdg::kHealId, "check2", "血量少于"},
    {CDlgYfdg::kSkipId, "check3", "自动挂机完成可以跳过的波数"},
};

}  // namespace

CDlgYfdg::CDlgYfdg(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      stages_(new QComboBox(this)),
      buffs_(new QTreeWidget(this)),
      status_(new QLabel(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    RegisterControl(kHourId, NumberField(this));
    RegisterControl(kHealBelowId, NumberField(this));
    RegisterControl(kStageId, stages_);
    RegisterControl(kBuffListId, buffs_);
    stages_->setMinimumContentsLength(12);
    SetListColumns(buffs_, "BUFF,360");

    auto* settings = new QGroupBox(QStringLiteral("一夫当关设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow(
        {CheckBox(kAutoId), SpinBox(kHourId),
         Caption(QStringLiteral("点以后自动挑战一夫当关,选择关卡："), this), stages_}));
    rows->addLayout(ControlRow({CheckBox(kHealId), SpinBox(kHealBelowId),
                                Caption(QStringLiteral("%时使用复活回血BUFF"), this)}));
    rows->addLayout(ControlRow({CheckBox(kSkipId)}));

    auto* buffBox = new QGroupBox(QStringLiteral("打到BOSS时使用BUFF前面打勾"), this);
    auto* buffRows = new QVBoxLayout(buffBox);
    buffRows->addWidget(buffs_);

    auto* save = new QHBoxLayout;
    save->addWidget(status_, 1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(settings);
    page->addWidget(buffBox, 1);
    page->addLayout(save);
}

void CDlgYfdg::FillPage() {
    stages_->clear();
    buffs_->clear();
    const GameConfig* config = services_.config;
    // Without a configuration the stage choice stays empty.
    const Json::Value stages = config ? config->GuardTable() : Json::Value(Json::arrayValue);
    for (const Json::Value& stage : stages)
        stages_->addItem(ToQt(TextOf(MemberOf(stage, "guardName"))));
    // Each buff row's id is its index in SingleLane::kBuffs, and these are the ids that
    // "buff_list" stores. The row text is the configuration's description, or the raw buff name
    // when there is none.
    for (size_t i = 0; i < std::size(SingleLane::kBuffs); ++i) {
        Json::Value row(Json::objectValue);
        row["id"] = Json::Int(i);
        const std::string buff(SingleLane::kBuffs[i]);
        const std::string desc = config ? config->BuffDescription(buff) : "";
        AddListRow(buffs_, (desc.empty() ? buff : desc) + "-|", row, true);
    }
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        SpinBox(kHourId)->setValue(SettingInt(document, kGroup, "attime"));
        SpinBox(kHealBelowId)->setValue(SettingInt(document, kGroup, "check2_hp"));
        // "ka_pos" is a position in the stage choice, not a stage id, so it follows the order of
        // the guard table.
        stages_->setCurrentIndex(SettingInt(document, kGroup, "ka_pos"));
        TickRowsWithIds(buffs_, Setting(document, kGroup, "buff_list"));
    });
    FitListColumns(buffs_);
    RefreshLive();
}

void CDlgYfdg::RefreshLive() {
    const SingleLane* lane = FindActivity<SingleLane>();
    CMainWz3* session = Account().session;
    QString text;
    // The line is filled only while the session is actually playing the single-lane activity; in
    // every other case it is cleared.
    if (lane && session && session->CurrentActivity() == ActivityKind::SingleLane) {
        std::string stage;
        // The activity's stage is read under the document lock.
        WithDocument([&](Json::Value&) { stage = lane->Stage(); });
        const std::string name = services_.config ? services_.config->GuardName(stage) : stage;
        text = QStringLiteral("正在挑战:") + ToQt(name.empty() ? stage : name);
    }
    // This runs every 100 ms while the page is active, so the label is touched only when its text
    // changes.
    if (status_->text() != text) status_->setText(text);
}

bool CDlgYfdg::AcceptSettings() {
    const int percent = SpinBox(kHealBelowId)->value();
    // For example, 0 or 100 is refused with kBadPercent, and nothing is saved.
    if (percent >= 1 && percent <= 99) return true;
    services_.messages->Notice(kBadPercent);
    return false;
}

void CDlgYfdg::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    form.Number(kGroup, "attime", uint32_t(std::min(SpinBox(kHourId)->value(), kLastHour)));
    form.Number(kGroup, "check2_hp", uint32_t(SpinBox(kHealBelowId)->value()));
    // An empty stage choice reports -1, which is saved as 0.
    form.Number(kGroup, "ka_pos", uint32_t(std::max(0, stages_->currentIndex())));
    form.List(kGroup, "buff_list", TickedIds(buffs_));
}

}  // namespace wz3

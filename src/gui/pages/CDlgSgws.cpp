/*
 * Builds the settings page of the "sgws" group: switches and bounded numbers driven by the
 * kSwitches and kNumbers tables, a formation combo box, and the campaign's opponent list above
 * them. FillPage loads every switch, number and the formation choice from the document, then lists
 * the opponents. RefreshLive relists the opponents on every kListRefreshEvery-th call.
 * AcceptSettings refuses a number above its maximum with a message and puts the focus on that
 * field. ReadSettings writes every table entry plus the chosen formation's text.
 */
#include "gui/pages/CDlgSgws.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/unrivalled/UnrivalledCampaign.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "sgws";

struct Switch {
    int id;
    const char* key;
    const char* caption;
};
// The constructor, FillPage and ReadSettings all loop over this table, so a new row here is
// created, loaded and saved; its place in the layout is still set by hand in the constructor.
constexpr Switch kSwitches[] = {
    {CDlgSgws::kAutoId, "auto", "定时在"},
    {CDlgSgws::kSoldiersFirstId, "check1", "优先挑战兵级的玩家"},
    {CDlgSgws::kUnleashId, "check2", "自动发动【"},
    {CDlgSgws::kUnleashRulesId, "check4",
     "适合3个条件之1才发动,1:有5个将 2:杀兵数≥17个 3:只剩下5个怪  】"},
    {CDlgSgws::kInspireId, "check3", "使用银两鼓舞到"},
    {CDlgSgws::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

// The numbers in the order saving checks them, with their ranges and what a
// value outside says.
struct Bounded {
    int id;
    const char* key;
    int maximum;
    const char* refusal;
};
// Only the upper bound is checked, in this order: an hour of 24 shows the first refusal, and the
// numbers after it are not looked at.
constexpr Bounded kNumbers[] = {
    {CDlgSgws::kHourId, "attime", 23, "定时时间只能输入0~23之间的数值"},
    {CDlgSgws::kLevelId, "lv", 10, "鼓舞级别设置只能输入0~10之间的数值"},
    {CDlgSgws::kSoldiersLeftId, "fdNum", 30, "剩下兵级玩家只能输入0~30之间的数值"},
};

}  // namespace

CDlgSgws::CDlgSgws(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      selectBuZhen_(new QComboBox(this)),
      opponents_(new QTreeWidget(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    for (const Bounded& n : kNumbers) RegisterControl(n.id, NumberField(this));
    RegisterControl(kSelectBuZhenId, selectBuZhen_);
    RegisterControl(kOpponentListId, opponents_);
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(opponents_, "序号,60;对手,200");
    // The count of soldiers left is kept but not offered.
    SpinBox(kSoldiersLeftId)->hide();

    auto* settings = new QGroupBox(QStringLiteral("三国无双设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow({CheckBox(kAutoId), SpinBox(kHourId),
                                Caption(QStringLiteral("点后挑战三国无双"), this)}));
    rows->addLayout(ControlRow({CheckBox(kSoldiersFirstId)}));
    rows->addLayout(ControlRow({CheckBox(kUnleashId), CheckBox(kUnleashRulesId),
                                SpinBox(kSoldiersLeftId)}));
    rows->addLayout(ControlRow(
        {CheckBox(kInspireId), SpinBox(kLevelId), Caption(QStringLiteral("级"), this)}));
    rows->addLayout(ControlRow({CheckBox(kCheckBuZhenId), selectBuZhen_}));

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(opponents_, 1);
    page->addWidget(settings);
    page->addLayout(save);
}

void CDlgSgws::FillPage() {
    // Emptied first so that FillFormationChoice fills the combo box from scratch on each show.
    selectBuZhen_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        for (const Bounded& n : kNumbers)
            SpinBox(n.id)->setValue(SettingInt(document, kGroup, n.key));
        FillFormationChoice(*selectBuZhen_, document, kGroup);
    });
    FillList();
}

void CDlgSgws::RefreshLive() {
    if (++refreshes_ % kListRefreshEvery == 0) FillList();
}

// The list is rebuilt on every call, with no comparison against what is shown; without the
// activity it is emptied.
void CDlgSgws::FillList() {
    Json::Value opponents(Json::arrayValue);
    if (const UnrivalledCampaign* campaign = FindActivity<UnrivalledCampaign>())
        WithDocument([&](Json::Value&) { opponents = campaign->Opponents(); });
    opponents_->clear();
    int position = 0;
    for (const Json::Value& opponent : opponents) {
        // An opponent whose armsType.name is "SOLDIER" is numbered with "兵", any other with "将";
        // the third opponent, a soldier, shows "3兵".
        const bool soldier =
            TextOf(MemberOf(MemberOf(opponent, "armsType"), "name")) == "SOLDIER";
        AddListRow(opponents_,
                   Format("%d%s-|", ++position, soldier ? "兵" : "将") +
                       TextOf(MemberOf(opponent, "name")) + "-|",
                   opponent);
    }
    FitListColumns(opponents_);
}

bool CDlgSgws::AcceptSettings() {
    for (const Bounded& n : kNumbers) {
        QSpinBox* field = SpinBox(n.id);
        // Values at or below the maximum pass; the first one above it stops the check and makes
        // saving fail.
        if (field->value() <= n.maximum) continue;
        services_.messages->Show(n.refusal, kErrorTitle);
        field->setFocus();
        return false;
    }
    return true;
}

void CDlgSgws::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    for (const Bounded& n : kNumbers) form.Number(kGroup, n.key, uint32_t(SpinBox(n.id)->value()));
    // The formation is saved as the combo box's shown text, not as its index.
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
}

}  // namespace wz3

/*
 * Builds the corps city war page: four checkboxes and a formation choice under the "corpswar"
 * group, two score rankings and a wall hit-point label. The switches come from the kSwitches
 * table, which the constructor, FillPage and ReadSettings each walk, so a new switch needs one
 * table row plus its place in the layout. Rankings and wall are read from the document's "data"
 * under "61_-4" and "61_-5"; RefreshLive redraws the wall on every refresh and the rankings on
 * every kListRefreshEvery-th.
 */
#include "gui/pages/CDlgCorpsWar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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

constexpr const char* kGroup = "corpswar";

// One checkbox: the control id it is registered and later looked up under, its key in kGroup, and
// its caption.
struct Switch {
    int id;
    const char* key;
    const char* caption;
};
constexpr Switch kSwitches[] = {
    {CDlgCorpsWar::kAutoId, "auto", "自动执行"},
    {CDlgCorpsWar::kHighestLevelId, "hlv", "选择级别最高的玩家攻击"},
    {CDlgCorpsWar::kNoAttackId, "no_attack", "守城时不主动攻击玩家"},
    {CDlgCorpsWar::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

// Wraps a list in a titled box; the title is taken as UTF-8.
QGroupBox* Framed(const char* title, QTreeWidget* list, QWidget* parent) {
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    (new QVBoxLayout(box))->addWidget(list);
    return box;
}

void FillRanking(QTreeWidget* list, const Json::Value& ranks) {
    list->clear();
    // A ranks value that is not an array iterates over nullSingleton, which has no elements, so
    // the list is left empty.
    for (const Json::Value& rank : ranks.isArray() ? ranks : Json::Value::nullSingleton())
        AddListRow(list,
                   TextOf(MemberOf(rank, "name")) + "-|" + TextOf(MemberOf(rank, "score")) + "-|",
                   rank);
    FitListColumns(list);
}

}  // namespace

CDlgCorpsWar::CDlgCorpsWar(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      selectBuZhen_(new QComboBox(this)),
      corpsRanks_(new QTreeWidget(this)),
      memberRanks_(new QTreeWidget(this)),
      wall_(new QLabel(this)) {
    // The checkboxes are not kept in fields; they are reached afterwards only through
    // CheckBox(id).
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    RegisterControl(kSelectBuZhenId, selectBuZhen_);
    RegisterControl(kCorpsRanksId, corpsRanks_);
    RegisterControl(kMemberRanksId, memberRanks_);
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(corpsRanks_, "军团名,160;积分,80");
    SetListColumns(memberRanks_, "团员名,160;积分,80");

    auto* lists = new QHBoxLayout;
    lists->addWidget(Framed("攻击军团积分排名", corpsRanks_, this));
    lists->addWidget(Framed("本军团积分排名", memberRanks_, this));

    auto* settings = new QGroupBox(QStringLiteral("军团城战设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow({CheckBox(kAutoId)}));
    rows->addLayout(ControlRow({CheckBox(kHighestLevelId)}));
    rows->addLayout(ControlRow({CheckBox(kNoAttackId)}));
    rows->addLayout(ControlRow({CheckBox(kCheckBuZhenId), selectBuZhen_}));

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(lists, 1);
    page->addWidget(wall_);
    page->addWidget(settings);
    page->addLayout(save);
}

void CDlgCorpsWar::FillPage() {
    selectBuZhen_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        // The box is cleared before this fill, so repeated fills do not pile up entries.
        FillFormationChoice(*selectBuZhen_, document, kGroup);
    });
    FillRanks();
    FillWall();
}

// The wall follows every refresh, so that a push shows at once.
void CDlgCorpsWar::RefreshLive() {
    FillWall();
    if (++refreshes_ % kListRefreshEvery == 0) FillRanks();
}

void CDlgCorpsWar::FillRanks() {
    Json::Value ranks;
    // The rankings are copied out inside WithDocument and the lists are filled after it returns.
    WithDocument([&](Json::Value& document) { ranks = FindPath(document, {"data", "61_-4"}); });
    FillRanking(corpsRanks_, MemberOf(ranks, "corpsRanks"));
    FillRanking(memberRanks_, MemberOf(ranks, "memberRanks"));
}

void CDlgCorpsWar::FillWall() {
    Json::Value city;
    WithDocument([&](Json::Value& document) { city = FindPath(document, {"data", "61_-5"}); });
    const int hp = AsInt(MemberOf(city, "hp"));
    const int hpMax = AsInt(MemberOf(city, "hpMax"));
    // An hpMax of 0 or less shows 0% instead of dividing; e.g. hp 3000 of 12000 gives 25.0, shown
    // as "城墙HP:3000/12000(25%)".
    const double percent = hpMax > 0 ? double(hp) / hpMax * 100.0 : 0.0;
    wall_->setText(ToQt(Format("城墙HP:%d/%d(%2.0f%%)", hp, hpMax, percent)));
}

void CDlgCorpsWar::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    // The formation is saved by its shown text, not by its index.
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
}

}  // namespace wz3

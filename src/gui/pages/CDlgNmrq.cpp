/*
 * Builds the world boss settings page and shows the siege's live monster list and damage ranking.
 * The constructor registers each switch and threshold by id, makes the two finishing-blow switches
 * exclude each other and lays the two lists above the settings group. FillPage loads group "nmrq"
 * inside WithDocument and then fills the lists. RefreshLive refills them every
 * kListRefreshEvery-th call. ReadSettings writes the switches, thresholds and selectBuZhen_ text
 * back under the same keys.
 */
#include "gui/pages/CDlgNmrq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/common/TextFormat.h"
#include "activities/worldboss/BossMonsters.h"
#include "activities/worldboss/WorldBoss.h"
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

// The settings group every key on this page is read from and written to.
constexpr const char* kGroup = "nmrq";

struct Switch {
    int id;
    const char* key;
    const char* caption;
};
// FillPage and ReadSettings both walk this table, so each checkbox id stays paired with one key in
// both directions.
constexpr Switch kSwitches[] = {
    {CDlgNmrq::kAutoId, "auto", "自动执行"},
    {CDlgNmrq::kOnlyUpdateHpId, "onlyUpdataHp", "只帮软件上其它同服的号更新怪物血值(不打怪)"},
    {CDlgNmrq::kCheckHpId, "checkHp", "小怪补刀血值"},
    {CDlgNmrq::kCheckHp2Id, "checkHp2", "当所有怪物血值都大于"},
    {CDlgNmrq::kCheckHp3Id, "checkHp3", "当血值大于"},
    {CDlgNmrq::kAutoAiId, "autoAi", "智能设置补刀血值(注:根据打不死怪时的伤害进行自动设置)"},
    {CDlgNmrq::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

struct Threshold {
    int id;
    const char* key;
};
// The captions give these values in 万; they are stored as the plain numbers shown and saved as
// uint32_t.
constexpr Threshold kThresholds[] = {
    {CDlgNmrq::kHpId, "hp"},   {CDlgNmrq::kBossHpId, "bossHp"}, {CDlgNmrq::kWolfRiderHpId, "lqHp"},
    {CDlgNmrq::kHp2Id, "hp2"}, {CDlgNmrq::kHp3Id, "hp3"},
};

}  // namespace

CDlgNmrq::CDlgNmrq(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      selectBuZhen_(new QComboBox(this)),
      monsters_(new QTreeWidget(this)),
      damages_(new QTreeWidget(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    for (const Threshold& t : kThresholds) RegisterControl(t.id, NumberField(this));
    RegisterControl(kSelectBuZhenId, selectBuZhen_);
    RegisterControl(kMonsterListId, monsters_);
    RegisterControl(kDamageListId, damages_);
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(monsters_, "怪物名,120;血值,200");
    SetListColumns(damages_, "玩家名,120;伤害,120");

    // Waiting for a finishing blow and attacking only the strongest monster
    // rule each other out.
    checkHp_ = CheckBox(kCheckHpId);
    checkHp3_ = CheckBox(kCheckHp3Id);
    // Unticking the other box fires its handler with false, which does nothing, so the pair never
    // loops. FillPage also triggers this: kSwitches loads checkHp before checkHp3, so if both are
    // stored on, checkHp3 stays ticked and checkHp is cleared.
    connect(checkHp_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) checkHp3_->setChecked(false);
    });
    connect(checkHp3_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) checkHp_->setChecked(false);
    });

    auto* settings = new QGroupBox(QStringLiteral("南蛮入侵设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow({CheckBox(kAutoId), CheckBox(kOnlyUpdateHpId)}));
    rows->addLayout(
        ControlRow({checkHp_, SpinBox(kHpId), Caption(QStringLiteral("万,"), this),
                    SpinBox(kBossHpId), Caption(QStringLiteral("万,BOSS补刀"), this),
                    SpinBox(kWolfRiderHpId), Caption(QStringLiteral("万,南蛮狼骑补刀"), this)}));
    rows->addLayout(ControlRow(
        {CheckBox(kCheckHp2Id), SpinBox(kHp2Id), Caption(QStringLiteral("万时不补刀"), this)}));
    rows->addLayout(ControlRow(
        {checkHp3_, SpinBox(kHp3Id), Caption(QStringLiteral("万,才攻击(防止补刀)"), this)}));
    rows->addLayout(ControlRow({CheckBox(kAutoAiId)}));
    rows->addLayout(ControlRow({CheckBox(kCheckBuZhenId), selectBuZhen_}));
    rows->addLayout(ControlRow({Caption(QStringLiteral("注:默认打血值最少的怪"), this)}));
    rows->addLayout(
        ControlRow({Caption(QStringLiteral("注:以上的选项可能会导致不打怪，请谨慎设置！"), this)}));

    auto* lists = new QHBoxLayout;
    lists->addWidget(monsters_, 3);
    lists->addWidget(damages_, 2);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(lists, 1);
    page->addWidget(settings);
    page->addLayout(save);
}

void CDlgNmrq::FillPage() {
    selectBuZhen_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        for (const Threshold& t : kThresholds)
            SpinBox(t.id)->setValue(SettingInt(document, kGroup, t.key));
        FillFormationChoice(*selectBuZhen_, document, kGroup);
    });
    FillLists();
}

void CDlgNmrq::RefreshLive() {
    if (++refreshes_ % kListRefreshEvery == 0) FillLists();
}

void CDlgNmrq::FillLists() {
    // The arrays start empty, so with no WorldBoss activity both trees are simply cleared.
    Json::Value monsters(Json::arrayValue);
    Json::Value ranks(Json::arrayValue);
    if (WorldBoss* boss = FindActivity<WorldBoss>()) {
        // The activity's lists are copied inside WithDocument, and the trees are built from the
        // copies after it returns.
        WithDocument([&](Json::Value&) {
            monsters = boss->Monsters();
            ranks = boss->DamageRanks();
        });
    }
    monsters_->clear();
    for (const Json::Value& monster : monsters) {
        // Without a game config the monster name cell is left empty.
        const std::string name =
            services_.config ? services_.config->EnemyName(IdOf(MemberOf(monster, "monstId"))) : "";
        AddListRow(monsters_, name + "-|" + HpCell(monster) + "-|", monster);
    }
    damages_->clear();
    for (const Json::Value& rank : ranks) {
        // Damage is shown as a decimal integer read through AsInt64.
        AddListRow(damages_,
                   TextOf(MemberOf(rank, "name")) + "-|" +
                       std::to_string(AsInt64(MemberOf(rank, "damages"))) + "-|",
                   rank);
    }
}

void CDlgNmrq::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    for (const Threshold& t : kThresholds)
        form.Number(kGroup, t.key, uint32_t(SpinBox(t.id)->value()));
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
}

}  // namespace wz3

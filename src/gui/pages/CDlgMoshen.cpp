/*
 * Builds the demon invasion settings page and keeps it in step with the account document and the
 * DemonInvasion activity. The constructor creates and registers every control by id, wires the two
 * buttons and lays out the settings group, the player picker and the ranking. FillPage reads
 * settings group "moshen" inside WithDocument into the switches, numbers, hour drop-down,
 * selectBuZhen_ choice and player list, then refreshes labels and ranking. RefreshLive updates the
 * labels on every call and the ranking on every kListRefreshEvery-th call. ReadSettings writes the
 * same keys back, so the tables below must stay matched with the load code.
 */
#include "gui/pages/CDlgMoshen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

#include "activities/demon/DemonInvasion.h"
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

// The settings group every switch, number and list on this page is read from and written to.
constexpr const char* kGroup = "moshen";

struct Switch {
    int id;
    const char* key;
    const char* caption;
};
// FillPage and ReadSettings both walk this table, so a row added here is loaded and saved under
// its key, but it still has to be placed in a row of the constructor's layout to appear.
constexpr Switch kSwitches[] = {
    {CDlgMoshen::kAutoId, "auto", "自动定时在"},
    {CDlgMoshen::kFullPowerId, "check2", "使用全力一击"},
    {CDlgMoshen::kPauseId, "check3", "每隔"},
    {CDlgMoshen::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

struct NumberKey {
    int id;
    const char* key;
};
// Both fields are built with NumberField(this, 999), so their values stay within that field's
// range, at most 999.
constexpr NumberKey kNumbers[] = {
    {CDlgMoshen::kCountId, "auto_count"},
    {CDlgMoshen::kPauseMinutesId, "check3_count"},
};

std::string NumberText(const Json::Value& value) {
    return std::to_string(AsInt64(value));
}

}  // namespace

CDlgMoshen::CDlgMoshen(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      atTime_(new QComboBox(this)),
      selectBuZhen_(new QComboBox(this)),
      players_(new QTreeWidget(this)),
      ranking_(new QTreeWidget(this)),
      tokens_(new QLabel(this)),
      summoned_(new QLabel(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    for (const NumberKey& n : kNumbers) RegisterControl(n.id, NumberField(this, 999));
    // Items run from kFirstHour to kLastHour, so an item's index is hour minus kFirstHour: 17 to
    // 20 gives four items, and hour 19 sits at index 2.
    for (int hour = kFirstHour; hour <= kLastHour; ++hour) atTime_->addItem(QString::number(hour));
    RegisterControl(kAtTimeId, atTime_);
    RegisterControl(kSelectBuZhenId, selectBuZhen_);
    RegisterControl(kPlayerListId, players_);
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(players_, "玩家,100;级别,60;军团,120");
    SetListColumns(ranking_, "玩家,100;级别,60;军团,120;总战功,100");

    auto* enter = new QPushButton(QStringLiteral("立即进入"), this);
    auto* leave = new QPushButton(QStringLiteral("退出"), this);
    RegisterControl(kEnterId, enter);
    RegisterControl(kLeaveId, leave);
    connect(enter, &QPushButton::clicked, this, [this] { EnterNow(); });
    connect(leave, &QPushButton::clicked, this, [this] { LeaveNow(); });

    auto* settings = new QGroupBox(QStringLiteral("魔神入侵设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(
        ControlRow({CheckBox(kAutoId), atTime_, Caption(QStringLiteral("点后，召唤凶兽"), this),
                    SpinBox(kCountId), Caption(QStringLiteral("次"), this)}));
    rows->addLayout(ControlRow({CheckBox(kFullPowerId)}));
    rows->addLayout(ControlRow({CheckBox(kPauseId), SpinBox(kPauseMinutesId),
                                Caption(QStringLiteral("分钟攻击一次"), this)}));
    rows->addLayout(ControlRow({CheckBox(kCheckBuZhenId), selectBuZhen_}));
    rows->addLayout(ControlRow({tokens_, summoned_}));
    rows->addLayout(ControlRow({enter, leave}));

    auto* listed = new QGroupBox(QStringLiteral("只打列表勾选的玩家召唤出来的魔神"), this);
    auto* listedRows = new QVBoxLayout(listed);
    listedRows->addWidget(players_);

    auto* ranks = new QGroupBox(QStringLiteral("排行榜"), this);
    auto* rankRows = new QVBoxLayout(ranks);
    rankRows->addWidget(ranking_);

    auto* top = new QHBoxLayout;
    top->addWidget(settings, 1);
    top->addWidget(listed, 1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(ranks, 1);
    page->addLayout(save);
}

void CDlgMoshen::FillPage() {
    // Both widgets start empty so a repeated fill shows one set of entries rather than appending
    // to the last one.
    selectBuZhen_->clear();
    players_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        for (const NumberKey& n : kNumbers)
            SpinBox(n.id)->setValue(SettingInt(document, kGroup, n.key));
        const int hour = SettingInt(document, kGroup, "attime");
        // A stored hour outside the drop-down, or a missing one read as 0, falls back to index 0;
        // stored 21 shows 17, and the next save writes 17.
        atTime_->setCurrentIndex(hour >= kFirstHour && hour <= kLastHour ? hour - kFirstHour : 0);
        FillFormationChoice(*selectBuZhen_, document, kGroup);
        FillPlayers(document);
    });
    // Columns are fitted after WithDocument returns, once every row has been added.
    FitListColumns(players_);
    FillLabels();
    FillRanking();
}

// The players to choose from: the friends, then those of the merit ranking,
// then names ticked earlier that neither shows now (so a save keeps them).
void CDlgMoshen::FillPlayers(const Json::Value& document) {
    // Names are deduplicated across all three sources, so the first source wins: a friend who also
    // ranks keeps the friend entry's level and corps.
    std::set<std::string> shown;
    auto add = [&](const std::string& name, const std::string& level, const std::string& corps) {
        // Empty names are dropped, and so are repeats, because insert reports false for a name
        // already in the set.
        if (name.empty() || !shown.insert(name).second) return;
        Json::Value row(Json::objectValue);
        row["name"] = name;
        // Cells are joined with "-|", one per column; the row's JSON holds only "name", the member
        // that TickRowsWithIds and TickedIds match on.
        AddListRow(players_, name + "-|" + level + "-|" + corps + "-|", row, true);
    };
    const Json::Value& friends = FindPath(document, {"data", "playerList"});
    if (friends.isArray()) {
        for (const Json::Value& f : friends)
            add(TextOf(MemberOf(f, "name")), NumberText(MemberOf(f, "level")),
                TextOf(MemberOf(f, "corpsName")));
    }
    const Json::Value& ranked = FindPath(document, {"data", "68_4", "content", "page", "result"});
    if (ranked.isArray()) {
        for (const Json::Value& r : ranked)
            add(TextOf(MemberOf(r, "name")), NumberText(MemberOf(r, "playerLevel")),
                TextOf(MemberOf(r, "corpsName")));
    }
    // Ticked names that neither list shows now get rows with blank level and corps, so TickedIds
    // in ReadSettings still returns them and a save keeps them.
    const Json::Value& ticked = Setting(document, kGroup, "check_list");
    if (ticked.isArray()) {
        for (const Json::Value& name : ticked) add(TextOf(name), "", "");
    }
    TickRowsWithIds(players_, ticked, "name");
}

void CDlgMoshen::RefreshLive() {
    FillLabels();
    // The counter is incremented first, so the ranking is rebuilt on the fifth, tenth and later
    // calls, never on the first.
    if (++refreshes_ % kListRefreshEvery == 0) FillRanking();
}

void CDlgMoshen::FillLabels() {
    int32_t tokens = 0;
    int32_t energy = 0;
    int32_t summoned = 0;
    // Without a DemonInvasion activity all three figures stay 0 and the labels show zeros.
    if (DemonInvasion* demon = FindActivity<DemonInvasion>()) {
        WithDocument([&](Json::Value& document) {
            tokens = demon->TokenCount();
            energy = demon->Energy();
            summoned = SettingInt(document, kGroup, "auto_count_day");
        });
    }
    tokens_->setText(ToQt(Format("魔神令:%d个，精力:%d", tokens, energy)));
    summoned_->setText(ToQt(Format("已召唤:%d次", summoned)));
}

void CDlgMoshen::FillRanking() {
    // The ranking is copied out inside WithDocument and the tree is rebuilt after the callback
    // returns; when the path is not an array the copy stays empty and the tree ends up cleared.
    Json::Value ranked(Json::arrayValue);
    WithDocument([&](Json::Value& document) {
        const Json::Value& result =
            FindPath(document, {"data", "68_4", "content", "page", "result"});
        if (result.isArray()) ranked = result;
    });
    ranking_->clear();
    for (const Json::Value& r : ranked) {
        AddListRow(ranking_,
                   TextOf(MemberOf(r, "name")) + "-|" + NumberText(MemberOf(r, "playerLevel")) +
                       "-|" + TextOf(MemberOf(r, "corpsName")) + "-|" +
                       NumberText(MemberOf(r, "score")) + "-|",
                   r);
    }
    FitListColumns(ranking_);
}

void CDlgMoshen::EnterNow() {
    if (DemonInvasion* demon = FindActivity<DemonInvasion>())
        WithDocument([&](Json::Value&) { demon->EnterNow(); });
    // The button is disabled for kEnterDisabledMs even when no activity was found.
    DisableFor(kEnterId, kEnterDisabledMs);
}

void CDlgMoshen::LeaveNow() {
    if (DemonInvasion* demon = FindActivity<DemonInvasion>())
        WithDocument([&](Json::Value&) { demon->LeaveNow(); });
}

void CDlgMoshen::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    for (const NumberKey& n : kNumbers) form.Number(kGroup, n.key, uint32_t(SpinBox(n.id)->value()));
    // std::max guards an empty drop-down, where currentIndex is -1; the saved hour is then
    // kFirstHour.
    form.Number(kGroup, "attime", uint32_t(kFirstHour + std::max(0, atTime_->currentIndex())));
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
    // Only ticked rows are saved, each by the "name" stored in its row JSON.
    form.List(kGroup, "check_list", TickedIds(players_, "name"));
}

}  // namespace wz3

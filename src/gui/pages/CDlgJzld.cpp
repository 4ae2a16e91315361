/*
 * Builds the dragon hall page: the auto switch with its clock time, the fallback position, the
 * formation, a tickable list of players and a live status line. FillPage loads the settings and
 * fills the list from the ladder entries, then the friends, then names ticked earlier. RefreshLive
 * updates the status on every call, but refills the list only on every kListRefreshEvery-th call,
 * and only while the list is empty. The manual challenge button sends the current row's name to
 * the DragonHall activity. AcceptSettings insists on a valid H:MM or HH:MM time before anything is
 * saved.
 */
#include "gui/pages/CDlgJzld.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

#include "activities/dragonhall/DragonHall.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/ServerClock.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "jzld";

struct Switch {
    int id;
    const char* key;
    const char* caption;
};
// Checkboxes saved under "jzld" by key. The constructor, FillPage and ReadSettings all loop over
// this table.
constexpr Switch kSwitches[] = {
    {CDlgJzld::kAutoId, "auto", "自动执行决战龙殿,定时在"},
    {CDlgJzld::kRecoverId, "recover", "自动恢复耐久"},
    {CDlgJzld::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

// The position choice "pos", by its index: counted from the account's own
// place in the challenge list, or the list's first or second to last entry.
constexpr const char* kPositions[] = {"自己排名往前2位", "自己排名往前1位", "自己排名的位置",
                                      "自己排名往后1位", "列表第1位",       "列表倒数第2位"};

// Renders a number as its integer text, for the rank and level cells.
std::string NumberText(const Json::Value& value) {
    return std::to_string(AsInt64(value));
}

// Accepts one or two hour digits, a colon, and exactly two minute digits, with no characters other
// than digits and colons. For example, "7:5" fails on its length and "123:00" fails on the colon's
// place. The parsed time must also fall within a day, and the minutes must be under 60, so "09:75"
// fails.
bool IsClockText(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() - colon != 3)
        return false;
    for (char c : text)
        if (c != ':' && (c < '0' || c > '9')) return false;
    const int seconds = ParseClockTime(text);
    return seconds >= 0 && seconds < 24 * 3600 && std::stoi(text.substr(colon + 1)) < 60;
}

}  // namespace

CDlgJzld::CDlgJzld(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      atTime_(new QLineEdit(this)),
      pos_(new QComboBox(this)),
      selectBuZhen_(new QComboBox(this)),
      list_(new QTreeWidget(this)),
      state_(new QLabel(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    // The combo's order is kPositions, and the saved "pos" is an index into it.
    for (const char* position : kPositions) pos_->addItem(QString::fromUtf8(position));
    atTime_->setMaximumWidth(60);
    RegisterControl(kAtTimeId, atTime_);
    RegisterControl(kPosId, pos_);
    RegisterControl(kSelectBuZhenId, selectBuZhen_);
    RegisterControl(kListId, list_);
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(list_, "玩家,100;排名,60;级别,60;国家,50;军团,120");

    auto* challenge = new QPushButton(QStringLiteral("手动挑战1次"), this);
    RegisterControl(kChallengeId, challenge);
    connect(challenge, &QPushButton::clicked, this, [this] { ChallengeSelected(); });

    auto* settings = new QGroupBox(QStringLiteral("决战龙殿设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow({CheckBox(kAutoId), atTime_}));
    rows->addLayout(ControlRow({CheckBox(kRecoverId)}));
    rows->addLayout(ControlRow(
        {Caption(QStringLiteral("没有找到勾选的玩家时挑战:"), this), pos_}));
    rows->addLayout(ControlRow({CheckBox(kCheckBuZhenId), selectBuZhen_}));
    rows->addLayout(ControlRow({state_}));
    rows->addLayout(ControlRow({challenge}));
    rows->addStretch(1);

    auto* listed = new QGroupBox(QStringLiteral("挑战列表"), this);
    auto* listedRows = new QVBoxLayout(listed);
    listedRows->addWidget(list_);

    auto* top = new QHBoxLayout;
    top->addWidget(settings, 1);
    top->addWidget(listed, 1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(top, 1);
    page->addLayout(save);
}

void CDlgJzld::FillPage() {
    // Both controls are cleared before WithDocument, so they stay empty when no document is
    // available.
    selectBuZhen_->clear();
    list_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        atTime_->setText(ToQt(SettingText(document, kGroup, "attime")));
        const int pos = SettingInt(document, kGroup, "pos");
        pos_->setCurrentIndex(pos >= 0 && pos < pos_->count() ? pos : 0);
        FillFormationChoice(*selectBuZhen_, document, kGroup);
        FillList(document);
    });
    FillState();
}

// The ladder's challenge list, then the friends, then names ticked earlier
// that neither shows now (so a save keeps them).
void CDlgJzld::FillList(const Json::Value& document) {
    // Names already shown and empty names are skipped, so the first source wins. A friend who is
    // also on the ladder keeps the ladder's rank and country cells.
    std::set<std::string> shown;
    auto add = [&](const std::string& name, const std::string& cells) {
        if (name.empty() || !shown.insert(name).second) return;
        Json::Value row(Json::objectValue);
        row["name"] = name;
        AddListRow(list_, name + "-|" + cells, row, true);
    };
    const Json::Value& hall = FindPath(document, {"data", "jzld", "list"});
    if (hall.isArray()) {
        for (const Json::Value& entry : hall) {
            const Json::Value& player = MemberOf(entry, "player");
            add(TextOf(MemberOf(player, "name")),
                NumberText(MemberOf(entry, "number")) + "-|" +
                    NumberText(MemberOf(player, "level")) + "-|" +
                    TextOf(MemberOf(player, "country")) + "-|" +
                    TextOf(MemberOf(entry, "corpsName")) + "-|");
        }
    }
    const Json::Value& friends = FindPath(document, {"data", "playerList"});
    if (friends.isArray()) {
        for (const Json::Value& f : friends)
            add(TextOf(MemberOf(f, "name")),
                "-|" + NumberText(MemberOf(f, "level")) + "-|-|" +
                    TextOf(MemberOf(f, "corpsName")) + "-|");
    }
    const Json::Value& ticked = Setting(document, kGroup, "check_list");
    if (ticked.isArray()) {
        // Names that are ticked but absent from both sources get four empty cells. They stay in
        // the list, so saving keeps them ticked.
        for (const Json::Value& name : ticked) add(TextOf(name), "-|-|-|-|");
    }
    // Ticks are applied only after every row exists, so ticked names from each of the three
    // sources are found.
    TickRowsWithIds(list_, ticked, "name");
    FitListColumns(list_);
}

void CDlgJzld::RefreshLive() {
    FillState();
    // The rows are refilled only when the ladder brought new ones, so that
    // ticks not saved yet stay.
    if (++refreshes_ % kListRefreshEvery != 0) return;
    int rows = 0;
    WithDocument([&](Json::Value& document) {
        // The ladder's row count is read under the document, and a missing list counts as 0.
        rows = int(FindPath(document, {"data", "jzld", "list"}).size());
    });
    // The list is refilled only when it is empty and the ladder now has rows, such as when the
    // page was filled before the ladder arrived. A filled list is never rebuilt here.
    if (list_->topLevelItemCount() == 0 && rows > 0) {
        WithDocument([&](Json::Value& document) { FillList(document); });
    }
}

void CDlgJzld::FillState() {
    // These stay 0 when there is no DragonHall activity, so the status line then shows zeros.
    int32_t left = 0;
    int32_t durability = 0;
    int64_t cooldown = 0;
    if (DragonHall* hall = FindActivity<DragonHall>()) {
        WithDocument([&](Json::Value&) {
            left = hall->ChallengesLeft();
            durability = hall->Durability();
            cooldown = hall->CooldownSeconds();
        });
    }
    state_->setText(ToQt(Format("剩余挑战次数:%d  耐久:%d  冷却:%d秒", left, durability,
                                int(cooldown))));
}

void CDlgJzld::ChallengeSelected() {
    const QTreeWidgetItem* item = list_->currentItem();
    DragonHall* hall = FindActivity<DragonHall>();
    // Nothing happens without a selected row or the activity, and the button is disabled only
    // after a challenge was actually sent.
    if (!item || !hall) return;
    const std::string name = TextOf(MemberOf(RowJson(item), "name"));
    WithDocument([&](Json::Value&) { hall->ManualChallenge(name); });
    DisableFor(kChallengeId, kChallengeDisabledMs);
}

bool CDlgJzld::AcceptSettings() {
    // An empty time also fails, because it has no colon, so saving needs a valid time even while
    // the auto switch is off.
    if (IsClockText(FromQt(atTime_->text()))) return true;
    services_.messages->Show("定时时间格式为 时:分 (例如 00:30)", kErrorTitle);
    atTime_->setFocus();
    return false;
}

void CDlgJzld::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    form.Text(kGroup, "attime", FromQt(atTime_->text()));
    form.ChoiceIndex(kGroup, "pos", pos_->currentIndex());
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
    // Saves the names of all ticked rows, including rows that were kept only from the earlier
    // "check_list".
    form.List(kGroup, "check_list", TickedIds(list_, "name"));
}

}  // namespace wz3

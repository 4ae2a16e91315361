/*
 * Builds the sworn and general-slaying team page: the options for creating rooms and accepting
 * invitations, two friend lists with ticks, and a live view of the current room. FillPage loads
 * the switches, minute, password, formation, stages and friends from the account document, then
 * forces one room redraw. RefreshLive only redraws the room, and only when the room's text or
 * members changed. ReadSettings saves the stage by its id, the formation by its text and the
 * ticked friends by name. The run button either leaves the current room or creates one, depending
 * on the room state.
 */
#include "gui/pages/CDlgJzhzhy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "activities/chat/Chat.h"
#include "activities/common/TextFormat.h"
#include "activities/team/TeamBattles.h"
#include "gamedata/GameConfig.h"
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

constexpr const char* kGroup = "jzhzhy";
// Each "title,width" pair is one column. The rows FillFriends adds carry the same three cells,
// separated by "-|".
constexpr const char* kFriendColumns = "玩家名,110;级别,40;军团,90";
// The guard progress the stage list is read with: every guard as far as the
// player's best wave ("userGuard"."maxWaves").
constexpr int kGuardIds = 99;

// Every entry is a checkbox saved under kGroup by its key. The constructor, FillPage and
// ReadSettings all loop over this table.
struct Switch {
    int id;
    const char* key;
    const char* caption;
};
constexpr Switch kSwitches[] = {
    {CDlgJzhzhy::kCreateId, "create", "结义自动创建房间,延迟"},
    {CDlgJzhzhy::kInvitationId, "invitation", "结义之战自动接收邀请"},
    {CDlgJzhzhy::kCreate2Id, "create2", "组队斩将自动创建房间"},
    {CDlgJzhzhy::kInvitation2Id, "invitation2", "组队斩将自动接收邀请"},
    {CDlgJzhzhy::kNum2Id, "num2", "组队斩将满3个队员才开始"},
    {CDlgJzhzhy::kAnnounceId, "gonggao", "在世界公告"},
    {CDlgJzhzhy::kNoRewardId, "noReward", "没有奖励次数后接受所有人邀请"},
    {CDlgJzhzhy::kRefuseWithoutId, "invitationCheck2", "没有奖励次数后拒绝所有人邀请"},
    {CDlgJzhzhy::kKickAllId, "auto_t", "退出房间时把所有队员踢出"},
    {CDlgJzhzhy::kAgreeId, "agree", "同意别人申请队长"},
    {CDlgJzhzhy::kInviteAllId, "check_all", "全部邀请"},
    {CDlgJzhzhy::kAcceptAllId, "check_all2", "全部接受邀请"},
    {CDlgJzhzhy::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

// Plain text format keeps names and counts that come from the game from being read as rich text.
QLabel* PlainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QTreeWidget* FriendList(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    SetListColumns(list, kFriendColumns);
    return list;
}

// Collects the "name" of every ticked row as text, in the shape saved under "check_list" and
// "check_list2".
Json::Value TickedNames(const QTreeWidget* list) {
    Json::Value names(Json::arrayValue);
    for (const Json::Value& name : TickedIds(list, "name")) names.append(TextOf(name));
    return names;
}

// Stacks the rows in order. The optional last widget gets stretch 1, so it takes the height the
// rows leave free.
QGroupBox* Group(const QString& title, QWidget* parent, std::initializer_list<QLayout*> rows,
                 QWidget* last = nullptr) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (QLayout* row : rows) layout->addLayout(row);
    if (last) layout->addWidget(last, 1);
    return box;
}

}  // namespace

CDlgJzhzhy::CDlgJzhzhy(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      minute_(NumberField(this, 99)),
      password_(new QLineEdit(this)),
      stage_(new QComboBox(this)),
      formation_(new QComboBox(this)),
      invite_(FriendList(this)),
      accept_(FriendList(this)),
      roomMembers_(new QTreeWidget(this)),
      counts_(PlainLabel(this)),
      room_(PlainLabel(this)),
      run_(new QPushButton(QStringLiteral("立即执行"), this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    RegisterControl(kMinuteId, minute_);
    RegisterControl(kPassId, password_);
    RegisterControl(kStageId, stage_);
    RegisterControl(kSelectBuZhenId, formation_);
    RegisterControl(kInviteListId, invite_);
    RegisterControl(kAcceptListId, accept_);
    RegisterControl(kRoomMembersId, roomMembers_);
    RegisterControl(kCountsId, counts_);
    RegisterControl(kRoomId, room_);
    RegisterControl(kRunId, run_);
    stage_->setMinimumContentsLength(12);
    formation_->setMinimumContentsLength(10);
    password_->setMaxLength(16);
    SetListColumns(roomMembers_, "队员,110;状态,60");

    // The two "used up" rules exclude each other.
    connect(CheckBox(kNoRewardId), &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckBox(kRefuseWithoutId)->setChecked(false);
    });
    connect(CheckBox(kRefuseWithoutId), &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckBox(kNoRewardId)->setChecked(false);
    });
    // Checks the minute on every change, including changes made by FillPage.
    connect(minute_, &QSpinBox::valueChanged, this, [this] { CheckMinute(); });
    // The button is disabled for kRunPauseMs (1000 ms) before Run, so a double click cannot leave
    // a room and create one in a row.
    connect(run_, &QPushButton::clicked, this, [this] {
        DisableFor(kRunId, kRunPauseMs);
        Run();
    });

    auto* room = Group(QStringLiteral("房间"), this,
                       {ControlRow({room_}), ControlRow({counts_, run_})}, roomMembers_);
    auto* create =
        Group(QStringLiteral("创建房间"), this,
              {ControlRow({CheckBox(kCreateId), minute_, Caption(QStringLiteral("分钟"), this),
                           CheckBox(kCreate2Id), CheckBox(kNum2Id)}),
               ControlRow({Caption(QStringLiteral("创建房间密码:"), this), password_,
                           Caption(QStringLiteral("选择斩将创建房间关卡:"), this), stage_}),
               ControlRow({CheckBox(kAnnounceId), CheckBox(kKickAllId), CheckBox(kAgreeId)})});
    auto* lists = new QHBoxLayout;
    auto* inviteBox = Group(QStringLiteral("邀请列表(在邀请的玩家前面打勾)"), this,
                            {ControlRow({CheckBox(kInviteAllId)})}, invite_);
    auto* acceptBox = Group(QStringLiteral("接受邀请列表(在接受的玩家前面打勾)"), this,
                            {ControlRow({CheckBox(kAcceptAllId)})}, accept_);
    lists->addWidget(inviteBox, 1);
    lists->addWidget(acceptBox, 1);
    auto* invitations = Group(QStringLiteral("邀请"), this,
                              {ControlRow({CheckBox(kInvitationId), CheckBox(kInvitation2Id)}),
                               ControlRow({CheckBox(kNoRewardId), CheckBox(kRefuseWithoutId)}),
                               ControlRow({CheckBox(kCheckBuZhenId), formation_}), lists});

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(room);
    page->addWidget(create);
    page->addWidget(invitations, 1);
    page->addLayout(save);
}

// A value over 59, such as 75, is set back to 50 with a notice. That setValue fires valueChanged
// again, but 50 passes the test, so the check does not loop.
void CDlgJzhzhy::CheckMinute() {
    if (minute_->value() <= kLatestMinute) return;
    minute_->setValue(kMinuteAfterMistake);
    services_.messages->Notice("只能设置 0 - 59 分钟之间！");
}

void CDlgJzhzhy::FillPage() {
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        // A stored minute is clamped into 0..59 (80 shows as 59), so loading never triggers
        // CheckMinute's notice.
        minute_->setValue(std::clamp(SettingInt(document, kGroup, "last_t"), 0, kLatestMinute));
        password_->setText(ToQt(SettingText(document, kGroup, "pass")));
        FillFormationChoice(*formation_, document, kGroup);
        FillStages(document);
        FillFriends(document);
    });
    // Clearing the signature makes the following FillRoom redraw the room even if nothing changed
    // since the last fill.
    shownRoom_.clear();
    RefreshLive();
}

// Rebuilds the stage choices from the game config, using the player's level and best guard wave.
// Without a config, the list holds only the saved stage.
void CDlgJzhzhy::FillStages(const Json::Value& document) {
    stage_->clear();
    const Json::Value& content = FindPath(document, {"data", "10_7", "content"});
    Json::Value houses(Json::arrayValue);
    if (services_.config) {
        Json::Value progress(Json::objectValue);
        const Json::Value& waves = FindPath(content, {"userGuard", "maxWaves"});
        // Every guard id 1..99 gets the same best wave. For example, maxWaves 12 gives {"1":12, …,
        // "99":12}.
        for (int guard = 1; guard <= kGuardIds; ++guard) progress[std::to_string(guard)] = waves;
        services_.config->TeamHouseList(AsInt(FindPath(content, {"player", "level"})), progress,
                                        houses);
    }
    for (const Json::Value& house : houses) {
        stage_->addItem(ToQt(TextOf(MemberOf(house, "name"))), ToQt(IdOf(MemberOf(house, "id"))));
    }
    // The stage saved stays choosable even when the list does not hold it.
    const QString chosen = ToQt(SettingText(document, kGroup, "teamKa"));
    // A saved stage id that the list lacks is added with the id as both text and data. An empty
    // saved id adds nothing, and findData then decides the selection, which is no selection when
    // no item has empty data.
    if (!chosen.isEmpty() && stage_->findData(chosen) < 0) stage_->addItem(chosen, chosen);
    stage_->setCurrentIndex(stage_->findData(chosen));
}

// Both lists get the same rows from the chat activity's friends, each row keyed by "name". Without
// that activity, both lists stay empty.
void CDlgJzhzhy::FillFriends(const Json::Value& document) {
    invite_->clear();
    accept_->clear();
    Chat* chat = FindActivity<Chat>();
    if (!chat) return;
    for (const Json::Value& f : chat->Friends()) {
        Json::Value row(Json::objectValue);
        row["name"] = TextOf(MemberOf(f, "name"));
        // The cells are name, level and corps, each closed by "-|", matching kFriendColumns.
        const std::string text = TextOf(row["name"]) + "-|" + TextOf(MemberOf(f, "level")) + "-|" +
                                 TextOf(MemberOf(f, "corpsName")) + "-|";
        AddListRow(invite_, text, row, true);
        AddListRow(accept_, text, row, true);
    }
    // Ticks are restored by name after all rows exist. A saved name with no friend row is not
    // shown.
    TickRowsWithIds(invite_, Setting(document, kGroup, "check_list"), "name");
    TickRowsWithIds(accept_, Setting(document, kGroup, "check_list2"), "name");
    FitListColumns(invite_);
    FitListColumns(accept_);
}

// Reads the room state inside WithDocument, then updates the widgets outside it. The counts label
// and the button caption change whenever their text differs. The room label and the member rows
// are rebuilt only when the signature changes.
void CDlgJzhzhy::FillRoom() {
    std::string shown;
    Json::Value members(Json::arrayValue);
    std::string counts;
    bool inRoom = false;
    WithDocument([&](Json::Value&) {
        TeamBattles* team = FindActivity<TeamBattles>();
        // Without the team activity, the counts and room text stay empty and inRoom stays false,
        // so the button reads "立即执行".
        if (!team) return;
        counts =
            Format("结义剩下奖励:%d次 / 斩将剩下奖励:%d次", team->SwornLeft(), team->ChopLeft());
        inRoom = team->InRoom();
        if (!inRoom) {
            shown = "不在房间中";
            return;
        }
        // For example, a sworn room's leader during a fight shows the sworn name followed by "队长
        // 战斗中", and a waiting member shows the name followed by "队员".
        shown = Format("%s %s%s",
                       team->RoomKind() == TeamBattles::kSworn ? TeamBattles::kSwornName
                                                               : TeamBattles::kChopName,
                       team->Leader() ? "队长" : "队员", team->Started() ? " 战斗中" : "");
        members = team->Members();
    });
    if (counts_->text() != ToQt(counts)) counts_->setText(ToQt(counts));
    const QString caption = inRoom ? QStringLiteral("退出房间") : QStringLiteral("立即执行");
    if (run_->text() != caption) run_->setText(caption);
    // The members' compact JSON is part of the signature, so a member turning ready also redraws
    // the list.
    const std::string signature = shown + JsonCompact(members);
    if (signature == shownRoom_) return;
    shownRoom_ = signature;
    room_->setText(ToQt(shown));
    roomMembers_->clear();
    for (const Json::Value& member : members) {
        AddListRow(roomMembers_,
                   TextOf(MemberOf(member, "name")) + "-|" +
                       (TeamBattles::IsReady(member) ? "已准备" : "未准备") + "-|",
                   member);
    }
    FitListColumns(roomMembers_);
}

void CDlgJzhzhy::RefreshLive() {
    FillRoom();
}

void CDlgJzhzhy::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    // The minute is clamped again on save, so the stored "last_t" always lies in 0..59.
    form.Number(kGroup, "last_t", uint32_t(std::clamp(minute_->value(), 0, kLatestMinute)));
    form.Text(kGroup, "pass", FromQt(password_->text()));
    // The stage is saved by its id, taken from the item data, while the formation is saved by its
    // text.
    form.Text(kGroup, "teamKa", FromQt(stage_->currentData().toString()));
    form.Text(kGroup, "selectBuZhen", FromQt(formation_->currentText()));
    form.List(kGroup, "check_list", TickedNames(invite_));
    form.List(kGroup, "check_list2", TickedNames(accept_));
}

// LeaveOrCreate matches the button caption, which reads "退出房间" while the account is in a room. It
// runs inside WithDocument, like the other calls into TeamBattles on this page.
void CDlgJzhzhy::Run() {
    WithDocument([&](Json::Value&) {
        if (TeamBattles* team = FindActivity<TeamBattles>()) team->LeaveOrCreate();
    });
}

}  // namespace wz3

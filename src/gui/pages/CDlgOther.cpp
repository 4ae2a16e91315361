/*
 * Builds the page of account-wide options: reconnect behaviour, the brawl switches, a grid of
 * daily reward switches, the daily yao counts, the OtherContests block, copying settings between
 * accounts and an optional notify box. FillPage reads groups "other" and "dndf" inside
 * WithDocument into locals, sets the widgets after the callback returns, then refills the copy
 * drop-downs from services_.accounts. ReadSettings writes the same keys and passes the form on to
 * contests_. Copying rebuilds the account list and finds each chosen drop-down entry through
 * CopyKey, so both places must skip and count accounts the same way.
 */
#include "gui/pages/CDlgOther.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QGridLayout>
#include <QSpinBox>

#include "activities/rewards/DailyRewards.h"
#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"
#include "gui/pages/OtherContests.h"
#include "gui/pages/NotifySettingsBox.h"
#include "gui/pages/PageControls.h"
#include "session/CMainWz3.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/CopySettings.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// An account of the drop-downs by its place and its name: two accounts not
// logged in yet share the name "(server)", and a list that changed since the
// drop-downs were filled must not copy onto the wrong account.
std::string CopyKey(int index, const std::string& displayName) {
    // Index 1 with name "(server)" gives "1\n(server)"; the newline keeps the position apart from
    // the name.
    return std::to_string(index) + "\n" + displayName;
}

// With fifteen reward switches the grid has five rows; the switch at place 7 lands in row 2,
// column 1.
constexpr int kSwitchColumns = 3;

}  // namespace

// Entry i pairs with rewardSwitches_[i] in FillPage, ReadSettings and RewardSwitchBox, so the
// order here is the order of the boxes. Keys compare exactly, so "getGift" and "GetGift" are two
// separate settings.
const CDlgOther::RewardSwitch CDlgOther::kRewardSwitches[] = {
    {"Report", "自动签到"},
    {"OpenMail", "自动收取邮件"},
    {"FreeReward", "自动一键找回奖励"},
    {"VipReward", "自动领取VIP福利"},
    {"DiaoYu", "自动执行钓鱼(普通)"},
    {"getGift", "自动领取精彩活动礼包"},
    {"ylwq", "自动愚乐无穷翻牌(免费)"},
    {"GetGift", "自动领取礼包"},
    {"ShenLu", "自动领取神露"},
    {"Zbp", "自动领取聚宝盆"},
    {"LongZhu", "自动点亮龙珠"},
    {"buyTNLH", "自动使用礼券购买两个天门礼花"},
    {"buyPACK", "自动花费荣誉购买两个扩充背包道具"},
    {"YaoCopper", "自动摇钱"},
    {"YaoJade", "自动摇玉石"},
};
const int CDlgOther::kRewardSwitchCount = int(std::size(kRewardSwitches));

CDlgOther::CDlgOther(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      reConnect_(new QCheckBox(QStringLiteral("断线自动重新连接【"), this)),
      enforceLogout_(new QCheckBox(QStringLiteral("在其它地方登录时不重连】"), this)),
      yaoCount_(NumberField(this)),
      yaoCount2_(NumberField(this)),
      source_(new QComboBox(this)),
      target_(new QComboBox(this)),
      contests_(new OtherContests(services.config, this)) {
    RegisterControl(kYaoCountId, yaoCount_);
    RegisterControl(kYaoCount2Id, yaoCount2_);
    auto* removeMail = new QPushButton(QStringLiteral("删除所有邮件"), this);
    RegisterControl(kRemoveMailId, removeMail);
    connect(removeMail, &QPushButton::clicked, this, [this] { RemoveAllMail(); });
    RegisterControl(kSourceComboId, source_);
    RegisterControl(kTargetComboId, target_);
    auto* copy = new QPushButton(QStringLiteral("确认复制"), this);
    RegisterControl(kCopyButtonId, copy);
    connect(copy, &QPushButton::clicked, this, [this] { CopyAccountSettings(); });
    // The contest controls are registered on this page so lookups by id, such as DisableFor below,
    // reach them.
    RegisterControl(OtherContests::kRoyalId, contests_->Royal());
    RegisterControl(OtherContests::kRoyalCountId, contests_->RoyalCount());
    RegisterControl(OtherContests::kTributeId, contests_->Tribute());
    RegisterControl(OtherContests::kMysticId, contests_->Mystic());
    RegisterControl(OtherContests::kMysticLevelId, contests_->MysticLevel());
    RegisterControl(OtherContests::kClassicId, contests_->Classic());
    RegisterControl(OtherContests::kStageId, contests_->Stage());
    RegisterControl(OtherContests::kPointId, contests_->Point());
    RegisterControl(OtherContests::kNewestId, contests_->Newest());
    // A click runs FightNewest on the contests block, then disables its button for
    // kNewestDisabledMs.
    connect(contests_->Newest(), &QPushButton::clicked, this, [this] {
        contests_->FightNewest();
        DisableFor(OtherContests::kNewestId, kNewestDisabledMs);
    });
    source_->setMinimumContentsLength(16);
    target_->setMinimumContentsLength(16);

    auto* connection = new QHBoxLayout;
    connection->addWidget(reConnect_);
    connection->addWidget(enforceLogout_);
    connection->addStretch(1);

    RegisterControl(kBrawlAutoId, new QCheckBox(QStringLiteral("自动执行大闹洞房【"), this));
    RegisterControl(kBrawlNoRewardId, new QCheckBox(QStringLiteral("没有奖励后不再进入】"), this));
    auto* brawl = ControlRow({CheckBox(kBrawlAutoId), CheckBox(kBrawlNoRewardId)});

    auto* rewards = new QGroupBox(QStringLiteral("每日领取"), this);
    auto* grid = new QGridLayout;
    for (const RewardSwitch& s : kRewardSwitches) {
        // These boxes get no control id; they are reached only by their index in rewardSwitches_
        // or through RewardSwitchBox.
        auto* box = new QCheckBox(QString::fromUtf8(s.caption), rewards);
        // place is read before push_back, so it is the new box's zero-based index.
        const int place = int(rewardSwitches_.size());
        rewardSwitches_.push_back(box);
        grid->addWidget(box, place / kSwitchColumns, place % kSwitchColumns);
    }
    auto* rewardRows = new QVBoxLayout(rewards);
    rewardRows->addLayout(grid);
    rewardRows->addLayout(ControlRow({Caption(QStringLiteral("每天摇钱次数:"), rewards), yaoCount_,
                                      Caption(QStringLiteral("每天摇玉石次数:"), rewards),
                                      yaoCount2_, removeMail}));

    auto* copyBox = new QGroupBox(QStringLiteral("复制帐号设置:"), this);
    auto* copyRow = new QHBoxLayout(copyBox);
    copyRow->addWidget(new QLabel(QStringLiteral("源帐号："), copyBox));
    copyRow->addWidget(source_);
    copyRow->addWidget(new QLabel(QStringLiteral("目标帐号："), copyBox));
    copyRow->addWidget(target_);
    copyRow->addWidget(copy);
    copyRow->addStretch(1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(connection);
    page->addLayout(brawl);
    page->addWidget(rewards);
    page->addWidget(contests_);
    page->addWidget(copyBox);
    // The notify box is created and added only when a load callback is supplied.
    if (services.notify.load) {
        notify_ = new NotifySettingsBox(services.notify, this);
        page->addWidget(notify_);
    }
    page->addStretch(1);
    page->addLayout(save);
}

void CDlgOther::FillPage() {
    bool reConnect = false;
    bool enforceLogout = false;
    bool brawl = false;
    bool brawlNoReward = false;
    std::vector<bool> rewardsOn(rewardSwitches_.size(), false);
    int32_t yaoCount = 0;
    int32_t yaoCount2 = 0;
    // Values are gathered into locals here and applied to the widgets only after the callback
    // returns.
    WithDocument([&](Json::Value& document) {
        reConnect = SettingOn(document, "other", "ReConnect");
        enforceLogout = SettingOn(document, "other", "EnforceLogout");
        brawl = SettingOn(document, "dndf", "auto");
        brawlNoReward = SettingOn(document, "dndf", "noR");
        for (size_t i = 0; i < rewardsOn.size(); ++i)
            rewardsOn[i] = SettingOn(document, "other", kRewardSwitches[i].key);
        yaoCount = SettingInt(document, "other", "YaoCount");
        yaoCount2 = SettingInt(document, "other", "YaoCount2");
    });
    reConnect_->setChecked(reConnect);
    enforceLogout_->setChecked(enforceLogout);
    CheckBox(kBrawlAutoId)->setChecked(brawl);
    CheckBox(kBrawlNoRewardId)->setChecked(brawlNoReward);
    for (size_t i = 0; i < rewardsOn.size(); ++i) rewardSwitches_[i]->setChecked(rewardsOn[i]);
    yaoCount_->setValue(yaoCount);
    yaoCount2_->setValue(yaoCount2);
    // The contests block is shown for this page's current account.
    contests_->ShowSession(Account());

    source_->clear();
    target_->clear();
    // Without an accounts provider both drop-downs stay empty.
    if (!services_.accounts) return;
    for (const ShownAccount& account : services_.accounts()) {
        // Empty entries are skipped exactly as in CopyAccountSettings, so a drop-down position
        // equals the index used there when the list has not changed.
        if (!account) continue;
        std::string name;
        account.session->WithAccountDocument(
            [&](Json::Value& document) { name = AccountDisplayName(document); });
        source_->addItem(ToQt(name));
        target_->addItem(ToQt(name));
    }
    // Nothing is preselected; an index of -1 reaches CopySettings as no choice, with its text left
    // unset.
    source_->setCurrentIndex(-1);
    target_->setCurrentIndex(-1);
}

void CDlgOther::RefreshLive() {
    contests_->Refresh();
}

void CDlgOther::ReadSettings(SettingsForm& form) {
    form.CheckBox("other", "ReConnect", reConnect_->isChecked());
    form.CheckBox("other", "EnforceLogout", enforceLogout_->isChecked());
    form.CheckBox("dndf", "auto", CheckBox(kBrawlAutoId)->isChecked());
    form.CheckBox("dndf", "noR", CheckBox(kBrawlNoRewardId)->isChecked());
    // Boxes and keys are paired by index, as in FillPage.
    for (size_t i = 0; i < rewardSwitches_.size(); ++i)
        form.CheckBox("other", kRewardSwitches[i].key, rewardSwitches_[i]->isChecked());
    form.Number("other", "YaoCount", uint32_t(yaoCount_->value()));
    form.Number("other", "YaoCount2", uint32_t(yaoCount2_->value()));
    contests_->ReadSettings(form);
}

// Exact linear match on the key; an unknown key returns nullptr.
QCheckBox* CDlgOther::RewardSwitchBox(const char* key) const {
    for (size_t i = 0; i < rewardSwitches_.size(); ++i)
        if (std::string_view(kRewardSwitches[i].key) == key) return rewardSwitches_[i];
    return nullptr;
}

void CDlgOther::RemoveAllMail() {
    DailyRewards* rewards = FindActivity<DailyRewards>();
    // Without a DailyRewards activity nothing happens and the button stays enabled.
    if (!rewards) return;
    WithDocument([&](Json::Value&) { rewards->RemoveReadMail(); });
    DisableFor(kRemoveMailId, kRemoveMailDisabledMs);
}

void CDlgOther::CopyAccountSettings() {
    std::vector<SettingsCopyAccount> accounts;
    if (services_.accounts) {
        int index = 0;
        for (const ShownAccount& account : services_.accounts()) {
            if (!account) continue;
            std::string name;
            account.session->WithAccountDocument(
                [&](Json::Value& document) { name = AccountDisplayName(document); });
            accounts.push_back({CopyKey(index++, name), account.session});
        }
    }
    // The key is rebuilt from the drop-down's position and text, so an account that moved or was
    // renamed since FillPage produces a key that matches no entry in accounts.
    auto choice = [](QComboBox* combo) {
        SettingsCopyChoice chosen;
        chosen.index = combo->currentIndex();
        if (chosen.index >= 0) chosen.text = CopyKey(chosen.index, FromQt(combo->currentText()));
        return chosen;
    };
    const SettingsCopyOutcome outcome = CopySettings(accounts, choice(source_), choice(target_));
    services_.messages->Notice(SettingsCopyMessage(outcome));
    // The page is shown again for its account after a completed copy and after a NotFound outcome,
    // so the drop-downs and settings reflect the current list.
    if (outcome == SettingsCopyOutcome::Copied || outcome == SettingsCopyOutcome::NotFound) {
        ShowSession(Account());
    }
}

}  // namespace wz3

#include "gui/pages/CDlgHorse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/rewards/DailyRewards.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

constexpr const char* kGroup = "xymw";
constexpr int kMostTrainings = 9999;

}  // namespace

CDlgHorse::CDlgHorse(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      mountLine_(new QLabel(this)),
      whipLine_(new QLabel(this)),
      count_(NumberField(this, kMostTrainings)),
      mode_(new QComboBox(this)),
      luckyAuto_(new QCheckBox(QStringLiteral("自动幸运满屋翻牌(不勾选卡牌时按顺序翻)"), this)),
      cards_(new QTreeWidget(this)) {
    RegisterControl(kMountLineId, mountLine_);
    RegisterControl(kWhipLineId, whipLine_);
    RegisterControl(kCountId, count_);
    RegisterControl(kModeId, mode_);
    RegisterControl(kLuckyAutoId, luckyAuto_);
    RegisterControl(kCardListId, cards_);
    auto* train = new QPushButton(QStringLiteral("开始培养"), this);
    RegisterControl(kTrainId, train);
    connect(train, &QPushButton::clicked, this, [this] { StartTraining(); });
    mode_->addItem(QStringLiteral("银币培养(15000银两/次)"));
    mode_->addItem(QStringLiteral("神马鞭培养"));
    count_->setValue(10);
    SetListColumns(cards_, "卡牌,80;状态,80");

    auto* mount = new QGroupBox(QStringLiteral("坐骑"), this);
    auto* mountRows = new QVBoxLayout(mount);
    mountRows->addLayout(ControlRow({mountLine_}));
    mountRows->addLayout(ControlRow({whipLine_}));
    mountRows->addLayout(
        ControlRow({Caption(QStringLiteral("培养次数:"), mount), count_, mode_, train}));

    auto* lucky = new QGroupBox(QStringLiteral("幸运满屋"), this);
    auto* luckyRows = new QVBoxLayout(lucky);
    luckyRows->addLayout(ControlRow({luckyAuto_}));
    luckyRows->addWidget(cards_, 1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(mount);
    page->addWidget(lucky, 1);
    page->addLayout(save);
}

void CDlgHorse::StartTraining() {
    DailyRewards* rewards = FindActivity<DailyRewards>();
    if (!rewards) return;
    const auto mode = mode_->currentIndex() == 1 ? MountTraining::Mode::Whip
                                                 : MountTraining::Mode::Silver;
    const int32_t count = count_->value();
    WithDocument([&](Json::Value&) { rewards->Mounts().StartRidingTraining(count, mode); });
    DisableFor(kTrainId, kTrainDisabledMs);
}

void CDlgHorse::FillPage() {
    cards_->clear();
    bool on = false;
    WithDocument([&](Json::Value& document) {
        on = SettingOn(document, kGroup, "auto");
        FillCards(document);
    });
    luckyAuto_->setChecked(on);
    FillMount();
    FitListColumns(cards_);
}

void CDlgHorse::RefreshLive() {
    FillMount();
    // The cards' state follows the game; the ticks stay as the user left them.
    WithDocument([&](Json::Value& document) {
        const Json::Value& total =
            FindPath(document, {"data", "newdata", "xymws", "content", "total"});
        for (int i = 0; i < cards_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = cards_->topLevelItem(i);
            const std::string id = TextOf(MemberOf(RowJson(item), "id"));
            for (const Json::Value& card : total)
                if (TextOf(MemberOf(card, "id")) == id)
                    item->setText(1, IsOn(MemberOf(card, "bought")) ? QStringLiteral("已翻")
                                                                   : QStringLiteral("未翻"));
        }
    });
}

void CDlgHorse::FillMount() {
    std::string mount;
    std::string whips;
    if (DailyRewards* rewards = FindActivity<DailyRewards>()) {
        WithDocument([&](Json::Value&) {
            mount = rewards->Mounts().MountLine();
            whips = rewards->Mounts().WhipLine();
        });
    }
    mountLine_->setText(ToQt(mount));
    whipLine_->setText(ToQt(whips));
}

void CDlgHorse::FillCards(const Json::Value& document) {
    const Json::Value& checks = Setting(document, kGroup, "checks");
    const Json::Value& total = FindPath(document, {"data", "newdata", "xymws", "content", "total"});
    for (int id = kFirstCard; id <= kLastCard; ++id) {
        std::string state = "-";
        for (const Json::Value& card : total)
            if (AsInt(MemberOf(card, "id")) == id)
                state = IsOn(MemberOf(card, "bought")) ? "已翻" : "未翻";
        Json::Value row(Json::objectValue);
        row["id"] = id;
        QTreeWidgetItem* item =
            AddListRow(cards_, "卡牌" + std::to_string(id) + "-|" + state + "-|", row, true);
        SetRowTicked(item, IsOn(MemberOf(checks, std::to_string(id).c_str())));
    }
}

void CDlgHorse::ReadSettings(SettingsForm& form) {
    form.CheckBox(kGroup, "auto", luckyAuto_->isChecked());
    Json::Value checks(Json::objectValue);
    for (int i = 0; i < cards_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = cards_->topLevelItem(i);
        checks[TextOf(MemberOf(RowJson(item), "id"))] = RowTicked(item);
    }
    if (cards_->topLevelItemCount() > 0) form.Record(kGroup, "checks", checks);
}

}  // namespace wz3

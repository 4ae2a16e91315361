#include "gui/pages/CDlgDwqq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "activities/common/TextFormat.h"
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

constexpr const char* kGroup = "dwqq";

struct Switch {
    int id;
    const char* key;
    const char* caption;
};
constexpr Switch kSwitches[] = {
    {CDlgDwqq::kAutoId, "auto", "自动执行东吴抢亲"},
    {CDlgDwqq::kDoubleId, "double", "双倍银币奖励"},
    {CDlgDwqq::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

// The kings' countries in the order of the line.
constexpr const char* kCountries[] = {"魏", "蜀", "吴"};

double HpPercent(const Json::Value& kings, const char* country) {
    if (!kings.isArray()) return -1;
    for (const Json::Value& king : kings) {
        if (TextOf(MemberOf(king, "name")) != country) continue;
        const double most = NumberOf(MemberOf(king, "maxHp"));
        return most > 0 ? NumberOf(MemberOf(king, "currentHp")) * 100.0 / most : 0;
    }
    return -1;
}

}  // namespace

std::string CDlgDwqq::KingsText(const Json::Value& push) {
    const Json::Value& kings = MemberOf(push, "content");
    if (!kings.isArray()) return "魏HP:100% 蜀HP:100% 吴HP:100%";
    double hp[3];
    for (int c = 0; c < 3; ++c) hp[c] = std::max(0.0, HpPercent(kings, kCountries[c]));
    return Format("魏HP:%2.2f%% 蜀HP:%2.2f%% 吴HP:%2.2f%%", hp[0], hp[1], hp[2]);
}

CDlgDwqq::CDlgDwqq(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      selectBuZhen_(new QComboBox(this)),
      ranking_(new QTreeWidget(this)),
      kings_(new QLabel(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    RegisterControl(kSelectBuZhenId, selectBuZhen_);
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(ranking_, "玩家,120;伤害,120");

    auto* settings = new QGroupBox(QStringLiteral("东吴抢亲设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow({CheckBox(kAutoId), CheckBox(kDoubleId)}));
    rows->addLayout(ControlRow({CheckBox(kCheckBuZhenId), selectBuZhen_}));
    rows->addLayout(ControlRow({kings_}));

    auto* ranks = new QGroupBox(QStringLiteral("伤害排行"), this);
    auto* rankRows = new QVBoxLayout(ranks);
    rankRows->addWidget(ranking_);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(settings);
    page->addWidget(ranks, 1);
    page->addLayout(save);
}

void CDlgDwqq::FillPage() {
    selectBuZhen_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        FillFormationChoice(*selectBuZhen_, document, kGroup);
    });
    FillRaid();
}

void CDlgDwqq::RefreshLive() {
    if (++refreshes_ % kListRefreshEvery == 0) FillRaid();
}

void CDlgDwqq::FillRaid() {
    Json::Value kings;
    Json::Value ranked(Json::arrayValue);
    WithDocument([&](Json::Value& document) {
        kings = FindPath(document, {"data", "48_-3"});
        const Json::Value& rows = FindPath(document, {"data", "48_-4", "content"});
        if (rows.isArray()) ranked = rows;
    });
    kings_->setText(ToQt(KingsText(kings)));
    ranking_->clear();
    for (const Json::Value& r : ranked) {
        AddListRow(ranking_,
                   TextOf(MemberOf(r, "name")) + "-|" +
                       std::to_string(AsInt64(MemberOf(r, "damages"))) + "-|",
                   r);
    }
    FitListColumns(ranking_);
}

void CDlgDwqq::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
}

}  // namespace wz3

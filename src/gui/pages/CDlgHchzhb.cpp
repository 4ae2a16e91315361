#include "gui/pages/CDlgHchzhb.h"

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

constexpr const char* kGroup = "hczb";

struct Switch {
    int id;
    const char* key;
    const char* caption;
};
constexpr Switch kSwitches[] = {
    {CDlgHchzhb::kAutoApplyId, "autoApply", "自动报名"},
    {CDlgHchzhb::kAutoId, "auto", "自动进入"},
    {CDlgHchzhb::kCheckBuZhenId, "checkBuZhen", "选择布阵:"},
};

}  // namespace

CDlgHchzhb::CDlgHchzhb(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      selectBuZhen_(new QComboBox(this)),
      ranking_(new QTreeWidget(this)),
      scores_(new QLabel(this)) {
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    RegisterControl(kSelectBuZhenId, selectBuZhen_);
    RegisterControl(kRankingId, ranking_);
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(ranking_, "玩家名,160;战功,80");

    auto* list = new QGroupBox(QStringLiteral("战功排名"), this);
    auto* listRows = new QVBoxLayout(list);
    listRows->addWidget(ranking_, 1);
    listRows->addWidget(scores_);

    auto* settings = new QGroupBox(QStringLiteral("皇城争霸设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow({CheckBox(kAutoApplyId), CheckBox(kAutoId)}));
    rows->addLayout(ControlRow({CheckBox(kCheckBuZhenId), selectBuZhen_}));

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(list, 1);
    page->addWidget(settings);
    page->addLayout(save);
}

void CDlgHchzhb::FillPage() {
    selectBuZhen_->clear();
    WithDocument([&](Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, kGroup, s.key));
        FillFormationChoice(*selectBuZhen_, document, kGroup);
    });
    FillRanking();
}

void CDlgHchzhb::RefreshLive() {
    if (++refreshes_ % kListRefreshEvery == 0) FillRanking();
}

void CDlgHchzhb::FillRanking() {
    Json::Value content;
    WithDocument([&](Json::Value& document) {
        content = FindPath(document, {"data", "37_16", "content"});
    });
    ranking_->clear();
    for (const Json::Value& rank : MemberOf(content, "ranks"))
        AddListRow(ranking_,
                   TextOf(MemberOf(rank, "name")) + "-|" + TextOf(MemberOf(rank, "score")) + "-|",
                   rank);
    FitListColumns(ranking_);
    scores_->setText(ToQt(Format("群雄积分:%d   汉室积分:%d",
                                 AsInt(MemberOf(content, "qunxiongScore")),
                                 AsInt(MemberOf(content, "hanshiScore")))));
}

void CDlgHchzhb::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(kGroup, s.key, CheckBox(s.id)->isChecked());
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
}

}  // namespace wz3

/*
 * Hosts the cross-server contest box. The constructor builds the switches, the hour field, the
 * lineup choice and the opponent list. ShowSession remembers the account and loads the "kfjz"
 * settings. Refresh follows the CrossArena activity's opponent list, and ReadSettings writes the
 * keys back for the host page's save. Refresh runs from ShowSession and again on the host's
 * refresh, so it only rewrites states when the list is unchanged in length.
 */
#include "gui/pages/ChuangGuanArena.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/crossarena/CrossArena.h"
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

constexpr const char* kGroup = "kfjz";
constexpr int kLastHour = 23;

}  // namespace

ChuangGuanArena::ChuangGuanArena(QWidget* parent)
    : QGroupBox(QStringLiteral("跨服竞技"), parent),
      auto_(new QCheckBox(QStringLiteral("定时在"), this)),
      hour_(NumberField(this, kLastHour)),
      ishigh_(new QCheckBox(QStringLiteral("优先挑战战斗力比自己高的玩家"), this)),
      baoping_(new QCheckBox(QStringLiteral("自动报名"), this)),
      cba_(new QCheckBox(QStringLiteral("倒序挑战（从第5组到1组）"), this)),
      checkBuZhen_(new QCheckBox(QStringLiteral("选择布阵:"), this)),
      selectBuZhen_(new QComboBox(this)),
      opponents_(new QTreeWidget(this)) {
    selectBuZhen_->setMinimumContentsLength(12);
    SetListColumns(opponents_, "组,40;对手,140;战斗力,80;状态,60");
    auto* rows = new QVBoxLayout(this);
    rows->addLayout(
        ControlRow({auto_, hour_, Caption(QStringLiteral("点后挑战跨服竞技"), this)}));
    rows->addLayout(ControlRow({baoping_}));
    rows->addLayout(ControlRow({ishigh_}));
    rows->addLayout(ControlRow({cba_}));
    rows->addLayout(ControlRow({checkBuZhen_, selectBuZhen_}));
    rows->addWidget(opponents_, 1);
}

void ChuangGuanArena::ShowSession(const ShownAccount& account) {
    account_ = account;
    // The lineup choice is cleared even when no account is shown; FillFormationChoice refills it
    // from the document.
    selectBuZhen_->clear();
    if (account_) {
        // The settings are read under the document lock.
        account_.session->WithAccountDocument([&](Json::Value& document) {
            auto_->setChecked(SettingOn(document, kGroup, "auto"));
            hour_->setValue(SettingInt(document, kGroup, "attime"));
            ishigh_->setChecked(SettingOn(document, kGroup, "ishigh"));
            baoping_->setChecked(SettingOn(document, kGroup, "baoping"));
            cba_->setChecked(SettingOn(document, kGroup, "CBA"));
            checkBuZhen_->setChecked(SettingOn(document, kGroup, "checkBuZhen"));
            FillFormationChoice(*selectBuZhen_, document, kGroup);
        });
    }
    Refresh();
}

void ChuangGuanArena::Refresh() {
    Json::Value list;
    if (const CrossArena* arena = account_.FindActivity<CrossArena>()) {
        // The list is copied under the lock. Without the activity it stays null, which gives no
        // fighters and the plain title.
        account_.session->WithAccountDocument([&](Json::Value&) { list = arena->Opponents(); });
    }
    const Json::Value& fighters = MemberOf(list, "freeFighters");
    const int left = AsInt(MemberOf(list, "times"));
    // For example, {"times":3} gives "跨服竞技（剩余挑战次数:3）". A list that is not an object shows the bare
    // title.
    setTitle(ToQt(list.isObject() ? Format("跨服竞技（剩余挑战次数:%d）", left)
                                  : std::string("跨服竞技")));
    // A list of the same non-zero length is taken as the same opponents. Only the state column (3)
    // is rewritten, and the rows and their values are left in place.
    if (opponents_->topLevelItemCount() == int(fighters.size()) && fighters.size() > 0) {
        // Only the states change between two lists of one day.
        for (Json::ArrayIndex i = 0; i < fighters.size(); ++i)
            SetRowCell(opponents_->topLevelItem(int(i)), 3,
                       SettingOn(MemberOf(fighters[i], "ko")) ? "已击败" : "");
        return;
    }
    // Any other list rebuilds the rows. A value that is not an array leaves the list empty.
    opponents_->clear();
    if (!fighters.isArray()) return;
    for (const Json::Value& f : fighters) {
        // The cells are group index, name, fight power and the beaten mark. The whole fighter
        // object is kept as the row value.
        AddListRow(opponents_,
                   std::to_string(AsInt(MemberOf(f, "index"))) + "-|" +
                       TextOf(MemberOf(f, "dName")) + "-|" +
                       std::to_string(AsInt64(MemberOf(f, "fighter"))) + "-|" +
                       (SettingOn(MemberOf(f, "ko")) ? "已击败" : "") + "-|",
                   f);
    }
    FitListColumns(opponents_);
}

void ChuangGuanArena::ReadSettings(SettingsForm& form) const {
    form.CheckBox(kGroup, "auto", auto_->isChecked());
    // The hour is saved as shown, with no clamp here.
    form.Number(kGroup, "attime", uint32_t(hour_->value()));
    form.CheckBox(kGroup, "ishigh", ishigh_->isChecked());
    form.CheckBox(kGroup, "baoping", baoping_->isChecked());
    form.CheckBox(kGroup, "CBA", cba_->isChecked());
    form.CheckBox(kGroup, "checkBuZhen", checkBuZhen_->isChecked());
    // The lineup is saved by its shown text, not by its position.
    form.Text(kGroup, "selectBuZhen", FromQt(selectBuZhen_->currentText()));
}

}  // namespace wz3

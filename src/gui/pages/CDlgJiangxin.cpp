/*
 * Builds the general star and beast duel page from two tables and a map combo box, and moves their
 * values between the account document and the controls. Each checkbox and hour field is registered
 * under its id, so the layout, FillPage and ReadSettings all find it through CheckBox(id) and
 * SpinBox(id). FillPage loads the values, AcceptSettings refuses an hour above kLastHour, and
 * ReadSettings writes the values back under the same groups and keys.
 */
#include "gui/pages/CDlgJiangxin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/common/MessageBoxes.h"
#include "gui/pages/PageControls.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// Ties a checkbox id to its settings group, key and caption. The constructor, FillPage and
// ReadSettings all loop over kSwitches, so one new row here creates the checkbox, loads it and
// saves it.
struct Switch {
    int id;
    const char* group;
    const char* key;
    const char* caption;
};
constexpr Switch kSwitches[] = {
    {CDlgJiangxin::kAutoId, "jiangxin", "auto", "定时在"},
    {CDlgJiangxin::kBoxFirstId, "jiangxin", "check1", "翻出宝箱才进入下一层"},
    {CDlgJiangxin::kResetId, "jiangxin", "check2", "挑战到达上限(20次)无法打死怪时自动重置再进入"},
    {CDlgJiangxin::kBeastId, "other", "Jzss", "定时在"},
};

struct Hour {
    int id;
    const char* group;
    const char* key;
};
// Pairs each hour field with its key. AcceptSettings checks these fields in this order, so the
// star hour is checked before the beast hour.
constexpr Hour kHours[] = {
    {CDlgJiangxin::kHourId, "jiangxin", "attime"},
    {CDlgJiangxin::kBeastHourId, "other", "Jzss_attime"},
};
// Only this upper bound is checked on accept: 23 passes and 24 is refused.
constexpr int kLastHour = 23;
constexpr const char* kHourRefusal = "定时时间只能输入0~23之间的数值";

}  // namespace

CDlgJiangxin::CDlgJiangxin(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent), map_(new QComboBox(this)) {
    // The checkboxes and hour fields are registered before the layout code below, because that
    // code fetches them by id.
    for (const Switch& s : kSwitches)
        RegisterControl(s.id, new QCheckBox(QString::fromUtf8(s.caption), this));
    for (const Hour& h : kHours) RegisterControl(h.id, NumberField(this));
    RegisterControl(kMapId, map_);
    // The combo's indexes follow kMaps, and the index, not the name, is what "mapPos" stores.
    for (const char* name : kMaps) map_->addItem(QString::fromUtf8(name));

    auto* star = new QGroupBox(QStringLiteral("将星"), this);
    auto* starRows = new QVBoxLayout(star);
    starRows->addLayout(
        ControlRow({CheckBox(kAutoId), SpinBox(kHourId),
                    Caption(QStringLiteral("点以后执行将星，选择地图："), this), map_}));
    starRows->addLayout(ControlRow({CheckBox(kBoxFirstId)}));
    starRows->addLayout(ControlRow({CheckBox(kResetId)}));

    auto* beast = new QGroupBox(QStringLiteral("决战凶兽"), this);
    auto* beastRows = new QVBoxLayout(beast);
    beastRows->addLayout(ControlRow({CheckBox(kBeastId), SpinBox(kBeastHourId),
                                     Caption(QStringLiteral("点以后挑战一次决战凶兽"), this)}));

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(star);
    page->addWidget(beast);
    page->addStretch(1);
    page->addLayout(save);
}

void CDlgJiangxin::FillPage() {
    Json::Value none;
    auto fill = [&](const Json::Value& document) {
        for (const Switch& s : kSwitches)
            CheckBox(s.id)->setChecked(SettingOn(document, s.group, s.key));
        for (const Hour& h : kHours) SpinBox(h.id)->setValue(SettingInt(document, h.group, h.key));
        const int map = SettingInt(document, "jiangxin", "mapPos");
        // A saved index outside the list falls back to the first map. With five maps, a stored 7
        // or -1 both show "天覆阵".
        map_->setCurrentIndex(map >= 0 && map < map_->count() ? map : 0);
    };
    // When WithDocument does not run the callback, the controls are filled from a null value, so
    // they are reset rather than left showing their earlier values.
    if (!WithDocument([&](Json::Value& document) { fill(document); })) fill(none);
}

bool CDlgJiangxin::AcceptSettings() {
    for (const Hour& h : kHours) {
        QSpinBox* field = SpinBox(h.id);
        // The first field above 23 gets the message and the focus. Returning false keeps the
        // page's settings from being accepted.
        if (field->value() <= kLastHour) continue;
        services_.messages->Show(kHourRefusal, kErrorTitle);
        field->setFocus();
        return false;
    }
    return true;
}

void CDlgJiangxin::ReadSettings(SettingsForm& form) {
    for (const Switch& s : kSwitches) form.CheckBox(s.group, s.key, CheckBox(s.id)->isChecked());
    for (const Hour& h : kHours) form.Number(h.group, h.key, uint32_t(SpinBox(h.id)->value()));
    // The map is saved as its position in kMaps, which matches how FillPage reads it.
    form.Number("jiangxin", "mapPos", uint32_t(map_->currentIndex()));
}

}  // namespace wz3

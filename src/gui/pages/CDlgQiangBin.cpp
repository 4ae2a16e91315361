/*
 * Builds the wooden-ox settings page: an on/off switch, a tickable list of the ox resources and
 * two number fields, grouped above a status line and the save button. FillPage rebuilds the
 * resource rows from kOxResources and then loads the switch, both counts and the ticks from the
 * "qiangbing" group of the account document. ReadSettings writes the same four keys back through
 * the SettingsForm. RefreshLive shows the current hand's exchange counts from the WoodenOx
 * activity while a session exists, and clears the line otherwise.
 */
#include "gui/pages/CDlgQiangBin.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/troops/OxCards.h"
#include "activities/troops/WoodenOx.h"
#include "gui/common/QtText.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Format.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// FillPage and ReadSettings must both use this group for the saved values to round-trip.
constexpr const char* kGroup = "qiangbing";

}  // namespace

CDlgQiangBin::CDlgQiangBin(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent), resources_(new QTreeWidget(this)), status_(new QLabel(this)) {
    // Registering under the ids first lets the CheckBox(id) and SpinBox(id) lookups below find
    // these controls.
    RegisterControl(kAutoId, new QCheckBox(QStringLiteral("自动木牛流马"), this));
    RegisterControl(kResourceListId, resources_);
    RegisterControl(kLeastId, NumberField(this));
    RegisterControl(kMostId, NumberField(this));
    SetListColumns(resources_, "资源,200");
    // Six rows: the list keeps to them and the rows below stay close.
    resources_->setMaximumHeight(170);

    auto* settings = new QGroupBox(QStringLiteral("强兵-木牛流马设置"), this);
    auto* rows = new QVBoxLayout(settings);
    rows->addLayout(ControlRow({CheckBox(kAutoId)}));
    rows->addWidget(Caption(QStringLiteral("翻到资源"), this));
    rows->addWidget(resources_);
    rows->addLayout(ControlRow({Caption(QStringLiteral("并且该资源已有"), this), SpinBox(kLeastId),
                                Caption(QStringLiteral("张牌时使用更换,不更换两张以上相同的资源"),
                                        this)}));
    rows->addLayout(ControlRow({Caption(QStringLiteral("每次更换最多更换"), this),
                                SpinBox(kMostId), Caption(QStringLiteral("次"), this)}));
    rows->addStretch(1);

    auto* save = new QHBoxLayout;
    save->addWidget(status_, 1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addWidget(settings, 1);
    page->addLayout(save);
}

void CDlgQiangBin::FillPage() {
    resources_->clear();
    // Each row's JSON holds only its index in kOxResources as "id", and TickRowsWithIds matches
    // the saved "list" against these ids, so reordering kOxResources changes which resources the
    // saved ticks point to.
    for (size_t i = 0; i < kOxResources.size(); ++i) {
        Json::Value row(Json::objectValue);
        row["id"] = Json::Int(i);
        AddListRow(resources_, std::string(kOxResources[i].name) + "-|", row, true);
    }
    WithDocument([&](Json::Value& document) {
        CheckBox(kAutoId)->setChecked(SettingOn(document, kGroup, "auto"));
        SpinBox(kLeastId)->setValue(SettingInt(document, kGroup, "count"));
        SpinBox(kMostId)->setValue(SettingInt(document, kGroup, "count2"));
        TickRowsWithIds(resources_, Setting(document, kGroup, "list"));
    });
    FitListColumns(resources_);
    // Called here so the status line is current as soon as the page is filled, not only at the
    // next refresh.
    RefreshLive();
}

void CDlgQiangBin::RefreshLive() {
    const WoodenOx* game = FindActivity<WoodenOx>();
    QString text;
    // Without the activity or a session the text stays empty, which clears the label.
    if (game && Account().session) {
        std::string line;
        WithDocument([&](Json::Value&) {
            line = Format("本手已换:%d次 换牌次数:%d", game->Changes(), game->ChangeCount());
        });
        text = ToQt(line);
    }
    // setText is skipped when nothing changed, since this runs on every refresh.
    if (status_->text() != text) status_->setText(text);
}

void CDlgQiangBin::ReadSettings(SettingsForm& form) {
    form.CheckBox(kGroup, "auto", CheckBox(kAutoId)->isChecked());
    form.List(kGroup, "list", TickedIds(resources_));
    // The "least" field is saved as "count" and the "most" field as "count2", matching how
    // FillPage reads them back.
    form.Number(kGroup, "count", uint32_t(SpinBox(kLeastId)->value()));
    form.Number(kGroup, "count2", uint32_t(SpinBox(kMostId)->value()));
}

}  // namespace wz3

/*
 * Small builders that the feature pages share: unsigned number fields, left-packed rows of
 * controls, caption labels, and a formation drop-down filled from the account's document and set
 * to the saved choice.
 */
#include "gui/pages/PageControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "gui/common/QtText.h"
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

QSpinBox* NumberField(QWidget* parent, int maximum) {
    auto* field = new QSpinBox(parent);
    field->setRange(0, maximum);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setMinimumWidth(70);
    return field;
}

QHBoxLayout* ControlRow(std::initializer_list<QWidget*> controls) {
    auto* row = new QHBoxLayout;
    for (QWidget* control : controls) row->addWidget(control);
    // The stretch takes the spare width, so the controls stay packed at the left at any window
    // size.
    row->addStretch(1);
    return row;
}

QWidget* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

void FillFormationChoice(QComboBox& box, const Json::Value& document, const char* group,
                         const char* key) {
    box.clear();
    const Json::Value& saved = Setting(document, "buzhen", "list");
    if (saved.isArray()) {
        for (const Json::Value& formation : saved)
            box.addItem(ToQt(TextOf(MemberOf(formation, "name"))));
    }
    // findText gives -1 when the saved name is no longer listed, which leaves nothing selected.
    box.setCurrentIndex(box.findText(ToQt(SettingText(document, group, key))));
}

}  // namespace wz3

#include "gui/pages/PageControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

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
    row->addStretch(1);
    return row;
}

QWidget* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

}  // namespace wz3

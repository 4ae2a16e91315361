#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

class QCheckBox;
class QHBoxLayout;
class QSpinBox;
class QWidget;

namespace wz3 {

// A number field of a page: unsigned, as the settings store them.
QSpinBox* NumberField(QWidget* parent, int maximum = 99999999);
// A row of controls with a stretch at its end.
QHBoxLayout* ControlRow(std::initializer_list<QWidget*> controls);
// A text label for a row.
QWidget* Caption(const QString& text, QWidget* parent);

}  // namespace wz3

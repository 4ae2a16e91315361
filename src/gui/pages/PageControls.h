#pragma once

#include <QString>
#include <json/value.h>

#include <cstdint>
#include <initializer_list>

class QCheckBox;
class QComboBox;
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
// Fills `box` with the names of the account's saved formations
// ("buzhen"."list") and selects the one `group`.`key` names (none when it
// is not among them).
void FillFormationChoice(QComboBox& box, const Json::Value& document, const char* group,
                         const char* key = "selectBuZhen");

}  // namespace wz3

/*
 * Shows the program's notices and questions as modal Qt message boxes over the window given as
 * parent.
 */
#include <QMessageBox>

#include "gui/common/MessageBoxes.h"
#include "gui/common/QtText.h"

namespace wz3 {

void QtMessageBoxes::Show(std::string_view text, std::string_view title) {
    // The text is converted from UTF-8 for Qt. The call blocks until the box is closed.
    QMessageBox::information(parent_, ToQt(title), ToQt(text));
}

bool QtMessageBoxes::Ask(std::string_view text, std::string_view title) {
    // Any answer other than Yes, such as closing the box, counts as no.
    return QMessageBox::question(parent_, ToQt(title), ToQt(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace wz3

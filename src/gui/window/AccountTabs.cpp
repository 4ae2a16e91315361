/*
 * A tab bar whose tabs keep their natural width and scroll when they overflow, each exactly
 * kTabHeight tall, and whose right-button release emits rightClicked in place of the usual
 * handling.
 */
#include "gui/window/AccountTabs.h"

#include <QMouseEvent>

namespace wz3 {

AccountTabs::AccountTabs(QWidget* parent) : QTabBar(parent) {
    setExpanding(false);
    setUsesScrollButtons(true);
}

void AccountTabs::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightClicked();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

QSize AccountTabs::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    size.setHeight(kTabHeight);
    return size;
}

}  // namespace wz3

/*
 * Paints the program icon at 16, 32 and 64 pixels, so the platform can pick the closest size for
 * each place it shows the icon.
 */
#include "gui/window/AppIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace wz3 {

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(150, 20, 20));
        painter.setPen(Qt::NoPen);
        // Corner radius is a sixth of the side: about 2.7 pixels at 16, and about 10.7 at 64.
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font = painter.font();
        // Integer arithmetic gives a glyph of 12 pixels at 16, 24 at 32 and 48 at 64.
        font.setPixelSize(size * 3 / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(255, 220, 120));
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("霁"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace wz3

#pragma once

#include <QIcon>

namespace wz3 {

// The program's icon (window and tray), drawn at run time.
QIcon AppIcon();

}  // namespace wz3

#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace wz3 {

// All text in the program is UTF-8; Qt holds it as QString.
inline QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
inline std::string FromQt(const QString& text) {
    return text.toStdString();
}

}  // namespace wz3

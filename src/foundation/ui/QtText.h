#pragma once
// Text at the Qt boundary: the program keeps bytes in std::string; Qt wants
// QString. Bytes are read as UTF-8, or as Latin-1 when they are not valid
// UTF-8 (older files), and written back as UTF-8.

#include <QString>
#include <string>
#include <string_view>

namespace korvi {

QString toQString(std::string_view bytes);
std::string fromQString(const QString& text);

}  // namespace korvi

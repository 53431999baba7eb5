#pragma once
// Text across the Qt boundary: the program keeps bytes in std::string; widgets
// show them decoded as UTF-8, or as Latin-1 when they are not valid UTF-8.

#include <QString>
#include <string>

namespace korvi {

QString ToQString(const std::string& bytes);
std::string FromQString(const QString& text);

}  // namespace korvi

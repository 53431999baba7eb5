/*
 * Formats a local time through a stream that must get the classic locale before put_time writes to
 * it.
 */
#include "foundation/DateText.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace korvi {

std::string DateText(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, format);
    return text.str();
}

}  // namespace korvi

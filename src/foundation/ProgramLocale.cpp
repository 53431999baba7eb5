#include "foundation/ProgramLocale.h"

#include <clocale>
#include <cstring>

namespace korvi {

void UseProgramLocale() {
    // A process starts in the C locale; anything else means the window
    // system has already taken the user's.
    const char* current = std::setlocale(LC_ALL, nullptr);
    if (current != nullptr && std::strcmp(current, "C") == 0) std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace korvi

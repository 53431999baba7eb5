/*
 * Puts a byte count into words and weighs an expected memory need against the limit the caller
 * passes, refusing a need above it first and asking the user only about one that fits but exceeds
 * kAskAboveBytes.
 */
#include "foundation/ExpectedSize.h"

#include <unistd.h>

#include <charconv>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"

namespace korvi {

std::string ByteSizeText(double bytes) {
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(static_cast<long long>(bytes)) + " bytes";
    int unit = 0;
    // The limit is 999.95, not 1000, because one decimal is printed: 999960 bytes give 999.96,
    // which would read "1000.0 KB", and go on to "1.0 MB" instead. The last unit takes whatever is
    // left.
    for (bytes /= 1000; bytes >= 999.95 && unit < 5; ++unit) bytes /= 1000;
    // Locale-independent, so the message reads the same under any regional setting.
    char text[32];
    const auto done = std::to_chars(text, text + sizeof text, bytes, std::chars_format::fixed, 1);
    return std::string(text, done.ptr) + " " + kUnits[unit];
}

double MachineMemory() {
    return static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGE_SIZE));
}

bool ConfirmMemoryNeed(const std::string& source, const std::string& work, double bytes, double memory,
                       const std::string& fewer) {
    const std::string expected = work + " would hold about " + ByteSizeText(bytes) + " in memory";
    if (bytes > memory)
        Refuse(errnum::OutOfMemory, source,
               expected + ", more than the " + ByteSizeText(memory) + " of memory of this machine. " + fewer);
    if (bytes <= kAskAboveBytes) return true;
    return host().message(expected + ". Do you want to go on?", MsgButtons::YesNo, MsgIcon::Question) ==
           MsgResult::Yes;
}

}  // namespace korvi

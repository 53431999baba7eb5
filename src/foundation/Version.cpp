/*
 * Reduces a version text to exactly three integers joined by points, so "2.07" gives "2.7.0" and a
 * fourth part is ignored.
 */
#include "foundation/Version.h"

#include <charconv>

namespace korvi {

namespace {

int VersionPart(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A part counts only when it is a number to its last character: "1b" gives 0, not 1.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

std::string VersionNumbers(const std::string& version) {
    int numbers[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int& number : numbers) {
        std::size_t dot = version.find('.', start);
        // After the last point, npos - start still exceeds what is left, so substr takes the rest.
        number = VersionPart(version.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]);
}

std::string VersionLabel(const std::string& version) { return "Version " + VersionNumbers(version); }

}  // namespace korvi

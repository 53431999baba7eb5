#include "seqio/databases/GBChoice.h"

#include <cmath>
#include <cstdlib>

#include "foundation/StrUtil.h"

namespace korvi::seqio {

namespace {

// The leading number of a text (blanks ignored), rounded half to even.
bool LeadingWhole(const std::string& part, std::int64_t& value) {
    std::string digits;
    for (char c : part)
        if (c != ' ') digits += c;
    const char* begin = digits.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(number) || number > 1e9) return false;
    value = static_cast<std::int64_t>(std::nearbyint(number));
    return value >= 1;
}

}  // namespace

bool ParseJunctionWidths(const std::string& text, std::int64_t& NumNuc, std::int64_t& NumNuc2) {
    const std::string trimmed = TrimBlanks(text);
    const std::size_t comma = trimmed.find(',');
    if (comma == std::string::npos) {
        if (!LeadingWhole(trimmed, NumNuc)) return false;
        NumNuc2 = NumNuc;
        return true;
    }
    return LeadingWhole(trimmed.substr(0, comma), NumNuc) && LeadingWhole(trimmed.substr(comma + 1), NumNuc2);
}

bool ParseFlankLength(const std::string& text, std::int64_t& NumNuc) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789") != std::string::npos || trimmed.size() > 9)
        return false;
    NumNuc = std::stoll(trimmed);
    return NumNuc >= 1;
}

}  // namespace korvi::seqio

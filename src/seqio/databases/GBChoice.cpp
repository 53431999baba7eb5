/*
 * Translates what is chosen and typed for an extraction into numbers. A table ties each option
 * name to its code and, where there is one, a second code for "Complete"; both lookups read that
 * table, so they cannot disagree. The width and length parsers stand apart from it and report bad
 * input by returning false.
 */
#include "seqio/databases/GBChoice.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "foundation/StrUtil.h"

namespace korvi::seqio {

namespace {

// A width typed into the box: one whole number from 1 to 10^9, blanks
// around it aside.
bool WholeWidth(const std::string& part, std::int64_t& value) {
    const std::optional<double> number = FiniteNumber(TrimBlanks(part));
    // Comparing with the floor refuses fractions such as 2.5, and the upper bound keeps the cast
    // to an integer exact.
    if (!number || *number != std::floor(*number) || *number < 1 || *number > 1e9) return false;
    value = static_cast<std::int64_t>(*number);
    return true;
}

struct OptionCodes {
    const char* name;
    std::int32_t code;
    std::int32_t completeCode;  // -1 when "Complete" does not apply
};

constexpr OptionCodes kOptions[] = {
    {"optWhole", 0, -1},           {"optCDS", 1, 2},           {"optExonFromCDS", 3, 4},
    {"optFirst", 5, 6},            {"optMid", 7, -1},          {"optLast", 8, 9},
    {"optAll3", 10, -1},           {"optIntronFromCDS", 11, -1}, {"optExonIntronCDS", 12, -1},
    {"optExonExonCDS", 13, -1},    {"optUpStreamCDS", 14, -1}, {"optDownStreamCDS", 15, -1},
    {"optExonFromFeature", 16, 17}, {"optIntronFromFeature", 18, 19}, {"optmRNA", 20, 21},
    {"optFirstmExon", 22, 23},     {"optLastmExon", 24, 25},   {"optrRNA", 26, 27},
    {"optFirstrExon", 28, 29},     {"optLastrExon", 30, 31},   {"opttRNA", 32, 33},
    {"optCustom", 34, -1},
};

// The match is exact, case included; null means the name is not in the table.
const OptionCodes* FindOption(const std::string& option) {
    for (const OptionCodes& o : kOptions)
        if (option == o.name) return &o;
    return nullptr;
}

}  // namespace

std::int32_t What2XFor(const std::string& option, bool complete) {
    const OptionCodes* o = FindOption(option);
    if (!o) return -1;
    // A tick on an option without a second code is ignored: "optMid" gives 7 either way, while
    // "optCDS" gives 1, or 2 when ticked.
    return complete && o->completeCode >= 0 ? o->completeCode : o->code;
}

bool OptionHasComplete(const std::string& option) {
    const OptionCodes* o = FindOption(option);
    return o && o->completeCode >= 0;
}

bool ParseJunctionWidths(const std::string& text, std::int64_t& NumNuc, std::int64_t& NumNuc2) {
    const std::string trimmed = TrimBlanks(text);
    const std::size_t comma = trimmed.find(',');
    if (comma == std::string::npos) {
        if (!WholeWidth(trimmed, NumNuc)) return false;
        NumNuc2 = NumNuc;
        return true;
    }
    // NumNuc may already be overwritten when the second part fails, so neither width should be
    // used after false.
    return WholeWidth(trimmed.substr(0, comma), NumNuc) && WholeWidth(trimmed.substr(comma + 1), NumNuc2);
}

bool ParseFlankLength(const std::string& text, std::int64_t& NumNuc) {
    const std::string trimmed = TrimBlanks(text);
    // Nine digits at most, leading zeros included, keep stoll from overflowing; signs and decimal
    // points are refused. "0" gets through here and fails the last test, with NumNuc already set
    // to 0.
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789") != std::string::npos || trimmed.size() > 9)
        return false;
    NumNuc = std::stoll(trimmed);
    return NumNuc >= 1;
}

}  // namespace korvi::seqio

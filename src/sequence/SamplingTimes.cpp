#include "sequence/SamplingTimes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/mCalendar.h"

namespace korvi::sequence {

namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Digits with at most one ".", read in the C locale.
std::optional<double> PlainDecimal(const std::string& text) {
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction)) ||
        fraction.find('.') != std::string::npos)
        return std::nullopt;
    double value = 0.0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The time written after "@" or "/".
std::optional<double> TimeAfterMark(const std::string& t) {
    const std::optional<double> value = PlainDecimal(t);
    if (!value) return std::nullopt;
    if (t.size() == 4 || t.find('.') != std::string::npos) return value;
    if (t.size() != 8) return std::nullopt;
    const int day = std::stoi(t.substr(0, 2)), month = std::stoi(t.substr(2, 2)), year = std::stoi(t.substr(4));
    if (!IsCalendarDate(day, month, year)) return std::nullopt;
    return year + DayOfYear(t.substr(0, 2), t.substr(2, 2), t.substr(4)) / 365.25;
}

// The year field of "ID.Country.Year.Other".
std::optional<double> DottedYear(const std::string& name) {
    const std::size_t d1 = name.find('.');
    const std::size_t d2 = d1 == std::string::npos ? d1 : name.find('.', d1 + 1);
    if (d2 == std::string::npos) return std::nullopt;
    const std::size_t d3 = name.find('.', d2 + 1);
    const std::string field = name.substr(d2 + 1, d3 == std::string::npos ? std::string::npos : d3 - d2 - 1);
    if (!AllDigits(field) || field.size() > 9) return std::nullopt;
    const double year = std::stod(field);
    if (field.size() == 2) return year + (year < 30 ? 2000 : 1900);
    return year;
}

std::string FormatMessage(std::size_t i, bool dotted) {
    if (!dotted)
        return "OTU " + std::to_string(i + 1) +
               " is not in the format of 'Name@Year' or 'Name/Year' format required by KORVI's tipdating function.";
    return "Sequence " + std::to_string(i + 1) +
           " is not in the format of 'Name@Year' or 'Name/Year' format required by KORVI's tipdating function. Here "
           "are some examples:" +
           kCrLf + "SeqID@1989" + kCrLf + "SeqID@1989.5" + kCrLf + "SeqID@DDMMYEAR" + kCrLf +
           "Any.Any.09.Any... (where '09' is interpreted as 2009)";
}

}  // namespace

std::string DottedNameQuestion() {
    return "Is the sequence name in the format of 'ID.CountryCode.Year.OtherInfo'";
}

bool ReadSamplingTimes(const std::vector<std::string>& names, std::int32_t n, const SamplingTimeForms& forms,
                       std::vector<double>& TipDate, std::string& message) {
    TipDate.clear();
    bool confirmed = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) && i < names.size(); ++i) {
        const std::string& name = names[i];
        std::size_t p = name.rfind('@');
        if (p == std::string::npos) p = name.rfind('/');
        std::optional<double> time;
        if (p != std::string::npos) {
            time = TimeAfterMark(name.substr(p + 1));
        } else if (forms.dotted && name.find('.') != std::string::npos) {
            if (!confirmed) {
                if (!forms.confirmDotted || !forms.confirmDotted()) break;
                confirmed = true;
            }
            time = DottedYear(name);
        }
        if (!time) break;
        TipDate.push_back(*time);
    }
    if (TipDate.size() == static_cast<std::size_t>(n)) return true;
    message = FormatMessage(TipDate.size(), forms.dotted);
    TipDate.clear();
    return false;
}

}  // namespace korvi::sequence

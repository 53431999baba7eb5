#include "tree/model/TreeText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/RunError.h"

namespace korvi::tree {

namespace {

bool IsSkippedInNumber(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number part of the text, without the characters the lenient reader
// skips, and the position where it stopped.
struct NumberScan {
    std::string digits;
    std::size_t end = 0;
};

NumberScan ScanNumber(std::string_view text) {
    NumberScan scan;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && IsSkippedInNumber(text[i]))
            ++i;
    };
    auto takeDigits = [&] {
        bool any = false;
        for (skip(); i < text.size() && IsDigit(text[i]); skip()) {
            scan.digits += text[i++];
            any = true;
        }
        return any;
    };
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        scan.digits += text[i++];
    bool mantissa = takeDigits();
    skip();
    if (i < text.size() && text[i] == '.') {
        scan.digits += text[i++];
        mantissa = takeDigits() || mantissa;
    }
    if (!mantissa) {
        scan.digits.clear();
        scan.end = 0;
        return scan;
    }
    scan.end = i;
    skip();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::string before = scan.digits;
        std::size_t j = i + 1;
        std::string exponent = "e";
        while (j < text.size() && IsSkippedInNumber(text[j]))
            ++j;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        bool any = false;
        for (;; ++j) {
            while (j < text.size() && IsSkippedInNumber(text[j]))
                ++j;
            if (j >= text.size() || !IsDigit(text[j]))
                break;
            exponent += text[j];
            any = true;
        }
        if (any) {
            scan.digits = before + exponent;
            scan.end = j;
        }
    }
    return scan;
}

}  // namespace

double ReadLenientNumber(std::string_view text) {
    const NumberScan scan = ScanNumber(text);
    if (scan.digits.empty())
        return 0.0;
    // strtod reads "." in the C locale only if the process locale is C, so the
    // digits go through from_chars, which ignores the locale.
    const char* first = scan.digits.data();
    const char* last = first + scan.digits.size();
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Too small underflows to 0; too large is an overflow.
        const auto e = scan.digits.find('e');
        if (e != std::string::npos && scan.digits[e + 1] == '-')
            return 0.0;
        RaiseError(errnum::Overflow, "ReadLenientNumber");
    }
    (void)ptr;
    return value;
}

bool IsWholeNumber(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const NumberScan scan = ScanNumber(text);
    return !scan.digits.empty() && scan.end == text.size();
}

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
    // Shortest decimal text that reads back as the value: d.ddddde±x
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const bool negative = sci.front() == '-';
    if (negative)
        sci.remove_prefix(1);
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    // value = 0.digits x 10^(pointPos)
    long pointPos = exponent + 1;
    const long keep = pointPos + decimals;
    if (keep < 0) {
        digits.clear();
    } else if (static_cast<std::size_t>(keep) < digits.size()) {
        const bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (roundUp) {
            long i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<std::size_t>(i)] == '9') {
                    digits[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<std::size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Lay the digits out around the decimal point: digit k stands at
    // 10^(pointPos - 1 - k); positions outside the kept digits are zeros.
    auto digitAt = [&](long position) {
        return position >= 0 && static_cast<std::size_t>(position) < digits.size()
                   ? digits[static_cast<std::size_t>(position)]
                   : '0';
    };
    std::string out;
    if (pointPos <= 0)
        out += '0';
    for (long i = 0; i < pointPos; ++i)
        out += digitAt(i);
    if (decimals > 0) {
        out += '.';
        for (long i = pointPos; i < pointPos + decimals; ++i)
            out += digitAt(i);
    }
    const bool allZero = out.find_first_not_of("0.") == std::string::npos;
    return negative && !allZero ? "-" + out : out;
}

std::string FormatGeneral(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

bool IsNewickReserved(char c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\n':
    case ',': case ':': case ';': case '(': case ')': case '[': case ']': case '\'':
        return true;
    default:
        return false;
    }
}

std::string NewickName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (IsNewickReserved(c))
            c = '_';
    return out;
}

std::string DetectLineBreak(std::string& text) {
    if (text.find("\r\n") != std::string::npos) {
        ReplaceAll(text, "\r\n", "\n");
        ReplaceAll(text, "\r", "\n");
        return "\n";
    }
    if (text.find('\r') != std::string::npos) {
        ReplaceAll(text, "\n", "\r");
        return "\r";
    }
    return text.find('\n') != std::string::npos ? "\n" : "";
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    return in.bad() ? std::string() : content.str();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty() || text.find(from) == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t hit; (hit = text.find(from, start)) != std::string::npos; start = hit + from.size()) {
        out.append(text, start, hit - start);
        out.append(to);
    }
    out.append(text, start);
    text.swap(out);
}

void RemoveChars(std::string& text, std::string_view chars) {
    std::erase_if(text, [&](char c) { return chars.find(c) != std::string_view::npos; });
}

std::vector<std::string> SplitRuns(std::string_view text, char delimiter) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == delimiter)
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != delimiter)
            ++i;
        if (i > start)
            parts.emplace_back(text.substr(start, i - start));
    }
    return parts;
}

std::vector<std::string> SplitAt(std::string_view text, char delimiter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t hit; (hit = text.find(delimiter, start)) != std::string_view::npos; start = hit + 1)
        parts.emplace_back(text.substr(start, hit - start));
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string RewriteTipLabels(std::string_view text,
                             const std::function<std::optional<std::string>(std::string_view)>& replace) {
    std::string out;
    out.reserve(text.size());
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto isDelimiter = [](char c) {
        return c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == '[';
    };
    bool tipMayStart = false;  // just after "(" or ","
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '[') {  // a comment is copied as it stands
            const std::size_t close = text.find(']', i);
            const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (isSpace(c) || !tipMayStart || isDelimiter(c)) {
            out += c;
            if (c == '(' || c == ',')
                tipMayStart = true;
            else if (!isSpace(c))
                tipMayStart = false;
            ++i;
            continue;
        }
        // A tip label: up to the next delimiter outside quotes, trailing blanks excluded.
        std::size_t end = i;
        bool quoted = false;
        while (end < text.size() && (quoted || !isDelimiter(text[end]))) {
            if (text[end] == '\'')
                quoted = !quoted;
            ++end;
        }
        std::size_t labelEnd = end;
        while (labelEnd > i && isSpace(text[labelEnd - 1]))
            --labelEnd;
        const std::string_view label = text.substr(i, labelEnd - i);
        if (auto replacement = replace(label))
            out += *replacement;
        else
            out.append(label);
        out.append(text.substr(labelEnd, end - labelEnd));
        i = end;
        tipMayStart = false;
    }
    return out;
}

}  // namespace korvi::tree

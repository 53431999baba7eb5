#include "tree/model/TreeText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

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

namespace {

// The value of the scanned number: false when it is beyond the range of a
// double. A number too small for a double reads as 0.
bool ValueOfScan(const NumberScan& scan, double& value) {
    value = 0.0;
    if (scan.digits.empty())
        return true;
    // strtod reads "." in the C locale only if the process locale is C, so the
    // digits go through from_chars, which ignores the locale.
    const char* first = scan.digits.data();
    const char* last = first + scan.digits.size();
    if (*first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    (void)ptr;
    if (ec != std::errc::result_out_of_range)
        return true;
    const auto e = scan.digits.find('e');
    value = 0.0;
    return e != std::string::npos && scan.digits[e + 1] == '-';
}

bool IsBlank(std::string_view text) {
    for (char c : text)
        if (!IsSkippedInNumber(c) && c != '\r')
            return false;
    return true;
}

}  // namespace

double ReadLenientNumber(std::string_view text) {
    double value = 0.0;
    if (!ValueOfScan(ScanNumber(text), value))
        Refuse(errnum::Overflow, "ReadLenientNumber",
               "The number " + QuotedValue(text) + " is beyond the range of a double.");
    return value;
}

std::optional<double> ReadFiniteNumber(std::string_view text) {
    const NumberScan scan = ScanNumber(text);
    double value = 0.0;
    if (scan.digits.empty() ? !IsBlank(text) : !IsBlank(text.substr(scan.end)) || !ValueOfScan(scan, value))
        return std::nullopt;
    return value;
}

double RequireBranchLength(std::string_view text, const std::string& owner, const char* source) {
    if (const std::optional<double> value = FiniteNumber(text))
        return *value;
    Refuse(errnum::InvalidCall, source,
           "The branch length " + QuotedValue(text) + " of " + owner +
               " is not a number. Please write it as a decimal number with a point, such as 0.25.");
}

namespace {

bool IsControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code < 0x20 && c != '\t' && c != '\r' && c != '\n') || code == 0x7F;
}

}  // namespace

bool LooksLikeUtf16(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return true;
    const std::string_view head = text.substr(0, 16);
    if (head.size() < 4)
        return false;
    const auto nulsAt = [&](std::size_t first) {
        for (std::size_t i = 0; i < head.size(); ++i)
            if ((head[i] == '\0') != (i % 2 == first))
                return false;
        return true;
    };
    return nulsAt(0) || nulsAt(1);
}

std::string ControlCharacterProblem(std::string_view tree) {
    const std::size_t at =
        static_cast<std::size_t>(std::find_if(tree.begin(), tree.end(), IsControl) - tree.begin());
    if (at == tree.size())
        return "";
    const std::size_t from = tree.find_last_of("(),:;", at) + 1;
    const std::size_t to = std::min(tree.find_first_of("(),:;", at), tree.size());
    std::string shown;
    for (const char c : tree.substr(from, to - from)) {
        if (!IsControl(c)) {
            shown += c;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        shown += code;
    }
    return "The name " + QuotedValue(shown) + " in the tree holds a control character (code " +
           std::to_string(static_cast<unsigned char>(tree[at])) +
           "), which no tree program reads as part of a name. Please remove it from the file.";
}

bool IsWholeNumber(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const NumberScan scan = ScanNumber(text);
    return !scan.digits.empty() && scan.end == text.size();
}

std::string FormatFixed(double value, int decimals) {
    // FormatNumFixed fills a field: ask for one just wide enough (sign,
    // integer digits with room for a rounding carry, point, decimals) and
    // drop the padding.
    const double magnitude = std::fabs(value);
    const int integerDigits = !std::isfinite(magnitude) ? 4 : magnitude < 1 ? 1 : static_cast<int>(std::log10(magnitude)) + 2;
    std::string text = FormatNumFixed(value, integerDigits + decimals + 2, decimals);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

bool IsNewickReserved(char c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\n':
    case ',': case ':': case ';': case '(': case ')': case '[': case ']': case '\'': case '"':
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

void RemoveChars(std::string& text, std::string_view chars) {
    std::erase_if(text, [&](char c) { return chars.find(c) != std::string_view::npos; });
}

std::vector<std::string> BlankSeparatedParts(const std::string& text) {
    std::vector<std::string> parts;
    long count = 0;
    SplitRuns(text, count, parts, " ");
    parts.resize(static_cast<std::size_t>(count));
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

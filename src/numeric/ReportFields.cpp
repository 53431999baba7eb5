/*
 * Turns doubles into report text and lays out lower triangles of matrices. ShortestDigits splits a
 * magnitude into decimal digits and an exponent; ClassicText arranges these as free-width text,
 * while FormatNumFixed rounds the digit string itself to a set number of decimals. The matrix
 * functions build their lines from PadFixed for names and FormatNumFixed for values.
 */
#include "numeric/ReportFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/RunError.h"
#include "numeric/MatB.h"

namespace korvi::numeric {

namespace {

// The shortest round-trip digits of |value| and the decimal exponent of the
// first digit: 12.5 -> ("125", 1).
struct Digits {
    std::string digits;
    int exponent = 0;
};

// A positive precision asks for that many significant digits, 0 for the shortest text that reads
// back as the same double. The magnitude must not be negative, or its minus sign would end up
// among the digits.
Digits ShortestDigits(double magnitude, int precision) {
    char buffer[64];
    std::to_chars_result r = precision > 0
                                 ? std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                                 std::chars_format::scientific, precision - 1)
                                 : std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                                 std::chars_format::scientific);
    const std::string text(buffer, r.ptr);
    const auto e = text.find('e');
    Digits d;
    for (char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    // stoi accepts the signed form, such as "+02". Trailing zeros are then dropped down to one
    // digit, so 100 gives ("1", 2) for either precision.
    d.exponent = std::stoi(text.substr(e + 1));
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Fifteen digits hide binary rounding noise: 0.1 + 0.2 reads 0.3.
std::string ClassicText(double value, bool leadingZero) {
    if (value == 0) return "0";
    const Digits d = ShortestDigits(std::fabs(value), 15);
    std::string body;
    // Exponents from -4 to 14 are written plainly: 0.0001 stays as it is, while 0.00001 becomes
    // 1E-05 and 1e15 becomes 1E+15.
    if (d.exponent >= 15 || d.exponent <= -5) {
        body = d.digits.substr(0, 1);
        if (d.digits.size() > 1) body += "." + d.digits.substr(1);
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
        body += exponent;
    } else if (d.exponent < 0) {
        body = (leadingZero ? "0." : ".") + std::string(-d.exponent - 1, '0') + d.digits;
    } else {
        // Digits "12" with exponent 3 are filled up to 1200; "125" with exponent 1 splits into 12
        // and .5.
        body = d.digits.substr(0, std::min<std::size_t>(d.exponent + 1, d.digits.size()));
        body.append(d.exponent + 1 - body.size(), '0');
        if (d.digits.size() > static_cast<std::size_t>(d.exponent + 1)) body += "." + d.digits.substr(d.exponent + 1);
    }
    return (value < 0 ? "-" : "") + body;
}

}  // namespace

// Text longer than the field is cut at its right end, whichever side the padding would go.
std::string PadFixed(const std::string& text, int width, bool left) {
    if (width < 0) RaiseError(errnum::InvalidCall, "PadFixed");
    if (static_cast<int>(text.size()) >= width) return text.substr(0, width);
    const std::string blanks(width - text.size(), ' ');
    return left ? text + blanks : blanks + text;
}

std::string FormatNumFixed(double value, int width, int decimals) {
    if (width < 0 || decimals < 0) RaiseError(errnum::InvalidCall, "FormatNumFixed");
    if (!std::isfinite(value)) return PadFixed(std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"), width, false);
    // units = |value| x 10^decimals rounded half away from zero, as digits.
    std::string units = "0";
    if (value != 0) {
        // Rounding works on the shortest decimal digits rather than on the binary value: 2.675 is
        // stored slightly below that number, yet two decimals give 2.68.
        const Digits d = ShortestDigits(std::fabs(value), 0);
        // Number of leading digits that survive. It is 0 when the first digit decides the
        // rounding, as for 0.006 with two decimals, which gives 0.01; below 0 the value is under
        // half a unit and stays "0".
        const int keep = d.exponent + decimals + 1;
        if (keep >= 0) {
            units = d.digits.substr(0, std::min<std::size_t>(keep, d.digits.size()));
            units.append(keep - units.size(), '0');
            if (static_cast<std::size_t>(keep) < d.digits.size() && d.digits[keep] >= '5') {
                // Carries through nines: 9.996 with two decimals keeps 999, which turns to 000 and
                // gains a leading 1, giving 10.00.
                int i = static_cast<int>(units.size()) - 1;
                while (i >= 0 && units[i] == '9') units[i--] = '0';
                if (i < 0) units.insert(units.begin(), '1');
                else ++units[i];
            }
            const auto first = units.find_first_not_of('0');
            units = first == std::string::npos ? "0" : units.substr(first);
        }
    }
    // A value that rounds to zero loses its sign, so -0.001 with two decimals prints 0.00.
    const bool negative = value < 0 && units != "0";
    // Guarantees a digit before the point: 5 units with two decimals become 005, hence 0.05.
    if (units.size() < static_cast<std::size_t>(decimals) + 1) units.insert(0, decimals + 1 - units.size(), '0');
    std::string text = units.substr(0, units.size() - decimals);
    if (decimals > 0) text += "." + units.substr(units.size() - decimals);
    return PadFixed(negative ? "-" + text : text, width, false);
}

std::string PlainNumberText(double value) { return ClassicText(value, true); }

// A blank stands in the sign's place so both signs line up: 0.5 gives " .5" and -0.5 gives "-.5".
std::string SignedNumberText(double value) {
    const std::string text = ClassicText(value, false);
    return value < 0 ? text : " " + text;
}

// Leaves out the diagonal, so the first name stands alone on its line; n must be at least 1 with a
// name to match.
std::string FormatDistMatrix(const Matrix& values, int n, const std::vector<std::string>& names, int decimals) {
    std::size_t nameWidth = 10;
    for (int i = 0; i < n; ++i) nameWidth = std::max(nameWidth, names.at(i).size());
    const std::string largest = PlainNumberText(TriangleMax(values, n));
    const auto point = largest.find('.');
    // A largest value of 12.5 with four decimals needs 3 places up to the point, 4 after it and 2
    // for spacing, 9 in total.
    const int valueWidth = static_cast<int>(point == std::string::npos ? largest.size() : point + 1) + decimals + 2;
    std::string text = kCrLf + std::to_string(n) + kCrLf + names.at(0) + kCrLf;
    for (int i = 1; i < n; ++i) {
        text += PadFixed(names.at(i), static_cast<int>(nameWidth), true);
        for (int j = 0; j < i; ++j) text += FormatNumFixed(values(i, j), valueWidth, decimals);
        text += kCrLf;
    }
    return text;
}

std::string FormatSymMatrix(const Matrix& values, int n, const std::vector<std::string>& names, int decimals) {
    std::size_t nameWidth = 10;
    for (int i = 0; i < n; ++i) nameWidth = std::max(nameWidth, names.at(i).size());
    // Names and values share one column width, 11 when no name is longer than ten characters.
    const int column = static_cast<int>(nameWidth) + 1;
    std::string text = kCrLf + std::to_string(n) + kCrLf;
    for (int i = 0; i < n; ++i) {
        text += PadFixed(names.at(i), column, true);
        for (int j = 0; j <= i; ++j) text += FormatNumFixed(values(i, j), column, decimals);
        text += kCrLf;
    }
    return text;
}

}  // namespace korvi::numeric

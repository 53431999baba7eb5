/*
 * Turns numbers into text and back without the locale, and trims, splits, wraps and rearranges
 * text for reports, typed boxes and files. Numbers for fixed-width fields take one of two ways:
 * PutNumFixed first tries a quick product in doubles and falls back on the shortest decimal digits
 * when that product can't decide the rounding or the text won't fit. Typed values pass through a
 * strict parser that must use up the whole trimmed text, and a failure becomes a refusal naming
 * the box. Field padding counts UTF-8 characters, or bytes when the text is not UTF-8. The
 * functions share no changing state, but several rewrite the text handed to them, so callers must
 * expect their argument to change.
 */
#include "foundation/StrUtil.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "foundation/AsciiCase.h"
#include "foundation/ErrHandler.h"
#include "foundation/RaiseError.h"

namespace korvi {

namespace {

// A finite, non-negative double as significant digits and a decimal
// exponent: value = d[0].d[1]d[2]... x 10^exponent. No allocation.
struct DecimalDigits {
    // A double needs at most 17 significant digits in its shortest form, and the other caller asks
    // for 15, so 24 places are enough.
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// std::to_chars ignores the locale, which is exactly what reports need.
// precision < 0 asks for the shortest text that reads back as the same double.
DecimalDigits ToDecimalDigits(double magnitude, int precision) {
    char text[64];
    const char* end = precision < 0
                          ? std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr
                          : std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                                          precision).ptr;
    DecimalDigits out;
    const char* p = text;
    // Collects the digits up to the exponent and leaves out the point: 1234.5 is written as
    // 1.2345e+03 and gives the digits 12345, count 5, exponent 3.
    for (; *p != 'e'; ++p)
        if (*p != '.') out.digits[out.count++] = *p;
    ++p;
    // std::from_chars refuses a leading plus sign, so it is stepped over here; a minus sign is
    // read with the exponent.
    if (*p == '+') ++p;
    std::from_chars(p, end, out.exponent);
    return out;
}

// NaN is tested first because it has no meaningful sign here; comparing it with 0 would give false
// and let it pass as "Inf".
std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

// The digits of a plain or signed number text, without sign or blank.
std::string PlainMagnitudeText(double magnitude, bool zeroBeforePoint) {
    // Precision 14 means 15 significant digits, which hides binary noise: 0.1 + 0.2 comes out as
    // 0.3.
    const DecimalDigits d = ToDecimalDigits(magnitude, 14);
    if (magnitude == 0) return "0";
    std::string digits(d.digits, d.count);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int x = d.exponent;
    // The exponent is the one after rounding to 15 digits, so 999999999999999.9 already counts as
    // 1E+15. 0.0001 is still written plainly, while 0.00001 becomes 1E-05.
    if (x < -4 || x >= 15) {
        std::string text = digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        const int absExp = std::abs(x);
        text += x < 0 ? "E-" : "E+";
        // The exponent has at least two digits.
        if (absExp < 10) text += '0';
        return text + std::to_string(absExp);
    }
    // For 0.05 the exponent is -2 and the digits are "5", so one zero goes between the point and
    // the digit.
    if (x < 0) return (zeroBeforePoint ? "0." : ".") + std::string(-x - 1, '0') + digits;
    // Trailing zeros were dropped above, so the digits may end before the point does: 1200 has
    // digits "12" and exponent 3, takes both and gets two zeros back on the next line.
    std::string intPart = digits.substr(0, std::min<std::size_t>(x + 1, digits.size()));
    intPart.append(x + 1 - intPart.size(), '0');
    const std::string frac = digits.size() > static_cast<std::size_t>(x + 1) ? digits.substr(x + 1) : "";
    return frac.empty() ? intPart : intPart + "." + frac;
}

// Raises the subscript error in the name of the calling routine when the condition does not hold.
void RequireSubscript(bool ok, const char* source) {
    if (!ok) RaiseError(errnum::SubscriptOutOfRange, source);
}

}  // namespace

// ---- Number texts ---------------------------------------------------------

std::string PlainNumberText(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // The sign comes from comparing with 0, so negative zero is written as "0".
    return (value < 0 ? "-" : "") + PlainMagnitudeText(std::fabs(value), true);
}

// A number that isn't negative gets a blank in the sign's place, and a fraction has no zero before
// the point: 0.5 gives " .5". Infinity and NaN get no such blank.
std::string SignedNumberText(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    return (value < 0 ? "-" : " ") + PlainMagnitudeText(std::fabs(value), false);
}

namespace {

// The number at the start of the text; `end` says where it stops.
std::optional<double> FiniteNumberAtStart(std::string_view text, const char*& end) {
    // std::from_chars takes no plus sign, so one is dropped. "+-5" keeps its plus and is therefore
    // refused rather than read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    end = stop;
    // Nothing was read, for instance because the text is empty or starts with a blank, which
    // std::from_chars does not skip.
    if (stop == text.data()) return std::nullopt;
    // Out of range covers both too large and too small, and the sign of the exponent tells them
    // apart: 1e-400 becomes 0, while 1e400 is no finite number.
    if (error == std::errc::result_out_of_range) {
        const std::string_view number(text.data(), static_cast<std::size_t>(stop - text.data()));
        const auto exponent = number.find_first_of("eE");
        const bool underflow = exponent != std::string_view::npos && number[exponent + 1] == '-';
        return underflow ? std::optional<double>(0.0) : std::nullopt;
    }
    // std::from_chars also accepts "inf" and "nan", which must not get through as numbers.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// The whole text must be the number, so "12abc" and "12 " give nothing. Callers that allow
// surrounding white space trim it first.
std::optional<double> FiniteNumber(std::string_view text) {
    const char* end = nullptr;
    const std::optional<double> value = FiniteNumberAtStart(text, end);
    return end == text.data() + text.size() ? value : std::nullopt;
}

// Whatever follows the number is ignored: "12 km" gives 12.
std::optional<double> LeadingFiniteNumber(std::string_view text) {
    const char* end = nullptr;
    return FiniteNumberAtStart(text, end);
}

// Keeps messages short: the trimmed text is shown whole up to the limit, and beyond it is cut,
// marked with dots and followed by its full length.
std::string QuotedValue(std::string_view text) {
    constexpr std::size_t kLongest = 24;
    const std::string trimmed = TrimWhiteSpace(text);
    if (trimmed.size() <= kLongest) return "\"" + trimmed + "\"";
    return "\"" + trimmed.substr(0, kLongest) + "...\" (" + std::to_string(trimmed.size()) + " characters)";
}

namespace {

std::string RangeText(double least, double most) { return PlainNumberText(least) + " to " + PlainNumberText(most); }

}  // namespace

std::string TypedRefusal(std::string_view text, const std::string& box, const std::string& wanted) {
    return "The box \"" + box + "\" holds " + QuotedValue(text) + ", which is not " + wanted + ".";
}

// RequireTypedNumber reads its optional straight after calling this, so the call to Refuse must
// not return.
void RefuseTypedValue(std::string_view text, const std::string& box, const std::string& wanted) {
    Refuse(errnum::TypeMismatch, "KORVI", TypedRefusal(text, box, wanted));
}

double RequireTypedNumber(std::string_view text, const std::string& box) {
    // The number is read from the trimmed text, but a refusal gets the text as typed, and
    // QuotedValue trims that for itself.
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(text));
    if (!value) RefuseTypedValue(text, box, "a number");
    return *value;
}

double RequireTypedNumberIn(std::string_view text, const std::string& box, double least, double most) {
    const double value = RequireTypedNumber(text, box);
    // Both bounds are allowed values. NaN can't slip past these comparisons, because FiniteNumber
    // has already refused it.
    if (value < least || value > most) RefuseTypedValue(text, box, "a number from " + RangeText(least, most));
    return value;
}

// Reports a bad value through `refusal` instead of raising, for callers that decide themselves
// what to do. On success `refusal` is left as it was.
std::optional<std::int32_t> TypedWhole(std::string_view text, const std::string& box, std::int32_t least,
                                       std::int32_t most, std::string& refusal) {
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(text));
    // The range is checked before the cast, since converting a double that does not fit the
    // integer is undefined. The test looks at the value and not the spelling, so "3.0" and "1e3"
    // are whole numbers.
    if (value && *value == std::floor(*value) && *value >= least && *value <= most)
        return static_cast<std::int32_t>(*value);
    refusal = TypedRefusal(text, box, "a whole number from " + RangeText(least, most));
    return std::nullopt;
}

std::int32_t RequireTypedWhole(std::string_view text, const std::string& box, std::int32_t least,
                               std::int32_t most) {
    std::string refusal;
    const std::optional<std::int32_t> value = TypedWhole(text, box, least, most, refusal);
    if (!value) Refuse(errnum::TypeMismatch, "KORVI", refusal);
    return *value;
}

// Like RequireTypedNumber, but for text read from another program's output: the error names the
// file and line instead of a box.
double RequireOutputNumber(std::string_view text, const std::string& file, long line) {
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(text));
    if (!value)
        RaiseError(errnum::InputPastEnd, "KORVI",
                   "The output of another program holds " + QuotedValue(text) + " where a number must stand.",
                   "File: " + file + ", line " + std::to_string(line));
    return *value;
}

// ---- Fixed-width fields ---------------------------------------------------

namespace {

// Writes |value| x 10^decimals rounded half away from zero on the shortest
// decimal text, as digits without leading zeros (none at all for zero), into
// `units`, which holds keep + 1 characters; returns where they start and
// sets `length`.
char* RoundedUnits(const DecimalDigits& d, long keep, char* units, long& length) {
    char* first = units + 1;  // room for a carry
    length = 0;
    // The value is below a tenth of the last decimal place, so it rounds to zero: 0.04 without
    // decimals has exponent -2 and keep -1.
    if (keep < 0) return first;
    const long taken = std::min<long>(keep, d.count);
    std::copy(d.digits, d.digits + taken, first);
    std::fill(first + taken, first + keep, '0');
    length = keep;
    // The decision falls on the decimal text, not on the binary value: 1.005 to two decimals keeps
    // 100, sees the 5 and becomes 101, though the double itself lies slightly below 1.005.
    if (keep < d.count && d.digits[keep] >= '5') {
        // With keep 0 there is no digit to raise, k starts at -1 and the carry alone makes the
        // result: 0.6 without decimals becomes 1.
        long k = keep - 1;
        while (k >= 0 && first[k] == '9') first[k--] = '0';
        // Every kept digit was a 9, so the number grows by one place: 9.99 to one decimal keeps
        // 99, turns it into 00 and puts a 1 in the spare place, giving 100 units or 10.0.
        if (k < 0) {
            *--first = '1';
            ++length;
        } else {
            ++first[k];
        }
    }
    while (length > 0 && *first == '0') {
        ++first;
        --length;
    }
    return first;
}

// The rounded units straight from the product |value| x 10^decimals in
// doubles, where that product decides them: below 2^52, and further from a
// half than the rounding of the product and the distance between the double
// and its shortest text (together 1.5 units in the last place) could move
// it. False leaves the decision to the digits of the shortest text.
bool RoundedByProduct(double magnitude, int decimals, std::uint64_t& units) {
    // These powers are exact as doubles, so the product below is rounded only once, which the
    // error bound relies on.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
    const double product = magnitude * kPowersOfTen[decimals];
    // Written as a negated comparison so that NaN, which compares false, is turned away together
    // with infinity and large products.
    if (!(product < 0x1p52)) return false;
    // Truncation is floor here (the product is not negative), and a plain
    // conversion is much cheaper than floor where the processor lacks a
    // rounding instruction.
    const auto whole = static_cast<std::int64_t>(product);
    const double fraction = product - static_cast<double>(whole);  // exact below 2^52
    // The margin grows with the product and is wider than the error it must cover. For 1.005 to
    // two decimals the product is about 100.49999999999999, closer to the half than the margin of
    // about 9e-14, so the digits must decide.
    if (std::fabs(fraction - 0.5) <= product * 0x1p-50) return false;
    units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The byte length of the UTF-8 character that starts with `lead`; 0 for a
// byte that starts none.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only start an overlong form of a one-byte
    // character.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t k = 0; k < text.size();) {
        const std::size_t length = Utf8Length(static_cast<unsigned char>(text[k]));
        // A character cut off at the end of the text makes the whole text count as not UTF-8; the
        // test also keeps the loop below inside the text.
        if (length == 0 || k + length > text.size()) return false;
        for (std::size_t c = 1; c < length; ++c)
            if (!IsUtf8Continuation(static_cast<unsigned char>(text[k + c]))) return false;
        k += length;
    }
    return true;
}

// The bytes of the first `characters` characters of the text.
std::size_t BytesOfCharacters(std::string_view text, std::size_t characters) {
    // In text that is not UTF-8 each byte counts as one character, as it does in TextWidth, so
    // both agree on where to cut.
    if (!IsUtf8(text)) return std::min(characters, text.size());
    std::size_t k = 0;
    // The step can't be 0 here, since IsUtf8 has accepted every lead byte, so the loop moves on.
    for (std::size_t counted = 0; k < text.size() && counted < characters; ++counted)
        k += Utf8Length(static_cast<unsigned char>(text[k]));
    return k;
}

std::string RightAligned(const std::string& text, int width) {
    // Must come before the casts to an unsigned type, which would turn a negative width into a
    // huge one.
    if (width < 0) RaiseError(errnum::InvalidCall, "PadFixed");
    const std::size_t shown = TextWidth(text);
    // A text that is too long keeps its leftmost characters, so the result never shows more than
    // `width` characters and no character is split.
    if (shown >= static_cast<std::size_t>(width)) return text.substr(0, BytesOfCharacters(text, width));
    return std::string(width - shown, ' ') + text;
}

// Places the text right-aligned in field[0, width), or its leftmost `width`
// characters when it is longer.
void PlaceInField(char* field, int width, const char* text, std::size_t length) {
    // Bytes are counted here, not characters, which is enough because the number texts placed by
    // this are plain ASCII.
    const auto room = static_cast<std::size_t>(width);
    if (length >= room) {
        std::copy(text, text + room, field);
        return;
    }
    std::fill(field, field + (room - length), ' ');
    std::copy(text, text + length, field + (room - length));
}

// The number text from its rounded units (`length` digits without leading
// zeros, none for zero): sign, at least one digit before the point, exactly
// `decimals` after it. `out` holds length + decimals + 3 characters; returns
// the text's length.
std::size_t FixedText(const char* units, long length, int decimals, bool negative, char* out) {
    char* at = out;
    if (negative) *at++ = '-';
    // The number of digits before the point, negative when zeros must follow the point first.
    // Units 12345 with two decimals give 3 and "123.45"; units 5 with three decimals give -2 and
    // "0.005".
    const long whole = length - decimals;
    if (whole > 0) {
        at = std::copy(units, units + whole, at);
    } else {
        *at++ = '0';
    }
    if (decimals > 0) {
        *at++ = '.';
        if (whole < 0) at = std::fill_n(at, -whole, '0');
        // If no digit stands before the point, all units belong after it, so the copy starts at 0
        // rather than at a negative place.
        const long fromUnit = std::max(whole, 0L);
        at = std::copy(units + fromUnit, units + length, at);
    }
    return static_cast<std::size_t>(at - out);
}

// "00" to "99", for writing two digits at a time.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[2 * k] = static_cast<char>('0' + k / 10);
        pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

template <typename Unsigned>
char* TwoDigitsBefore(char* at, Unsigned twoDigits) {
    // The value must be below 100, or the lookup would run past the table of pairs.
    at -= 2;
    std::copy_n(kDigitPairs.data() + 2 * twoDigits, 2, at);
    return at;
}

// The digits and point of FixedText (no sign), written backwards so that
// they end at `end` (reports format millions of numbers). Returns where they
// start.
template <typename Unsigned>
char* UnitsTextBackwardsIn(Unsigned units, int decimals, char* end) {
    char* at = end;
    int left = decimals;
    // The decimals are taken from the right, and units that run out go on giving zeros. Units 5
    // with three decimals write "05", then "0", the point and a last "0": "0.005".
    for (; left >= 2; left -= 2, units /= 100) at = TwoDigitsBefore(at, units % 100);
    if (left == 1) {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0) *--at = '.';
    for (; units >= 100; units /= 100) at = TwoDigitsBefore(at, units % 100);
    // One or two digits are left. A zero is written too, so there is always a digit before the
    // point.
    if (units >= 10) {
        at = TwoDigitsBefore(at, units);
    } else {
        *--at = static_cast<char>('0' + units);
    }
    return at;
}

// Most numbers fit 32 bits, whose digits come cheaper.
char* UnitsTextBackwards(std::uint64_t units, int decimals, char* end) {
    if (units <= UINT32_MAX) return UnitsTextBackwardsIn(static_cast<std::uint32_t>(units), decimals, end);
    return UnitsTextBackwardsIn(units, decimals, end);
}

// Blanks over [from, to), eight at a time.
void FillBlanks(char* from, char* to) {
    static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (to - from < 8) {
        std::fill(from, to, ' ');
        return;
    }
    // Stops with one to eight places left, and the last copy then fills the final eight,
    // overlapping what is already blank. For ten places it writes 0 to 7 and then 2 to 9, which is
    // why fewer than eight are handled apart.
    for (; to - from > 8; from += 8) std::copy_n(kBlanks, 8, from);
    std::copy_n(kBlanks, 8, to - 8);
}

// True when the text of the rounded units fits a field of `width`: at least
// one digit before the point and `decimals` after it, with sign and point.
bool FitsField(std::uint64_t units, int decimals, bool negative, int width) {
    // Goes up to 10^19, the largest power of ten that fits 64 bits. With room for 20 digits or
    // more any value fits, and the table is not consulted.
    static constexpr auto kPowersOfTen = [] {
        std::array<std::uint64_t, 20> powers{1};
        for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10;
        return powers;
    }();
    const int digitRoom = width - (negative ? 1 : 0) - (decimals > 0 ? 1 : 0);
    // Also makes sure that digitRoom is at least 1, so it can serve as an index below.
    if (decimals + 1 > digitRoom) return false;
    // Width 6 with two decimals leaves five digits beside the point, so units must be below
    // 100000: 999.99 fits and 1000.00 does not.
    return digitRoom >= static_cast<int>(kPowersOfTen.size()) || units < kPowersOfTen[digitRoom];
}

}  // namespace

namespace {

// Every number but the common one: not finite, too near a half for the
// product to decide its rounding, or too wide for the field. Kept out of line
// so that the common number's way stays short.
[[gnu::noinline]] void PutNumFixedByDigits(char* field, double value, int width, int decimals) {
    if (!std::isfinite(value)) {
        const std::string text = NonFiniteText(value);
        PlaceInField(field, width, text.data(), text.size());
        return;
    }
    const double magnitude = std::fabs(value);
    const DecimalDigits digits = ToDecimalDigits(magnitude, -1);
    // The digits up to the last wanted decimal: 123.456 has exponent 2 and with two decimals keeps
    // 5. Zero gets -1 because its single digit 0 is not a significant one.
    const long keep = magnitude == 0 ? -1 : static_cast<long>(digits.exponent) + decimals + 1;
    // One place more than RoundedUnits needs. `units` points into this buffer, so it must live
    // until the text is made.
    std::string scratch(std::max(keep, 0L) + 2, '0');
    long length = 0;
    const char* units = RoundedUnits(digits, keep, scratch.data(), length);
    std::string text(length + decimals + 3, ' ');
    // The minus sign is dropped when everything rounds away, so -0.001 to two decimals reads 0.00
    // here as in the quick way.
    PlaceInField(field, width, text.data(), FixedText(units, length, decimals, value < 0 && length > 0, text.data()));
}

}  // namespace

// Writes exactly `width` characters and no terminating null, so the caller must provide that much
// room.
void PutNumFixed(char* field, double value, int width, int decimals) {
    if (width < 0 || decimals < 0) RaiseError(errnum::InvalidCall, "FormatNumFixed");
    // (the product of an infinity or NaN decides nothing)
    if (std::uint64_t whole = 0; RoundedByProduct(std::fabs(value), decimals, whole)) {
        // The sign depends on the rounded units, not on the value, so that no "-0.00" appears.
        const bool negative = value < 0 && whole != 0;
        if (FitsField(whole, decimals, negative, width)) {
            // The blanks go in first and the digits are then written over their right end.
            FillBlanks(field, field + width);
            // The sign's place is a blank unless the digits fill the field,
            // which then leaves no room for a sign: no branch on the sign.
            char* const start = UnitsTextBackwards(whole, decimals, field + width);
            if (start > field) start[-1] = negative ? '-' : ' ';
            return;
        }
    }
    PutNumFixedByDigits(field, value, width, decimals);
}

void AppendNumFixed(std::string& out, double value, int width, int decimals) {
    // Checked before the resize and not left to PutNumFixed: a negative width would spoil the new
    // size.
    if (width < 0 || decimals < 0) RaiseError(errnum::InvalidCall, "FormatNumFixed");
    const std::size_t start = out.size();
    out.resize(start + width);
    PutNumFixed(out.data() + start, value, width, decimals);
}

std::string FormatNumFixed(double value, int width, int decimals) {
    std::string text;
    AppendNumFixed(text, value, width, decimals);
    return text;
}

// Widens the field rather than cutting the number: it formats into a field wide enough for any
// double, trims it and pads it again. A width that is too small, even a negative one, just gives
// the bare number.
std::string FormatNumAtLeast(double value, int width, int decimals) {
    // A double has at most 309 digits before the point; the sign and the
    // point take two more.
    const std::string text = TrimBlanks(FormatNumFixed(value, 311 + decimals, decimals));
    return RightAligned(text, std::max(width, static_cast<int>(text.size())));
}

// Guarantees a blank in front so that neighbouring columns never touch. The result may be one
// longer than asked: 12.5 with width 4 and one decimal gives " 12.5".
std::string FormatNumApart(double value, int width, int decimals) {
    std::string text = FormatNumAtLeast(value, width, decimals);
    if (text.empty() || text.front() != ' ') text.insert(text.begin(), ' ');
    return text;
}

std::string FormatIntFixed(long value, int width) { return RightAligned(std::to_string(value), width); }

// `left` puts the text at the left edge with blanks after it. Either way a longer text is cut to
// its leftmost `width` characters.
std::string PadFixed(const std::string& text, int width, bool left) {
    if (!left) return RightAligned(text, width);
    if (width < 0) RaiseError(errnum::InvalidCall, "PadFixed");
    const std::size_t shown = TextWidth(text);
    if (shown >= static_cast<std::size_t>(width)) return text.substr(0, BytesOfCharacters(text, width));
    return text + std::string(width - shown, ' ');
}

std::size_t TextWidth(std::string_view text) {
    if (!IsUtf8(text)) return text.size();
    // Each character has exactly one byte that is not a continuation byte, so counting those
    // counts characters.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return !IsUtf8Continuation(static_cast<unsigned char>(c)); }));
}

long MaxNameLen(const std::vector<std::string>& names, long n) {
    // The first name is read even when n is 0 or negative, so the list may never be empty. Testing
    // n <= 1 first keeps a negative n from being cast to a huge size.
    RequireSubscript(!names.empty() && (n <= 1 || static_cast<std::size_t>(n) <= names.size()), "MaxNameLen");
    std::size_t longest = names[0].size();
    for (long i = 1; i < n; ++i) longest = std::max(longest, names[i].size());
    return static_cast<long>(longest);
}

// ---- Lines ----------------------------------------------------------------

std::string TrimBlanks(const std::string& text) {
    // Only the blank itself is trimmed; tabs and line breaks stay, unlike in TrimWhiteSpace.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement) {
    // An empty search text would be found at every position without moving on, and the loop would
    // never end.
    if (find.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // The search goes on behind each match in the original text, so replacements are not searched
    // again: "aaa" with "aa" replaced by "a" gives "aa".
    for (std::size_t at; (at = text.find(find, from)) != std::string::npos; from = at + find.size())
        out.append(text, from, at - from).append(replacement);
    return out.append(text, from, std::string::npos);
}

std::vector<std::string> SplitAt(const std::string& text, const std::string& delimiter) {
    // An empty delimiter would match without moving on; the text comes back as a single part.
    if (delimiter.empty()) return {text};
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(delimiter, from)) != std::string::npos; from = at + delimiter.size())
        parts.push_back(text.substr(from, at - from));
    // The rest is added even when empty, so n delimiters always give n + 1 parts, and an empty
    // text gives one empty part.
    parts.push_back(text.substr(from));
    return parts;
}

std::string WordWrap(const std::string& text, int width) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty()) return "";
    // Several blanks in a row give empty words, each counted with its blank, so inner spacing
    // survives except where a line is broken.
    const std::vector<std::string> words = SplitAt(trimmed, " ");
    std::string out;
    out.reserve(trimmed.size() + 2 * words.size());
    long running = 0;  // the current line's words, each counted with one blank
    for (std::size_t k = 0; k < words.size(); ++k) {
        const long length = static_cast<long>(words[k].size());
        out += words[k];
        if (k + 1 < words.size()) {
            running += length + 1;
            // The next word is looked at before the separator is chosen. With width 10, "aaaa bbbb
            // cccc" counts 5, and 5 + 4 fits; then it counts 10, and 10 + 4 does not, so the break
            // comes before "cccc".
            if (running + static_cast<long>(words[k + 1].size()) > width) {
                out += kCrLf;
                running = 0;
            } else {
                out += ' ';
            }
        } else if (running + length > width) {
            out += kCrLf;  // a last word too long for any line
        }
    }
    return out;
}

// Makes the line breaks in the caller's text uniform and returns the one now in use, or an empty
// text when there is none.
std::string DetectLineBreak(std::string& text) {
    if (text.find("\r\n") != std::string::npos) {
        // The pairs must be replaced before the single carriage returns, or each pair would turn
        // into two line breaks.
        text = ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
        return "\n";
    }
    if (text.find('\r') != std::string::npos) {
        std::replace(text.begin(), text.end(), '\n', '\r');
        return "\r";
    }
    return text.find('\n') != std::string::npos ? "\n" : "";
}

std::string GetLine2(const std::string& text, long& currentPos, const std::string& lineBreak, int breakLength) {
    // The position counts from 1, and 0 is the mark left when no further line was found. A caller
    // must stop on 0, since calling again with it is reported as an error.
    if (currentPos == 0) {
        PropagateError("GetLine2", "CurrentPos=0");
        return "";
    }
    for (;;) {
        // Without a break text no line can end: stop instead of looping forever.
        const std::size_t from = static_cast<std::size_t>(currentPos - 1);
        const std::size_t at = lineBreak.empty() || from > text.size() ? std::string::npos
                                                                        : text.find(lineBreak, from);
        if (at == std::string::npos) {
            // Only text closed by a break counts as a line, so whatever follows the last break is
            // not returned.
            currentPos = 0;
            return "";
        }
        std::string line = text.substr(from, at - from);
        // For "ab\ncd\n" the first break is at index 2, so the position becomes 4, where "cd"
        // starts. This holds only if breakLength is the length of lineBreak.
        currentPos = static_cast<long>(at) + 1 + breakLength;
        // Blank lines are skipped, but the line that is returned keeps its own leading and
        // trailing blanks.
        if (!TrimBlanks(line).empty()) return line;
    }
}

// ---- Splitting --------------------------------------------------------------

void SplitByChar(std::string& text, long& count, std::vector<std::string>& parts, char delimiter) {
    // The caller sizes `parts` beforehand, and that size is the limit. Slots beyond `count` are
    // left empty rather than removed.
    std::fill(parts.begin(), parts.end(), std::string());
    count = 0;
    text = TrimBlanks(text);
    bool inPart = false;
    for (char c : text) {
        if (c == delimiter) {
            inPart = false;
            continue;
        }
        if (!inPart) {
            // Checked only when a new part begins, before it is counted, so delimiters at the end
            // need no extra slot and "a,,b" needs just two.
            RequireSubscript(static_cast<std::size_t>(count) < parts.size(), "SplitByChar");
            ++count;
            inPart = true;
        }
        parts[count - 1] += c;
    }
}

void SplitRuns(const std::string& text, long& count, std::vector<std::string>& parts, const std::string& delimiter) {
    if (delimiter.empty()) RaiseError(errnum::InvalidCall, "SplitRuns");
    if (text.empty()) {
        // `parts` keeps its earlier content here, so callers must go by `count` and not by the
        // size of the list.
        count = 0;
        return;
    }
    if (text.find(delimiter) == std::string::npos) {
        count = 1;
        parts.assign(1, text);
        return;
    }
    std::vector<std::string> runs;
    const char d = delimiter[0];
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == d) {
            ++i;
            continue;
        }
        const std::size_t end = std::min(text.find(d, i), text.size());
        runs.push_back(text.substr(i, end - i));
        i = end;
    }
    count = static_cast<long>(runs.size());
    // A text made of nothing but delimiters gives count 0 and also leaves `parts` as it was.
    if (!runs.empty()) parts = std::move(runs);
}

void SplitCollapsed(std::string& text, const std::string& delimiter, long& count, std::vector<std::string>& parts) {
    text = TrimBlanks(text);
    if (!text.empty() && text.compare(0, 1, delimiter) == 0) text.erase(0, 1);
    if (!delimiter.empty()) {
        // One pass only roughly halves a run, since replaced text is not searched again: four
        // delimiters become two, then one. Each pass shortens the text, so this ends; an empty
        // delimiter would not, hence the test above.
        const std::string doubled = delimiter + delimiter;
        while (text.find(doubled) != std::string::npos) text = ReplaceAll(text, doubled, delimiter);
    }
    // SplitAt would return one empty part for an empty text, where no parts are wanted. A
    // delimiter at the end still leaves an empty last part, which SplitRuns would not give.
    parts = text.empty() ? std::vector<std::string>() : SplitAt(text, delimiter);
    count = static_cast<long>(parts.size());
}

// ---- Small text tools -------------------------------------------------------

std::string TextBefore(const std::string& text, const std::string& delimiter) {
    const auto at = text.find(delimiter);
    // A missing delimiter and one at the very start both give an empty text, so the caller can't
    // tell them apart.
    return at == std::string::npos ? "" : text.substr(0, at);
}

std::string TextAfterLast(const std::string& text, const std::string& delimiter) {
    // An empty delimiter would be found at the end of the text, and the start one beyond it would
    // make substr throw.
    if (delimiter.empty()) return "";
    const auto at = text.rfind(delimiter);
    return at == std::string::npos ? "" : text.substr(at + 1);
}

// `start` counts from 1. Unlike TextBefore, this raises an error when the search text does not
// follow.
std::string TextUpTo(const std::string& text, long start, const std::string& find) {
    if (start < 1) RaiseError(errnum::InvalidCall, "TextUpTo");
    const std::size_t from = static_cast<std::size_t>(start - 1);
    const auto at = from > text.size() ? std::string::npos : text.find(find, from);
    if (at == std::string::npos) RaiseError(errnum::InvalidCall, "TextUpTo");
    return text.substr(from, at - from);
}

std::string RemoveString(const std::string& text, const std::string& find) { return ReplaceAll(text, find, ""); }

void CollapseRuns(std::string& text, char c) {
    // std::unique keeps the first of each run, and as both characters must equal c, doubles of
    // other characters stay.
    auto end = std::unique(text.begin(), text.end(), [c](char a, char b) { return a == c && b == c; });
    text.erase(end, text.end());
}

std::string SpacesToTab(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch != ' ') out += ch;
        else if (out.empty() || out.back() != '\t') out += '\t';
    }
    return out;
}

// Leaves the last n fields of each line parted by tabs and joins the earlier ones with blanks:
// with n = 2, "a\tb\tc" becomes "a b\tc". The caller's text is emptied and the result is returned.
std::string KeepLastTabFields(std::string& text, long n) {
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> lines = SplitAt(text, lineBreak);
    text.clear();
    for (std::string& line : lines) {
        line = TrimBlanks(line);
        // With fewer than two fields to keep there is no tab to look for, so the line is only
        // trimmed.
        if (n < 2) continue;
        // Position of the (n-1)-th tab from the right.
        std::size_t keepFrom = std::string::npos;
        long seen = 0;
        for (std::size_t i = line.size(); i-- > 0;)
            if (line[i] == '\t' && ++seen == n - 1) {
                keepFrom = i;
                break;
            }
        // The line has fewer than n - 1 tabs, so all its fields are among the last n and nothing
        // is joined.
        if (keepFrom == std::string::npos) continue;
        std::replace(line.begin(), line.begin() + keepFrom, '\t', ' ');
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? lineBreak : "") + lines[i];
    return out;
}

std::string TransposeTabTable(std::string& text, const std::string& lineBreak) {
    std::vector<std::string> lines = SplitAt(text, lineBreak);
    // A break at the end of the table leaves an empty last part, which would otherwise count as a
    // row with too few fields.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    text.clear();
    std::vector<std::vector<std::string>> fields;
    for (const std::string& line : lines) fields.push_back(SplitAt(line, "\t"));
    // The first row sets the number of columns: a shorter row raises the subscript error below,
    // and extra fields in a longer row are dropped.
    const std::size_t columns = fields.empty() ? 0 : fields[0].size();
    for (std::size_t j = 0; j < columns; ++j) {
        for (const auto& row : fields) {
            RequireSubscript(j < row.size(), "TransposeTabTable");
            // The tab follows every field, the last one too, so rows "a\tb" and "c\td" become
            // "a\tc\t" and "b\td\t", each closed by the break.
            text += row[j] + '\t';
        }
        text += lineBreak;
    }
    return text;
}

// Writes the text as a Basic expression, with printable runs in quotes and control characters as
// named constants or Chr$ calls: a, tab, b gives "a" & vbTab & "b".
std::string ToStringExpression(const std::string& text) {
    std::string out;
    bool quoteOpen = false;
    for (char ch : text) {
        const unsigned char code = static_cast<unsigned char>(ch);
        // The code is unsigned, so bytes from 128 up count as printable and go between the quotes
        // as they are.
        if (code >= 32) {
            if (!quoteOpen) out += '"';
            quoteOpen = true;
            // Inside a Basic string a quote is written twice.
            out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            continue;
        }
        if (quoteOpen) out += "\" & ";
        quoteOpen = false;
        switch (code) {
            case 0: out += "vbNullChar & "; break;
            case 9: out += "vbTab & "; break;
            case 10: out += "vbLf & "; break;
            case 13: out += "vbCr & "; break;
            default: out += "Chr$(" + std::to_string(code) + ") & "; break;
        }
    }
    if (quoteOpen) out += '"';
    else if (out.size() >= 3) out.erase(out.size() - 3);
    out = ReplaceAll(out, "vbCr & vbLf", "vbCrLf");
    return out.empty() ? "\"\"" : out;
}

// Fills two parallel lists in rising byte order: "banana" gives the symbols "abn" with the counts
// 3, 1 and 2.
bool Str2SortedSymbol(const std::string& text, std::vector<std::int32_t>& counts, std::int32_t& numSymbols,
                      std::string& symbols) {
    if (text.empty())
        RaiseError(errnum::SubscriptOutOfRange, "Str2SortedSymbol", StandardErrorText(errnum::SubscriptOutOfRange),
                   "The text holds no character to count: it is empty.");
    std::array<std::int32_t, 256> byCode{};
    // Where char is signed, bytes from 128 up would be negative indexes without this cast.
    for (char c : text) ++byCode[static_cast<unsigned char>(c)];
    counts.clear();
    symbols.clear();
    for (int code = 0; code < 256; ++code) {
        if (byCode[code] == 0) continue;
        counts.push_back(byCode[code]);
        symbols += static_cast<char>(code);
    }
    numSymbols = static_cast<std::int32_t>(symbols.size());
    return true;
}

std::string UpperAscii(std::string text) {
    // The call with a single char picks the overload for characters, so this does not call itself.
    // The text is a copy, and the caller's stays unchanged.
    for (char& c : text) c = UpperAscii(c);
    return text;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) c = LowerAscii(c);
    return text;
}

}  // namespace korvi

/*
 * Recognises UTF-16 and UTF-32 text from its first bytes and turns it into UTF-8. TextFileAsUtf8
 * goes through WideTextAsUtf8, which gets the encoding and the mark's length from WideFormOf and
 * hands both to WideAsUtf8. Detection without a mark and decoding read their units through the
 * same UnitAt, so byte order is settled in one place.
 */
#include "foundation/WideText.h"

#include <algorithm>
#include <utility>

#include "foundation/RichText.h"

namespace korvi {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

std::size_t UnitBytes(WideEncoding encoding) {
    return encoding == WideEncoding::Utf32Little || encoding == WideEncoding::Utf32Big ? 4 : 2;
}

bool IsLittle(WideEncoding encoding) {
    return encoding == WideEncoding::Utf16Little || encoding == WideEncoding::Utf32Little;
}

// The unit of `width` bytes at `at`, in the byte order given.
char32_t UnitAt(std::string_view bytes, std::size_t at, std::size_t width, bool little) {
    char32_t unit = 0;
    for (std::size_t k = 0; k < width; ++k) {
        // The most significant byte comes first in either order: for little-endian 41 00, index 1
        // is read before index 0, which gives 0x0041.
        const auto byte = static_cast<unsigned char>(bytes[at + (little ? width - 1 - k : k)]);
        unit = unit << 8 | byte;
    }
    return unit;
}

// Whether the head's whole units (two or more) read as text of this encoding.
bool HeadReadsAs(std::string_view head, WideEncoding encoding) {
    const std::size_t width = UnitBytes(encoding);
    const std::size_t units = head.size() / width;
    if (units < 2) return false;
    std::size_t latin = 0;
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t unit = UnitAt(head, k * width, width, IsLittle(encoding));
        // ASCII text fails as UTF-32 here, since "abcd" read little-endian is 0x64636261, far past
        // U+10FFFF.
        if (unit == 0 || unit > 0x10FFFF) return false;
        if (unit < 0x100) ++latin;
    }
    // Of 10 UTF-16 units, 8 below 0x100 pass (32 >= 30) and 7 do not (28).
    return width == 4 || 4 * latin >= 3 * units;
}

}  // namespace

std::optional<WideForm> WideFormOf(std::string_view head) {
    head = head.substr(0, kWideHeadBytes);
    // The length is given because the literal holds NULs, at which a view made from the bare
    // literal would end.
    if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return WideForm{WideEncoding::Utf32Little, 4};
    if (head.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return WideForm{WideEncoding::Utf32Big, 4};
    if (head.starts_with("\xFF\xFE")) return WideForm{WideEncoding::Utf16Little, 2};
    if (head.starts_with("\xFE\xFF")) return WideForm{WideEncoding::Utf16Big, 2};
    for (const WideEncoding encoding :
         {WideEncoding::Utf32Little, WideEncoding::Utf32Big, WideEncoding::Utf16Little, WideEncoding::Utf16Big})
        if (HeadReadsAs(head, encoding)) return WideForm{encoding, 0};
    return std::nullopt;
}

std::string WideEncodingName(WideEncoding encoding) {
    return std::string(UnitBytes(encoding) == 4 ? "UTF-32" : "UTF-16") +
           (IsLittle(encoding) ? " (little-endian)" : " (big-endian)");
}

std::string WideAsUtf8(std::string_view bytes, WideForm form) {
    const std::string_view text = bytes.substr(std::min(form.markBytes, bytes.size()));
    const std::size_t width = UnitBytes(form.encoding);
    const bool little = IsLittle(form.encoding);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at + width <= text.size()) {
        const char32_t unit = UnitAt(text, at, width, little);
        at += width;
        if (width == 2 && IsHighSurrogate(unit)) {
            if (at + 2 > text.size()) {  // cut by the end: one U+FFFD for it and what follows
                // Stepping back puts the high surrogate among the leftover bytes, so the check
                // after the loop writes a single U+FFFD for them all.
                at -= width;
                break;
            }
            const char32_t next = UnitAt(text, at, 2, little);
            // A unit that is no low surrogate is not consumed; the next round decodes it by
            // itself.
            if (IsLowSurrogate(next)) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                at += 2;
                continue;
            }
        }
        AppendUtf8(out, unit);  // a surrogate alone, or a value past U+10FFFF, is U+FFFD
    }
    if (at < text.size()) AppendUtf8(out, kReplacement);
    return out;
}

std::optional<std::string> WideTextAsUtf8(std::string_view bytes) {
    const std::optional<WideForm> form = WideFormOf(bytes);
    if (!form) return std::nullopt;
    return WideAsUtf8(bytes, *form);
}

std::string TextFileAsUtf8(std::string bytes) {
    if (std::optional<std::string> decoded = WideTextAsUtf8(bytes)) return std::move(*decoded);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return bytes;
}

}  // namespace korvi

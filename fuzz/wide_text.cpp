// Feeds arbitrary bytes to the reading of UTF-16 and UTF-32 text. What it
// tells as wide decodes into valid UTF-8 of one character for each whole
// UTF-32 unit, one for each UTF-16 unit or pair, and one for bytes cut by the
// end; a text told by its NULs alone has no mark to skip.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/WideText.h"

using korvi::fuzz::Check;

namespace {

// The characters of valid UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF); nothing for bytes that are not.
std::optional<std::size_t> Utf8Characters(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5                 ? 4
                                                                                 : 0;
        if (length == 0 || at + length > text.size()) return std::nullopt;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            value = value << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return std::nullopt;
        at += length;
    }
    return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<korvi::WideForm> form = korvi::WideFormOf(bytes);
    const std::optional<std::string> decoded = korvi::WideTextAsUtf8(bytes);
    Check(form.has_value() == decoded.has_value());
    if (!form) return 0;
    Check(form->markBytes == 0 || form->markBytes <= bytes.size());
    const std::optional<std::size_t> characters = Utf8Characters(*decoded);
    Check(characters.has_value());
    const bool utf32 =
        form->encoding == korvi::WideEncoding::Utf32Little || form->encoding == korvi::WideEncoding::Utf32Big;
    const std::size_t width = utf32 ? 4 : 2;
    const std::size_t body = bytes.size() - form->markBytes;
    const std::size_t units = body / width + (body % width ? 1 : 0);
    if (utf32)
        Check(*characters == units);
    else
        Check(*characters <= units && 2 * *characters >= units);
    return 0;
}

/*
 * Builds the list of nine text forms on first use, and encodes ASCII text in a given form, the
 * wide mark going through the same unit writer as the characters.
 */
#include "support/TextForms.h"

namespace korvi::test {

const std::vector<TextForm>& SavedTextForms() {
    static const std::vector<TextForm> forms = [] {
        std::vector<TextForm> made = {{"UTF-8 with its mark", std::nullopt, true}};
        for (const WideEncoding encoding :
             {WideEncoding::Utf16Little, WideEncoding::Utf16Big, WideEncoding::Utf32Little, WideEncoding::Utf32Big})
            for (const bool mark : {true, false})
                made.push_back({WideEncodingName(encoding) + (mark ? " with its mark" : " without a mark"), encoding,
                                mark});
        return made;
    }();
    return forms;
}

std::string SavedAs(std::string_view ascii, const TextForm& form) {
    // No encoding means UTF-8, which gets its mark whatever form.mark says.
    if (!form.encoding) return "\xEF\xBB\xBF" + std::string(ascii);
    const bool four = *form.encoding == WideEncoding::Utf32Little || *form.encoding == WideEncoding::Utf32Big;
    const bool little = *form.encoding == WideEncoding::Utf16Little || *form.encoding == WideEncoding::Utf32Little;
    const std::size_t width = four ? 4 : 2;
    // Byte k of the code, lowest first, lands at k, or at width - 1 - k in big-endian order: 'A'
    // (0x41) in two bytes becomes 41 00 or 00 41.
    const auto unit = [&](char32_t code) {
        std::string bytes(width, '\0');
        for (std::size_t k = 0; k < width; ++k)
            bytes[little ? k : width - 1 - k] = static_cast<char>((code >> (8 * k)) & 0xFF);
        return bytes;
    };
    std::string saved = form.mark ? unit(0xFEFF) : "";
    for (const char c : ascii) saved += unit(static_cast<unsigned char>(c));
    return saved;
}

}  // namespace korvi::test

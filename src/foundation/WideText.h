#pragma once
// Text written two or four bytes to a character (UTF-16, UTF-32), as some
// editors save it: told by its byte-order mark, or, for UTF-16 without one,
// by the NULs that every other byte of mostly Latin text holds; decoded into
// the program's UTF-8, so that it never shows with NULs between its letters.
// One reading for every road that takes a user's text file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvi {

enum class WideEncoding { Utf16Little, Utf16Big, Utf32Little, Utf32Big };

struct WideForm {
    WideEncoding encoding;
    std::size_t markBytes;  // the byte-order mark's, 0 without one
    bool operator==(const WideForm&) const = default;
};

// The head that WideFormOf looks at: a reader that has not read the text
// reads this much of it.
inline constexpr std::size_t kWideHeadBytes = 512;

// How the text is written, from its first kWideHeadBytes: the mark of UTF-32
// (FF FE 00 00, 00 00 FE FF; before UTF-16's, which starts the same) or of
// UTF-16 (FF FE, FE FF); else UTF-32 whose head is at least two characters,
// none of them U+0000 or past U+10FFFF; else UTF-16 whose head is at least
// two units, none of them U+0000, three in four of them or more with a NUL
// high byte.
// Nothing for other text (ASCII, UTF-8, Latin-1), which holds no NUL.
std::optional<WideForm> WideFormOf(std::string_view head);

// "UTF-16 (little-endian)", "UTF-32 (big-endian)", ...
std::string WideEncodingName(WideEncoding encoding);

// The text after its mark as UTF-8, read as Python's codecs read it with
// errors='replace': U+FFFD for a surrogate without its partner, a UTF-32
// surrogate or value past U+10FFFF, the bytes cut by the end (one for them
// all; a high surrogate cut by the end with them).
std::string WideAsUtf8(std::string_view bytes, WideForm form);

// The text decoded when it is wide (WideFormOf its head); else nothing.
std::optional<std::string> WideTextAsUtf8(std::string_view bytes);

// A text file's bytes as UTF-8 without a byte-order mark: wide text decoded
// (WideTextAsUtf8), a UTF-8 mark dropped, any other text as it is, for the
// readers that take whatever an editor saved.
std::string TextFileAsUtf8(std::string bytes);

}  // namespace korvi

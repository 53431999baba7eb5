#pragma once
// The case and the classes of single bytes as the C locale has them,
// whatever the user's locale. Keywords, extensions and names are compared
// this way, never through the C library's case changes and classes, which
// follow the user's locale: a Turkish locale upper-cases "i" to a letter
// that is not "I", so "matrix" would not be "MATRIX". The same for whole
// texts: UpperAscii and LowerAscii in StrUtil.h.

namespace korvi {

// The letter in the other case when it is one of a-z (A-Z); any other byte
// as it is.
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// White space (blank, tab, CR, LF, vertical tab, form feed), and the
// letters a-z and A-Z.
constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsAsciiLetter(char c) { return UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'; }

}  // namespace korvi

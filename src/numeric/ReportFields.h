#pragma once
// The few fixed-width text helpers the numerical reports need: number fields
// rounded half away from zero, padded labels, the classic number texts and
// the lower-triangle matrix layouts of the principal components report.
// Lines end with CR LF.

#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

inline constexpr const char* kCrLf = "\r\n";

// The value with exactly `decimals` decimals (half away from zero on its
// shortest decimal text), right-aligned in exactly `width` characters; a
// wider text keeps its leftmost `width` characters.
std::string FormatNumFixed(double value, int width, int decimals);

// The text left- or right-aligned in exactly `width` characters; a longer
// text keeps its leftmost `width` characters.
std::string PadFixed(const std::string& text, int width, bool left);

// The shortest text of a double with at most 15 significant digits
// ("12.5", "100", "0.5", "1E-05").
std::string PlainNumberText(double value);
// The same digits with a leading blank when the value is not negative and no
// zero before the point (" 100", " .5", "-2.5").
std::string SignedNumberText(double value);

// The triangle below the diagonal of the square matrix (n x n): an empty
// line, n, the first name, then each further row's name in a column of at
// least 10 and its values in columns sized from the largest value.
std::string FormatDistMatrix(const Matrix& values, int n, const std::vector<std::string>& names, int decimals);
// The triangle with the diagonal: an empty line, n, then each row's name and
// values in columns one wider than the longest name (at least 10).
std::string FormatSymMatrix(const Matrix& values, int n, const std::vector<std::string>& names, int decimals);

}  // namespace korvi::numeric

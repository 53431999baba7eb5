/*
 * Turns matrices and count tables into fixed-width text with CR LF line ends. A formatter first
 * measures its labels, its values or both to settle the column widths, then appends the rows and
 * any margin lines in order. LongestLabel doubles as the range check on the labels, so it has to
 * run before the direct names[j] and colLabels[j] accesses that follow it. Both FormatDistMatrix
 * forms hand a cell lookup to the shared DistMatrixText. The optional margins decide which extra
 * lines and columns a count table gets.
 */
#include "foundation/FormatMatrix.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/CancelRequest.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"
#include "numeric/MatB.h"
#include "numeric/MathOnly.h"
#include "stats/MathStat.h"

namespace korvi {

namespace {


// A list with fewer labels than the matrix has rows raises the subscript error instead of being
// read past its end.
const std::string& Label(const std::vector<std::string>& labels, long i) {
    if (i < 0 || static_cast<std::size_t>(i) >= labels.size()) RaiseError(errnum::SubscriptOutOfRange, "FormatMatrix");
    return labels[i];
}

// The widest of the first n labels as TextWidth measures them, 0 when n is 0. Going through Label
// proves that all n exist.
long LongestLabel(const std::vector<std::string>& labels, long n) {
    std::size_t longest = 0;
    for (long i = 0; i < n; ++i) longest = std::max(longest, TextWidth(Label(labels, i)));
    return static_cast<long>(longest);
}

// Starts from 0, so a block without a positive cell gives 0. A NaN cell is passed over, since
// comparing it with the running maximum is false.
double LargestCell(const numeric::Matrix& m, long rows, long cols) {
    double largest = 0;
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) largest = std::max(largest, m.at(i, j));
    return largest;
}

// The counterpart of LargestCell: 0 unless some cell is negative, so plain counts leave the column
// width to the largest value.
double SmallestCell(const numeric::Matrix& m, long rows, long cols) {
    double smallest = 0;
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) smallest = std::min(smallest, m.at(i, j));
    return smallest;
}

// Used once the subtotals are known to be present: their proportions are then mandatory, and
// leaving them out raises the invalid-call error.
const std::vector<double>& Given(const std::optional<std::vector<double>>& margin) {
    if (!margin) RaiseError(errnum::InvalidCall, "FormatMatrix");
    return *margin;
}

double Element(const std::vector<double>& values, long i) {
    if (i < 0 || static_cast<std::size_t>(i) >= values.size()) RaiseError(errnum::SubscriptOutOfRange, "FormatMatrix");
    return values[i];
}

// The row subtotal and its proportion at the end of a row.
std::string RowMargin(const CountTableMargins& margins, long row) {
    if (!margins.rowSubtotals) return "";
    // The widths 10 and 8 do not follow the table's decimals. The grand total is also printed 10
    // wide, to stand in the subtotal column.
    return FormatNumFixed(Element(*margins.rowSubtotals, row), 10, 0) +
           FormatNumFixed(Element(Given(margins.rowProportions), row), 8, 3);
}

const char* const kMarginHeader = "SubTotal Prop    ";

// Writes the count, the first name alone, then each later name with its distances to the names
// before it; the diagonal is left out. `largest` must be the maximum of the cells that `cell` will
// return, as the column width rests on it.
std::string DistMatrixText(long n, const std::vector<std::string>& names, int decimals, double largest,
                           const std::function<double(long, long)>& cell) {
    std::string text = kCrLf + std::to_string(n) + kCrLf;
    if (n < 1) return text;
    const int nameWidth = static_cast<int>(std::max(LongestLabel(names, n), 10L));
    const std::string plain = PlainNumberText(largest);
    const auto point = plain.find('.');
    // Digits before the point, the point, the decimals and spare room: a largest value written
    // "12.5" with 4 decimals gives 3 + 4 + 2 = 9, two more than "12.5000" takes.
    const int valueWidth = static_cast<int>(point == std::string::npos ? plain.size() : point + 1) + decimals + 2;
    // An estimate of the final size that spares repeated regrowth; the text may still outgrow it.
    text.reserve(n * (nameWidth + 2) + n * n / 2 * valueWidth + 16);
    text += Label(names, 0) + kCrLf;
    // The matrix of a tree of thousands of sequences takes a second to write.
    for (long i = 1; i < n; ++i) {
        // Asked once a row; a cancel leaves by exception, so no partial matrix is returned.
        ThrowIfCancelled("FormatDistMatrix");
        text += PadFixed(Label(names, i), nameWidth, true);
        for (long j = 0; j < i; ++j) text += FormatNumFixed(cell(i, j), valueWidth, decimals);
        text += kCrLf;
    }
    return text;
}

}  // namespace

std::string FormatDistMatrix(const numeric::Matrix& values, long n, const std::vector<std::string>& names,
                             int decimals) {
    const double largest = n >= 1 ? numeric::TriangleMax(values, static_cast<int>(n)) : 0;
    return DistMatrixText(n, names, decimals, largest, [&](long i, long j) { return values.at(i, j); });
}

std::string FormatDistMatrix(const std::vector<double>& packed, long n, const std::vector<std::string>& names,
                             int decimals) {
    // Fewer than two names make no pair, so the packed array is not searched and may be empty.
    const std::size_t pairs = n >= 2 ? numeric::PairCount(n) : 0;
    const double largest = pairs ? stats::ArrayMax(packed, pairs) : 0;
    return DistMatrixText(n, names, decimals, largest,
                          [&](long i, long j) { return Element(packed, static_cast<long>(numeric::PairIndex(i, j))); });
}

// The diagonal is printed too. One width serves names and values alike and comes from the names
// alone: at least 11, or 15 when the longest name takes 14.
std::string FormatSymMatrix(const numeric::Matrix& values, long n, const std::vector<std::string>& names,
                            int decimals) {
    const int width = static_cast<int>(std::max(LongestLabel(names, n), 10L)) + 1;
    std::string text = kCrLf + std::to_string(n) + kCrLf;
    for (long i = 0; i < n; ++i) {
        text += PadFixed(Label(names, i), width, true);
        for (long j = 0; j <= i; ++j) text += FormatNumFixed(values.at(i, j), width, decimals);
        text += kCrLf;
    }
    return text;
}

// Each character of `labels` names one row. `packed` holds the lower triangle row by row with its
// diagonal, so n rows need n(n+1)/2 values.
std::string FormatCharLowerTriangle(const std::string& labels, long n, const std::vector<double>& packed,
                                    int decimals) {
    double largest = 0;
    for (double x : packed) largest = std::max(largest, x);
    // The logarithm stands in for the digit count: 100 with 2 decimals gives 2 + 3 + 2 = 7 for
    // "100.00". A largest value of 1 or less takes the fixed width, which also keeps 0 away from
    // the logarithm.
    const int width = largest > 1 ? static_cast<int>(std::lround(numeric::Log10(largest) + 3 + decimals))
                                  : decimals + 3;
    std::string text;
    for (long i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(i) >= labels.size()) RaiseError(errnum::SubscriptOutOfRange, "FormatCharLowerTriangle");
        text += labels[i];
        // Row i starts after the i(i+1)/2 values of the rows above: row 2 reads indices 3 to 5.
        for (long j = 0; j <= i; ++j) text += FormatNumFixed(Element(packed, i * (i + 1) / 2 + j), width, decimals);
        text += kCrLf;
    }
    return text;
}

// Each row of counts is followed by an "Exp" row from `expected`, printed in the same columns; the
// width is measured on the counts.
std::string FormatCountTableAA(const std::vector<std::string>& names, long n, const numeric::Matrix& counts,
                               const numeric::Matrix& expected, const CountTableMargins& margins, int decimals) {
    const int e = static_cast<int>(LongestLabel(names, n));
    const double largest = LargestCell(counts, n, n);
    const int h = decimals != 0 ? decimals + static_cast<int>(SignedNumberText(largest).size()) + 1
                                : static_cast<int>(PlainNumberText(largest).size());
    // The wider of number and name plus one blank: counts up to 120 without decimals under
    // three-letter names give 4.
    const int c = std::max(h, e) + 1;
    std::string text(e + 1, ' ');
    for (long j = 0; j < n; ++j) text += PadFixed(names[j], c, false);
    if (margins.colSubtotals) text += kMarginHeader;
    text += kCrLf;
    for (long k = 0; k < n; ++k) {
        text += PadFixed(names[k], e + 1, true);
        for (long j = 0; j < n; ++j) text += FormatNumFixed(counts.at(k, j), c, decimals);
        text += RowMargin(margins, k) + kCrLf;
        text += PadFixed("Exp", e + 1, true);
        for (long j = 0; j < n; ++j) text += FormatNumFixed(expected.at(k, j), c, decimals);
        text += kCrLf;
    }
    if (margins.colSubtotals) {
        text += PadFixed("S", e + 1, true);
        for (long j = 0; j < n; ++j) text += FormatNumFixed(Element(*margins.colSubtotals, j), c, decimals);
        if (margins.grandTotal) text += FormatNumFixed(*margins.grandTotal, 10, decimals);
        text += kCrLf + PadFixed("P", e + 1, true);
        for (long j = 0; j < n; ++j) text += FormatNumFixed(Element(Given(margins.colProportions), j), c, decimals);
        text += kCrLf;
    }
    return text;
}

// Unlike the AA table, the row label is not padded to a common width: a fixed gap follows it, so
// the columns line up when the names are equally long.
std::string FormatCountTableNuc(const std::vector<std::string>& names, long n, const numeric::Matrix& counts,
                                const CountTableMargins& margins, int decimals) {
    const long c = LongestLabel(names, n);
    const long e = static_cast<long>(SignedNumberText(LargestCell(counts, n, n)).size()) + decimals + 1;
    std::vector<int> widths(n);
    // The test is the same for every column: either all take the number width, or each takes its
    // own name's length, plus one.
    for (long j = 0; j < n; ++j) widths[j] = static_cast<int>(c < e ? e : static_cast<long>(names[j].size())) + 1;
    const std::string labelGap(c + 1, ' ');
    // With one-letter names a row's first number ends after 1 + 2 + (e + 1) = e + 4 characters,
    // and the header's first letter, after e + 3 blanks, ends there too.
    std::string text(e + 3, ' ');
    for (long j = 0; j < n; ++j) text += PadFixed(names[j], widths[j], true);
    if (margins.colSubtotals) text += kMarginHeader;
    text += kCrLf;
    for (long h = 0; h < n; ++h) {
        text += names[h] + labelGap;
        for (long j = 0; j < n; ++j) text += FormatNumFixed(counts.at(h, j), widths[j], decimals);
        text += RowMargin(margins, h) + kCrLf;
    }
    if (margins.colSubtotals) {
        text += std::string(kCrLf) + "S" + labelGap;
        // Subtotals are whole numbers and proportions have 2 decimals here, whatever `decimals`
        // says.
        for (long j = 0; j < n; ++j) text += FormatNumFixed(Element(*margins.colSubtotals, j), widths[j], 0);
        if (margins.grandTotal) text += FormatNumFixed(*margins.grandTotal, 10, 0);
        text += std::string(kCrLf) + "P" + labelGap;
        for (long j = 0; j < n; ++j) text += FormatNumFixed(Element(Given(margins.colProportions), j), widths[j], 2);
        text += kCrLf;
    }
    return text;
}

std::string FormatCountTable(const std::vector<std::string>& rowLabels, const std::vector<std::string>& colLabels,
                             long rows, long cols, const numeric::Matrix& values,
                             const CountTableMargins& margins, int decimals) {
    long r = LongestLabel(rowLabels, rows);
    // Room for the label "Subtotal" of the closing lines, which has 8 letters.
    if (margins.colSubtotals) r = std::max(r, 8L);
    r += 1;
    double largest = 0;
    double smallest = 0;
    // The widest number is sought in the grand total, then the column subtotals, then the cells:
    // with counts, a sum is no smaller than its parts, so the cells need no scan when a sum is
    // given.
    if (margins.grandTotal) {
        largest = *margins.grandTotal;
    } else if (margins.colSubtotals) {
        const auto& sub = *margins.colSubtotals;
        for (long j = 0; j < cols; ++j) largest = j ? std::max(largest, Element(sub, j)) : Element(sub, j);
    } else {
        largest = LargestCell(values, rows, cols);
        smallest = SmallestCell(values, rows, cols);
    }
    // Negative values (logarithms) need room for their sign and digits too,
    // or they would be cut and run into their neighbours.
    const long numberWidth =
        decimals + static_cast<long>(std::max(PlainNumberText(std::nearbyint(largest)).size(),
                                              PlainNumberText(std::nearbyint(smallest)).size()));
    // The 3 covers the decimal point and a gap: a total of 1234 with 2 decimals gives 3 + 4 + 2 =
    // 9 for "1234.00", unless a column label is longer than 6.
    const int c = static_cast<int>(3 + std::max(numberWidth, LongestLabel(colLabels, cols)));
    std::string text(r, ' ');
    for (long j = 0; j < cols; ++j) text += PadFixed(colLabels[j], c, false);
    if (margins.rowSubtotals) text += kMarginHeader;
    text += kCrLf;
    // The 20 is the row margin's 10 + 8 characters and the CR LF; without a margin only the CR LF
    // is left.
    text.reserve(text.size() + rows * (r + cols * c + (margins.rowSubtotals ? 20 : 2)));
    for (long u = 0; u < rows; ++u) {
        text += PadFixed(rowLabels[u], static_cast<int>(r), true);
        for (long j = 0; j < cols; ++j) text += FormatNumFixed(values.at(u, j), c, decimals);
        text += RowMargin(margins, u) + kCrLf;
    }
    if (margins.colSubtotals) {
        text += PadFixed("Subtotal", static_cast<int>(r), true);
        for (long j = 0; j < cols; ++j) text += FormatNumFixed(Element(*margins.colSubtotals, j), c, decimals);
        if (margins.grandTotal) text += FormatNumFixed(*margins.grandTotal, 10, decimals);
        text += kCrLf + PadFixed("Prop", static_cast<int>(r), true);
        for (long j = 0; j < cols; ++j) text += FormatNumFixed(Element(Given(margins.colProportions), j), c, decimals);
        text += kCrLf;
    }
    return text;
}

}  // namespace korvi

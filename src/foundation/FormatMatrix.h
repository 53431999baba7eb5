#pragma once
// Matrices and count tables as fixed-width report text (lines end with CR LF).
// Cells go through FormatNumFixed and labels through PadFixed, so their
// rounding and cutting rules hold here too. No routine checks its input: fewer
// names than rows, or a vector shorter than the triangle, raise error 9.

#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {

// The lower-triangle distance matrix that ends every tree report: a line
// break, n, the first name alone, then for i = 1..n-1 the name in a column of
// at least 10 characters followed by the distances to names 0..i-1. The value
// width is the position of "." in the plain number text of the largest
// distance (or that text's length) + decimals + 2. n of 0 gives the count
// line alone.
// From a square matrix (element (i, j), i > j):
std::string FormatDistMatrix(const numeric::Matrix& values, long n, const std::vector<std::string>& names,
                             int decimals);
// From a packed lower triangle ((1,0), (2,0), (2,1), (3,0), ...):
std::string FormatDistMatrix(const std::vector<double>& packed, long n, const std::vector<std::string>& names,
                             int decimals);

// A symmetric matrix as its lower triangle with the diagonal; names and
// values in columns one wider than the longest name (at least 10).
std::string FormatSymMatrix(const numeric::Matrix& values, long n, const std::vector<std::string>& names,
                            int decimals = 0);

// A packed lower triangle with diagonal (element (i, j) at i(i+1)/2 + j), row
// i labelled by labels[i]; no count line, no header.
std::string FormatCharLowerTriangle(const std::string& labels, long n, const std::vector<double>& packed,
                                    int decimals);

// The optional margins of a count table: subtotals always come with their
// proportions, column subtotals with the grand total.
struct CountTableMargins {
    std::optional<std::vector<double>> rowSubtotals;
    std::optional<std::vector<double>> rowProportions;
    std::optional<std::vector<double>> colSubtotals;
    std::optional<std::vector<double>> colProportions;
    std::optional<double> grandTotal;
};

// An n x n count table with an "Exp" line of expected values under every row.
std::string FormatCountTableAA(const std::vector<std::string>& names, long n, const numeric::Matrix& counts,
                               const numeric::Matrix& expected, const CountTableMargins& margins, int decimals);

// An n x n count table in columns as wide as their names (or all as wide as
// the largest count when that is wider), with "S" and "P" margin lines.
std::string FormatCountTableNuc(const std::vector<std::string>& names, long n, const numeric::Matrix& counts,
                                const CountTableMargins& margins, int decimals);

// A rows x columns table with optional subtotal columns and rows.
std::string FormatCountTable(const std::vector<std::string>& rowLabels, const std::vector<std::string>& colLabels,
                             long rows, long cols, const numeric::Matrix& values,
                             const CountTableMargins& margins, int decimals);

}  // namespace korvi

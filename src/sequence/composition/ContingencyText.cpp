/*
 * Lays out a finished contingency test as three text lines; the statistics and the degrees of
 * freedom come from the caller.
 */
#include "sequence/composition/ContingencyText.h"

#include "foundation/StrUtil.h"

namespace korvi::sequence {

std::string ContingencyLines(const numeric::ContingencyResult& r, int df, bool square) {
    const std::string crlf = "\r\n";
    // Label length plus field width gives 36 in each case: 10 + 26, 27 + 9, 16 + 20.
    return "Chi-square" + FormatNumFixed(r.chiSquare, 26, 2) + FormatNumFixed(df, 7, 0) +
           FormatNumFixed(r.pChiSquare, 10, 4) + crlf + "Likelihood ratio chi-square" + FormatNumFixed(r.g, 9, 2) +
           FormatNumFixed(df, 7, 0) + FormatNumFixed(r.pG, 10, 4) + crlf +
           (square ? "Conting. coef. C" + FormatNumFixed(r.association, 20, 4)
                   : "Cramer's V" + FormatNumFixed(r.association, 26, 4)) +
           crlf;
}

}  // namespace korvi::sequence

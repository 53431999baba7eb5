#pragma once
// Comparing two program outputs that may differ in the last digits of their
// numbers: baseml and codeml start their searches from random points, so two
// runs of the same fit agree only to the precision of the optimiser.

#include <gtest/gtest.h>

#include <istream>
#include <string>
#include <vector>

namespace korvi::test {

// Success when both texts hold the same words in the same order, numbers
// counting as the same when they differ by at most `tolerance` relative to
// their size (absolute below 1). Blanks, line breaks and the punctuation of
// trees and tables "(),:;=" only separate words.
::testing::AssertionResult SameTextUpToDigits(const std::string& expected, const std::string& actual,
                                              double tolerance = 1e-4);

// The numbers of the stream's next line (an oracle script prints one set of
// results per line); reading stops at the first word that is not a number.
std::vector<double> NumbersOfNextLine(std::istream& in);

}  // namespace korvi::test

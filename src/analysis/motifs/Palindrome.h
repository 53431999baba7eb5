#pragma once
// Palindrome profiles of nucleotide sequences: every reverse-complement
// palindrome and stem-loop within the chosen lengths is counted per sequence,
// the count expected from the sequence's own composition is taken off, and
// the sequences are compared by these profiles, on all palindromes or on
// resampled sets of them.
//
// Letters pair with their complements (A-U, C-G, Y-R, K-M, D-H, V-B; W and S
// with themselves); T, N, gaps and anything else never pair.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::motifs {

// The palindromes of the sequence: every window of MinPalinLen or
// MinPalinLen + 1 letters that pairs with itself reversed, each followed by
// its symmetric extensions (while they pair and are shorter than
// MaxPalinLen, one step always tried).
std::vector<std::string> FindPalindromes(const std::string& seq, std::int32_t N, std::int32_t MinPalinLen,
                                         std::int32_t MaxPalinLen);

// The stem-loops: windows whose MinStemLen outer pairs pair around a loop of
// 2 to MaxLoopLen free letters, extended as the palindromes are.
std::vector<std::string> FindStemLoops(const std::string& seq, std::int32_t N, std::int32_t MinStemLen,
                                       std::int32_t MaxLoopLen, std::int32_t MaxPalinLen);

// Column r of MatArray: the distances between the n rows of the n x m
// profile P, pairs (1,0), (2,0), (2,1), ...: the mean absolute difference
// (code 0) or the root of the summed squares over m (code 1); 0 otherwise.
void ProfileDistance(const numeric::Matrix& P, std::int32_t n, std::int32_t m, std::int32_t MeanAbs0MeanSqr1,
                     numeric::Matrix& MatArray, std::int32_t r);

struct PalindromeOptions {
    std::int32_t MeanAbs0MeanSqr1 = 0;
    bool bOut = false;             // write the table of counts into sOut
    std::int32_t NumResample = 1;  // 1: no resampling
    bool bBoot = true;             // bootstrap, else delete-half jackknife
    std::int32_t MinPalinLen = 5, MaxPalinLen = 15, MinStemLen = 3, MaxLoopLen = 8;
};

// The distance matrices (pairs by matrices): one from all palindromes, and
// with resampling that one first, then NumResample replicates. sOut gets
// the table of counts when asked for. No palindrome at all, or a single one
// to a jackknife, raises error 5 with its message. Polls Stop.
numeric::Matrix PalindromeTree(const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                               const PalindromeOptions& options, ProgressSink& ProgressBar, std::string& sOut);

}  // namespace korvi::motifs

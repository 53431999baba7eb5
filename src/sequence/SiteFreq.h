#pragma once
// Composition site by site: nucleotide frequencies per alignment column or per
// distance from the 3' end with their reports, amino-acid counts in relative
// segments or at absolute positions near the ends, amino-acid counts per
// column, and the Shannon entropy (bits) of every site.
//
// Nucleotide classes: A 0, C 1, G 2, U 3, anything else (T included) 4.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Host.h"
#include "numeric/Matrix.h"
#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

// Counts per row and amino-acid class of BuildAAIndexTable (0..19 the amino
// acids, 20 "*", 21 every other code).
using AAClassCounts = std::vector<std::array<std::int32_t, 22>>;

// counts[site * (K + 1) + k] over sites 0..m-1 of sequences 0..n-1: the
// occurrences of letters[k] for k < K (K letters) and of every other code for
// k = K, in one pass over the data. A sequence shorter than m, or a code at or
// above codeLimit, raises error 9 from `source`. With a progress bar, its
// range is 0..m and its value the sites done.
std::vector<std::uint32_t> CountSiteLetters(const std::vector<std::string>& sequences, std::int32_t n,
                                            std::int32_t m, std::string_view letters, int codeLimit,
                                            const char* source, ProgressSink* progress);

// The entropy in bits of the counts of one site that hold `total` items:
// (total log2 total - sum of c log2 c) / total; 0 when total is 0.
double SiteEntropyOfCounts(const double* counts, int numClasses, double total);

// freq (m x 5): classes 0..3 as percentages of the site's resolved bases,
// class 4 the count of other codes; `report` is replaced by the table of
// percentages (A, G, C, U) and entropies. A site without any resolved base
// keeps 0 percentages and shows "NA" in its row. A sequence shorter than m
// raises error 9 and nothing is written.
void SiteNucFreqFrom5End(const std::vector<std::string>& sequences, std::int32_t n, std::int32_t m,
                         numeric::Matrix& freq, std::string& report, ProgressSink& progress);

// freq (L x 5, L the longest length): counts of A, C, G, U by distance from
// the 3' end (row 0 is the last character); `report` is replaced by the table.
void SiteNucFreqFrom3End(const std::vector<std::string>& sequences, std::int32_t n, numeric::Matrix& freq,
                         std::string& report, ProgressSink& progress);

// Residue counts in k segments of every buffer sequence whose length lies in
// [minLength, maxLength]: segments of len / k residues from the 5' end (the
// remainder joins the last segment) or from the 3' end (the remainder joins
// the first). k below 1 raises error 5.
void SiteSpecAAFreqBySegment(const SeqBuffer& buffer, std::int32_t k, std::int32_t minLength,
                             std::int32_t maxLength, bool from5End, ProgressSink& progress,
                             AAClassCounts& counts);

// Residue counts at the first e5 and the last e3 positions of every buffer
// sequence whose length lies in [minLength, maxLength]: one row each when
// pooled, else one row per position. With e3 = 0 the counting is pooled
// (`pooled` becomes true) and the 3'-end row takes every residue after the
// first e5. Positions a short sequence lacks are not counted.
void SiteSpecAAFreqAbs(const SeqBuffer& buffer, std::int32_t e5, std::int32_t e3, std::int32_t minLength,
                       std::int32_t maxLength, AAClassCounts& counts5, AAClassCounts& counts3, bool& pooled,
                       ProgressSink& progress);

// counts ((m + 1) x 21): residues of sites 0..m-1, the 20 amino acids 0..19
// and every other code 20; the last row stays 0. A sequence shorter than m
// raises error 9 and nothing is written.
void CountAAPerSite(const std::vector<std::string>& sequences, std::int32_t n, std::int32_t m,
                    numeric::Matrix& counts);

// Entropies of the sites (of m) holding at least minCount of the 20 amino
// acids, with their 1-based site numbers. With window >= 2 both series become
// the means of every run of `window` kept sites (site numbers rounded, halves
// to even); fewer kept sites than the window give empty series.
void SiteEntropyAA(const numeric::Matrix& counts, std::int32_t m, std::int32_t window, std::int32_t minCount,
                   std::vector<double>& entropies, std::vector<std::int32_t>& sites, ProgressSink& progress);

// Entropies of all m sites from their base counts (m x 4: A, C, G, U), divided
// by the bases counted at the site, so gaps and unresolved codes do not count
// as a fifth state; a site without counted bases has entropy 0. Sites are
// numbered 1..m. With window >= 2 each entropy becomes the mean of `window`
// values centred on it, the ends padded with the first and last values.
void SiteEntropyNuc(const numeric::Matrix& counts, std::int32_t m, std::int32_t window,
                    std::vector<double>& entropies, std::vector<std::int32_t>& sites);

}  // namespace korvi::sequence

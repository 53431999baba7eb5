/*
 * Tallies sequence letters site by site and turns the tallies into tables and Shannon entropies.
 * Column counts of aligned data go through CountSiteLetters, which SiteNucFreqFrom5End and
 * CountAAPerSite share; the tallies by distance from an end or by segment walk each string
 * themselves, since lengths may differ there. The matrix CountAAPerSite makes has the layout
 * SiteEntropyAA reads, and both entropy series rest on SiteEntropyOfCounts. Amino-acid tallies are
 * built in local tables and moved out last, so a refused sequence leaves the caller's count tables
 * as they were.
 */
#include "sequence/SiteFreq.h"

#include <algorithm>
#include <cmath>

#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"
#include "stats/SeriesTests.h"

namespace korvi::sequence {

namespace {

// Sites counted per block: the block's byte-wide counters stay in the cache
// while every sequence streams through it.
constexpr std::int32_t kSiteBlock = 4096;
// Progress is drawn once per this many steps: drawing is dearer than a step.
constexpr std::int32_t kProgressStep = 4096;

const std::array<std::uint8_t, 256>& NucClassTable() {
    static const auto table = LetterIndexTable<256>("ACGU", 4);
    return table;
}

// GCC vectorizes at -O2 only when asked; the lane loops are the whole cost of
// counting a large alignment.
#if defined(__GNUC__) && !defined(__clang__)
#define KORVI_VECTORIZE [[gnu::optimize("tree-vectorize")]]
#else
#define KORVI_VECTORIZE
#endif

// Adds 1 to lanes[k * kSiteBlock + j] where p[j] is letters[k]; returns the
// largest code seen.
KORVI_VECTORIZE int AddLetterLanes(const unsigned char* p, std::int32_t len, std::string_view letters,
                                   std::uint8_t* lanes) {
    // One pass per letter keeps the inner loop a plain compare and add over consecutive bytes.
    // Each counter grows by at most 1 per call, so the caller can make 255 calls before it has to
    // empty the lanes.
    for (std::size_t k = 0; k < letters.size(); ++k) {
        std::uint8_t* row = lanes + k * kSiteBlock;
        const auto letter = static_cast<unsigned char>(letters[k]);
        for (std::int32_t j = 0; j < len; ++j) row[j] += p[j] == letter;
    }
    // Keeping the maximum lets the caller test a whole stretch of codes with one comparison
    // instead of a branch per byte.
    unsigned char largest = 0;
    for (std::int32_t j = 0; j < len; ++j) largest = std::max(largest, p[j]);
    return largest;
}

// CountSiteLetters reads m bytes of each sequence through a raw pointer without looking at its
// length, so this check has to come before any counting.
void RequireLength(const std::string& sequence, std::int32_t m, const char* source) {
    if (static_cast<std::int64_t>(sequence.size()) < m)
        Refuse(
            errnum::SubscriptOutOfRange, source,
            "A sequence is shorter than the " + std::to_string(m) + " sites asked for: the sequences are not aligned.");
}

std::string Rule(char c, int width) { return std::string(width, c) + kCrLf; }

// Both ends are inclusive. The length is widened to a signed type because a negative limit
// compared with an unsigned length would turn into a huge number.
bool LengthInRange(std::size_t length, std::int32_t minLength, std::int32_t maxLength) {
    return static_cast<std::int64_t>(length) >= minLength && static_cast<std::int64_t>(length) <= maxLength;
}

void ResizeCounts(AAClassCounts& counts, std::size_t rows) {
    counts.assign(rows, {});
}

}  // namespace

std::vector<std::uint32_t> CountSiteLetters(const std::vector<std::string>& sequences, std::int32_t n,
                                            std::int32_t m, std::string_view letters, int codeLimit,
                                            const char* source, ProgressSink* progress) {
    if (n < 0 || static_cast<std::size_t>(n) > sequences.size() || m < 0)
        RaiseError(errnum::SubscriptOutOfRange, source);
    for (std::int32_t i = 0; i < n; ++i) RequireLength(sequences[i], m, source);
    const std::size_t K = letters.size(), width = K + 1;
    // Sites lie one after another with K + 1 cells each. With the letters "ACGU" the width is 5,
    // so the U count of site 2 is cell 2 * 5 + 3 = 13.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(m) * width, 0);
    // Byte-wide counters per letter and site of one block, emptied into the
    // totals before they can overflow.
    std::vector<std::uint8_t> lanes(K * kSiteBlock);
    if (progress) progress->setRange(0, m);
    // The last block may be short: 5000 sites give blocks of 4096 and 904.
    for (std::int32_t start = 0; start < m; start += kSiteBlock) {
        const std::int32_t len = std::min(m, start + kSiteBlock) - start;
        std::uint32_t pending = 0;
        // The cell for other codes is found by subtraction: if 255 sequences are pending and 230
        // of them hold a listed letter at the site, 25 go to cell K. This needs the letters to be
        // distinct, as a repeated one would be counted twice in `lettered` and the unsigned
        // difference could wrap.
        const auto flush = [&] {
            for (std::int32_t j = 0; j < len; ++j) {
                std::uint32_t* site = counts.data() + (static_cast<std::size_t>(start) + j) * width;
                std::uint32_t lettered = 0;
                for (std::size_t k = 0; k < K; ++k) {
                    site[k] += lanes[k * kSiteBlock + j];
                    lettered += lanes[k * kSiteBlock + j];
                }
                site[K] += pending - lettered;
            }
            std::fill(lanes.begin(), lanes.end(), 0);
            pending = 0;
        };
        for (std::int32_t i = 0; i < n; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(sequences[i].data()) + start;
            const int largest = AddLetterLanes(p, len, letters, lanes.data());
            // A limit of 256 lets every byte through, since no byte exceeds 255; a limit of 91
            // admits codes up to 'Z' and so refuses lower-case letters.
            if (largest >= codeLimit) RefuseCodeByte(static_cast<char>(largest), source);
            // 255 is the most a byte can hold, and a letter found in every sequence reaches it
            // exactly. With 600 sequences the lanes are emptied after 255 and 510, and the call
            // after the loop adds the remaining 90.
            if (++pending == 255) flush();
        }
        flush();
        if (progress) progress->setValue(start + len);
    }
    return counts;
}

double SiteEntropyOfCounts(const double* counts, int numClasses, double total) {
    // Without this test an empty site would divide by 0. `total` must be the sum of the counts
    // given: for 2, 1, 1, 0 it is 4, and the result is (4 * 2 - 2 * 1) / 4 = 1.5 bits.
    if (total <= 0) return 0.0;
    double sum = 0.0;
    // Zero counts are skipped because log2(0) is minus infinity and 0 times it is NaN, which would
    // spoil the sum.
    for (int k = 0; k < numClasses; ++k)
        if (counts[k] > 0) sum += counts[k] * std::log2(counts[k]);
    // In this form a site of one state comes out exactly 0.
    return (total * std::log2(total) - sum) / total;
}

void SiteNucFreqFrom5End(const std::vector<std::string>& sequences, std::int32_t n, std::int32_t m,
                         numeric::Matrix& freq, std::string& report, ProgressSink& progress) {
    const auto counts = CountSiteLetters(sequences, n, m, "ACGU", 256, "SiteNucFreqFrom5End", &progress);
    // The output is touched only after the counting has succeeded, which keeps the caller's matrix
    // intact when a sequence is too short.
    freq.reset(static_cast<std::size_t>(m), 5);
    std::string text = "Site-specific nucleotide frequency distribution" + kCrLf + Rule('=', 49) +
                       " Site       A       G       C       U  Entropy" + kCrLf + Rule('-', 49);
    text.reserve(text.size() + static_cast<std::size_t>(m) * 50 + 60);
    for (std::int32_t j = 0; j < m; ++j) {
        double* row = freq.row(j);
        for (int k = 0; k < 5; ++k) row[k] = counts[static_cast<std::size_t>(j) * 5 + k];
        // Gaps and other codes are taken out of the denominator. Of 10 sequences with 4 A, 4 G and
        // 2 gaps, 8 are resolved, so A and G each get 50% and the entropy is 1 bit.
        const double resolved = n - row[4];
        text += FormatIntFixed(j + 1, 5);
        if (resolved <= 0) {
            // No base to take a share of: the site has no frequencies and no entropy.
            for (int k = 0; k < 4; ++k) text += PadFixed("NA", 8, false);
            text += PadFixed("NA", 9, false) + kCrLf;
            continue;
        }
        // The entropy must be taken before the next line overwrites the counts in this row with
        // percentages.
        const double entropy = SiteEntropyOfCounts(row, 4, resolved);
        for (int k = 0; k < 4; ++k) row[k] = row[k] * 100 / resolved;
        // Classes are stored as A, C, G, U but the table's columns run A, G, C, U, hence the order
        // 0, 2, 1, 3.
        for (int k : {0, 2, 1, 3}) text += FormatNumFixed(row[k], 8, 3);
        text += FormatNumFixed(entropy, 9, 5) + kCrLf;
    }
    report = text + Rule('=', 49);
    progress.setValue(0);
}

void SiteNucFreqFrom3End(const std::vector<std::string>& sequences, std::int32_t n, numeric::Matrix& freq,
                         std::string& report, ProgressSink& progress) {
    if (n < 0 || static_cast<std::size_t>(n) > sequences.size())
        RaiseError(errnum::SubscriptOutOfRange, "SiteNucFreqFrom3End");
    // The longest sequence sets the number of rows, so no position below can fall outside the
    // matrix.
    std::size_t longest = 0;
    for (std::int32_t i = 0; i < n; ++i) longest = std::max(longest, sequences[i].size());
    numeric::Matrix counts(longest, 5);
    progress.setRange(0, n);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string& s = sequences[i];
        for (std::size_t x = 0; x < s.size(); ++x) {
            const int c = NucClassTable()[static_cast<unsigned char>(s[x])];
            // The last character lands in row 0: in "ACGU" the U goes to row 0 and the A to row 3.
            // Other codes are skipped, so column 4 is never raised here, unlike in the count from
            // the 5' end.
            if (c < 4) counts(s.size() - 1 - x, c) += 1;
        }
        progress.setValue(i);
    }
    std::string text = "Site-specific nucleotide frequency distribution (counted from the end)" + kCrLf +
                       Rule('=', 48) + " Site       A       G       C       U        Sum" + kCrLf + Rule('-', 48);
    for (std::size_t p = 0; p < longest; ++p) {
        text += FormatIntFixed(static_cast<long>(p + 1), 5);
        for (int k : {0, 2, 1, 3}) text += FormatNumFixed(counts(p, k), 8, 0);
        // The sum tells how many sequences have a base at this distance; it can shrink down the
        // table as shorter sequences run out.
        text += FormatNumFixed(counts(p, 0) + counts(p, 1) + counts(p, 2) + counts(p, 3), 11, 0) + kCrLf;
    }
    freq = std::move(counts);
    report = text + Rule('=', 48);
    progress.setValue(0);
}

void SiteSpecAAFreqBySegment(const SeqBuffer& buffer, std::int32_t k, std::int32_t minLength,
                             std::int32_t maxLength, bool from5End, ProgressSink& progress,
                             AAClassCounts& counts) {
    static const char* const source = "SiteSpecAAFreqBySegment";
    if (k < 1) RaiseError(errnum::InvalidCall, source);
    const auto table = BuildAAIndexTable();
    AAClassCounts made(static_cast<std::size_t>(k), std::array<std::int32_t, 22>{});
    progress.setRange(0, buffer.lNumSeq);
    for (std::int32_t i = 0; i < buffer.lNumSeq; ++i) {
        const std::string& s = buffer.sSeq[i];
        if (LengthInRange(s.size(), minLength, maxLength)) {
            // With 11 residues and k = 3, `segment` is 3 and `rest` is 2. From the 5' end the rows
            // take residues 0-2, 3-5 and 6-10; from the 3' end they take 0-4, 5-7 and 8-10.
            const std::size_t len = s.size(), segment = len / k, rest = len % k;
            for (std::size_t p = 0; p < len; ++p) {
                std::size_t row;
                // A sequence of fewer than k residues has `segment` 0. The 5' case tests for that
                // and puts it all in the last row; in the 3' case `rest` is then the whole length,
                // so every residue goes to row 0 and the division is never reached.
                if (from5End)
                    row = segment == 0 ? k - 1 : std::min<std::size_t>(p / segment, k - 1);
                else
                    row = p < rest ? 0 : (p - rest) / segment;
                ++made[row][ClassOfCode(table, s[p], source)];
            }
        }
        progress.setValue(i);
    }
    counts = std::move(made);
    progress.setValue(0);
}

void SiteSpecAAFreqAbs(const SeqBuffer& buffer, std::int32_t e5, std::int32_t e3, std::int32_t minLength,
                       std::int32_t maxLength, AAClassCounts& counts5, AAClassCounts& counts3, bool& pooled,
                       ProgressSink& progress) {
    static const char* const source = "SiteSpecAAFreqAbs";
    if (e5 < 0 || e3 < 0) RaiseError(errnum::InvalidCall, source);
    // This changes the caller's flag, and it must happen before the tables are sized: residues
    // after the first e5 have no fixed number of positions, so they need the single pooled row.
    if (e3 == 0) pooled = true;
    const auto table = BuildAAIndexTable();
    AAClassCounts made5, made3;
    ResizeCounts(made5, pooled ? 1 : static_cast<std::size_t>(e5));
    ResizeCounts(made3, pooled ? 1 : static_cast<std::size_t>(e3));
    progress.setRange(0, buffer.lNumSeq);
    for (std::int32_t i = 0; i < buffer.lNumSeq; ++i) {
        const std::string& s = buffer.sSeq[i];
        if (LengthInRange(s.size(), minLength, maxLength)) {
            // The length is signed because len - e3 below goes negative for a sequence shorter
            // than e3.
            const auto len = static_cast<std::int64_t>(s.size());
            for (std::int64_t p = 0; p < std::min<std::int64_t>(e5, len); ++p)
                ++made5[pooled ? 0 : p][ClassOfCode(table, s[p], source)];
            // The two ends are counted independently, so a residue can enter both tables: with 5
            // residues and e5 = e3 = 3, residue 2 does.
            if (e3 > 0) {
                // Rows are aligned on the 3' end, the last residue always falling in row e3 - 1
                // when not pooled. For 4 residues and e3 = 6 the offset is -2, so they fill rows 2
                // to 5 and rows 0 and 1 get nothing.
                for (std::int64_t p = std::max<std::int64_t>(0, len - e3); p < len; ++p)
                    ++made3[pooled ? 0 : p - (len - e3)][ClassOfCode(table, s[p], source)];
            } else {
                for (std::int64_t p = e5; p < len; ++p) ++made3[0][ClassOfCode(table, s[p], source)];
            }
        }
        progress.setValue(i);
    }
    counts5 = std::move(made5);
    counts3 = std::move(made3);
    progress.setValue(0);
}

void CountAAPerSite(const std::vector<std::string>& sequences, std::int32_t n, std::int32_t m,
                    numeric::Matrix& counts) {
    const auto perSite = CountSiteLetters(sequences, n, m, kAAIndexOrder, 91, "CountAAPerSite", nullptr);
    numeric::Matrix made(static_cast<std::size_t>(m) + 1, 21);
    // The flat copy depends on both sides being stored site by site with 21 cells each, so the
    // number of letters in kAAIndexOrder and the column count here must change together.
    std::copy(perSite.begin(), perSite.end(), made.data());
    counts = std::move(made);
}

void SiteEntropyAA(const numeric::Matrix& counts, std::int32_t m, std::int32_t window, std::int32_t minCount,
                   std::vector<double>& entropies, std::vector<std::int32_t>& sites, ProgressSink& progress) {
    if (m < 0 || static_cast<std::size_t>(m) > counts.rows() || counts.cols() < 20)
        RaiseError(errnum::SubscriptOutOfRange, "SiteEntropyAA");
    std::vector<double> H(static_cast<std::size_t>(m), 0.0);
    std::vector<std::int32_t> siteNumbers(static_cast<std::size_t>(m), 0);
    std::size_t kept = 0;
    progress.setRange(0, m);
    for (std::int32_t j = 0; j < m; ++j) {
        const double* row = counts.row(j);
        double total = 0.0;
        // Only the 20 amino acids enter the total. Column 20 of CountAAPerSite is left out, so a
        // column made mostly of gaps can fall short of minCount.
        for (int k = 0; k < 20; ++k) total += row[k];
        if (total >= minCount) {
            siteNumbers[kept] = j + 1;
            H[kept++] = SiteEntropyOfCounts(row, 20, total);
        }
        if (j % kProgressStep == 0) progress.setValue(j);
    }
    if (window >= 2) {
        // Fewer kept sites than the window leave no mean to take.
        if (kept < static_cast<std::size_t>(window)) kept = 0;
        H.resize(kept);
        siteNumbers.resize(kept);
        // The window runs over kept sites, not over neighbouring columns, so one mean may span
        // columns that were left out. The site numbers are averaged along with the entropies to
        // keep each mean paired with its position.
        if (kept > 0) stats::SlidingMeanPair(H, siteNumbers, static_cast<int>(kept), window);
    }
    entropies = std::move(H);
    sites = std::move(siteNumbers);
    progress.setValue(0);
}

void SiteEntropyNuc(const numeric::Matrix& counts, std::int32_t m, std::int32_t window,
                    std::vector<double>& entropies, std::vector<std::int32_t>& sites) {
    // More than four columns are accepted and the extra ones ignored, so a matrix with a fifth
    // column for other codes can be passed as it is.
    if (m < 0 || static_cast<std::size_t>(m) > counts.rows() || counts.cols() < 4)
        RaiseError(errnum::SubscriptOutOfRange, "SiteEntropyNuc");
    std::vector<double> H(static_cast<std::size_t>(m));
    sites.resize(static_cast<std::size_t>(m));
    for (std::int32_t i = 0; i < m; ++i) {
        const double* row = counts.row(i);
        // Entropy does not change when all four values are scaled alike: 4 and 4 give 1 bit, and
        // so do 50 and 50.
        H[i] = SiteEntropyOfCounts(row, 4, row[0] + row[1] + row[2] + row[3]);
        sites[i] = i + 1;
    }
    // Here the series keeps all m sites, so the site numbers stay as set above and are not
    // averaged, unlike in SiteEntropyAA.
    if (window >= 2)
        stats::MovingAverage(H, entropies, m, window, true);
    else
        entropies = std::move(H);
}

}  // namespace korvi::sequence

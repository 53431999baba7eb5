/*
 * Measures how far CpG methylation may have shifted codon use, by comparing observed counts with
 * those expected from base frequencies at the three codon positions. Each of the two analyses has
 * a counting function, which returns nullopt when there is nothing to count, and a function that
 * prints the numbers. CountTargetCodons feeds DNAMethyNew and looks codons and codon junctions up
 * in tables built from kTargets. CountAllCodons feeds DNAMethyAllCod, sets start and stop codons
 * apart first and depends on the current genetic code. Sequences are read in frame from their
 * first letter, with U for T.
 */
#include "analysis/motifs/cpg/mDNAMethy.h"

#include <algorithm>
#include <cmath>

#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "stats/MathStat.h"
#include "stats/MeanTests.h"

namespace korvi::motifs {

namespace {

// ---- Target codons ------------------------------------------------------------------

struct TargetRow {
    // Pattern letters are a plain base, R, Y or N. A blank in second place marks a junction, and
    // ExpectedCount tells the two kinds apart by it.
    const char* from;
    const char* to;
    const char* fromAA;
    const char* toAA;
    double miyata;
};

// Odd rows: C to U at the C of the CpG; even rows: G to A at its G. Junction
// rows (a blank after the first letter) read codon positions 3, 1, 2, 3.
constexpr std::array<TargetRow, 25> kTargets = {{
    {"CGA", "UGA", "Arg", "End", 100},      {"CGA", "CAA", "Arg", "Gln", 1.1305},
    {"CGG", "UGG", "Arg", "Trp", 2.7087},   {"CGG", "CAG", "Arg", "Gln", 1.1305},
    {"CGC", "UGC", "Arg", "Cys", 3.0567},   {"CGC", "CAC", "Arg", "His", 0.813},
    {"CGU", "UGU", "Arg", "Cys", 3.0567},   {"CGU", "CAU", "Arg", "His", 0.813},
    {"ACG", "AUG", "Thr", "Met", 1.8504},   {"ACG", "ACA", "Thr", "Thr", 0},
    {"CCG", "CUG", "Pro", "Leu", 2.6892},   {"CCG", "CCA", "Pro", "Pro", 0},
    {"GCG", "GUG", "Ala", "Val", 1.8425},   {"GCG", "GCA", "Ala", "Ala", 0},
    {"UCG", "UUG", "Ser", "Leu", 3.0324},   {"UCG", "UCA", "Ser", "Ser", 0},
    {"C GNN", "U GNN", "N/A", "N/A", 0},    {"C GAR", "C AAR", "Glu", "Lys", 1.1414},
    {"C GAY", "C AAY", "Asp", "Asn", 0.6498}, {"C GCN", "C ACN", "Ala", "Thr", 0.8998},
    {"C GGR", "C AGR", "Gly", "Arg", 3.5753}, {"C GGY", "C AGY", "Gly", "Ser", 0.8457},
    {"C GUA", "C AUA", "Val", "Ile", 0.8469}, {"C GUY", "C AUY", "Val", "Ile", 0.8469},
    {"C GUG", "C AUG", "Val", "Met", 0.6157},
}};
// Rows 0 to 15 are codon patterns and rows 16 to 24 junction patterns. The value must move along
// when a codon row is added or removed, or patterns get compared with texts of the wrong length.
// Of the junction rows, the first changes the C and the other eight the G.
constexpr std::size_t kFirstJunctionRow = 16;

// N accepts any character, base or not; the other pattern letters accept only bases, so a junction
// with an unknown letter can still match where its pattern has N.
bool LetterFits(char pattern, char letter) {
    switch (pattern) {
        case 'N': return true;
        case 'R': return letter == 'A' || letter == 'G';
        case 'Y': return letter == 'C' || letter == 'U';
        default: return letter == pattern;
    }
}

// The pattern without its blank against `letters` (3 for a codon, 4 for a junction).
bool Fits(const char* pattern, const char* letters) {
    std::size_t k = 0;
    for (const char* p = pattern; *p; ++p) {
        // The blank uses up no letter, so k stays behind p: C GAR against CGAG compares C, G, A
        // and then R with G, and fits.
        if (*p == ' ') continue;
        if (!LetterFits(*p, letters[k++])) return false;
    }
    return true;
}

// The target rows each codon and each junction matches, worked out once: a
// long scan then only looks them up. A junction is keyed by its first two
// letters (bases only: every pattern names them) and the next two, each a
// base or any other letter.
struct RowMatches {
    std::vector<std::size_t> from, to;
};
struct TargetMatches {
    std::array<RowMatches, 64> codon;
    std::array<RowMatches, 4 * 4 * 5 * 5> junction;
};

// Stands in the table for every letter that is no base. It must stay a character that BaseCode
// refuses, so that it gets key 4, and that no pattern letter but N accepts.
constexpr char kOtherLetter = '-';

int LetterKey(char c) {
    const int b = sequence::BaseCode(static_cast<unsigned char>(c));
    return b < 0 ? 4 : b;
}

// The key is a mixed-radix number: with A C G U coded 0 to 3, CGAU gives 1 * 4 + 2 = 6, then 6 * 5
// + 0 = 30, then 30 * 5 + 3 = 153. The largest is 399, the last of the 400 entries. A non-base
// among the first two letters gives -1, which a scan must test before indexing.
int JunctionKey(const char* letters) {
    const int x = sequence::BaseCode(static_cast<unsigned char>(letters[0]));
    const int y = sequence::BaseCode(static_cast<unsigned char>(letters[1]));
    if (x < 0 || y < 0) return -1;
    return ((x * 4 + y) * 5 + LetterKey(letters[2])) * 5 + LetterKey(letters[3]);
}

// A text may fit several rows and is then counted in each: CGA is the from codon of rows 0 and 1,
// and the junction CGAA fits both C GNN and C GAR.
RowMatches MatchesOf(const char* letters, std::size_t first, std::size_t end) {
    RowMatches m;
    for (std::size_t r = first; r < end; ++r) {
        if (Fits(kTargets[r].from, letters)) m.from.push_back(r);
        if (Fits(kTargets[r].to, letters)) m.to.push_back(r);
    }
    return m;
}

TargetMatches BuildTargetMatches() {
    static const char kLetters[5] = {'A', 'C', 'G', 'U', kOtherLetter};
    TargetMatches t;
    // Entry c must be the codon to which CodonIndex gives the number c, because the scan looks up
    // by that number.
    for (std::size_t c = 0; c < 64; ++c)
        t.codon[c] = MatchesOf(sequence::CodonTexts()[c].c_str(), 0, kFirstJunctionRow);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 5; ++z)
                for (int w = 0; w < 5; ++w) {
                    const char letters[4] = {kLetters[x], kLetters[y], kLetters[z], kLetters[w]};
                    t.junction[static_cast<std::size_t>(JunctionKey(letters))] =
                        MatchesOf(letters, kFirstJunctionRow, kTargets.size());
                }
    return t;
}

void AddMatches(const RowMatches& m, TargetCodonCounts& t) {
    for (std::size_t r : m.from) t.fromObs[r] += 1;
    for (std::size_t r : m.to) t.toObs[r] += 1;
}

// The frequency column of a pattern letter: A C G U, then R (A+G) and Y (C+U).
int FreqColumn(char letter) {
    switch (letter) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        case 'R': return 4;
        case 'Y': return 5;
        default: return -1;
    }
}

// N F1 F2 F3 for a codon pattern, J F3 F1 F2 F3 for a junction pattern; N letters add no factor.
double ExpectedCount(const char* pattern, const numeric::Matrix& F, double N, double J) {
    const bool junction = pattern[1] == ' ';
    static constexpr int kCodonPos[3] = {0, 1, 2};
    // A junction starts with the third base of one codon and goes on with the whole next one. With
    // J = 1000 and each base at 0.25, C GAR expects 1000 * 0.25 * 0.25 * 0.25 * 0.5 = 7.8, R being
    // the sum of A and G.
    static constexpr int kJunctionPos[4] = {2, 0, 1, 2};
    double e = junction ? J : N;
    std::size_t k = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p == ' ') continue;
        const int column = FreqColumn(*p);
        const int position = junction ? kJunctionPos[k] : kCodonPos[k];
        ++k;
        if (column >= 0) e *= F(static_cast<std::size_t>(position), static_cast<std::size_t>(column));
    }
    return e;
}

std::string Rule(char c, int n) { return std::string(static_cast<std::size_t>(n), c) + kCrLf; }

// ---- All codons ------------------------------------------------------------------------

// -1 codons holding CpG at (1,2) or (2,3), +1 the codons such a CpG mutates to, 0 the rest.
int CpGGroup(int codon) {
    // Takes the index 16 * b1 + 4 * b2 + b3 apart: CGA is 16 + 8 + 0 = 24, which gives C, G, A and
    // group -1.
    const int b1 = codon / 16, b2 = (codon / 4) % 4, b3 = codon % 4;
    constexpr int A = 0, C = 1, G = 2, U = 3;
    if ((b2 == C && b3 == G) || (b1 == C && b2 == G)) return -1;
    // UpG comes from a change of the C, CpA from a change of the G on this strand. AUG (index 14)
    // falls here through its U and G at (2,3).
    if ((b2 == C && b3 == A) || (b2 == U && b3 == G) || (b1 == C && b2 == A) || (b1 == U && b2 == G)) return 1;
    return 0;
}

using CodonRow = MethyCodonRow;

std::string RatioText(double res, double exp, int width, int decimals) {
    return exp > 0 ? FormatNumFixed(res / exp, width, decimals) : PadFixed("NA", width, false);
}

// The width of the residue column is a parameter because the junction table has a wider one than
// the codon tables.
void AppendRows(std::string& out, const std::vector<CodonRow>& rows, int resWidth, int resDecimals) {
    for (const CodonRow& r : rows)
        out += PadFixed(r.label, 5, true) + FormatNumFixed(r.obs, 10, 0) + FormatNumFixed(r.exp, 10, 1) +
               FormatNumFixed(r.obs - r.exp, resWidth, resDecimals) + RatioText(r.obs - r.exp, r.exp, 10, 4) +
               FormatNumFixed(r.group, 7, 0) + kCrLf;
}

// The goodness-of-fit text of the rows, or why there is none.
std::string GoodnessOfFit(const std::vector<CodonRow>& rows) {
    std::vector<int> observed;
    std::vector<double> expected;
    for (const CodonRow& r : rows) {
        // Written as a negation so that NaN is caught too. One class without an expectation
        // cancels the whole test, since its term would divide by it.
        if (!(r.exp > 0)) return "No goodness-of-fit test: an expected count is 0." + kCrLf;
        observed.push_back(static_cast<int>(r.obs));
        expected.push_back(r.exp);
    }
    const int k = static_cast<int>(rows.size());
    if (k < 2) return "No goodness-of-fit test: there is a single class." + kCrLf;
    std::string report;
    std::vector<double> chi, G;
    stats::GoodnessOfFitYates(observed, expected, k, k - 1, report, chi, G);
    return report;
}

void AppendStopPart(std::string& out, const std::vector<CodonRow>& rows, double total, bool bStopGoF) {
    out += "Codon       Obs       Exp       Res   Res/Exp  Group" + kCrLf + Rule('=', 59);
    AppendRows(out, rows, 10, 4);
    double sumExp = 0;
    for (const CodonRow& r : rows) sumExp += r.exp;
    out += Rule('=', 59) + PadFixed("Sum", 5, true) + FormatNumFixed(total, 10, 0) + FormatNumFixed(sumExp, 10, 1) +
           kCrLf + kCrLf;
    if (bStopGoF) out += GoodnessOfFit(rows) + kCrLf;
}

void AppendANOVA(std::string& out, const std::vector<CodonRow>& sense) {
    std::vector<std::vector<double>> groups(3);
    bool leftOut = false;
    for (const CodonRow& r : sense) {
        // Group -1, 0 or 1 becomes index 0, 1 or 2, in the order of the labels From, Neutral, To.
        if (r.exp > 0)
            groups[static_cast<std::size_t>(r.group + 1)].push_back((r.obs - r.exp) / r.exp);
        else
            leftOut = true;
    }
    std::vector<int> sizes;
    for (const auto& g : groups) sizes.push_back(static_cast<int>(g.size()));
    stats::OneWayANOVAResult a;
    std::vector<double> means(3), sds(3);
    // The size test comes first, so the statistics are not attempted with a group of fewer than
    // two. A division by zero or an overflow in them counts as failure too, and the report goes on
    // with NA instead of breaking off.
    const bool failed =
        *std::min_element(sizes.begin(), sizes.end()) < 2 ||
        StoppedOnError({errnum::DivisionByZero, errnum::Overflow, 1},
                       [&] { stats::OneWayANOVAGroupStats(groups, 3, sizes, a, means, sds); });
    out += "Analysis of Res/Exp:" + kCrLf + Rule('=', 59) + kCrLf + "Group              N      Mean    StdDev" + kCrLf +
           Rule('-', 59);
    const char* labels[3] = {"From", "Neutral", "To"};
    for (std::size_t g = 0; g < 3; ++g) {
        out += PadFixed(labels[g], 10, true) + FormatNumFixed(sizes[g], 10, 0);
        out += failed ? PadFixed("NA", 10, false) + PadFixed("NA", 10, false)
                      : FormatNumFixed(means[g], 10, 4) + FormatNumFixed(sds[g], 10, 4);
        out += kCrLf;
    }
    out += Rule('=', 59) + kCrLf;
    if (leftOut) out += "Codons whose expected count is 0 have no Res/Exp and are left out." + kCrLf + kCrLf;
    if (failed) {
        out += "No analysis of variance: each group needs two codons with a Res/Exp that varies." + kCrLf + kCrLf;
        return;
    }
    out += "Analysis of variance:" + kCrLf + "                       Sum of            Mean" + kCrLf +
           "Source   DF           Squares          Square  F Value       p" + kCrLf;
    out += " Model" + FormatNumFixed(static_cast<double>(a.dfBetween), 5, 0) + FormatNumFixed(a.ssBetween, 18, 3) +
           FormatNumFixed(a.msBetween, 16, 3) + FormatNumFixed(a.F, 9, 3) + FormatNumFixed(a.P, 8, 4) + kCrLf;
    out += " Error" + FormatNumFixed(static_cast<double>(a.dfWithin), 5, 0) + FormatNumFixed(a.ssWithin, 18, 3) +
           FormatNumFixed(a.msWithin, 16, 3) + kCrLf;
    out += " Total" + FormatNumFixed(static_cast<double>(a.dfBetween + a.dfWithin), 5, 0) +
           FormatNumFixed(a.ssTotal, 18, 3) + kCrLf + kCrLf;
    // Share of the variation that lies between the groups: sums of squares of 2 between and 8 in
    // total give 0.25.
    out += "R-Square = " + FormatNumFixed(a.ssBetween / a.ssTotal, 6, 4) + kCrLf + kCrLf;
}

}  // namespace

std::optional<TargetCodonCounts> CountTargetCodons(const std::vector<std::string>& sSeq, long lNumSeq,
                                                   ProgressSink& progress) {
    progress.setRange(0, static_cast<double>(lNumSeq));
    static const TargetMatches matches = BuildTargetMatches();
    TargetCodonCounts t;
    // Rows are codon positions; columns 0 to 3 take A C G U, and 4 and 5 the sums for R and Y,
    // filled in once the frequencies are known.
    t.F.reset(3, 6);
    double totalLength = 0;
    for (long i = 0; i < lNumSeq; ++i) {
        ThrowIfCancelled("DNAMethyNew");
        const std::string& s = sSeq[static_cast<std::size_t>(i)];
        sequence::CountNucByCodonPos(s, t.F, true);
        // Letters after the last whole codon are passed over here, and so is a codon with a letter
        // that is no base (index below 0).
        for (std::size_t p = 0; p + 2 < s.size(); p += 3) {
            const int c = sequence::CodonIndex(static_cast<unsigned char>(s[p]), static_cast<unsigned char>(s[p + 1]),
                                               static_cast<unsigned char>(s[p + 2]));
            if (c >= 0) AddMatches(matches.codon[static_cast<std::size_t>(c)], t);
        }
        // Starts at a third position and needs the whole next codon: 9 letters give junctions at 2
        // and 5, two for three codons.
        for (std::size_t p = 2; p + 3 < s.size(); p += 3) {
            const int k = JunctionKey(&s[p]);
            if (k >= 0) AddMatches(matches.junction[static_cast<std::size_t>(k)], t);
        }
        totalLength += static_cast<double>(s.size());
        progress.setValue(static_cast<double>(i));
    }
    if (totalLength == 0) return std::nullopt;
    t.N = totalLength / 3;
    // Each sequence has one junction fewer than it has codons: three sequences with 900 letters in
    // all give N = 300 and J = 297.
    t.J = t.N - static_cast<double>(lNumSeq);
    for (std::size_t p = 0; p < 3; ++p) {
        for (std::size_t b = 0; b < 4; ++b) t.F(p, b) /= t.N;
        // Done after the division, so that the R and Y columns are sums of frequencies and not of
        // counts.
        t.F(p, 4) = t.F(p, 0) + t.F(p, 2);
        t.F(p, 5) = t.F(p, 1) + t.F(p, 3);
    }
    for (std::size_t r = 0; r < kTargets.size(); ++r) {
        t.fromExp[r] = ExpectedCount(kTargets[r].from, t.F, t.N, t.J);
        t.toExp[r] = ExpectedCount(kTargets[r].to, t.F, t.N, t.J);
    }
    return t;
}

bool DNAMethyNew(const std::vector<std::string>& sSeq, long lNumSeq, std::string& sOut, ProgressSink& progress) {
    const std::optional<TargetCodonCounts> counts = CountTargetCodons(sSeq, lNumSeq, progress);
    // The explanation goes to sOut, so a caller can print it without looking at the result.
    if (!counts) {
        sOut = "The sequences hold no letter, so there are no codons to analyse." + kCrLf;
        return false;
    }
    const TargetCodonCounts& t = *counts;
    const numeric::Matrix& F = t.F;
    std::string out = "Part I: Nucleotide frequencies by codon position, used to compute the expected codon "
                      "frequencies in Part II." +
                      kCrLf + kCrLf +
                      "Position          A          C          G          T        A+G        C+T" + kCrLf +
                      Rule('=', 80);
    for (std::size_t p = 0; p < 3; ++p) {
        out += FormatNumFixed(static_cast<double>(p + 1), 8, 0);
        for (std::size_t c = 0; c < 6; ++c) out += FormatNumFixed(F(p, c), 11, 4);
        out += kCrLf;
    }
    out += Rule('=', 80) + kCrLf + "Part II: The effect of DNA methylation on target codon frequencies:" + kCrLf +
           kCrLf + "FromCod   FromObs  FromExp   ResFrom  ToCod     ToObs    ToExp     ResTo FromAA   ToAA  MiyataD" +
           kCrLf + Rule('=', 99);
    for (std::size_t r = 0; r < kTargets.size(); ++r) {
        const TargetRow& row = kTargets[r];
        out += PadFixed(row.from, 7, false) + FormatNumFixed(t.fromObs[r], 10, 0) + FormatNumFixed(t.fromExp[r], 9, 0) +
               FormatNumFixed(t.fromObs[r] - t.fromExp[r], 10, 0) + PadFixed(row.to, 7, false) +
               FormatNumFixed(t.toObs[r], 10, 0) + FormatNumFixed(t.toExp[r], 9, 0) +
               FormatNumFixed(t.toObs[r] - t.toExp[r], 10, 0) + PadFixed(row.fromAA, 7, false) +
               PadFixed(row.toAA, 7, false) + FormatNumFixed(row.miyata, 9, 2) + kCrLf;
    }
    out += Rule('=', 99);
    for (const char* note :
         {"FromCod: CpG-containing codons.",
          "FromObs: Observed frequencies of CpG-containing codons, expected to decrease with increasing CpG-specific "
          "methylation.",
          "FromExp: Expected frequencies of CpG-containing codons, based on nuccleotide frequencies by codon position "
          "in Part I.",
          "ResFrom = FromObs - FromExp", "ToCod: TpG-containing and CpA-containing codons.",
          "ToObs: Observed frequencies of TpG-containing and CpA-containing codons, expected to increase with "
          "increasing CpG-specific methylation.",
          "ToExp: Expected frequencies of TpG-containing and CpA-containing codons, based on nuccleotide frequencies "
          "by codon position in Part I.",
          "ResTo = ToObs - ToExp", "FromAA: The amino acid coded by FromCod.", "ToAA: The amino acid coded by ToCod.",
          "MiyataD: The Miyata index of amino acid dissimilarity. A large MiyataD implies a strong purifying "
          "selection against a CpG to TpG mutation."})
        out += std::string(note) + kCrLf;
    progress.setValue(0);
    sOut = out;
    return true;
}

// Compares with the start codons of the current genetic code, which need not be AUG alone. Three
// readable letters are needed at codon, which CountAllCodons ensures by its length test.
bool IsStartCodon(const char* codon) {
    const sequence::GenCodeTable& code = sequence::tGenCode();
    for (std::int32_t s = 0; s < code.lNumStartCodon && static_cast<std::size_t>(s) < code.StartCodon.size(); ++s) {
        const auto& start = code.StartCodon[static_cast<std::size_t>(s)];
        if (codon[0] == start[0] && codon[1] == start[1] && codon[2] == start[2]) return true;
    }
    return false;
}

// index receives the position in stops, not the codon index, and keeps its value when nothing is
// found.
bool FindStopCodon(const char* codon, const std::vector<std::array<char, 3>>& stops, long n, long& index) {
    for (long k = 0; k < n && static_cast<std::size_t>(k) < stops.size(); ++k) {
        const auto& stop = stops[static_cast<std::size_t>(k)];
        if (codon[0] == stop[0] && codon[1] == stop[1] && codon[2] == stop[2]) {
            index = k;
            return true;
        }
    }
    return false;
}

std::optional<AllCodonCounts> CountAllCodons(const std::vector<std::string>& sSeq, long lNumSeq,
                                             ProgressSink& progress) {
    std::int32_t numStop = 0;
    std::vector<std::array<char, 3>> stopTable;
    std::vector<std::uint8_t> stopIndex;
    // stopTable and stopIndex describe the same stops in the same order, once as letters and once
    // as codon index; trueCount and embedded follow it.
    sequence::GetStopCodonIndices(numStop, stopTable, stopIndex);
    const auto nStop = static_cast<std::size_t>(numStop);
    std::vector<double> trueCount(nStop, 0.0), embedded(nStop, 0.0);
    std::array<double, 64> counts{};
    std::array<double, 4> junction{};  // C GNN, U GNN, C ANN, Other
    progress.setRange(0, static_cast<double>(lNumSeq));
    for (long i = 0; i < lNumSeq; ++i) {
        ThrowIfCancelled("DNAMethyAllCod");
        const std::string& s = sSeq[static_cast<std::size_t>(i)];
        const std::size_t L = s.size();
        std::size_t begin = 0, end = L;
        long stop = 0;
        // Only a stop at the very end of the sequence is a true one. It is counted and cut off:
        // AUGCGAUAA under the standard code loses UAA here and AUG below, and CGA is left.
        if (L >= 3 && FindStopCodon(&s[L - 3], stopTable, numStop, stop)) {
            trueCount[static_cast<std::size_t>(stop)] += 1;
            end = L - 3;
        }
        if (L >= 3 && IsStartCodon(&s[0])) begin = 3;
        // A start and a stop that overlap (3 to 5 letters) leave no codon.
        const std::string_view kept = begin < end ? std::string_view(s).substr(begin, end - begin) : std::string_view();
        sequence::AddCodonCounts(kept, counts, true);
        // Only junctions with a whole following codon count, and those touching a removed start or
        // stop are gone with it.
        for (std::size_t j = 2; j + 4 <= kept.size(); j += 3) {
            const char x = kept[j], y = kept[j + 1];
            if (x == 'C') {
                if (y == 'A') junction[2] += 1;
                else if (y == 'G') junction[0] += 1;
                else if (y == 'C' || y == 'U') junction[3] += 1;
            } else if (x == 'U') {
                junction[y == 'G' ? 1 : 3] += 1;
            } else if (x == 'A' || x == 'G') {
                junction[3] += 1;
            }
        }
        progress.setValue(static_cast<double>(i));
    }
    double T = 0, E = 0;
    for (std::size_t k = 0; k < nStop; ++k) {
        // Final stops were cut off before counting, so a stop codon still in counts lies inside a
        // sequence. It is moved out before N is summed, which leaves N and p to the sense codons.
        embedded[k] = counts[stopIndex[k]];
        counts[stopIndex[k]] = 0;
        T += trueCount[k];
        E += embedded[k];
    }
    double N = 0;
    for (double c : counts) N += c;
    if (N == 0) return std::nullopt;
    std::array<std::array<double, 4>, 3> p{};
    for (std::size_t c = 0; c < 64; ++c) {
        p[0][c / 16] += counts[c] / N;
        p[1][(c / 4) % 4] += counts[c] / N;
        p[2][c % 4] += counts[c] / N;
    }
    const sequence::GenCodeTable& code = sequence::tGenCode();
    std::vector<CodonRow> sense, stops;
    std::vector<double> senseQ, stopQ;
    double f = 0;
    for (std::size_t c = 0; c < 64; ++c) {
        // Chance of the codon if the three positions were independent; with each base at 0.25 it
        // is 1/64. The row holds it in exp for now, and it is turned into a count further down.
        const double q = p[0][c / 16] * p[1][(c / 4) % 4] * p[2][c % 4];
        CodonRow row{code.SortedCodon[c], counts[c], q, CpGGroup(static_cast<int>(c))};
        if (code.AAByCodon[c] == '*') {
            f += q;
            stops.push_back(row);
        } else {
            sense.push_back(row);
        }
    }
    // Group first, then codon-index order within the group.
    std::vector<double> key;
    std::vector<int> group;
    std::vector<std::string> label;
    std::vector<double> obs, exp;
    for (std::size_t r = 0; r < sense.size(); ++r) {
        // Up to 63 steps of 0.001 stay below 1, so the groups cannot mix: the row with r = 10 in
        // group 1 gets 1.010, which is above the keys of group 0 and keeps its place within its
        // own group.
        key.push_back(sense[r].group + 0.001 * static_cast<double>(r));
        group.push_back(sense[r].group);
        label.push_back(sense[r].label);
        obs.push_back(sense[r].obs);
        // The chances of the sense codons add up to 1 - f, so this scaling makes their expected
        // counts add up to N. With N = 950, f = 0.05 and a chance of 0.02 the codon expects 950 *
        // 0.02 / 0.95 = 20.
        exp.push_back(f < 1 ? N * sense[r].exp / (1 - f) : 0);
    }
    QuickSortKeyed4(key, group, label, obs, exp, 0, static_cast<long>(key.size()) - 1);
    for (std::size_t r = 0; r < sense.size(); ++r) sense[r] = {label[r], obs[r], exp[r], group[r]};
    std::vector<CodonRow> trueRows = stops, embeddedRows = stops;
    for (std::size_t k = 0; k < stops.size(); ++k) {
        // Row k is the k-th stop by codon index, while trueCount and embedded follow
        // GetStopCodonIndices, so the pairing needs both to have the same order and number.
        trueRows[k].obs = trueCount[k];
        trueRows[k].exp = f > 0 ? T * stops[k].exp / f : 0;
        embeddedRows[k].obs = embedded[k];
        embeddedRows[k].exp = f > 0 ? E * stops[k].exp / f : 0;
    }
    const double J = junction[0] + junction[1] + junction[2] + junction[3];
    // Third base of one codon times first base of the next: C then G, U then G, C then A. With
    // each base at 0.25 a share is 0.0625; 160 junctions then expect 10, 10, 10 and 130 for Other,
    // which takes the rest so that the total stays J.
    const std::array<double, 3> shares = {p[2][1] * p[0][2], p[2][3] * p[0][2], p[2][1] * p[0][0]};
    AllCodonCounts counted;
    counted.junctions = {{"C GNN", junction[0], J * shares[0], -1},
                         {"U GNN", junction[1], J * shares[1], 1},
                         {"C ANN", junction[2], J * shares[2], 1},
                         {"Other", junction[3], J * (1 - shares[0] - shares[1] - shares[2]), 0}};
    counted.sense = std::move(sense);
    counted.trueStops = std::move(trueRows);
    counted.embeddedStops = std::move(embeddedRows);
    counted.p = p;
    counted.N = N;
    counted.T = T;
    counted.E = E;
    counted.J = J;
    return counted;
}

bool DNAMethyAllCod(const std::vector<std::string>& sSeq, long lNumSeq, bool bStopGoF, std::string& sOut,
                    ProgressSink& progress) {
    const std::optional<AllCodonCounts> counted = CountAllCodons(sSeq, lNumSeq, progress);
    if (!counted) {
        sOut = "No sensense codon in the sequence. Please check.";
        return false;
    }
    const std::vector<CodonRow>& sense = counted->sense;
    const std::vector<CodonRow>& junctionRows = counted->junctions;
    const double T = counted->T, E = counted->E, J = counted->J;

    std::string out = "In the following analysis, the initiating AUG, if present, is not included." + kCrLf + kCrLf +
                      "Part I: Effect of DNA methylation of CpG dinucleotide at codon positions (1,2) and (2,3)" +
                      kCrLf + "Codon       Obs       Exp       Res   Res/Exp  Group" + kCrLf + Rule('=', 59);
    AppendRows(out, sense, 10, 2);
    double sumObs = 0, sumExp = 0, sumRes = 0;
    // The expected counts were scaled to the same total as the observed ones, so the sum of the
    // residuals is 0 but for rounding.
    for (const CodonRow& r : sense) {
        sumObs += r.obs;
        sumExp += r.exp;
        sumRes += r.obs - r.exp;
    }
    out += Rule('=', 59) + PadFixed("Sum", 5, true) + FormatNumFixed(sumObs, 10, 0) + FormatNumFixed(sumExp, 10, 1) +
           FormatNumFixed(sumRes, 10, 4) + kCrLf + kCrLf + kCrLf + kCrLf +
           "The following analysis does not include the stop codons." + kCrLf + kCrLf;
    AppendANOVA(out, sense);
    out += "Part IIa: Effect of DNA methylation of CpG dinucleotide on true stop codons." + kCrLf +
           "          Number of true stop codons: " + std::to_string(static_cast<long>(T)) + kCrLf + kCrLf;
    if (T > 0) AppendStopPart(out, counted->trueStops, T, bStopGoF);
    out += "Part IIb: Effect of DNA methylation of CpG dinucleotide on embeded stop codons." + kCrLf +
           "          Number of embeded stop codons: " + std::to_string(static_cast<long>(E)) + kCrLf + kCrLf;
    if (E > 0) AppendStopPart(out, counted->embeddedStops, E, bStopGoF);
    out += "Part III: Effect of DNA methylation of CpG dinucleotide at codon positions (3,1)" + kCrLf +
           "Codon       Obs       Exp         Res   Res/Exp  Group" + kCrLf + Rule('=', 59);
    AppendRows(out, junctionRows, 12, 4);
    double jExp = 0, jRes = 0;
    for (const CodonRow& r : junctionRows) {
        jExp += r.exp;
        jRes += r.obs - r.exp;
    }
    // The junction test is asked for in any case; bStopGoF governs the two stop tables alone.
    out += Rule('=', 59) + PadFixed("Sum", 5, true) + FormatNumFixed(J, 10, 0) + FormatNumFixed(jExp, 10, 1) +
           FormatNumFixed(jRes, 10, 4) + kCrLf + kCrLf + GoodnessOfFit(junctionRows) + kCrLf + kCrLf;
    progress.setValue(0);
    sOut = out;
    return true;
}

}  // namespace korvi::motifs

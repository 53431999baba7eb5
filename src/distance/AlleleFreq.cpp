/*
 * Reads allele-frequency tables and turns them into distance matrices between populations.
 * ParseAlleleFreqText fills an AlleleFreqData with one row per population and the allele columns
 * of the loci side by side; iAllelePerLocus alone tells which columns belong together.
 * AlleleFreqDistMatrix computes the repeat-number distance itself and leaves the frequency
 * distances to RowDistances, while AlleleFreqDist adds matrices of replicates made by Resample.
 * The last two functions apply RowDistances to a matrix supplied by the caller. Malformed text
 * comes back as false with a message, whereas unusable input to a distance goes to Refuse.
 */
#include "distance/AlleleFreq.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>

#include "distance/mGenDist.h"
#include "foundation/FormatMatrix.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "tree/model/TreeText.h"

namespace korvi::distance {
namespace {

// The number counts from 1 and includes blank lines, so messages match what a text editor shows.
struct Line {
    std::int64_t number;
    std::vector<std::string> tokens;
};

// Splits at CR, LF or CR LF and each line at white space. Blank lines are dropped but still
// counted, so each Line returned has at least one token and tokens[0] may be read without a test.
std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    std::int64_t number = 1;
    std::size_t k = 0;
    while (k <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", k);
        if (end == std::string::npos) end = text.size();
        std::istringstream in(text.substr(k, end - k));
        Line line{number, {}};
        std::string token;
        while (in >> token) line.tokens.push_back(token);
        if (!line.tokens.empty()) lines.push_back(std::move(line));
        // Steps over the LF of a CR LF pair, which would otherwise count as a line of its own and
        // shift the numbers in messages.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        k = end + 1;
        ++number;
    }
    return lines;
}

bool Number(const std::string& s, double& value) {
    const std::optional<double> number = FiniteNumber(s);
    if (number) value = *number;
    return number.has_value();
}

// True only if the entire token is a whole number in range: "5.0", "5x" and "+5" all fail. After a
// failure value may still hold the digits read so far, so callers must not use it.
bool Whole(const std::string& s, std::int64_t& value) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc{} && end == s.data() + s.size();
}

std::string At(const Line& line) { return "Line " + std::to_string(line.number) + ": "; }

// Per pair of rows over the columns not skipped: sum sqrt(xy), J, Jx, Jy and
// sum (x - y)^2.
struct PairSums {
    double roots = 0, J = 0, Jx = 0, Jy = 0, squares = 0;
};

PairSums SumsOf(const numeric::Matrix& F, std::size_t i, std::size_t j, std::size_t columns, bool skipSelf) {
    PairSums s;
    for (std::size_t c = 0; c < columns; ++c) {
        // Leaves out the columns numbered like the two rows. This has meaning only where column c
        // stands for the same item as row c.
        if (skipSelf && (c == i || c == j)) continue;
        const double x = F(i, c), y = F(j, c);
        if (x * y > 0.0) s.roots += std::sqrt(x * y);
        s.J += x * y;
        s.Jx += x * x;
        s.Jy += y * y;
        s.squares += (x - y) * (x - y);
    }
    return s;
}

// Chord 1, Nei 0, Reynolds otherwise; Nei of a pair sharing nothing is NaN
// here and settled by the caller.
double DistanceOf(const PairSums& s, std::int32_t mode, double columns, double loci) {
    // Identical populations have roots equal to loci and so distance 0. One locus with frequencies
    // (0.5, 0.5) and (1, 0) gives roots 0.7071 and 4 * 0.2929 / (2 - 1) = 1.17. The divisor is 0
    // when each locus has one allele, which RowDistances refuses beforehand.
    if (mode == 1) return 4.0 * (loci - s.roots) / (columns - loci);
    // For (0.5, 0.5) and (1, 0), J is 0.5, Jx 0.5 and Jy 1, so the distance is -ln(0.5 / 0.7071) =
    // 0.347. NaN marks a pair whose logarithm would be infinite.
    if (mode == 0) return s.J > 1e-20 ? -std::log(s.J / std::sqrt(s.Jx * s.Jy)) : NAN;
    // The same pair gives 0.5 / (2 - 1) = 0.5. The denominator reaches 0 when both populations
    // have the same single allele at each locus; they are then identical, hence 0.
    const double denominator = 2.0 * loci - 2.0 * s.J;
    return denominator > 0.0 ? s.squares / denominator : 0.0;
}

// Nei pairs without a shared allele: twice the largest defined distance.
void SettleUnshared(numeric::Matrix& D, std::size_t n, bool withDiagonal) {
    // Needs two passes, since the largest distance is known only after all pairs are seen. With
    // 0.8 as the largest, marked pairs become 1.6; if no defined distance is above 0 they get
    // kUndefinedDist. Only the lower triangle is read or changed.
    double largest = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i + (withDiagonal ? 1 : 0); ++j) {
            if (std::isnan(D(i, j)))
                any = true;
            else
                largest = std::max(largest, D(i, j));
        }
    if (!any) return;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i + (withDiagonal ? 1 : 0); ++j)
            if (std::isnan(D(i, j))) D(i, j) = largest > 0.0 ? 2.0 * largest : kUndefinedDist;
}

// Fills the lower triangle of D and its diagonal. The caller must have sized D to at least rows by
// rows, because it is not resized here.
void RowDistances(const numeric::Matrix& F, std::int32_t rows, std::int32_t columns, std::int32_t loci,
                  std::int32_t mode, numeric::Matrix& D, bool skipSelf) {
    if (mode == 1 && columns == loci)
        Refuse(errnum::InvalidCall, "GetAlleleFreqDist", "The chord distance needs a locus with more than one allele.");
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j <= i; ++j) D.at(i, j) = DistanceOf(SumsOf(F, i, j, columns, skipSelf), mode, columns, loci);
    // Runs after the loop because the replacement depends on the distances of all pairs.
    if (mode == 0) SettleUnshared(D, static_cast<std::size_t>(rows), true);
}

// A replicate: loci drawn with replacement (bootstrap) or all loci in a
// shuffled order (jackknife), each bringing all its allele columns.
AlleleFreqData Resample(const AlleleFreqData& data, bool bootstrap, const std::vector<std::int32_t>& sizes,
                        std::vector<std::int32_t>& newSizes) {
    const std::int32_t L = data.lNumLoci;
    std::vector<std::int32_t> order(L);
    for (std::int32_t k = 0; k < L; ++k) order[k] = k;
    Random& rng = Random::global();
    if (bootstrap) {
        // Scales a draw from [0, 1) to a locus index: with 5 loci, 0.73 gives 3.65, cut to 3. The
        // same locus may come up several times and others not at all.
        for (auto& o : order) o = static_cast<std::int32_t>(rng.uniform() * L);
    } else {
        for (std::int32_t i = 0; i < L; ++i) std::swap(order[i], order[static_cast<std::int32_t>(rng.uniform() * L)]);
    }
    // First column of each locus as a running sum: loci with 3, 2 and 4 alleles start at columns
    // 0, 3 and 5.
    std::vector<std::int32_t> first(L, 0);
    for (std::int32_t k = 1; k < L; ++k) first[k] = first[k - 1] + data.iAllelePerLocus[k - 1];
    // The copy brings along the names and the numbers of populations and loci, which resampling
    // doesn't change; the allele counts and frequencies are replaced below.
    AlleleFreqData r = data;
    r.iAllelePerLocus.clear();
    std::vector<std::int32_t> columns;
    for (std::int32_t locus : order) {
        r.iAllelePerLocus.push_back(data.iAllelePerLocus[locus]);
        // Columns move as whole loci, so the frequencies within a locus still sum to 1. With the
        // 3, 2, 4 layout, drawing loci 1, 1, 2 lists columns 3, 4, 3, 4, 5, 6, 7, 8: 8 alleles
        // instead of 9.
        for (std::int32_t a = 0; a < data.iAllelePerLocus[locus]; ++a) columns.push_back(first[locus] + a);
    }
    r.lNumAllele = static_cast<std::int32_t>(columns.size());
    r.dblAlleleFreq.reset(data.lNumPop, columns.size());
    newSizes.clear();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::int32_t p = 0; p < data.lNumPop; ++p) r.dblAlleleFreq(p, c) = data.dblAlleleFreq(p, columns[c]);
        // Repeat numbers travel with their columns, or the stepwise-mutation distance would pair
        // frequencies with the wrong alleles. Without sizes the new list stays empty; a list too
        // short for a drawn column makes at() throw.
        if (!sizes.empty()) newSizes.push_back(sizes.at(columns[c]));
    }
    return r;
}

}  // namespace

// Works from the top of the file down, each check making the indexing after it valid. The result
// is built in a local object, so on failure data keeps its former content and only sError is set.
bool ParseAlleleFreqText(const std::string& sText, AlleleFreqData& data, std::string& sError) {
    const std::vector<Line> lines = Lines(sText);
    if (lines.size() < 2 || lines[0].tokens.size() < 2) {
        const std::string layout =
            "An allele-frequency file begins with the numbers of populations and loci on its first line (such as "
            "\"5 3\"), the number of alleles of each locus on the next, then one line per population: its name "
            "and its allele frequencies.";
        if (lines.empty())
            sError = "The file holds no line of text. " + layout;
        else if (lines[0].tokens.size() < 2)
            sError = At(lines[0]) + "holds " + tree::QuotedValue(lines[0].tokens[0]) +
                     " where the numbers of populations and loci must stand. " + layout;
        else
            sError = "The file ends after its first line. " + layout;
        return false;
    }
    std::int64_t P = 0, L = 0;
    // Whole numbers up to a million fit the 32-bit fields filled below. Further tokens on this
    // line are ignored.
    if (!Whole(lines[0].tokens[0], P) || !Whole(lines[0].tokens[1], L) || P < 2 || L < 1 || P > 1000000 ||
        L > 1000000) {
        sError = At(lines[0]) + "the numbers of populations (at least 2) and loci (at least 1) are not whole numbers.";
        return false;
    }
    if (static_cast<std::int64_t>(lines[1].tokens.size()) != L) {
        sError = At(lines[1]) + "gives the alleles of " + std::to_string(lines[1].tokens.size()) + " loci, not " +
                 std::to_string(L) + ".";
        return false;
    }
    AlleleFreqData d;
    d.lNumPop = static_cast<std::int32_t>(P);
    d.lNumLoci = static_cast<std::int32_t>(L);
    std::int64_t A = 0;
    for (const std::string& t : lines[1].tokens) {
        std::int64_t a = 0;
        // The upper limit is the largest value of the 16-bit field that stores the count.
        if (!Whole(t, a) || a < 1 || a > 32767) {
            sError = At(lines[1]) + tree::QuotedValue(t) + " is not a number of alleles.";
            return false;
        }
        d.iAllelePerLocus.push_back(static_cast<std::int16_t>(a));
        A += a;
    }
    d.lNumAllele = static_cast<std::int32_t>(A);
    // Two heading lines come before the populations. Lines after the last expected population are
    // not read.
    if (static_cast<std::int64_t>(lines.size()) < P + 2) {
        sError = "The file lists " + std::to_string(lines.size() - 2) + " populations, not " + std::to_string(P) + ".";
        return false;
    }
    // The first population's line decides the layout for the whole file: a name with all
    // frequencies, or with the last allele of each locus left out. Loci of 2 and 3 alleles (A = 5,
    // L = 2) need 6 tokens in the first layout and 4 in the second. A population name can't
    // contain spaces, since it is a single token.
    d.bAllAlleles = static_cast<std::int64_t>(lines[2].tokens.size()) == A + 1;
    const std::int64_t expected = d.bAllAlleles ? A + 1 : A - L + 1;
    d.dblAlleleFreq.reset(P, A);
    for (std::int64_t p = 0; p < P; ++p) {
        const Line& line = lines[2 + p];
        if (static_cast<std::int64_t>(line.tokens.size()) != expected) {
            sError = At(line) + "holds " + std::to_string(line.tokens.size() - 1) + " frequencies, not " +
                     std::to_string(expected - 1) + ".";
            return false;
        }
        d.sPopName.push_back(line.tokens[0]);
        // t walks the tokens, starting after the name, and c the matrix columns. They drift apart
        // in the short layout, where c also steps over the allele that has no token.
        std::size_t t = 1, c = 0;
        for (std::int32_t locus = 0; locus < d.lNumLoci; ++locus) {
            double sum = 0.0;
            const std::int32_t given = d.iAllelePerLocus[locus] - (d.bAllAlleles ? 0 : 1);
            for (std::int32_t a = 0; a < given; ++a, ++t, ++c) {
                double f = 0.0;
                if (!Number(line.tokens[t], f) || f < 0.0 || f > 1.0) {
                    sError = At(line) + tree::QuotedValue(line.tokens[t]) + " is not a frequency.";
                    return false;
                }
                d.dblAlleleFreq(p, c) = f;
                sum += f;
            }
            if (!d.bAllAlleles) {
                // The allele left out gets the remainder: 0.3 and 0.5 leave 0.2, and a locus with
                // a single allele gets 1. Rounding can push the sum slightly over 1, so the
                // remainder is held at 0; sums above 1.001 are rejected.
                d.dblAlleleFreq(p, c++) = std::max(0.0, 1.0 - sum);
                if (sum > 1.001) {
                    sError = At(line) + "the frequencies of locus " + std::to_string(locus + 1) + " exceed 1.";
                    return false;
                }
            } else if (std::fabs(sum - 1.0) > 0.001) {
                // Sums within 0.001 of 1 pass and are stored as given, without rescaling: 0.3333
                // three times is accepted.
                sError = At(line) + "the frequencies of locus " + std::to_string(locus + 1) + " sum to " +
                         std::to_string(sum) + ", not 1.";
                return false;
            }
        }
    }
    data = std::move(d);
    return true;
}

// Writes only the entries below the diagonal of D, which it first resizes to P by P; readers must
// take the larger index as the row. The text is made only when a pointer is given.
void AlleleFreqDistMatrix(AlleleModel model, const AlleleFreqData& data, numeric::Matrix& D, std::string* text,
                          const std::vector<std::int32_t>& vAlleleSize) {
    const std::int32_t P = data.lNumPop;
    D.reset(P, P);
    if (model == AlleleModel::Dsmm) {
        // The loops below index the sizes by allele column without a check, so this test must come
        // first. Extra entries are ignored.
        if (vAlleleSize.size() < static_cast<std::size_t>(data.lNumAllele))
            Refuse(errnum::InvalidCall, "AlleleFreqDistMatrix",
                   "The stepwise-mutation distance needs the repeat number of every allele.");
        for (std::int32_t i = 1; i < P; ++i)
            for (std::int32_t j = 0; j < i; ++j) {
                // Sums the squared difference in repeat number over all allele pairs within a
                // locus, weighted by both frequencies. With sizes 10 and 12 and frequencies (1, 0)
                // and (0.5, 0.5) the sum is 4 * 0.5 = 2. The total is then averaged over the loci.
                double sum = 0.0;
                std::int32_t first = 0;
                for (std::int16_t alleles : data.iAllelePerLocus) {
                    for (std::int32_t a = first; a < first + alleles; ++a)
                        for (std::int32_t b = first; b < first + alleles; ++b) {
                            const double ds = vAlleleSize[a] - vAlleleSize[b];
                            sum += ds * ds * data.dblAlleleFreq(i, a) * data.dblAlleleFreq(j, b);
                        }
                    first += alleles;
                }
                D(i, j) = sum / data.lNumLoci;
            }
    } else {
        const std::int32_t mode = model == AlleleModel::CavalliSforza ? 1 : model == AlleleModel::Nei ? 0 : 2;
        // A separate matrix because RowDistances also writes the diagonal, which is not to reach
        // D.
        numeric::Matrix full(P, P);
        RowDistances(data.dblAlleleFreq, P, data.lNumAllele, data.lNumLoci, mode, full, false);
        for (std::int32_t i = 1; i < P; ++i)
            for (std::int32_t j = 0; j < i; ++j) D(i, j) = full(i, j);
    }
    if (text) *text = FormatDistMatrix(D, P, data.sPopName, 4);
}

// The first matrix comes from the data as read, followed by lNumResample - 1 replicates, so 1 or
// less gives just the first. A Boot1Jack2 of 1 draws with replacement; other values shuffle the
// loci. sOut describes only the first matrix.
bool AlleleFreqDist(const std::string& sText, AlleleModel model, std::int32_t lNumResample, std::int16_t Boot1Jack2,
                    std::vector<numeric::DistMatrix>& MatArray, std::int32_t& lNumOTU,
                    std::vector<std::string>& sSeqName, std::string& sOut, const std::vector<std::int32_t>& vAlleleSize,
                    std::string& sError) {
    AlleleFreqData data;
    if (!ParseAlleleFreqText(sText, data, sError)) return false;
    numeric::Matrix D;
    std::string out;
    AlleleFreqDistMatrix(model, data, D, &out, vAlleleSize);
    std::vector<numeric::DistMatrix> columns{numeric::DistMatrix::FromSquare(data.sPopName, D)};
    for (std::int32_t r = 1; r < lNumResample; ++r) {
        std::vector<std::int32_t> sizes;
        // Each replicate is made from the original data, not from the one before, and its own
        // sizes go into the distance call.
        const AlleleFreqData replicate = Resample(data, Boot1Jack2 == 1, vAlleleSize, sizes);
        AlleleFreqDistMatrix(model, replicate, D, nullptr, sizes);
        columns.push_back(numeric::DistMatrix::FromSquare(data.sPopName, D));
    }
    // Outputs are assigned only after all replicates succeed, so a failure leaves the caller's
    // values as they were.
    MatArray = std::move(columns);
    lNumOTU = data.lNumPop;
    sSeqName = data.sPopName;
    sOut = out;
    return true;
}

void GetAlleleFreqDist(const numeric::Matrix& F, std::int32_t rows, std::int32_t columns, std::int32_t loci,
                       std::int32_t mode, numeric::Matrix& D) {
    // An unknown mode leaves D untouched, whereas GetProfileDistNoSelf below treats it as
    // Reynolds.
    if (mode < 0 || mode > 2) return;
    RowDistances(F, rows, columns, loci, mode, D, false);
}

void GetProfileDistNoSelf(const numeric::Matrix& F, std::int32_t rows, std::int32_t columns, std::int32_t loci,
                          std::int32_t mode, numeric::Matrix& D) {
    // Passing true drops columns i and j from each pair's sums, so the columns must be in the same
    // order as the rows. The column and locus counts in the formulas are not reduced for the
    // dropped ones.
    RowDistances(F, rows, columns, loci, mode == 0 || mode == 1 ? mode : 2, D, true);
}

}  // namespace korvi::distance

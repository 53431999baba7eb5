/*
 * Builds text reports on how aligned sequences differ codon by codon over a chosen list of
 * sequence pairs. Labels become zero-based pairs, and the codon reports walk these, skip codons
 * they cannot use and sort the rest into classes. Apart from the matrix report, they also look up
 * amino-acid distances in a CAADis table and close with a table pooled over the pairs. Translation
 * rests on the shared genetic code, which must be set before a report runs. The last function
 * leaves the counting to the Li (1993) routines and shapes windowed results into chart series.
 */
#include "analysis/substpattern/CodDiff.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "analysis/substpattern/CAADis.h"
#include "analysis/substpattern/MatDisLi.h"
#include "foundation/CharFilters.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "numeric/Matrix.h"
#include "sequence/SeqUtilDepend.h"
#include "sequence/AASeqUtil.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"
#include "stats/StatDescriptive.h"

namespace korvi::analysis::substpattern {

namespace {

// Same order as indices 0 to 19 of CAADis, so a matrix index can be used here directly.
const std::array<const char*, 20> kAA3 = {"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His", "Ile",
                                          "Leu", "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp", "Tyr", "Val"};
// Each digit is a codon position, with 1 where the codons differ. Arrays of seven elsewhere are
// indexed in this order, and PatternOfCodons returns positions in it.
const std::array<const char*, 7> kDiffID = {"100", "010", "001", "110", "101", "011", "111"};

std::string Num(double value, int width, int decimals) { return FormatNumFixed(value, width, decimals); }
std::string Right(const std::string& text, int width) { return PadFixed(text, width, false); }
std::string Left(const std::string& text, int width) { return PadFixed(text, width, true); }
// The line end is part of the rule, so text appended after it starts on a new line.
std::string Rule(char c, int n) { return std::string(static_cast<std::size_t>(n), c) + kCrLf; }

// Codon c (0-based) of a sequence; shorter where the sequence ends early.
std::string CodonAt(const std::string& s, std::int32_t c) {
    // The widening to size_t comes before the multiplication, so the product is not formed in
    // 32-bit arithmetic. The test below keeps substr from throwing on a start past the end and
    // yields an empty codon instead.
    const std::size_t start = 3 * static_cast<std::size_t>(c);
    return start < s.size() ? s.substr(start, 3) : std::string();
}

// at() makes a pair index outside the buffer throw; an index of -1 becomes a huge unsigned value
// and is caught the same way.
const std::string& SeqOf(const sequence::SeqBuffer& b, std::int32_t i) { return b.sSeq.at(static_cast<std::size_t>(i)); }
const std::string& NameOf(const sequence::SeqBuffer& b, std::int32_t i) {
    return b.sSeqName.at(static_cast<std::size_t>(i));
}

// A letter that names no amino acid: an unresolved codon or a gap codon.
bool Unresolved(char aa) { return aa == '?' || aa == '-'; }

std::string PairHeading(const sequence::SeqBuffer& b, const SeqPair& p) {
    return kCrLf + NameOf(b, p.first) + " vs. " + NameOf(b, p.second) + kCrLf + kCrLf;
}

void StartProgress(ProgressSink* progress, std::size_t n) {
    // A null sink is allowed and means that no progress is shown.
    if (progress) progress->setRange(0, static_cast<double>(n));
}
void Advance(ProgressSink* progress, std::size_t k) {
    if (progress) progress->setValue(static_cast<double>(k));
}

// A data file of reconstructed sequences (PAML rst) holds the ancestors
// after the observed sequences; counts of the data take the observed ones.
std::int32_t ObservedCount(const sequence::SeqBuffer& b, const std::string& seqFile) {
    // The extension is compared in upper case, but the search for "node" in the names is
    // case-sensitive. With five observed sequences followed by four whose names contain "node",
    // the result is 5, and the caller then takes the first five.
    if (UpperExtension(seqFile) != "RST") return b.lNumSeq;
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i)
        if (NameOf(b, i).find("node") == std::string::npos) ++k;
    return k;
}

// The codons of the pairs' sequences as codon indices (-1 for any text that
// is not one of the 64 codons, gap codons included), made once per sequence
// and report: the reports compare every chosen pair codon by codon.
class CodonIndices {
public:
    // Keeps a reference to the buffer, which must outlive this object and stay unchanged, since
    // codes once made are not refreshed.
    CodonIndices(const sequence::SeqBuffer& b, std::int32_t nCodon)
        : b_(b), nCodon_(nCodon), coded_(static_cast<std::size_t>(b.lNumSeq)) {}
    const std::vector<std::int8_t>& of(std::int32_t seq) {
        // The outer vector has its full size from the constructor and never grows, so a reference
        // returned for one sequence stays valid while another is being coded. The reports hold two
        // at a time.
        std::vector<std::int8_t>& codes = coded_.at(static_cast<std::size_t>(seq));
        // An empty vector marks a sequence not yet coded. With no codons at all it stays empty,
        // and there is nothing to read from it.
        if (codes.empty() && nCodon_ > 0) {
            const std::string& s = SeqOf(b_, seq);
            codes.resize(static_cast<std::size_t>(nCodon_), -1);
            // Only whole codons are read. Positions beyond the end of a short sequence keep the -1
            // set by resize.
            for (std::int32_t c = 0; c < nCodon_ && 3 * static_cast<std::size_t>(c) + 3 <= s.size(); ++c) {
                const std::size_t k = 3 * static_cast<std::size_t>(c);
                codes[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(sequence::CodonIndex(s[k], s[k + 1], s[k + 2]));
            }
        }
        return codes;
    }

private:
    const sequence::SeqBuffer& b_;
    std::int32_t nCodon_;
    std::vector<std::vector<std::int8_t>> coded_;
};

// Whether codon c of the two sequences reads the same text (a codon cut
// short by the end of a sequence is its shorter text).
bool SameCodon(const std::string& s1, const std::string& s2, std::int32_t c) {
    const std::size_t k = 3 * static_cast<std::size_t>(c);
    // When both codons are complete they are compared in place, which avoids building two
    // substrings for each codon of each pair. The fallback handles the ends of short sequences.
    if (k + 3 <= s1.size() && k + 3 <= s2.size()) return s1.compare(k, 3, s2, k, 3) == 0;
    return CodonAt(s1, c) == CodonAt(s2, c);
}

// The difference pattern index (kDiffID order) of two different codon indices.
int PatternOfCodons(int x, int y) {
    // Built on the first call and shared by later ones, so the pattern of a pair costs one table
    // read. Both arguments must be in 0..63, as the read is unchecked; -1 has to be filtered out
    // before.
    static const std::array<std::array<std::int8_t, 64>, 64> table = [] {
        std::array<std::array<std::int8_t, 64>, 64> t{};
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j) {
                // A codon index is read as three base-4 digits, one per position. Indices 5 (0, 1,
                // 1) and 22 (1, 1, 2) differ in the first and third digits, so bits is 4 + 1 = 5.
                const int d1 = i / 16 != j / 16, d2 = i / 4 % 4 != j / 4 % 4, d3 = i % 4 != j % 4;
                const int bits = 4 * d1 + 2 * d2 + d3;
                // 100 010 001 110 101 011 111
                static const std::int8_t order[8] = {-1, 2, 1, 5, 0, 4, 3, 6};
                // The order table turns the bit value into a kDiffID position: 5 becomes 4, which
                // is "101". Equal indices give -1, so the result may serve as an array index only
                // for different codons.
                t[i][j] = order[bits];
            }
        return t;
    }();
    return table[x][y];
}

// ---- codon by codon ----------------------------------------------------

struct Diss {
    // The three lists run in parallel, with one entry for each nonsynonymous difference of a pair.
    std::vector<double> G, M, MyD;
};

// The three dissimilarities of an amino-acid pair with their columns of the
// codon lines, looked up once per pair of letters.
struct PairDiss {
    std::int16_t i1 = 0, i2 = 0;
    double G = 0, M = 0, MyD = 0;
    std::string text;
};

class PairDissimilarities {
public:
    // The table is held by reference: it must outlive this object and have its composite matrices
    // built, since of() reads the kept copies.
    explicit PairDissimilarities(const CAADis& dis) : dis_(dis) {}
    const PairDiss& of(char a1, char a2) {
        // The 91 entries per side match the codes 0 to 90 that CAADis accepts, and both letters
        // must lie in that range. The two orders of a pair have separate entries because i1 and i2
        // follow the argument order.
        PairDiss& v = cache_[static_cast<unsigned char>(a1)][static_cast<unsigned char>(a2)];
        // Empty text marks an entry not yet filled. The text is assigned last, so an error raised
        // by the lookup does not leave a half-filled entry that looks complete.
        if (v.text.empty()) {
            dis_.GetDistIAll(a1, a2, v.i1, v.i2, v.G, v.M, v.MyD);
            v.text = FormatNumFixed(v.G, 9, 0) + FormatNumFixed(v.M, 9, 2) + FormatNumFixed(v.MyD, 9, 2);
        }
        return v;
    }

private:
    const CAADis& dis_;
    std::array<std::array<PairDiss, 91>, 91> cache_;
};

std::string ThreeNumbers(const std::array<double, 3>& v) { return Num(v[0], 9, 2) + Num(v[1], 9, 2) + Num(v[2], 9, 2); }

}  // namespace

std::string UpperExtension(const std::string& path) {
    // Without the test a path with no "." needs a rule of its own; here it has the empty
    // extension. A name ending in ".rst" gives "RST".
    return path.find('.') == std::string::npos ? std::string() : UpperAscii(TextAfterLast(path, "."));
}

SeqPair PairOfLabel(const std::string& label) {
    SeqPair p;
    // Labels count sequences from 1 and the buffer counts from 0, so numbers 3 and 7 at the two
    // ends of a label become 2 and 6. Text that does not start with a number reads as 0 and
    // becomes -1, which the at() calls on sequences reject.
    p.first = static_cast<std::int32_t>(std::atol(TextBefore(label, ".").c_str())) - 1;
    p.second = static_cast<std::int32_t>(std::atol(TextAfterLast(label, ".").c_str())) - 1;
    return p;
}

std::vector<SeqPair> PairsOfLabels(const std::vector<std::string>& labels) {
    std::vector<SeqPair> pairs;
    pairs.reserve(labels.size());
    for (const std::string& l : labels) pairs.push_back(PairOfLabel(l));
    return pairs;
}

SeqIndChoice SeqIndOfEntries(const std::vector<std::string>& entries, std::int32_t lNumSeq, bool bSeqPair) {
    SeqIndChoice c;
    // In this mode an entry stands for one sequence, so only the leading number is used; pairs and
    // SeqInvolved stay empty.
    if (!bSeqPair) {
        for (const std::string& e : entries) c.seqs.push_back(PairOfLabel(e).first);
        return c;
    }
    // A negative count is treated as 0. Any pair then fails at the at() calls below, as does one
    // that names a sequence beyond lNumSeq.
    std::vector<bool> involved(static_cast<std::size_t>(std::max(lNumSeq, 0)), false);
    for (const std::string& e : entries) {
        const SeqPair p = PairOfLabel(e);
        c.pairs.push_back(p);
        involved.at(static_cast<std::size_t>(p.first)) = true;
        involved.at(static_cast<std::size_t>(p.second)) = true;
    }
    // Walking the flags lists each sequence once and in ascending order, however often it occurs:
    // pairs (2, 3) and (0, 2) give 0, 2, 3.
    for (std::int32_t i = 0; i < lNumSeq; ++i)
        if (involved[static_cast<std::size_t>(i)]) c.SeqInvolved.push_back(i);
    return c;
}

std::vector<std::string> OfferedPairLabels(bool bReconstructed, std::int32_t upTo) {
    // Labels that came with reconstructed sequences are offered as they are. If there are none,
    // the full set is built as for other data.
    if (bReconstructed && !sequence::sPairLabel().empty()) return sequence::sPairLabel();
    // The reader's labels stay for the next window that offers them.
    const std::vector<std::string> kept = sequence::sPairLabel();
    const std::int32_t keptCount = sequence::lNumPair();
    // BuildPairLabels writes its result to the shared list and count, which is why both are saved
    // before and put back after the result is copied out.
    sequence::BuildPairLabels(upTo);
    std::vector<std::string> labels = sequence::sPairLabel();
    sequence::sPairLabel() = kept;
    sequence::lNumPair() = keptCount;
    return labels;
}

bool SaveReportAs(const std::string& report, const std::string& seqFile, const std::string& savedMessage) {
    // The data file's name without its extension: a "." in a folder name
    // must not cut the path short.
    const std::string proposed = seqFile.empty() ? "" : std::filesystem::path(seqFile).replace_extension("").string();
    const std::string path = FileDialogPick("Save as", "Out", 2, oIni().DefaultSaveDir(), proposed);
    // A blank path means that no file was chosen; nothing is written and no message is shown.
    if (TrimBlanks(path).empty()) return false;
    // Retry writes the file again; it does not ask where.
    if (GuardStep([&] { ReplaceTextFile(path, report); }) != StepResult::Done) return false;
    // Reached only after the write has completed, so the message and the result true both stand
    // for a finished file.
    host().message(savedMessage + path, MsgButtons::OK, MsgIcon::Information);
    return true;
}

std::string CodDiffByCodonReport(const CodDiffData& data, const std::vector<SeqPair>& pairs, ProgressSink* progress) {
    const sequence::SeqBuffer& b = data.seq;
    CAADis dis;
    // Needed before any lookup below: both the codon lines and the summary read the kept matrices.
    dis.InitializeAllCompDistMat();
    // Integer division: one or two bases left over at the end of the alignment are not compared.
    const std::int32_t nCodon = b.lSeqLen / 3;
    std::string out = "Output from pairwise comparisons for sequences in file: " + data.seqFile + kCrLf + kCrLf +
                      "The first number is the sequential numbering of codons along" + kCrLf +
                      "the DNA sequences (after deleting unresolved codons)." + kCrLf + kCrLf +
                      "Codon1 and AA1 (amino acid 1) and Codon2 and AA2 designated" + kCrLf +
                      "the two sequences being compared codon by codon." + kCrLf + kCrLf +
                      "      N  Codon1  Codon2  AA1  AA2 Grantham   Miyata      MyD" + kCrLf + Rule('=', 67);
    // Pooled over all pairs and indexed (larger, smaller), so the upper triangle stays 0.
    std::array<std::array<std::int64_t, 20>, 20> AAPairCount{};
    std::int64_t nTotalNS = 0;
    CodonIndices codes(b, nCodon);
    const auto& aa = sequence::tGenCode().AAByCodon;
    const auto& codons = sequence::CodonTexts();
    PairDissimilarities diss(dis);
    StartProgress(progress, pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        Advance(progress, k);
        const SeqPair& p = pairs[k];
        out += PairHeading(b, p);
        // An identical pair adds nothing to the pooled counts and gets no mean, so the walk over
        // its codons is skipped.
        if (SeqOf(b, p.first) == SeqOf(b, p.second)) {
            out += "Two sequences identical" + kCrLf;
            continue;
        }
        Diss d;
        const std::string &s1 = SeqOf(b, p.first), &s2 = SeqOf(b, p.second);
        const std::vector<std::int8_t>&x1 = codes.of(p.first), &x2 = codes.of(p.second);
        for (std::int32_t c = 0; c < nCodon; ++c) {
            if (SameCodon(s1, s2, c)) continue;
            const int i1 = x1[static_cast<std::size_t>(c)], i2 = x2[static_cast<std::size_t>(c)];
            if (i1 < 0 || i2 < 0) continue;  // unresolved or gap codons
            const char a1 = aa[static_cast<std::size_t>(i1)], a2 = aa[static_cast<std::size_t>(i2)];
            // Stop codons do not code for an amino acid but are still worth a line. A difference
            // that involves one is printed without distances and left out of every count, even
            // when both codons are stops.
            const bool stop = a1 == '*' || a2 == '*';
            if (a1 == a2 && !stop) continue;
            // The number is the codon's place in the alignment, counted from 1, so skipped codons
            // leave gaps in the sequence of numbers.
            AppendNumFixed(out, c + 1, 7, 0);
            out += "     ";
            out += codons[static_cast<std::size_t>(i1)];
            out += "     ";
            out += codons[static_cast<std::size_t>(i2)];
            out += "    ";
            out += a1;
            out += "    ";
            out += a2;
            if (!stop) {
                const PairDiss& v = diss.of(a1, a2);
                d.G.push_back(v.G);
                d.M.push_back(v.M);
                d.MyD.push_back(v.MyD);
                // Taking the larger index first adds Ala to Arg and Arg to Ala to the same cell,
                // the one the summary loop reads.
                ++AAPairCount[std::max(v.i1, v.i2)][std::min(v.i1, v.i2)];
                ++nTotalNS;
                out += v.text;
            }
            out += kCrLf;
        }
        out += Rule('-', 78);
        // The three lists grow together, so the size of one serves for all.
        const int nNS = static_cast<int>(d.G.size());
        // With no differences there is nothing to average, and the Mean and Stdev lines are left
        // out.
        if (nNS >= 1) {
            std::array<double, 3> mean{}, sd{};
            stats::MeanStdDev(d.G, nNS, mean[0], sd[0]);
            stats::MeanStdDev(d.M, nNS, mean[1], sd[1]);
            stats::MeanStdDev(d.MyD, nNS, mean[2], sd[2]);
            out += Left("Mean", 34) + ThreeNumbers(mean) + kCrLf + Left("Stdev", 34) + ThreeNumbers(sd) + kCrLf;
        }
        out += "Num NS: " + std::to_string(nNS) + kCrLf;
        // Reports of many pairs run to hundreds of megabytes: room for all
        // of them at once, as the first pairs suggest, spares the copies of
        // a growing text.
        if (k == 9 && pairs.size() > 100) out.reserve(out.size() / 10 * pairs.size() * 11 / 10);
    }
    out += Rule('=', 78) + kCrLf + "Summary output:" + kCrLf + Rule('=', 78) +
           "AA1 AA2    Freq Naa1+aa2 Grantham   Miyata      MyD" + kCrLf + Rule('=', 78);
    std::array<std::int32_t, 20> AACount{};
    // The amino-acid totals cover all observed sequences of the data, not just those in the chosen
    // pairs.
    sequence::CountAAFromCodons(b.sSeq, ObservedCount(b, data.seqFile), AACount);
    std::array<double, 3> sumWD{}, sumWDD{};
    double W = 0;
    std::vector<std::array<double, 3>> rowD;
    std::vector<double> rowW;
    // The distances and weights are stored while the rows are printed, because the variance needs
    // the mean and that is known only after the last row.
    for (int a1 = 1; a1 < 20; ++a1)
        for (int a2 = 0; a2 < a1; ++a2) {
            std::array<double, 3> v{};
            dis.GetDistAllInd(static_cast<std::int16_t>(a1), static_cast<std::int16_t>(a2), v[0], v[1], v[2]);
            const double freq = static_cast<double>(AAPairCount[a1][a2]);
            out += std::string(kAA3[a1]) + " " + kAA3[a2] + Num(freq, 8, 0) +
                   Num(static_cast<double>(AACount[a1]) + AACount[a2], 9, 0) + ThreeNumbers(v) + kCrLf;
            // Pairs with a frequency of 0 are kept as well; their weight of 0 takes them out of
            // both sums.
            rowD.push_back(v);
            rowW.push_back(freq);
            W += freq;
            for (int t = 0; t < 3; ++t) sumWD[t] += freq * v[t];
        }
    out += Rule('=', 78);
    // Weights are frequencies: the variance divides by their sum less one.
    std::string means = Left("Weighted mean", 24), vars = Left("Weighted variance", 24);
    for (int t = 0; t < 3; ++t) {
        // With no substitutions the mean would divide by 0. A single one has a mean but no
        // variance, as W - 1 is then 0.
        if (W <= 0) {
            means += Right("n/a", 9);
            vars += Right("n/a", 9);
            continue;
        }
        const double m = sumWD[t] / W;
        // Distance 10 seen three times and 20 seen once have the mean 12.5, the squared sum 3 *
        // 6.25 + 56.25 = 75 and the variance 75 / 3 = 25.
        for (std::size_t r = 0; r < rowD.size(); ++r) sumWDD[t] += rowW[r] * (rowD[r][t] - m) * (rowD[r][t] - m);
        means += Num(m, 9, 2);
        vars += W > 1 ? Num(sumWDD[t] / (W - 1), 9, 2) : Right("n/a", 9);
    }
    out += means + kCrLf + vars + kCrLf + kCrLf + "Total number of nonsynonymous codon substitutions: " +
           std::to_string(nTotalNS) + kCrLf;
    // Sets the indicator back to its start once the report is complete.
    Advance(progress, 0);
    return out;
}

// ---- by difference pattern ---------------------------------------------

namespace {

struct PatternCounts {
    // G and M keep the single distances instead of running sums, so that means and variances can
    // be taken per pair and again over the pooled lists. The number of nonsynonymous differences
    // of a pattern is the length of its G list.
    std::int64_t identical = 0;
    std::array<std::int64_t, 7> syn{};
    std::array<std::vector<double>, 7> G, M;  // per pattern, the nonsynonymous differences
};

std::string PatternTable(bool bSyn, const std::array<std::int64_t, 7>& counts, std::int64_t nIdentical,
                         const PatternCounts* ns) {
    // The proportions are relative to the sum of this table alone: identical codons are not part
    // of it, and synonymous and nonsynonymous proportions each have their own total.
    double sum = 0;
    for (std::int64_t c : counts) sum += static_cast<double>(c);
    const auto prop = [&](int k) { return sum > 0 ? static_cast<double>(counts[k]) / sum : 0.0; };
    std::string t;
    // The synonymous branch has no distances to show and does not touch ns, which is why
    // PatternTables may pass a null pointer there. The nonsynonymous branch requires it.
    if (bSyn) {
        t += Rule('=', 79) + "Syn. or Nonsyn.  Differ at    Freq.  Prop.     Mean G  Mean M     Var G   Var M" +
             kCrLf + Rule('=', 79) + kCrLf + "Identical" + Num(static_cast<double>(nIdentical), 26, 0) + kCrLf +
             kCrLf;
        for (int k = 0; k < 7; ++k)
            t += (k == 0 ? "Synonymous" + Right(kDiffID[0], 16) : Right(kDiffID[k], 26)) +
                 Num(static_cast<double>(counts[k]), 9, 0) + Num(prop(k), 7, 3) + kCrLf;
    } else {
        for (int k = 0; k < 7; ++k) {
            const int n = static_cast<int>(counts[k]);
            t += (k == 0 ? std::string("Nonsynonymous") : std::string(13, ' ')) + Right(kDiffID[k], 13) +
                 Num(n, 9, 0) + Num(prop(k), 7, 3);
            // A mean needs one value and a variance two. Rows with fewer values end early, leaving
            // those columns blank instead of showing a misleading 0.
            if (n >= 1)
                t += Num(stats::SimpleMean(ns->G[k], n), 10, 2) + Num(stats::SimpleMean(ns->M[k], n), 10, 2);
            if (n >= 2)
                t += Num(stats::SampleVariance(ns->G[k], n).value_or(0), 10, 2) +
                     Num(stats::SampleVariance(ns->M[k], n).value_or(0), 10, 2);
            t += kCrLf;
        }
    }
    return t + "Sum" + Num(sum, 32, 0) + kCrLf + Rule('=', 84);
}

std::string PatternTables(const PatternCounts& c) {
    std::array<std::int64_t, 7> ns{};
    // The counts are derived from the lists, so they cannot disagree with the number of values
    // averaged in the table.
    for (int k = 0; k < 7; ++k) ns[k] = static_cast<std::int64_t>(c.G[k].size());
    return PatternTable(true, c.syn, c.identical, nullptr) + PatternTable(false, ns, 0, &c);
}

}  // namespace

std::string CodDiffPatternReport(const CodDiffData& data, const std::vector<SeqPair>& pairs, ProgressSink* progress) {
    const sequence::SeqBuffer& b = data.seq;
    CAADis dis;
    // The distance cache below reads the kept matrices, so they must be built first.
    dis.InitializeAllCompDistMat();
    const std::int32_t nCodon = b.lSeqLen / 3;
    std::string out = "Summary output from pairwise comparisons for sequences in file: " + data.seqFile + kCrLf +
                      kCrLf + "The meaning of the DiffID column:" + kCrLf + "1 - different site; 0 = identical site." +
                      kCrLf + kCrLf + Rule('=', 64);
    PatternCounts pooled;
    CodonIndices codes(b, nCodon);
    const auto& aa = sequence::tGenCode().AAByCodon;
    PairDissimilarities diss(dis);
    StartProgress(progress, pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        Advance(progress, k + 1);
        const SeqPair& p = pairs[k];
        out += PairHeading(b, p);
        PatternCounts c;
        const std::string &s1 = SeqOf(b, p.first), &s2 = SeqOf(b, p.second);
        const std::vector<std::int8_t>&x1 = codes.of(p.first), &x2 = codes.of(p.second);
        for (std::int32_t j = 0; j < nCodon; ++j) {
            // The comparison is by text and comes before the test for unresolved codons, so two
            // equal codons count as identical whatever they contain, gap codons included.
            if (SameCodon(s1, s2, j)) {
                ++c.identical;
                continue;
            }
            const int i1 = x1[static_cast<std::size_t>(j)], i2 = x2[static_cast<std::size_t>(j)];
            if (i1 < 0 || i2 < 0) continue;  // unresolved or gap codons
            const char a1 = aa[static_cast<std::size_t>(i1)], a2 = aa[static_cast<std::size_t>(i2)];
            // Differences that involve a stop codon are dropped here altogether, unlike in the
            // codon-by-codon report, which prints them.
            if (a1 == '*' || a2 == '*') continue;
            // The index lies in 0..6 only for codons that differ; equal texts have already left
            // the loop above.
            const int pattern = PatternOfCodons(i1, i2);
            if (a1 == a2) {
                ++c.syn[pattern];
                continue;
            }
            // G and M always receive one value each for the same codon, so the two lists of a
            // pattern stay equally long.
            const PairDiss& v = diss.of(a1, a2);
            c.G[pattern].push_back(v.G);
            c.M[pattern].push_back(v.M);
        }
        pooled.identical += c.identical;
        for (int t = 0; t < 7; ++t) {
            pooled.syn[t] += c.syn[t];
            // The single distances are pooled, not the means of the pairs. A pair with many
            // differences thus weighs more, and the pooled variance also includes the spread
            // between pairs.
            pooled.G[t].insert(pooled.G[t].end(), c.G[t].begin(), c.G[t].end());
            pooled.M[t].insert(pooled.M[t].end(), c.M[t].begin(), c.M[t].end());
        }
        out += PatternTables(c);
    }
    out += kCrLf + "Output for pooled sequences:" + kCrLf + kCrLf + PatternTables(pooled);
    Advance(progress, 0);
    return out;
}

// ---- matrices ----------------------------------------------------------

std::array<std::int32_t, 6> CountCodonDiffClasses(const std::string& s1, const std::string& s2, std::int32_t nCodon) {
    // Entries 0 to 2 are synonymous and 3 to 5 nonsynonymous, each by one, two or three differing
    // positions. CodDiffMatReport relies on this order for its headings.
    std::array<std::int32_t, 6> counts{};
    for (std::int32_t j = 0; j < nCodon; ++j) {
        const std::string x = CodonAt(s1, j), y = CodonAt(s2, j);
        if (x == y) continue;
        const char a1 = sequence::TranslateCodon(x), a2 = sequence::TranslateCodon(y);
        if (Unresolved(a1) || Unresolved(a2) || a1 == '*' || a2 == '*') continue;
        // Keeping just the "1" characters makes the length the number of differing positions. For
        // "110" it is 2, so a nonsynonymous codon of that pattern goes to entry 3 + 1 = 4.
        const std::size_t differing = KeepCharsInSet(sequence::GetCodonDiffPattern(x, y), "1").size();
        const std::size_t positions = differing == 1 ? 0 : differing == 2 ? 1 : 2;
        ++counts[(a1 == a2 ? 0 : 3) + positions];
    }
    return counts;
}

std::vector<std::string> OneStepEntries(const std::string& s1, const std::string& s2, std::int32_t nCodon) {
    std::vector<std::string> entries;
    for (std::int32_t j = 0; j < nCodon; ++j) {
        const std::string c1 = CodonAt(s1, j), c2 = CodonAt(s2, j);
        if (c1 == c2) continue;
        const char a1 = sequence::TranslateCodon(c1), a2 = sequence::TranslateCodon(c2);
        // Synonymous changes are left out together with stops, gaps and unresolved codons, so what
        // remains is a pair of different amino acids.
        if (a1 == a2 || Unresolved(a1) || Unresolved(a2) || a1 == '*' || a2 == '*') continue;
        const std::string pattern = sequence::GetCodonDiffPattern(c1, c2);
        // An entry is nine characters, two codons and their pattern, such as "AAAAAC001".
        // CodPairDiff1NS cuts it at these fixed places, so the layout must change in both or in
        // neither.
        if (KeepCharsInSet(pattern, "1") == "1") entries.push_back(c1 + c2 + pattern);
    }
    return entries;
}

std::string CodDiffMatReport(const CodDiffData& data, const std::vector<SeqPair>& pairs, ProgressSink* progress) {
    const sequence::SeqBuffer& b = data.seq;
    const std::int32_t n = b.lNumSeq, nCodon = b.lSeqLen / 3;
    std::array<numeric::Matrix, 6> mats;
    for (auto& m : mats) m = numeric::Matrix(static_cast<std::size_t>(n), static_cast<std::size_t>(n));
    StartProgress(progress, pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        Advance(progress, k + 1);
        const SeqPair& p = pairs[k];
        const auto counts = CountCodonDiffClasses(SeqOf(b, p.first), SeqOf(b, p.second), nCodon);
        // The second sequence gives the row and the first the column: pair (0, 2) goes to row 2,
        // column 0. Pairs with the smaller index first therefore fill the lower triangle.
        for (int m = 0; m < 6; ++m)
            mats[m](static_cast<std::size_t>(p.second), static_cast<std::size_t>(p.first)) = counts[m];
    }
    static const std::array<const char*, 6> headings = {
        "Synonymous and differing at one codon position:",     "Synonymous and differing at two codon position:",
        "Synonymous and differing at three codon position:",   "Nonsynonymous and differing at one codon position:",
        "Nonsynonymous and differing at two codon position:",  "Nonsynonymous and differing at three codon position:"};
    std::string out = "Summary output from pairwise comparisons for sequences in file: " + data.seqFile + kCrLf +
                      kCrLf + "=========================Summary Output in Matrices=======================" +
                      kCrLf + kCrLf;
    // Matrix m, heading m and class m of CountCodonDiffClasses belong together, so a change of
    // order has to be made in all three.
    for (int m = 0; m < 6; ++m) out += headings[m] + kCrLf + FormatDistMatrix(mats[m], n, b.sSeqName, 0) + kCrLf;
    return out;
}

// ---- single-step nonsynonymous substitutions ----------------------------

void CheckOneStepIndex(int AADisG0M1MyD2) {
    if (AADisG0M1MyD2 < 0 || AADisG0M1MyD2 > 3)
        RaiseError(errnum::InvalidCall, "CodDiff1Step",
                   "The dissimilarity index must be 0 (Grantham's), 1 (Miyata's), 2 (Qel's) or 3 (structure-based).");
}

namespace {

std::unique_ptr<CAADis> IndexTable(int AADisG0M1MyD2) {
    // The test has to come before the cast below, since a value such as 256 would become 0 as an
    // unsigned byte and silently select Grantham's distance.
    CheckOneStepIndex(AADisG0M1MyD2);
    auto dis = std::make_unique<CAADis>();
    // The last argument is a property number, which Initialize ignores when a composite index is
    // asked for.
    dis->Initialize(true, static_cast<std::uint8_t>(AADisG0M1MyD2), 0);
    return dis;
}

// Bases are expected in RNA letters, with U and not T. Every other letter is taken as the opposite
// class.
bool Pyrimidine(char base) { return base == 'U' || base == 'C'; }

double MeanOf(const std::vector<double>& x) { return stats::SimpleMean(x, static_cast<int>(x.size())); }
// Where the variance has no value it is reported as 0.
double VarOf(const std::vector<double>& x) { return stats::SampleVariance(x, static_cast<int>(x.size())).value_or(0); }

}  // namespace

OneStepSummary CodPairDiff1NS(const std::vector<std::string>& NS1CodPair, std::int32_t PairCount, int AADisG0M1MyD2) {
    const auto dis = IndexTable(AADisG0M1MyD2);
    OneStepSummary s;
    for (std::int32_t i = 0; i < PairCount; ++i) {
        // PairCount may be smaller than the list, in which case the rest is ignored; a larger
        // count makes at() throw.
        const std::string& e = NS1CodPair.at(static_cast<std::size_t>(i));
        const std::string c1 = e.substr(0, 3), c2 = e.substr(3, 3), pattern = e.substr(6, 3);
        const char a1 = sequence::TranslateCodon(c1), a2 = sequence::TranslateCodon(c2);
        // The entries are tested again because this function can be called with a list that
        // OneStepEntries did not make.
        if (a1 == a2 || Unresolved(a1) || Unresolved(a2) || a1 == '*' || a2 == '*') continue;
        // Patterns with more than one differing position give -1 and are skipped, since they have
        // no single position to be filed under.
        const int pos = pattern == "100" ? 0 : pattern == "010" ? 1 : pattern == "001" ? 2 : -1;
        if (pos < 0) continue;
        // Both bases pyrimidines, or both not, is a transition, class 0; a mixed pair is a
        // transversion, class 1. A to G compares false with false and gives 0, while A to C gives
        // 1.
        const int cls = Pyrimidine(c1[static_cast<std::size_t>(pos)]) == Pyrimidine(c2[static_cast<std::size_t>(pos)]) ? 0 : 1;
        s.G123sv[pos][cls].push_back(dis->GetDist(a1, a2));
        s.CP123sv[pos][cls].push_back(e);
        ++s.N123sv[pos][cls];
    }
    // The six cells are combined in two directions: over both classes for each codon position, and
    // over the three positions for each class. The lists themselves are joined so that variances
    // come from single values.
    for (int k = 0; k < 3; ++k) {
        s.N123[k] = s.N123sv[k][0] + s.N123sv[k][1];
        s.G123[k] = s.G123sv[k][0];
        s.G123[k].insert(s.G123[k].end(), s.G123sv[k][1].begin(), s.G123sv[k][1].end());
        for (int c = 0; c < 2; ++c) {
            s.Gsv[c].insert(s.Gsv[c].end(), s.G123sv[k][c].begin(), s.G123sv[k][c].end());
            s.MeanG123sv[k][c] = MeanOf(s.G123sv[k][c]);
            s.VarG123sv[k][c] = VarOf(s.G123sv[k][c]);
        }
        s.MeanG123[k] = MeanOf(s.G123[k]);
        s.VarG123[k] = VarOf(s.G123[k]);
    }
    for (int c = 0; c < 2; ++c) {
        // Summed after the loop above, when the counts of all three positions are final.
        s.Nsv[c] = s.N123sv[0][c] + s.N123sv[1][c] + s.N123sv[2][c];
        s.MeanGsv[c] = MeanOf(s.Gsv[c]);
        s.VarGsv[c] = VarOf(s.Gsv[c]);
    }
    s.NAll = s.Nsv[0] + s.Nsv[1];
    // Different amino acids have a distance above 0 in all four tables, so a class that holds any
    // substitution has a non-zero mean. The mean thus tells whether the class takes part.
    if (s.MeanGsv[0] != 0 && s.MeanGsv[1] != 0) {
        // Class means are weighted by their counts: 6 transitions with mean 50 and 2 transversions
        // with mean 90 give (300 + 180) / 8 = 60.
        s.MeanGAll = (s.Nsv[0] * s.MeanGsv[0] + s.Nsv[1] * s.MeanGsv[1]) / (s.Nsv[0] + s.Nsv[1]);
        // The overall variance is taken from the joined values, because averaging the two class
        // variances would miss the distance between the class means.
        std::vector<double> all = s.Gsv[0];
        all.insert(all.end(), s.Gsv[1].begin(), s.Gsv[1].end());
        s.VarGAll = VarOf(all);
    } else if (s.MeanGsv[0] != 0) {
        // With one class present, its figures are the overall ones.
        s.MeanGAll = s.MeanGsv[0];
        s.VarGAll = s.VarGsv[0];
    } else if (s.MeanGsv[1] != 0) {
        s.MeanGAll = s.MeanGsv[1];
        s.VarGAll = s.VarGsv[1];
    }
    return s;
}

namespace {

std::string OneStepTable(const OneStepSummary& s) {
    // Held as a double so that the proportions below are not cut to whole numbers by integer
    // division.
    const double all = s.NAll;
    std::string t = kCrLf + "                ---Codon Position----" + kCrLf +
                    "s/v             1         2         3     Subtotal     Prop" + kCrLf + Rule('=', 71);
    for (int c = 0; c < 2; ++c) {
        t += (c == 0 ? " s" : " v") + Num(s.N123sv[0][c], 17, 0) + Num(s.N123sv[1][c], 10, 0) +
             Num(s.N123sv[2][c], 10, 0) + Num(s.Nsv[c], 10, 0);
        if (s.NAll >= 1) t += Num(s.Nsv[c] / all, 10, 3);
        t += kCrLf + "Mean D" + Num(s.MeanG123sv[0][c], 13, 2) + Num(s.MeanG123sv[1][c], 10, 2) +
             Num(s.MeanG123sv[2][c], 10, 2) + Num(s.MeanGsv[c], 10, 2) + kCrLf + "Var D" +
             Num(s.VarG123sv[0][c], 14, 2) + Num(s.VarG123sv[1][c], 10, 2) + Num(s.VarG123sv[2][c], 10, 2) +
             Num(s.VarGsv[c], 10, 2) + kCrLf;
        if (c == 0) t += kCrLf;
    }
    t += Rule('=', 71) + "Sum" + Num(s.N123[0], 16, 0) + Num(s.N123[1], 10, 0) + Num(s.N123[2], 10, 0) +
         Num(s.NAll, 10, 0) + kCrLf + "Prop";
    // Without substitutions the proportions would divide by 0, so the line then ends after its
    // label.
    if (s.NAll > 0)
        t += Num(s.N123[0] / all, 15, 3) + Num(s.N123[1] / all, 10, 3) + Num(s.N123[2] / all, 10, 3) +
             Num((s.Nsv[0] + s.Nsv[1]) / all, 11, 1);
    t += kCrLf + "Mean D" + Num(s.MeanG123[0], 13, 2) + Num(s.MeanG123[1], 10, 2) + Num(s.MeanG123[2], 10, 2) +
         kCrLf + "Var D" + Num(s.VarG123[0], 14, 2) + Num(s.VarG123[1], 10, 2) + Num(s.VarG123[2], 10, 2) + kCrLf;
    return t;
}

// The dissimilarities of every single-step nonsynonymous pair of sense codons
// of tGenCode, ascending and distinct.
std::vector<double> PossibleOneStepD(const CAADis& dis) {
    const auto& codons = sequence::tGenCode().SortedCodon;
    std::vector<double> d;
    // Taking b > a visits each unordered pair of the 64 codons once, 64 * 63 / 2 = 2016 in all.
    for (int a = 0; a < 63; ++a)
        for (int b = a + 1; b < 64; ++b) {
            const char x = sequence::TranslateCodon(codons[a]), y = sequence::TranslateCodon(codons[b]);
            if (x == '*' || y == '*' || x == y) continue;
            if (KeepCharsInSet(sequence::GetCodonDiffPattern(codons[a], codons[b]), "1") != "1") continue;
            const double D = dis.GetDist(x, y);
            if (D == 0)
                RaiseError(errnum::UserDefined, "All1Step",
                           std::string("The dissimilarity index gives 0 between the amino acids ") + x + " and " + y +
                               ", which every index keeps apart.");
            d.push_back(D);
        }
    std::sort(d.begin(), d.end());
    // unique removes only neighbours, so the sort has to come first. Different amino-acid pairs at
    // the same distance, or one pair reached by several codon changes, end up as one value.
    d.erase(std::unique(d.begin(), d.end()), d.end());
    return d;
}

// Each label is padded to eight characters to stand over the distance column, which is printed
// eight wide. The default serves index 3, the only other value that passes CheckOneStepIndex.
const char* OneStepLabel(int code) {
    switch (code) {
        case 0: return "Grantham";
        case 1: return "  Miyata";
        case 2: return "    My D";
        default: return "  Struct";
    }
}

}  // namespace

OneStepReport CodDiff1StepReport(const CodDiffData& data, const std::vector<SeqPair>& pairs, int AADisG0M1MyD2,
                                 ProgressSink* progress) {
    const sequence::SeqBuffer& b = data.seq;
    // Raises an error for an unknown index before any sequence is read.
    const auto dis = IndexTable(AADisG0M1MyD2);
    const std::int32_t nCodon = b.lSeqLen / 3;
    OneStepReport r;
    r.text = "Summary output from pairwise comparisons for sequences in file: " + kCrLf + data.seqFile + kCrLf +
             "Only codon pairs differring by one codon site are included." + kCrLf + Rule('=', 64);
    std::vector<std::string> pooled;
    StartProgress(progress, pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        Advance(progress, k + 1);
        const SeqPair& p = pairs[k];
        // The entries of a pair are summarised at once and also kept, because the pooled table is
        // computed from the entries and not from the summaries of the pairs.
        const std::vector<std::string> entries = OneStepEntries(SeqOf(b, p.first), SeqOf(b, p.second), nCodon);
        r.text += PairHeading(b, p) +
                  OneStepTable(CodPairDiff1NS(entries, static_cast<std::int32_t>(entries.size()), AADisG0M1MyD2));
        pooled.insert(pooled.end(), entries.begin(), entries.end());
    }
    const OneStepSummary all = CodPairDiff1NS(pooled, static_cast<std::int32_t>(pooled.size()), AADisG0M1MyD2);
    r.text += kCrLf + "Output for pooled sequences:" + kCrLf + kCrLf + OneStepTable(all);
    // Observed values come from the same table as the possible ones, so equal
    // doubles are the same amino-acid distance.
    r.possibleD = PossibleOneStepD(*dis);
    r.text += kCrLf + "Part II:" + kCrLf + Rule('=', 37) + OneStepLabel(AADisG0M1MyD2) + "   Frequency  Proportion" +
              kCrLf;
    // Distances that were possible but never observed are listed too, with frequency 0, so the
    // report shows the whole range open to single steps.
    for (double D : r.possibleD) {
        std::int32_t count = 0;
        // Transitions and transversions are counted together by exact equality. If 3 of 12
        // substitutions have this distance, the proportion is 0.25.
        for (const auto& cls : all.Gsv) count += static_cast<std::int32_t>(std::count(cls.begin(), cls.end(), D));
        const double proportion = all.NAll > 0 ? static_cast<double>(count) / all.NAll : 0.0;
        // Added in the order of possibleD, so entry i of one list belongs to entry i of the other.
        r.proportion.push_back(proportion);
        r.text += Num(D, 8, 2) + Num(count, 12, 0) + Num(proportion, 12, 4) + kCrLf;
    }
    Advance(progress, 0);
    return r;
}

// ---- Li (1993) ---------------------------------------------------------

Li93PairReport CodDiffLi93(const sequence::SeqBuffer& seq, const std::vector<SeqPair>& pairs,
                           const std::vector<std::string>& labels, std::int32_t width, std::int32_t step,
                           ProgressSink* progress) {
    // The Li (1993) routines are given sequence numbers that start at 1, hence the added 1; the
    // pairs themselves start at 0.
    std::vector<std::int32_t> ind1, ind2;
    for (const SeqPair& p : pairs) {
        ind1.push_back(p.first + 1);
        ind2.push_back(p.second + 1);
    }
    const auto nPair = static_cast<std::int32_t>(pairs.size());
    const std::int32_t code = sequence::tGenCode().lTransTableID;
    Li93PairReport r;
    // A width of 0 asks for one estimate per pair over the whole alignment. This branch fills Ks
    // and Ka and leaves x, series and legends empty; the windowed branch does the reverse.
    if (width == 0) {
        // The call is handed a copy, so seq is left untouched whatever is done to that buffer.
        std::vector<std::string> bytes = seq.sSeq;
        bool undefined = false;
        ReportLi93Detail(bytes, seq.sSeqName, seq.lNumSeq, seq.lSeqLen, code, r.text, ind1, ind2, nPair, r.Ks, r.Ka,
                         undefined, progress);
        return r;
    }
    // Computed from the same length, width and step that are passed to the windowed report, so
    // window w here is column w of ks and ka.
    const Li93Windows windows = GetLi93Windows(seq.lSeqLen, width, step);
    numeric::Matrix ks, ka;
    ReportLi93Window(seq.sSeq, seq.lNumSeq, seq.lSeqLen, code, r.text, ind1, ind2, nPair, ks, ka, width, step);
    // The mid-points of the report's own windows, so that the last window,
    // moved to the end of the alignment, is plotted where it lies.
    r.x.assign(windows.mid.begin(), windows.mid.end());
    for (std::int32_t p = 0; p < nPair; ++p) {
        // Each pair adds two series, Ks and then Ka, so pair p owns series 2 * p and 2 * p + 1.
        std::vector<double> sk, sa;
        for (std::size_t w = 0; w < windows.mid.size(); ++w) {
            sk.push_back(ks(static_cast<std::size_t>(p), w));
            sa.push_back(ka(static_cast<std::size_t>(p), w));
        }
        r.series.push_back(std::move(sk));
        r.series.push_back(std::move(sa));
        // labels must have an entry for each pair, in the same order; at() throws if the list is
        // shorter. The legends are added in the order of the series they name.
        const std::string& label = labels.at(static_cast<std::size_t>(p));
        r.legends.push_back("Ks" + label);
        r.legends.push_back("Ka" + label);
    }
    return r;
}

}  // namespace korvi::analysis::substpattern

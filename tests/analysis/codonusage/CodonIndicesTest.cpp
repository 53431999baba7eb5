// Reference weights, RSCU, CAI and CAAI on small worked cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/codonusage/CodSeqUtil.h"
#include "foundation/Host.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::codonusage {
namespace {

using sequence::CodonTexts;

int Index(const std::string& codon) {
    const auto& texts = CodonTexts();
    std::string u = codon;
    std::replace(u.begin(), u.end(), 'T', 'U');
    return static_cast<int>(std::find(texts.begin(), texts.end(), u) - texts.begin());
}

const sequence::GenCodeTable& Standard() {
    static const sequence::GenCodeTable code = [] {
        sequence::GenCodeTable c;
        std::string name;
        sequence::GetGenCode(1, c, name);
        return c;
    }();
    return code;
}

// A record laid out as the EMBOSS tables are: amino acids in letter order,
// stop codons last, codons in T; every count 0 unless given.
struct Record {
    CodonNames codons{};
    CodonLetters letters{};
    std::array<double, 64> counts{};
};

Record EmbossLike(const std::array<char, 64>& AAByCodon, const std::map<std::string, double>& counts = {}) {
    std::vector<std::pair<char, std::string>> rows;
    for (std::size_t x = 0; x < 64; ++x) {
        std::string t = CodonTexts()[x];
        std::replace(t.begin(), t.end(), 'U', 'T');
        rows.emplace_back(AAByCodon[x] == '*' ? '~' : AAByCodon[x], t);
    }
    std::sort(rows.begin(), rows.end());
    Record r;
    for (std::size_t i = 0; i < 64; ++i) {
        r.letters[i] = rows[i].first == '~' ? '*' : rows[i].first;
        r.codons[i] = rows[i].second;
        const auto c = counts.find(r.codons[i]);
        if (c != counts.end()) r.counts[i] = c->second;
    }
    return r;
}

struct Weights {
    CodonValues w{}, w2{};
};

Weights WeightsOf(Record r) {
    Weights out;
    ComputeRefWeights(r.codons, r.counts, r.letters, out.w, out.w2);
    return out;
}

TEST(ComputeRefWeights, SixCodonFamilySplitsByFirstBase) {
    const Weights s = WeightsOf(EmbossLike(
        Standard().AAByCodon, {{"CTA", 1}, {"CTC", 3}, {"CTG", 7}, {"CTT", 3}, {"TTA", 0}, {"TTG", 1}}));
    const std::vector<std::pair<std::string, double>> expected{{"CTA", 0.25}, {"CTC", 0.5}, {"CTG", 1},
                                                               {"CTT", 0.5},  {"TTA", 0.5}, {"TTG", 1}};
    for (const auto& [codon, w] : expected) {
        EXPECT_NEAR(s.w[Index(codon)], w, 1e-12) << codon;
        EXPECT_NEAR(s.w2[Index(codon)], 0.081704, 5e-7) << codon;
    }
    // Single-codon amino acids and stops weigh nothing; an unseen family is
    // even (pseudocount only).
    for (const char* codon : {"ATG", "TGG", "TAA", "TAG", "TGA"}) {
        EXPECT_EQ(s.w[Index(codon)], 0) << codon;
        EXPECT_EQ(s.w2[Index(codon)], 0) << codon;
    }
    EXPECT_EQ(s.w[Index("GCA")], 1);
    EXPECT_NEAR(s.w2[Index("GCA")], 0, 1e-12);
}

TEST(ComputeRefWeights, PseudocountAndOddFamilies) {
    // A count of 0 beside a largest count of 9 gets 0.1, never 0.
    EXPECT_NEAR(WeightsOf(EmbossLike(Standard().AAByCodon, {{"GCA", 9}})).w[Index("GCC")], 0.1, 1e-12);
    // A family of five (a code that gives Leu a fifth codon) splits 4 + 1:
    // the lone codon is the best of its part, its evenness undefined.
    std::array<char, 64> five = Standard().AAByCodon;
    five[static_cast<std::size_t>(Index("TTA"))] = 'F';  // Leu keeps CTN and TTG
    const Weights s = WeightsOf(EmbossLike(five, {{"TTG", 5}, {"CTG", 3}}));
    EXPECT_EQ(s.w[Index("TTG")], 1);
    EXPECT_EQ(s.w2[Index("TTG")], 0);
    EXPECT_NEAR(s.w[Index("CTA")], 0.25, 1e-12);
    // The three-codon Phe family (TTC, TTT, TTA) uses log2 3.
    EXPECT_NEAR(s.w2[Index("TTC")], 0, 1e-9);
}

TEST(ComputeRefWeights, RecordsThatAreNotTheCodonsAreRefused) {
    Record mixed = EmbossLike(Standard().AAByCodon);
    mixed.codons[0] = "GCA";
    mixed.codons[1] = "GCC";
    mixed.codons[3] = "GCU";
    Weights out;
    EXPECT_REFUSAL(ComputeRefWeights(mixed.codons, mixed.counts, mixed.letters, out.w, out.w2), 9);
    Record twice = EmbossLike(Standard().AAByCodon);
    twice.codons[1] = twice.codons[0];
    EXPECT_REFUSAL(ComputeRefWeights(twice.codons, twice.counts, twice.letters, out.w, out.w2), 9);
}

TEST(ComputeAATotals, OrderWhetherStopsComeFirstOrLast) {
    Record last = EmbossLike(Standard().AAByCodon, {{"GCA", 2}, {"GCG", 3}, {"TAC", 7}, {"TAA", 100}});
    const auto totalsLast = ComputeAATotals(last.letters, last.counts);
    EXPECT_EQ(totalsLast[0], 5);
    EXPECT_EQ(totalsLast[19], 7);
    // Stops moved to the front, as the tRNA tables have them.
    Record first;
    std::size_t k = 0;
    for (std::size_t i = 61; i < 64; ++i, ++k) {
        first.codons[k] = last.codons[i];
        first.letters[k] = '*';
        first.counts[k] = last.counts[i];
    }
    for (std::size_t i = 0; i < 61; ++i, ++k) {
        first.codons[k] = last.codons[i];
        first.letters[k] = last.letters[i];
        first.counts[k] = last.counts[i];
    }
    EXPECT_EQ(ComputeAATotals(first.letters, first.counts), totalsLast);
    // A 21st amino acid is refused.
    Record many = last;
    many.letters[61] = 'Z';
    many.letters[62] = 'Z';
    many.letters[63] = 'Z';
    EXPECT_REFUSAL(ComputeAATotals(many.letters, many.counts), 9);
}

// ---- RSCU -----------------------------------------------------------------------

std::map<std::string, double> RSCUOf(const std::map<std::string, double>& counts) {
    CodonNames names = CodonTexts();
    CodonLetters letters{};
    std::copy(Standard().AAByCodon.begin(), Standard().AAByCodon.end(), letters.begin());
    CodonValues x{}, RSCU{};
    for (const auto& [codon, n] : counts) x[static_cast<std::size_t>(Index(codon))] = n;
    std::string unused;
    ComputeRSCU(names, x, letters, RSCU, false, unused);
    std::map<std::string, double> out;
    for (std::size_t k = 0; k < 64; ++k) out[names[k]] = RSCU[k];
    return out;
}

TEST(ComputeRSCU, WorkedFamilies) {
    auto r = RSCUOf({{"GAA", 3}, {"GAG", 1}, {"GCA", 4}, {"AUG", 1}, {"UAA", 1}, {"CUG", 2}, {"UUA", 1},
                     {"AGC", 5}});
    EXPECT_DOUBLE_EQ(r["GAA"], 1.5);
    EXPECT_DOUBLE_EQ(r["GAG"], 0.5);
    EXPECT_DOUBLE_EQ(r["GCA"], 4);
    EXPECT_DOUBLE_EQ(r["GCC"], 0);
    EXPECT_DOUBLE_EQ(r["AUG"], 1);
    EXPECT_DOUBLE_EQ(r["UGG"], 0);
    EXPECT_DOUBLE_EQ(r["UAA"], 3);
    EXPECT_DOUBLE_EQ(r["UAG"], 0);
    // Six-codon families split 4 + 2, each half on its own count.
    EXPECT_DOUBLE_EQ(r["CUG"], 4);
    EXPECT_DOUBLE_EQ(r["UUA"], 2);
    EXPECT_DOUBLE_EQ(r["AGC"], 2);
    EXPECT_DOUBLE_EQ(r["UCA"], 0);  // the Ser quartet is empty
    EXPECT_DOUBLE_EQ(r["GAU"], 0);  // an unseen family
}

TEST(ComputeRSCU, TableStartsWithTheStops) {
    CodonNames names = CodonTexts();
    CodonLetters letters{};
    std::copy(Standard().AAByCodon.begin(), Standard().AAByCodon.end(), letters.begin());
    CodonValues x{}, RSCU{};
    x[static_cast<std::size_t>(Index("UAA"))] = 1;
    std::string out;
    ComputeRSCU(names, x, letters, RSCU, true, out);
    EXPECT_EQ(out.substr(0, 31 + 35), "Codon  AA   ObsFreq      RSCU\r\n=================================\r\n");
    EXPECT_NE(out.find("  UAA   *         1     3.000\r\n"), std::string::npos);
    EXPECT_LT(out.find("UAA"), out.find("GCA"));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 67);
}

TEST(ReportRSCU, WideTables) {
    const std::vector<std::string> seqs{"GAAGAAGAGAUGUAA", "GCAGCCuaaGCT", "GAA"};
    std::string out;
    ReportRSCU(seqs, {"seven77", "twelve_chars", "x"}, 3, Standard().AAByCodon, true, out);
    // A name of 12 makes every name field 13 wide; rows are 13 + 514 long.
    const std::size_t header = out.find("SeqName      ");
    ASSERT_NE(header, std::string::npos);
    EXPECT_NE(out.find("\r\nseven77      "), std::string::npos);
    EXPECT_NE(out.find("\r\nPooled       "), std::string::npos);
    const std::size_t row = out.find("seven77");
    EXPECT_EQ(out.find("\r\n", row) - row, 13u + 512u);
    // Lower case and T leave codons uncounted: only GCA and GCC of sequence 2.
    std::string one;
    ReportRSCU({"GCAGCCuaaGCT"}, {"seven77"}, 1, Standard().AAByCodon, true, one);
    EXPECT_EQ(one.substr(one.size() - 8 - 514), std::string(8 + 514, ' '));  // room of the Pooled row
    EXPECT_EQ(one.find("Pooled"), std::string::npos);
    const std::size_t counts = one.find("seven77 ");
    const std::string countRow = one.substr(counts, one.find("\r\n", counts) - counts);
    EXPECT_EQ(std::count(countRow.begin(), countRow.end(), '1'), 2);
}

// A name whose letters take two bytes each is as wide as its letters, but its
// row is longer in bytes: no row may run into the next one.
TEST(ReportRSCU, NamesOfTwoByteLettersKeepEveryRowWhole) {
    std::string out;
    ReportRSCU({"GAAGAG", "GCAGCC"}, {"M\xC3\xBCller", "b"}, 2, Standard().AAByCodon, true, out);
    for (const std::string row : {"\r\nM\xC3\xBCller  ", "\r\nb       ", "\r\nPooled  "}) {
        std::size_t at = out.find(row), seen = 0;
        for (; at != std::string::npos; at = out.find(row, at + 1), ++seen)
            EXPECT_EQ(out.find("\r\n", at + 2) - at - 2, row.size() - 2 + 512) << row;
        EXPECT_EQ(seen, 2u) << row;  // once in the count table, once in the RSCU table
    }
}

// ---- CAI ------------------------------------------------------------------------

CodonValues WeightsFor(const std::map<std::string, double>& w) {
    CodonValues out{};
    for (const auto& [codon, v] : w) out[static_cast<std::size_t>(Index(codon))] = v;
    return out;
}

class CAIReports : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = sequence::tGenCode();
        sequence::tGenCode() = Standard();
    }
    void TearDown() override { sequence::tGenCode() = saved_; }
    test::ScriptedHost ui;
    test::UseHost use{ui};

private:
    sequence::GenCodeTable saved_;
};

TEST_F(CAIReports, FourthRootOfAHalf) {
    const CodonValues w = WeightsFor({{"GAA", 1}, {"GAG", 0.5}});
    std::vector<double> CAI;
    std::string out;
    ReportCAI({"AUGGAAGAAGAAGAG"}, {"g"}, 1, w, true, out, CAI, host().progress());
    EXPECT_NEAR(CAI[0], std::pow(0.5, 0.25), 1e-12);
    EXPECT_NE(out.find("CAI = 0.8409\r\n\r\nCAI2 = 0.8750\r\n\r\n\r\n"), std::string::npos);
    EXPECT_NE(out.find("Output for sequence: g\r\nCodon  AA   ObsFreq         w\r\n"), std::string::npos);
    EXPECT_NE(out.find("  GAG   E         1     0.500\r\n"), std::string::npos);
    EXPECT_NE(out.find("Mean          0.84090   0.87500\r\nSTD           0.00000   0.00000\r\n"), std::string::npos);
    // Without details one line, then the summary lines.
    std::string brief;
    ReportCAI({"AUGGAAGAAGAAGAG"}, {"g"}, 1, w, false, brief, CAI, host().progress());
    EXPECT_EQ(brief.substr(0, 14), "CAI = 0.8409\r\n");
    EXPECT_EQ(brief.find("Output"), std::string::npos);
}

TEST_F(CAIReports, ZeroWeightsStopsAndInsufficientSequences) {
    // GAG has w 0: out of CAI, in CAI2 with 0; the stop (w 0) counts in CAI2.
    const CodonValues w = WeightsFor({{"GAA", 1}, {"GCA", 0.5}});
    std::vector<double> CAI;
    std::string out;
    ReportCAI({"GAAGAGUAA", "AUGUGGAUG", "GCAGCA"}, {"a", "metTrp", "c"}, 3, w, false, out, CAI,
              host().progress());
    EXPECT_NEAR(CAI[0], 1, 1e-12);
    EXPECT_EQ(CAI[1], 0);
    EXPECT_NEAR(CAI[2], 0.5, 1e-12);
    EXPECT_NE(out.find("a              9   1.00000   0.33333\r\n"), std::string::npos);
    EXPECT_NE(out.find("metTrp         9   0.00000   0.00000\r\n"), std::string::npos);
    // The mean keeps the zero of the listed sequence.
    EXPECT_NE(out.find("Mean               0.50000   0.27778\r\n"), std::string::npos);
    EXPECT_NE(out.find("computing CAI:\r\nmetTrp\r\n"), std::string::npos);
    // Weighted by w2: a sequence whose families all have w2 0 is listed too.
    CodonValues w2 = WeightsFor({{"GCA", 1}});
    std::string by;
    ReportCAIBySeq({"GAAGAG", "GCAGCC"}, {"even", "c"}, 2, w, w2, false, by, CAI, host().progress());
    EXPECT_EQ(CAI[0], 0);
    EXPECT_NEAR(CAI[1], 0.5, 1e-12);
    EXPECT_NE(by.find("SeqN    SeqLen       CAI\r\n" + std::string(24, '-')), std::string::npos);
    EXPECT_NE(by.find("computing CAI:\r\neven\r\n"), std::string::npos);
}

// ---- CAAI -----------------------------------------------------------------------

TEST(FamilyChiSquare, SignFollowsTheReference) {
    struct Case {
        double RefA, RefB, chi, S;
    };
    for (const Case c : {Case{100, 50, 10, 10}, Case{50, 100, -10, -10}, Case{70, 70, 0, 0}}) {
        double chi = 99, S = 0, N = 0;
        FamilyChiSquare(30, 10, c.RefA, c.RefB, chi, S, N);
        EXPECT_DOUBLE_EQ(chi, c.chi);
        EXPECT_DOUBLE_EQ(S, c.S);
        EXPECT_DOUBLE_EQ(N, 40);
    }
    double chi = 5, S = 1, N = 2;
    FamilyChiSquare(0, 0, 10, 1, chi, S, N);
    EXPECT_EQ(chi, 0);
    EXPECT_EQ(S, 1);
    EXPECT_EQ(N, 2);
}

struct CAAIInputs {
    CodonNames names = CodonTexts();
    CodonLetters letters{};
    CodonValues reference{};
    CAAIInputs() {
        std::copy(Standard().AAByCodon.begin(), Standard().AAByCodon.end(), letters.begin());
        for (std::size_t k = 0; k < 64; ++k) reference[k] = static_cast<double>(k + 1);
    }
};

TEST(ReportCAAI, ClassPairsAndRescaling) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    const CAAIInputs in;
    std::vector<double> CAAI;
    std::string out;
    // References rise with the codon index, so class B of a two-codon family
    // (the later codon) is favoured: GAG against GAA.
    ReportCAAI({"GAGGAGGAGGAA", "GAAGAAGAAGAG", "AUGUGGUAA"}, {"s1", "s2", "none"}, 3, in.names, in.letters,
               in.reference, true, out, CAAI, host().progress());
    EXPECT_NEAR(CAAI[0], 0.25, 1e-12);   // (3 - 1)^2 / 4 over 4 codons
    EXPECT_NEAR(CAAI[1], -0.25, 1e-12);  // the same turned round
    EXPECT_TRUE(std::isnan(CAAI[2]));   // no codon of any class pair
    // 21 class pairs under the standard code; Met, Trp and stops never enter.
    const std::size_t table2 = out.find("Family   Num1   Num2         Chi");
    const std::size_t end2 = out.find("=====", table2 + 40);
    EXPECT_EQ(std::count(out.begin() + static_cast<long>(table2), out.begin() + static_cast<long>(end2), '\n'), 23);
    const std::size_t table1 = out.find("Codon  RefAA RefCodFreq   ObsFreq");
    const std::string first = out.substr(table1, out.find("Table 2") - table1);
    EXPECT_EQ(first.find("AUG"), std::string::npos);
    EXPECT_EQ(first.find("UAA"), std::string::npos);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2 + 59 + 2);
    EXPECT_NE(out.find("CAAI =    n/a\r\n"), std::string::npos);
    EXPECT_NE(out.find("s1          12   0.25000    1.00000\r\n"), std::string::npos);
    EXPECT_NE(out.find("s2          12  -0.25000    0.00000\r\n"), std::string::npos);
    EXPECT_NE(out.find("none         9       n/a        n/a\r\n"), std::string::npos);
    EXPECT_NE(out.find("NewCAAI is CAAI rescaled to the 0-1 range."), std::string::npos);
    // All equal: no rescaling.
    std::string same;
    ReportCAAI({"GAG", "GAG"}, {"a", "b"}, 2, in.names, in.letters, in.reference, false, same, CAAI,
               host().progress());
    EXPECT_NE(same.find("a         3   1.00000        n/a\r\n"), std::string::npos);
    std::string one;
    ReportCAAI({"GAG"}, {"a"}, 1, in.names, in.letters, in.reference, false, one, CAAI, host().progress());
    EXPECT_EQ(one, "CAAI = 1.0000\r\n");
}

}  // namespace
}  // namespace korvi::analysis::codonusage

// Control texts of the simulation, the reading of evolver's mc.paml, and
// runs of Debian's evolver through the wrappers.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "SimTestSupport.h"
#include "analysis/simulation/EvolverCalls.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::simulation {
namespace {

// States from n upwards stay 0 because f is value-initialised, so one array type serves 4 bases,
// 20 amino acids and 64 codons.
StateFreq Equal(int n) {
    StateFreq f{};
    for (int i = 0; i < n; ++i) f[i] = 1.0 / n;
    return f;
}

// Text that ends in LF gives an empty last piece, so the count is then one more than the lines. An
// index here is the line number in the control file less one.
std::vector<std::string> Lines(const std::string& text) { return SplitAt(text, "\n"); }

TEST(EvolverControlText, NucleotideLinesAsWritten) {
    const std::string tree = "((1:0.1,2:0.2):0.05,3:0.3,(4:0.1,5:0.2):0.1);";
    // The base control text drops the semicolon at the end of the tree, whereas the codon and
    // amino-acid texts tested below keep it.
    const std::string text = BaseControlText(5, 300, 1, 1.2345, tree, BaseModel::TN93, 8, 0.5, 4, Equal(4), 4711);
    EXPECT_EQ(text, "0\n4711\n5 300 1\n1.2345\n((1:0.1,2:0.2):0.05,3:0.3,(4:0.1,5:0.2):0.1)\n5\n8\n0.5 4\n"
                    "0.25000 0.25000 0.25000 0.25000\n T    C    A    G\n");
    // T, C, A, G are the window's positions 3, 1, 0, 2.
    StateFreq f{};
    // Four different shares make a wrong order visible: T is f[3] = 0.4, C is f[1] = 0.2, A is
    // f[0] = 0.1 and G is f[2] = 0.3. With equal shares, as above, any order would pass.
    f[0] = 0.1, f[1] = 0.2, f[2] = 0.3, f[3] = 0.4;
    EXPECT_EQ(Lines(BaseControlText(5, 300, 1, -1, tree, BaseModel::K80, 2, 0, 0, f, 1))[8],
              "0.40000 0.20000 0.10000 0.30000");
}

TEST(EvolverControlText, CodonRowsInTCAGOrder) {
    StateFreq f{};
    // Each frequency spells its own index, so a printed value tells which codon it came from. With
    // A, C, G, T as 0 to 3, TCT is 3*16 + 1*4 + 3 = 55 and prints as 0.0055.
    for (int i = 0; i < 64; ++i) f[i] = i / 10000.0;
    const std::vector<std::string> lines =
        Lines(CodonControlText(4, 301 / 3, 1, 1.5, "((1:0.1,2:0.2):0.12,3:0.3,4:0.4);", 0.5, 8, f, 12));
    ASSERT_EQ(lines.size(), 26u);  // 25 lines and the LF after the last
    // The size line counts codons, not nucleotides: 301 / 3 is cut to 100 by integer division.
    EXPECT_EQ(lines[2], "4 100 1");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[5], "((1:0.1,2:0.2):0.12,3:0.3,4:0.4);");
    EXPECT_EQ(lines[7], "0.5");
    EXPECT_EQ(lines[8], "8");
    // TTT 63, TTC 61, TTA 60, TTG 62; then TCT 55 ...; GGG is 42.
    EXPECT_EQ(lines[9], " 0.00630000 0.00610000 0.00600000 0.00620000");
    EXPECT_EQ(lines[10].substr(0, 11), " 0.00550000");
    // A cell is 11 characters wide, a blank and ten for the number, so offset 33 skips three cells
    // and leaves the fourth, GGG. The 16 rows of four codons fill lines[9] to lines[24].
    EXPECT_EQ(lines[24].substr(33), " 0.00420000");
}

TEST(EvolverControlText, AminoAcidFrequencyLines) {
    const std::string text =
        AAControlText(4, 30, 2, 1.5, "((1:0.1,2:0.2):0.12,3:0.3,4:0.4);[x]", AAModel::Empirical, 0.5, 4, Equal(20), 9);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 14u);
    // Whatever follows the semicolon of the tree, here "[x]", must not reach the control text.
    EXPECT_EQ(lines[5], "((1:0.1,2:0.2):0.12,3:0.3,4:0.4);");
    EXPECT_EQ(lines[7], "0.50 4");
    EXPECT_EQ(lines[8], "2");
    std::string ten;
    // The twenty frequencies are split over two lines of ten, with four decimals each, against
    // five decimals for bases and eight for codons.
    for (int i = 0; i < 10; ++i) ten += " 0.0500";
    EXPECT_EQ(lines[10], ten);
    EXPECT_EQ(lines[11], ten);
    EXPECT_EQ(lines[13], " L K M F P S T W Y V");  // no LF after it
    EXPECT_NE(text.back(), '\n');
}

TEST(EvolverControlText, MatricesAreThePublishedFiles) {
    for (const auto m : {AAMatrix::Dayhoff, AAMatrix::WAG, AAMatrix::JTT, AAMatrix::mtmam}) {
        const std::string text = AAMatrixText(m);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        // The lower triangle first: 190 numbers, then 20 frequencies summing to 1.
        std::istringstream in(text);
        double value = 0, sum = 0;
        // 190 is 20 * 19 / 2, the entries below the diagonal. The assertion stops at the first
        // token that is no number, so a heading inside the matrix would fail here.
        for (int i = 0; i < 190; ++i) ASSERT_TRUE(in >> value);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(in >> value);
            sum += value;
        }
        EXPECT_NEAR(sum, 1, 2e-3);
    }
}

TEST(McPaml, ReadsCompleteOutputAndRefusesBrokenOnes) {
    const std::string good = "\n\n2 12 \n\nS1          ACGTACGTAC GT \nS2          TTTTACGTAC GA \n\n\n"
                             "2 12\n\nS1   AAAAAAAAAA AA\nS2   CCCCCCCCCC CC\n";
    std::vector<std::string> out;
    std::string why;
    ASSERT_TRUE(ReadMcPaml(good, 2, 12, 2, out, why)) << why;
    // The sets lie one after another in a flat list: sequence i of set s, both counted from 0, is
    // at s * 2 + i. The blanks between blocks of letters are gone.
    EXPECT_EQ(out, (std::vector<std::string>{"ACGTACGTACGT", "TTTTACGTACGA", "AAAAAAAAAAAA", "CCCCCCCCCCCC"}));
    // The last argument asks for RNA, which turns T into U and leaves the other letters alone.
    // This call also shows that a filled out is replaced, not appended to.
    ASSERT_TRUE(ReadMcPaml(good, 2, 12, 2, out, why, true)) << why;
    EXPECT_EQ(out, (std::vector<std::string>{"ACGUACGUACGU", "UUUUACGUACGA", "AAAAAAAAAAAA", "CCCCCCCCCCCC"}));

    // Every text is read as two sets of 2 sequences with 12 letters, and the reason must contain
    // the given words. The text with a third size line shows that surplus data after complete sets
    // is an error, not ignored.
    const struct {
        const char* text;
        const char* reason;
    } broken[] = {
        {"", "cut short after 0 of 2"},
        {"2 12\nS1 ACGTACGTACGT\nS2 ACGTACGTACGT\n", "cut short after 1 of 2"},
        {"2 12\nS1 ACGTACGTACGT\n", "cut short"},
        {"2 12\nS1 ACGTACGTACGT\nS3 ACGTACGTACGT\n", "sequence S2 of data set 1 is missing"},
        {"2 12\nS1 ACGTACGTACGT\nS2 ACGTACGTAC\n", "has 10 letters instead of 12"},
        {"3 12\nS1 ACGTACGTACGT\n", "size 3 x 12 instead of 2 x 12"},
        {"Error: stop codons\n", "does not begin with its size"},
        {"2 12\nS1 ACGTACGTACGT\nS2 ACGTACGTACGT\n2 12\nS1 AAAAAAAAAAAA\nS2 A AAAAAAAAAAA\n2 12\n", "more than 2"},
        {"2 12\nS1ACGTACGTACGT\nS2 ACGTACGTACGT\n", "S1 of data set 1 is missing"},
    };
    for (const auto& c : broken) {
        // A marker is put back before each call, because a failed read must leave the caller's
        // sequences untouched, even if it had already read a complete set.
        out = {"kept"};
        EXPECT_FALSE(ReadMcPaml(c.text, 2, 12, 2, out, why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(out, std::vector<std::string>{"kept"});
    }
}

TEST(McPaml, ASizeBeyondADoubleIsADataSetOfTheWrongSize) {
    std::ifstream in(KORVI_TEST_DATA "/nonfinite/mcpaml-size-400-digits.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing test file would also give an empty text, so this tells that case apart from a
    // wrong message of the reader.
    ASSERT_FALSE(text.empty());
    std::vector<std::string> out{"kept"};
    std::string why;
    EXPECT_FALSE(ReadMcPaml(text, 3, 9, 1, out, why));
    // The message quotes the first 24 digits and gives the full length, so a 400-digit number does
    // not flood it.
    EXPECT_EQ(why, "a data set has the size 3 x \"" + std::string(24, '9') + "...\" (400 characters) instead of "
                   "3 x 9 (line 1 of mc.paml)");
    EXPECT_EQ(out, std::vector<std::string>{"kept"});
}

TEST(McPaml, OnlyLettersAreStates) {
    std::vector<std::string> out{"kept"};
    std::string why;
    // A row of S1 holding "*", "#", digits and more.
    EXPECT_FALSE(ReadMcPaml(test::ReadWholeFile(KORVI_TEST_DATA "/hostile/mcpaml-junk-letters.txt"), 3, 10, 2, out, why));
    EXPECT_EQ(why, "sequence S1 of data set 1 holds \"*\", which is not a letter (line 3 of mc.paml)");
    EXPECT_EQ(out, std::vector<std::string>{"kept"});
    // Each row has exactly five characters, the size asked for, so the odd character and not the
    // length is what gets it refused.
    const struct {
        // The row with a zero byte needs an explicit length of 5, as a string built from the bare
        // literal would end after "ACG".
        std::string row;
        const char* shown;
    } rows[] = {
        {std::string("ACG\0T", 5), "the byte with code 0"}, {"AC#GT", "\"#\""}, {"A1CGT", "\"1\""}, {"ACGT-", "\"-\""},
    };
    for (const auto& r : rows) {
        EXPECT_FALSE(ReadMcPaml("2 5\nS1 ACGTA\nS2 " + r.row + "\n", 2, 5, 1, out, why));
        EXPECT_EQ(why, std::string("sequence S2 of data set 1 holds ") + r.shown + ", which is not a letter (line 3 of mc.paml)");
    }
    // Lower case passes and so does y, which is no base: the reader asks for letters, not for
    // members of an alphabet.
    EXPECT_TRUE(ReadMcPaml("2 5\nS1 ACGTA\nS2 acgty\n", 2, 5, 1, out, why)) << why;
}

const std::string kTree5 = "((1:0.1,2:0.2):0.05,3:0.3,(4:0.1,5:0.2):0.1);";

// A control text with one line replaced.
std::string WithLine(const std::string& ctl, std::size_t index, const std::string& line) {
    std::vector<std::string> lines = Lines(ctl);
    lines.at(index) = line;
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// A value of a control text that is not one number (a count: not a whole
// one) is never read as 0 or as its leading digits: error 62 names the file
// evolver is given and the line, before evolver runs.
TEST(EvolverRuns, ControlTextNumbersAreReadWhole) {
    const std::string base = BaseControlText(5, 30, 1, 1, kTree5, BaseModel::HKY85, 4, 0.5, 4, Equal(4), 7);
    const std::string codon = CodonControlText(5, 10, 1, 1, kTree5, 0.5, 4, Equal(64), 7);
    const std::string aa = AAControlText(5, 30, 1, 1, kTree5, AAModel::Poisson, 0, 0, Equal(20), 7);
    // The bad values cover a word, leading digits with a tail, hexadecimal, a fraction as a count,
    // nan, infinity, overflow of a double and a decimal comma. The last case appends its value
    // behind ten good numbers, so the surplus token must be looked at too.
    const struct {
        std::string ctl;
        char kind;  // b base, c codon, a amino acids
        const char* value;
        const char* where;
    } cases[] = {
        {WithLine(base, 6, "abc"), 'b', "\"abc\"", "File: MCbase.dat, line 7"},
        {WithLine(base, 6, "4x"), 'b', "\"4x\"", "File: MCbase.dat, line 7"},
        {WithLine(base, 8, "0.25 nan 0.25 0.25"), 'b', "\"nan\"", "File: MCbase.dat, line 9"},
        {WithLine(base, 5, "0x4"), 'b', "\"0x4\"", "File: MCbase.dat, line 6"},
        {WithLine(base, 2, "5 30.5 1"), 'b', "\"30.5\"", "File: MCbase.dat, line 3"},
        {WithLine(codon, 12, " 0.015625 -inf 0.015625 0.015625"), 'c', "\"-inf\"", "File: MCcodon.dat, line 13"},
        {WithLine(aa, 2, "5 1e400 1"), 'a', "\"1e400\"", "File: MCaa.dat, line 3"},
        {WithLine(aa, 11, Lines(aa)[11] + " 0,2"), 'a', "\"0,2\"", "File: MCaa.dat, line 12"},
    };
    for (const auto& c : cases) {
        std::string out = "kept", error;
        // The call is wrapped so that it can be made again: first for the error number, then
        // through Raised for the description and the context.
        const auto run = [&] {
            if (c.kind == 'b') ESimulateBaseSets(c.ctl, out, error);
            else if (c.kind == 'c') ESimulateCodonSets(c.ctl, testing::BuiltInCode(1), out, error);
            else ESimulateAASets(c.ctl, AAMatrixText(AAMatrix::WAG), out, error);
        };
        EXPECT_TRUE_ERROR(run(), 62) << c.ctl;
        const CaughtError e = test::Raised(run);
        EXPECT_NE(e.description.find(c.value), std::string::npos) << e.description;
        EXPECT_EQ(e.context, c.where);
        EXPECT_EQ(out, "kept");
    }
}

TEST(EvolverRuns, OneSetOfEachKind) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // SimulateBaseSets and its siblings take no seed argument, unlike the control-text functions,
    // so the global generator is seeded here.
    Random::global().seed(7);

    std::vector<std::string> nuc;
    ASSERT_TRUE(SimulateBaseSets(nuc, 5, 300, 1.2345, kTree5, BaseModel::TN93, 8, 0.5, 4, Equal(4)));
    ASSERT_EQ(nuc.size(), 5u);
    for (const auto& s : nuc) {
        EXPECT_EQ(s.size(), 300u);
        // The wrapper hands back RNA letters, so a T left over from evolver's output would fail.
        EXPECT_EQ(s.find_first_not_of("ACGU"), std::string::npos) << s;
    }
    // Every model of the list runs on this evolver, GTR included.
    for (int m = 0; m <= 6; ++m)
        EXPECT_TRUE(SimulateBaseSets(nuc, 5, 50, 1, kTree5, static_cast<BaseModel>(m), 4, 0, 0, Equal(4))) << m;

    std::vector<std::string> codons;
    // The length is given in nucleotides here, unlike in CodonControlText. 301 leaves room for 100
    // whole codons, hence the 300 letters expected below.
    ASSERT_TRUE(SimulateCodonSets(codons, 5, 301, 1.5, kTree5, 0.5, 8, 0.5, 4, Equal(64), testing::BuiltInCode(1)));
    ASSERT_EQ(codons.size(), 5u);
    EXPECT_EQ(codons[0].size(), 300u);

    std::vector<std::string> aa;
    ASSERT_TRUE(SimulateAASets(aa, 5, 200, 2, AAModel::Empirical, kTree5, 0.5, 4, Equal(20), AAMatrix::WAG));
    ASSERT_EQ(aa.size(), 5u);
    EXPECT_EQ(aa[0].size(), 200u);
    std::string all;
    for (const auto& s : aa) all += s;
    // If the T to U change for nucleotides were applied to proteins as well, no T would be left in
    // these 1000 letters, and U would fail the next check.
    EXPECT_NE(all.find('T'), std::string::npos);  // threonine stays T
    EXPECT_EQ(all.find_first_not_of("ARNDCQEGHILKMFPSTWYV"), std::string::npos);
    // Observed frequencies whose 4-decimal texts do not sum to 1 (0.3333 x 3)
    // still run: evolver gets them scaled to 1.
    StateFreq thirds{};
    thirds[0] = thirds[1] = thirds[2] = 1.0 / 3;
    ASSERT_TRUE(SimulateAASets(aa, 5, 100, 1, AAModel::Proportional, kTree5, 0, 0, thirds, AAMatrix::WAG));
    all.clear();
    for (const auto& s : aa) all += s;
    EXPECT_EQ(all.find_first_not_of("ARN"), std::string::npos);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(EvolverRuns, SeveralAminoAcidSetsFillTheRecordAndFailuresKeepIt) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    seqio::MultSetData record;
    ASSERT_TRUE(SimulateAASetsMulti(record, 5, 40, 3, 1, AAModel::Poisson, kTree5, 0, 0, Equal(20), AAMatrix::Dayhoff));
    EXPECT_EQ(record.lNumSet, 3);
    EXPECT_EQ(record.lNumSeqPerSet, 5);
    ASSERT_EQ(record.vSeqSet.size(), 3u);
    EXPECT_EQ(record.vSeqSet[2]->size(), 5u);
    EXPECT_EQ(record.vSeqSet[2]->at(4).size(), 40u);
    EXPECT_EQ(record.lSetSeqLen.at(0), 40);
    EXPECT_TRUE(record.bAligned);
    EXPECT_FALSE(record.bIsNuc);
    // Sets must be separate entries; one object stored for two sets would pass the size checks
    // above.
    EXPECT_NE(record.vSeqSet[0], record.vSeqSet[1]);

    // A tree that names a sixth leaf: evolver fails, its words are shown, the record stays.
    const seqio::MultSetData before = record;
    // The answer has to be queued before the call, since the message is shown while the call runs.
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(SimulateAASetsMulti(record, 5, 40, 3, 1, AAModel::Poisson, "((1:0.1,2:0.2):0.05,3:0.3,(4:0.1,6:0.2):0.1);", 0, 0,
                                     Equal(20), AAMatrix::Dayhoff));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("evolver failed"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(record, before);
}

// Pearson's statistic of the counts against the expected shares.
double ChiSquare(const std::map<std::string, double>& counts, const std::map<std::string, double>& expected) {
    double total = 0, chi = 0;
    for (const auto& [k, c] : counts) total += c;
    for (const auto& [k, p] : expected) {
        const auto it = counts.find(k);
        const double o = it == counts.end() ? 0 : it->second;
        chi += (o - total * p) * (o - total * p) / (total * p);
    }
    return chi;
}

// The first sequence of every set is a draw from the stationary frequencies,
// site by site and set by set: its states follow them within sampling error
// (chi-square at 1 %, 50 sets each).
TEST(EvolverRuns, SimulatedFrequenciesFollowTheInput) {
    Random::global().seed(2024);
    StateFreq nuc{};
    nuc[0] = 0.1, nuc[1] = 0.2, nuc[2] = 0.3, nuc[3] = 0.4;
    std::string out, error;
    ASSERT_TRUE(ESimulateBaseSets(BaseControlText(5, 400, 50, 2, kTree5, BaseModel::HKY85, 4, 0.5, 4, nuc, 777), out,
                                  error))
        << error;
    std::vector<std::string> lines = SplitAt(TrimWhiteSpace(out), "\n");
    std::map<std::string, double> counts, expected{{"A", 0.1}, {"C", 0.2}, {"G", 0.3}, {"T", 0.4}};
    // Only line s * 5, the first sequence of set s, is counted. The five sequences of a set are
    // related through the tree, so pooling them would break the independence the chi-square limit
    // rests on. That leaves 50 * 400 = 20000 letters.
    for (std::size_t s = 0; s < 50; ++s)
        for (const char c : lines[s * 5]) counts[std::string(1, c)] += 1;
    EXPECT_LT(ChiSquare(counts, expected), 11.345);  // qchisq(0.99, 3)

    StateFreq aa{};
    const std::string letters = "ARNDCQEGHILKMFPSTWYV";
    // 1 + 2 + ... + 20 is 210, so the shares sum to 1 and all differ, from 1/210 for A to 20/210
    // for V. A mixed-up order of amino acids would show in the statistic.
    for (int i = 0; i < 20; ++i) aa[i] = (i + 1) / 210.0;
    ASSERT_TRUE(ESimulateAASets(AAControlText(5, 400, 50, 2, kTree5, AAModel::Proportional, 0.5, 4, aa, 555),
                                AAMatrixText(AAMatrix::JTT), out, error))
        << error;
    lines = SplitAt(TrimWhiteSpace(out), "\n");
    counts.clear();
    expected.clear();
    for (int i = 0; i < 20; ++i) expected[std::string(1, letters[i])] = aa[i];
    for (std::size_t s = 0; s < 50; ++s)
        for (const char c : lines[s * 5]) counts[std::string(1, c)] += 1;
    EXPECT_LT(ChiSquare(counts, expected), 36.191);  // qchisq(0.99, 19)

    // Codons: the stop codons of the universal code get no share.
    StateFreq cod{};
    const std::string bases = "ACGT";
    std::map<std::string, double> codonFreq;
    double sense = 0;
    for (int i = 0; i < 64; ++i) {
        const std::string codon{bases[i / 16], bases[i / 4 % 4], bases[i % 4]};
        // Stop codons get a weight too, for example 7 for TAA at index 48, so their absence from
        // the output is not due to a zero in the input.
        cod[i] = 1 + i % 7;
        if (codon != "TAA" && codon != "TAG" && codon != "TGA") sense += cod[i], codonFreq[codon] = cod[i];
    }
    // Expected shares are taken over sense codons alone. The 64 weights sum to 253 and the three
    // stops hold 7 + 2 + 1 = 10 of it, so AAA with weight 1 expects 1/243.
    for (auto& [k, p] : codonFreq) p /= sense;
    // Dividing by 256 leaves a sum of 253/256, so the input does not sum to 1 even with the stops,
    // and the output must still follow the rescaled shares.
    for (auto& f : cod) f /= 64 * 4.0;
    ASSERT_TRUE(ESimulateCodonSets(CodonControlText(5, 200, 50, 2, kTree5, 0.5, 4, cod, 333), testing::BuiltInCode(1),
                                   out, error))
        << error;
    lines = SplitAt(TrimWhiteSpace(out), "\n");
    counts.clear();
    for (std::size_t s = 0; s < 50; ++s)
        for (std::size_t k = 0; k + 3 <= lines[s * 5].size(); k += 3) counts[lines[s * 5].substr(k, 3)] += 1;
    // ChiSquare gives no term to codons absent from codonFreq, so stops need this check of their
    // own.
    EXPECT_EQ(counts.count("TAA") + counts.count("TAG") + counts.count("TGA"), 0u);
    // The 61 sense codons leave 60 degrees of freedom. Among 50 * 200 = 10000 codons the rarest
    // expects about 41, enough for the chi-square approximation.
    EXPECT_LT(ChiSquare(counts, codonFreq), 88.379);  // qchisq(0.99, 60)
}

}  // namespace
}  // namespace korvi::analysis::simulation

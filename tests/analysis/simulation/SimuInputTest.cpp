// The simulation window's frequencies and tree.

#include <gtest/gtest.h>

#include "analysis/simulation/SimuInput.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"

namespace korvi::analysis::simulation {
namespace {

TEST(SimuFreq, ObservedAndEqualTexts) {
    const auto& codons = sequence::CodonTexts();
    EXPECT_EQ(FreqText(SimuType::Nucleotide, false, {}, codons), "A 0.25\r\nC 0.25\r\nG 0.25\r\nT 0.25\r\n");
    // Of 8 letters A has 2 and half of R, so 2.5 / 8 = 0.3125; C has 1 and half of Y, so 1.5 / 8 =
    // 0.1875. U is counted under T.
    const StateFreq nuc = FreqOfSeqs(SimuType::Nucleotide, {"AACG", "UURY"}, 2, 4);
    // R and Y share out over A/G and C/U.
    EXPECT_EQ(FreqText(SimuType::Nucleotide, true, nuc, codons),
              "A 0.31250\r\nC 0.18750\r\nG 0.18750\r\nT 0.31250\r\n");
    const std::string aa = FreqText(SimuType::AminoAcid, false, {}, codons);
    // Twenty lines that each end in CR LF split into 21 pieces, the last one empty.
    EXPECT_EQ(SplitAt(aa, kCrLf).size(), 21u);
    EXPECT_EQ(aa.substr(0, 9), "A 0.05000");
    const std::string cod = FreqText(SimuType::Codon, false, {}, codons);
    EXPECT_EQ(cod.substr(0, 11), codons[0] + " 0.01563");

    // X and the gap are not counted, and the second sequence may be shorter than the length given:
    // three A and one R make 0.75 and 0.25.
    const StateFreq counted = FreqOfSeqs(SimuType::AminoAcid, {"AAX-", "RA"}, 2, 4);
    EXPECT_DOUBLE_EQ(counted[0], 0.75);
    EXPECT_DOUBLE_EQ(counted[1], 0.25);
    // The codons are AAA, AAC, AAA and NNN. The last is left out, so the shares are of three
    // codons, not four.
    const StateFreq codonCounts = FreqOfSeqs(SimuType::Codon, {"AAAAAC", "AAANNN"}, 2, 6);
    EXPECT_NEAR(codonCounts[0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(codonCounts[1], 1.0 / 3, 1e-12);
}

TEST(SimuFreq, ReadsTheBoxAndRefusesBadValues) {
    std::string why;
    std::string codonText;
    // The 64 rounded values add up to 1.00032, so the reader must allow for the rounding of its
    // own default text.
    for (const auto& c : sequence::CodonTexts()) codonText += c + " 0.01563\r\n";
    const auto codon = ReadFreqText(SimuType::Codon, codonText, why);
    ASSERT_TRUE(codon) << why;
    EXPECT_DOUBLE_EQ((*codon)[63], 0.01563);

    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"A 0.5\nC 0.5\nG 0.5\n", "line 4"},
        {"A 0.25\nC abc\nG 0.25\nT 0.25\n", "line 2 of the frequency box, \"abc\", is not a number"},
        {"A 0.25\nC 0.2x\nG 0.25\nT 0.25\n", "line 2 of the frequency box, \"0.2x\", is not a number"},
        {"A -0.25\nC 0.5\nG 0.5\nT 0.25\n", "line 1 of the frequency box is negative"},
        {"A 0.25\nC 2E20000\nG 0.25\nT 0.25\n", "line 2 of the frequency box, \"2E20000\", is not a number"},
        {"A 0.3\nC 0.3\nG 0.3\nT 0.3\n", "The frequencies add up to 1.2000 which is different from 1"},
    };
    // Each text breaks one rule. The negative one still adds up to 1, so the sum alone would not
    // catch it, and 2E20000 is beyond the range of a double.
    for (const auto& b : bad) {
        EXPECT_FALSE(ReadFreqText(SimuType::Nucleotide, b.text, why));
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    }
    // The sum is 1.005, which is still accepted, and the values are kept as typed, not rescaled to
    // 1.
    const auto nuc = ReadFreqText(SimuType::Nucleotide, "A 0.1\nC 0.2\nG 0.3\nT 0.405\n", why);
    ASSERT_TRUE(nuc) << why;
    EXPECT_DOUBLE_EQ((*nuc)[3], 0.405);
}

TEST(SimuTree, FileTreesAreNumberedInLeafOrder) {
    // The line before the tree is skipped, the line break inside it dropped, and only the first of
    // the two trees is taken.
    const auto tree = TreeOfFileText("#x\n(A:0.1,B:0.2,\n(C:0.3,D:0.4):0.05);\n(E,F,G);");
    ASSERT_TRUE(tree);
    std::string why;
    const auto numbered = NumberTreeLeaves(*tree, why);
    ASSERT_TRUE(numbered) << why;
    EXPECT_EQ(numbered->sTree, "(1:0.1,2:0.2,(3:0.3,4:0.4):0.05);");
    EXPECT_EQ(numbered->sTreeOTU, (std::vector<std::string>{"A", "B", "C", "D"}));
    // The sum of all branch lengths, inner ones included: 0.1 + 0.2 + 0.3 + 0.4 + 0.05.
    EXPECT_DOUBLE_EQ(numbered->length, 1.05);

    // Blanks and comments go before the names are listed; twelve leaves keep
    // their numbers apart.
    const auto commented = TreeOfFileText("(Homo sapiens[note]:0.1,(P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11):0.2);");
    ASSERT_TRUE(commented);
    const auto twelve = NumberTreeLeaves(*commented, why);
    ASSERT_TRUE(twelve) << why;
    EXPECT_EQ(twelve->sTreeOTU.front(), "Homosapiens");
    EXPECT_EQ(twelve->sTree, "(1:0.1,(2,3,4,5,6,7,8,9,10,11,12):0.2);");

    EXPECT_FALSE(TreeOfFileText("no tree here"));
    // Without its closing semicolon the text does not count as a tree.
    EXPECT_FALSE(TreeOfFileText("(A,B)"));
    // Brackets are comments before the tree too, and a quoted name is read
    // whole: neither starts nor ends the tree.
    const struct {
        const char* text;
        const char* tree;
    } framed[] = {
        {"[;(x,y);]('a;b':1,[c:2;]'c''d':2,(e:1,f:1)'in;ner':1);", "('a;b':1,'c''d':2,(e:1,f:1)'in;ner':1);"},
        {"[(x,y)] (A,\n[a;\nb]B,C);", "(A,B,C);"},
        {"[(x,y);] no tree", nullptr},
    };
    for (const auto& f : framed) {
        // A null tree in the table stands for a text in which no tree may be found, here one whose
        // only tree is inside a comment.
        const auto found = TreeOfFileText(f.text);
        EXPECT_EQ(found, f.tree ? std::optional<std::string>(f.tree) : std::nullopt) << f.text;
    }
    const auto quoted = NumberTreeLeaves("('a;b':1,'c''d':2,(e:1,f:1)'in;ner':1);", why);
    ASSERT_TRUE(quoted) << why;
    // The leaves are 'a;b', 'c''d', e and f; the quoted label after the inner parenthesis is no
    // leaf. The lengths add up to 1 + 2 + 1 + 1 + 1 = 6.
    EXPECT_EQ(quoted->sTreeOTU.size(), 4u);
    EXPECT_DOUBLE_EQ(quoted->length, 6);
    // evolver simulates along two leaves, not along one.
    EXPECT_TRUE(NumberTreeLeaves("(x:1,y:2);", why)) << why;
    EXPECT_FALSE(NumberTreeLeaves("(x:1);", why));
    EXPECT_EQ(why, "A simulation tree needs at least two leaves.");
    const struct {
        const char* tree;
        const char* reason;
    } bad[] = {
        {"((A,B),C;", "cannot be read"},
        {"(A,A,B);", "The name A is on two leaves"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(NumberTreeLeaves(b.tree, why)) << b.tree;
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    }
    // The function returns the reason for a refusal, or an empty text if the size will do. Here 5
    // sequences do not fit 4 leaves.
    EXPECT_NE(SimulationSizeProblem(SimuType::Nucleotide, 5, 100, 1, 4).find("The tree has 4 leaves"),
              std::string::npos);
    // Two nucleotides do not fill one codon, and the next call asks for no data set at all.
    EXPECT_NE(SimulationSizeProblem(SimuType::Codon, 4, 2, 1, 4), "");
    EXPECT_NE(SimulationSizeProblem(SimuType::AminoAcid, 4, 10, 0, 4), "");
    // Sheer size is no problem to this check as long as the sequences match the leaves.
    EXPECT_EQ(SimulationSizeProblem(SimuType::Nucleotide, 500, 1000000, 10000, 500), "");
}

}  // namespace
}  // namespace korvi::analysis::simulation

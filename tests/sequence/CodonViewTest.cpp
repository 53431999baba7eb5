// Codon views of aligned and single sequences, codon labels and the table of
// a genetic code.

#include <gtest/gtest.h>

#include "sequence/CodonView.h"
#include "sequence/GenCode.h"
#include "SequenceTestSupport.h"

namespace korvi::sequence {
namespace {

using namespace testing;

// The nine sites go out six to a block. The first block's lead is 6 columns and the second's 5 for
// a name width of 4, because the first also holds the sites before the first codon and a blank,
// and at frame 1 there are no such sites. Marks compare sites, not labels: AAA over AAG gives **
// although both are Lys.
TEST(CodonView, AlignedBlocksWithLabelsAndMarks) {
    RecordingProgress progress;
    const std::string view =
        FormatCodonView({"AUGAAAUAG", "AUGAAGUAG"}, {"a", "bb"}, 4, 6, progress, 1, true);
    EXPECT_EQ(view,
              "             6\r\n"
              "a     AUG AAA \r\n"
              "      Met Lys \r\n"
              "bb    AUG AAG \r\n"
              "      Met Lys \r\n"
              "      *** **  \r\n\r\n"
              "        9\r\n"
              "a    UAG \r\n"
              "     end \r\n"
              "bb   UAG \r\n"
              "     end \r\n"
              "     *** \r\n\r\n");
    EXPECT_EQ(progress.range, std::make_pair(0.0, 1.0));
    // Progress ends at 0, not at the top of the range, so a finished view leaves it reset.
    EXPECT_EQ(progress.values.back(), 0);
}

TEST(CodonView, FirstBlockStartsAtTheFrame) {
    RecordingProgress progress;
    std::string sequence = "CAUGGCC";
    while (sequence.size() < 130) sequence += "GCA";
    // 7 + 41 * 3 is already 130, so the resize cuts nothing; it holds the length if the opening
    // sites are changed.
    sequence.resize(130);
    const std::string view = FormatCodonView({sequence}, {"s"}, 1, 60, progress, 2, false);
    // Blocks 2..61, 62..121, 122..130; only the first shows the site before its first codon.
    EXPECT_NE(view.find("s C AUG GCC "), std::string::npos);
    // A block is headed by the position of its last site in the sequence, here 2 + 60 - 1 = 61.
    EXPECT_NE(view.find(" 61\r\n"), std::string::npos);
    EXPECT_NE(view.find(" 121\r\n"), std::string::npos);
    EXPECT_NE(view.find(" 130\r\n"), std::string::npos);
    EXPECT_EQ(view.find("s C", view.find("s C") + 1), std::string::npos);
    EXPECT_NE(view.find("   M   A "), std::string::npos);  // one-letter labels under AUG GCC
}

// The same block rules at frame 2 with three sites a block: the first ends at 2 + 3 - 1 = 4.
TEST(CodonView, OneSequenceWithoutPaddingOrMarks) {
    EXPECT_EQ(FormatCodonViewSeq("CAUGGCC", "x", 3, 2, false),
              "       4\r\n"
              "x C AUG \r\n"
              "     M  \r\n\r\n\r\n"
              "     7\r\n"
              "x GCC \r\n"
              "   A  \r\n\r\n\r\n");
}

TEST(CodonView, ANameWiderThanTheColumnWidensIt) {
    RecordingProgress progress;
    const std::string view = FormatCodonView({"AUG", "AUG"}, {"longname", "b"}, 2, 60, progress, 1, true);
    // The lead becomes 8 + 2 columns, and the short name is padded to the same 10, so the codons
    // stay in line.
    EXPECT_NE(view.find("longname  AUG \r\n"), std::string::npos);
    EXPECT_NE(view.find("b         AUG \r\n"), std::string::npos);
}

TEST(CodonView, ShorterSequencesShowWhatTheyHave) {
    RecordingProgress progress;
    const std::string view = FormatCodonView({"AUGAAA", "AUG"}, {"a", "b"}, 1, 60, progress, 1, true);
    // Past its end b gives an empty codon and one blank, but its label row keeps the full four
    // columns.
    EXPECT_NE(view.find("\r\nb  AUG  \r\n   Met     \r\n"), std::string::npos);
    EXPECT_NE(view.find("\r\n   ***     \r\n"), std::string::npos);  // no mark where b has no site
}

TEST(CodonLabel, UnknownCodonsGetBlanks) {
    const auto& sorted = tGenCode().SortedCodon;
    const auto three = CodonLabels(true);
    const auto one = CodonLabels(false);
    EXPECT_EQ(CodonLabel("UAA", sorted, three), "end");
    EXPECT_EQ(CodonLabel("UAA", sorted, one), " * ");
    EXPECT_EQ(CodonLabel("AUG", sorted, one), " M ");
    // Matching is exact in case, alphabet and length: T is not read as U, and AUGA does not match
    // by its first three letters.
    for (const char* codon : {"AUN", "ATG", "---", "AU", "", "aug", "AUGA"})
        EXPECT_EQ(CodonLabel(codon, sorted, three), "   ") << codon;
}

TEST(GenCodeTable, TableOfTheCode) {
    GenCodeTable code;
    std::string name;
    GetGenCode(1, code, name);
    const std::string table = FormatGenCodeTable(code);
    // Offset 110 lies inside the first codon row, so the cut takes the heading, the rule and that
    // row.
    EXPECT_EQ(table.substr(0, table.find("\r\n", 110) + 2),
              "Codon  AA    Codon  AA    Codon  AA    Codon  AA\r\n"
              "---------------------------------------------------\r\n"
              " UUU  Phe(F)  UCU  Ser(S)  UAU  Tyr(Y)  UGU  Cys(C) \r\n");
    EXPECT_NE(table.find(" UGA  end(*) "), std::string::npos);
    EXPECT_NE(table.find(" GGG  Gly(G) \r\n\r\n\r\nGenetic code: Standard\r\n"), std::string::npos);
    // Heading and rule, 16 rows of four codons, a blank line for each four rows, then one more
    // blank line and the name.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2 + 16 + 4 + 2);

    GetGenCode(2, code, name);
    EXPECT_NE(FormatGenCodeTable(code).find(" UGA  Trp(W) "), std::string::npos);
}

}  // namespace
}  // namespace korvi::sequence

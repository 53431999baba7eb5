/*
 * Pins down, blank by blank, the sequence layouts that the builders give: EMBL lines, grouped
 * blocks and the interleaved PHYLIP body. Trailing blanks and line breaks are part of the expected
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqio/formats/SeqTextLayouts.h"
#include "support/RunErrorChecks.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Runs through the alphabet again and again, so a letter tells its position: index 60 is 60 % 26 =
// 8, an I.
std::string Letters(long n) {
    std::string s;
    for (long i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

TEST(SeqTextLayouts, EMBLSequenceLines) {
    const std::string full = "     ABCDEFGHIJ KLMNOPQRST UVWXYZABCD EFGHIJKLMN OPQRSTUVWX YZABCDEFGH \r\n";
    EXPECT_EQ(BuildEMBLSeqLines(Letters(60), 5, 60, 10, 6), full);
    // An unfinished group gets no blank after it, and an unfinished line no break.
    EXPECT_EQ(BuildEMBLSeqLines(Letters(65), 5, 65, 10, 6), full + "     IJKLM");
    // The group of ten is complete and gets its blank, but the line is not full and stays open.
    EXPECT_EQ(BuildEMBLSeqLines(Letters(70), 5, 70, 10, 6), full + "     IJKLMNOPQR ");
    EXPECT_EQ(BuildEMBLSeqLines("", 5, 0, 10, 6), "");
}

TEST(SeqTextLayouts, GroupedBlocks) {
    const std::vector<std::string> names = {"a", "longname"};
    // Two groups of 2 per line: 4 characters per block.
    EXPECT_EQ(BuildGroupedBlocks({"ABCD", "EFGH"}, names, false, 4, 2, 4, 2, 2),
              "   a AB CD \r\nlong EF GH \r\n\r\n");
    // True sets the names to the left, false to the right. Of 7 letters the first block takes 4,
    // and the 3 left over form an open block without a closing break.
    EXPECT_EQ(BuildGroupedBlocks({"ABCDEFG", "HIJKLMN"}, names, true, 7, 2, 3, 2, 2),
              "a   AB CD \r\nlon HI JK \r\n\r\na   EF G\r\nlon LM N");
    const std::string nexus100 = BuildGroupedBlocks({Letters(100)}, {"s"}, false, 100, 1, 1, 20, 5);
    EXPECT_TRUE(nexus100.ends_with(" \r\n\r\n"));
    const std::string nexus101 = BuildGroupedBlocks({Letters(101)}, {"s"}, false, 101, 1, 1, 20, 5);
    // Letter 101 has index 100, and 100 % 26 = 22 is W.
    EXPECT_EQ(nexus101, nexus100 + "s W");
    // Three letters against an announced length of 4 raise an error.
    EXPECT_TRUE_ERROR(BuildGroupedBlocks({"ABC"}, {"s"}, false, 4, 1, 1, 2, 2));
}

TEST(SeqTextLayouts, PhylipInterleavedBody) {
    const std::vector<std::string> names = {"Homo_sapiens", "b"};
    EXPECT_EQ(BuildPhylipInterleavedText({Letters(60), Letters(60)}, names, 60, 2, 10, 60),
              "Homo_sapie  " + Letters(60) + "\r\nb           " + Letters(60) + "\r\n");
    const std::string body = BuildPhylipInterleavedText({Letters(130), Letters(130)}, names, 130, 2, 10, 60);
    const std::string s = Letters(130);
    // Later blocks carry no names; 12 blanks stand for the name's 10 columns and the two after
    // them.
    const std::string pad(12, ' ');
    EXPECT_EQ(body, "Homo_sapie  " + s.substr(0, 60) + "\r\nb           " + s.substr(0, 60) + "\r\n\r\n" + pad +
                        s.substr(60, 60) + "\r\n" + pad + s.substr(60, 60) + "\r\n\r\n" + pad + s.substr(120) +
                        "\r\n" + pad + s.substr(120) + "\r\n");
    // Even at length 0 each name keeps its row.
    EXPECT_EQ(BuildPhylipInterleavedText({"", ""}, names, 0, 2, 3, 60), "Hom  \r\nb    \r\n");
}

}  // namespace

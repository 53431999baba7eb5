// PHYLTEST text: the title line and the 60-character sequence lines.

#include <gtest/gtest.h>

#include "seqio/formats/Phyltest.h"

namespace korvi::seqio {
namespace {

TEST(Phyltest, TitleAndLinesOfSixty) {
    EXPECT_EQ(PhyltestHeader("apes", true, 5, 130), "#mega\r\nTITLE:apes protein5 OTUs 130 sites.\r\n");
    const struct {
        long length;
        std::string seq;
        std::string lines;
    } cases[] = {{120, std::string(120, 'A'), std::string(60, 'A') + "\r\n" + std::string(60, 'A') + "\r\n"},
                 {121, std::string(121, 'C'),
                  std::string(60, 'C') + "\r\n" + std::string(60, 'C') + "\r\nC\r\n"},
                 {0, "", ""},
                 {70, "ACGT", "ACGT\r\n\r\n"}};  // a shorter sequence leaves its last lines short or empty
    for (const auto& c : cases)
        EXPECT_EQ(PhyltestRecord("s1", "G1", c.seq, c.length), "\r\n#s1{G1}\r\n" + c.lines) << c.length;
    for (const char* bad : {"", "two words", "a{b}", "tab\there"}) EXPECT_FALSE(IsOneWordGroupID(bad)) << bad;
    EXPECT_TRUE(IsOneWordGroupID("Clade_A"));
}

}  // namespace
}  // namespace korvi::seqio

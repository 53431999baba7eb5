// Interleaved files whose later blocks list the sequences by name: each line
// feeds the sequence it names, whatever its place in the block, and a name
// that no sequence has is refused where it stands.

#include <gtest/gtest.h>

#include <string>

#include "SeqTestUtil.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/ScriptedHost.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Runs five alignment readers over small interleaved texts of two sequences. A builder for each
// format puts a fixed first block (s1 AAAA, s2 CCCC) before two later lines that the caller
// chooses, so the cases differ only in the wrapping their format needs. The test first reads the
// swapped text and expects each sequence joined by name, then reads the foreign text and expects a
// failure that cites both the line and the name s3. The cited line depends on the builder's
// header: a line added there moves the expected number.
struct BlockCase {
    const char* format;
    test::TextReader reader;
    std::string swapped;  // the second block lists s2 before s1
    std::string foreign;  // the second block names s3, which the first lacks
    const char* foreignLine;
};

std::string Nexus(const char* later1, const char* later2) {
    return std::string("#NEXUS\nBEGIN DATA;\nDIMENSIONS NTAX=2 NCHAR=8;\nFORMAT DATATYPE=DNA INTERLEAVE;\nMATRIX\n"
                       "s1 AAAA\ns2 CCCC\n") +
           later1 + "\n" + later2 + "\n;\nEND;\n";
}

std::string Clustal(const char* later1, const char* later2) {
    return std::string("CLUSTAL W (1.83) multiple sequence alignment\n\n\ns1   AAAA\ns2   CCCC\n\n") + later1 + "\n" +
           later2 + "\n";
}

std::string Msf(const char* later1, const char* later2) {
    return std::string("PileUp\n\n x MSF: 8 Type: N Check: 1 ..\n\n Name: s1 Len: 8\n Name: s2 Len: 8\n\n//\n\n"
                       "s1 AAAA\ns2 CCCC\n\n") +
           later1 + "\n" + later2 + "\n";
}

std::string Mega(const char* later1, const char* later2) {
    return std::string("#mega\n!Title t;\n\n#s1 AAAA\n#s2 CCCC\n\n") + later1 + "\n" + later2 + "\n";
}

// The name field of this layout is ten columns wide, so "s1" and "s2" carry eight blanks, and
// callers must pad the names of the later block alike.
std::string Phylip(const char* later1, const char* later2) {
    return std::string(" 2 8\ns1        AAAA\ns2        CCCC\n\n") + later1 + "\n" + later2 + "\n";
}

TEST(InterleavedBlocks, LinesFeedTheSequenceTheyName) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const BlockCase cases[] = {
        {"NEXUS", ReadPAUPStr, Nexus("s2 GGGG", "s1 TTTT"), Nexus("s3 GGGG", "s1 TTTT"), "line 8:"},
        {"Clustal", ReadClustal, Clustal("s2   GGGG", "s1   TTTT"), Clustal("s3   GGGG", "s1   TTTT"), "line 7:"},
        {"MSF", ReadMSF, Msf("s2 GGGG", "s1 TTTT"), Msf("s1 TTTT", "s3 GGGG"), "line 14:"},
        {"MEGA", ReadMEGA, Mega("#s2 GGGG", "#s1 TTTT"), Mega("#s3 GGGG", "#s1 TTTT"), "line 7:"},
        {"PHYLIP", ReadPhylip, Phylip("s2        GGGG", "s1        TTTT"), Phylip("s1        TTTT", "s3        GGGG"),
         "line 6:"},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.format);
        // Joining by position instead of by name would give AAAAGGGG and CCCCTTTT.
        test::ExpectRead(c.reader, {"swapped block", c.swapped, {"s1", "s2"}, {"AAAATTTT", "CCCCGGGG"}});
        const std::string refusal = test::FailureOf(c.reader, c.foreign);
        EXPECT_NE(refusal.find(c.foreignLine), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("the name \"s3\" is not among the names of the first block"), std::string::npos)
            << refusal;
    }
    EXPECT_TRUE(ui.inputs.empty());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace

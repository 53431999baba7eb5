// The command entry points over the buffer.

#include <gtest/gtest.h>

#include "sequence/SeqUtilRuns.h"
#include "sequence/SequenceTestSupport.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using testing::RecordingProgress;

// Drives the command entry points, which take a sequence buffer, may put a question or notice to
// the user, and write their report to a string. The helper builds that buffer with names s1, s2
// and so on, taking its length from the first sequence. Answers are scripted before the call that
// needs them, and a refused command returns false.
SeqBuffer Buffer(std::vector<std::string> seqs, bool aligned) {
    SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
    // The move comes last because the count, the length and the names above are all taken from
    // seqs.
    b.sSeq = std::move(seqs);
    b.bAligned = aligned;
    return b;
}

TEST(SeqUtilRuns, SiteFrequenciesByAlignment) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    RecordingProgress progress;
    std::string out = "old";
    EXPECT_TRUE(RunSiteNucFreq(Buffer({"AC", "AG"}, true), out, progress));
    EXPECT_EQ(out.substr(0, 47), "Site-specific nucleotide frequency distribution");
    EXPECT_TRUE(ui.messages.empty());

    // Unaligned sequences are counted from the 3' end, which the user must accept first; on No the
    // earlier text stays.
    ui.answerMessage(MsgResult::No);
    out = "old";
    EXPECT_FALSE(RunSiteNucFreq(Buffer({"ACG", "AG"}, false), out, progress));
    EXPECT_EQ(out, "old");
    EXPECT_EQ(ui.messages.back().text, "This function is for site-specific nucleotide frequencies from the 3' end. Proceed?");
    ui.answerMessage(MsgResult::Yes);
    EXPECT_TRUE(RunSiteNucFreq(Buffer({"ACG", "AG"}, false), out, progress));
    EXPECT_NE(out.find("(counted from the end)"), std::string::npos);

    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(RunSiteNucFreq(Buffer({}, true), out, progress));
}

TEST(SeqUtilRuns, IsoelectricPointsOfChosenProteins) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    RecordingProgress progress;
    const SeqBuffer buffer = Buffer({"KKKKK", "DDDDD", "G"}, false);
    std::string out;
    EXPECT_TRUE(RunProteinIE(buffer, {0}, 1, out, progress));
    EXPECT_NE(out.find("Isoelectric Point =  11.37"), std::string::npos);
    // One chosen protein gives the detailed report, several give the table. With a minimum of 1
    // the single-residue G is used too.
    EXPECT_TRUE(RunProteinIE(buffer, {1, 2}, 1, out, progress));
    EXPECT_NE(out.find("Total number of sequences used: 2"), std::string::npos);
    ui.answerMessage(MsgResult::OK);
    out = "old";
    // Choices are zero-based, so 3 lies past the last of three proteins.
    EXPECT_FALSE(RunProteinIE(buffer, {3}, 1, out, progress));
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(RunProteinIE(buffer, {}, 1, out, progress));
    // Neither the bad choice nor the empty one touched the output.
    EXPECT_EQ(out, "old");
}

}  // namespace
}  // namespace korvi::sequence

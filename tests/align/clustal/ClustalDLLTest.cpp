// The Clustal alignment: a user tree given placeholder names, and whole runs
// compared with clustalw run by hand on the same file.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "align/RealAlignmentData.h"
#include "align/clustal/AlignedReadBack.h"
#include "align/clustal/ClustalDLL.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"

namespace korvi::align {
namespace {

namespace fs = std::filesystem;

// The placeholder carries the row's position in names, not a number read from the name: "S12" is
// at index 1 and becomes "S1", while "S1" at index 0 becomes "S0". Replacing the names as plain
// text would damage "S12", which begins with "S1".
TEST(ClustalUserTree, TipsBecomePlaceholdersAsWholeNames) {
    const std::vector<std::string> names{"S1", "S12", "a b", "x"};
    std::string error;
    const auto tree = UserTreeWithPlaceholders("((S12:0.1,S1:0.2):0.05,(a_b:0.3,x:0.12));", names, error);
    ASSERT_TRUE(tree) << error;
    // "a_b" in the tree matches the name "a b", because an unquoted Newick label writes a blank as
    // an underscore. The branch lengths pass through unchanged.
    EXPECT_EQ(*tree, "((S1:0.1,S0:0.2):0.05,(S2:0.3,S3:0.12));");
    EXPECT_FALSE(UserTreeWithPlaceholders("((S12,S1),(a_b,y));", names, error));
    EXPECT_NE(error.find("\"y\""), std::string::npos) << error;
    // The tips and the names must match one to one: a stranger, a missing name and a repeated name
    // each give no tree and an error of their own.
    EXPECT_FALSE(UserTreeWithPlaceholders("((S12,S1),a_b);", names, error));
    EXPECT_NE(error.find("does not name the sequence \"x\""), std::string::npos) << error;
    EXPECT_FALSE(UserTreeWithPlaceholders("((S12,S1),(a_b,x,x));", names, error));
    EXPECT_NE(error.find("more than once"), std::string::npos) << error;
}

// Fixture for whole runs. The runs' temporary folder has a blank in its name, so a path passed on
// unquoted would fail here.
class ClustalRun : public ::testing::Test {
protected:
    bool TempIsEmpty() const { return tmp.empty(); }

    // clustalw itself on the same input, names as written.
    seqio::SeqRecords ByHand(const std::vector<std::string>& seqs, bool aa, const std::vector<std::string>& extra) {
        // The digits after "S" are the row's index from 0; the alignment-order check below reads
        // them back to find which row clustalw moved where.
        std::vector<std::string> names;
        for (std::size_t k = 0; k < seqs.size(); ++k) names.push_back("S" + std::to_string(k));
        // The hand.* files go into temp itself, not into the "a b" folder, so they do not disturb
        // TempIsEmpty().
        seqio::WriteFASTA(temp / "hand.fas", seqs, names, static_cast<long>(seqs.size()), !aa);
        ConsoleCommand c;
        c.arguments = {"clustalw", "-INFILE=" + (temp / "hand.fas"), "-OUTFILE=" + (temp / "hand.aln")};
        c.arguments.insert(c.arguments.end(), extra.begin(), extra.end());
        DOSOutput dos;
        std::string err, out;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(dos.ExecuteCommand(c, err, true, out)) << err;
        EXPECT_TRUE(dos.lastRun().succeeded()) << out;
        return seqio::ReadClustal(test::ReadWholeFile(temp / "hand.aln"));
    }

    // The order of declaration matters: tmp is built from temp and use from ui, and destruction
    // runs the other way round.
    test::TempFolder temp;
    test::TmpDirSwap tmp{temp / "a b"};
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

// These options have to agree with what a default ClustalRequest asks for; if a default changes,
// the hand run must change too or the comparisons fail.
std::vector<std::string> DnaDefaults(const char* order) {
    return {"-TYPE=DNA", "-PWDNAMATRIX=iub", "-DNAMATRIX=iub", "-TRANSWEIGHT=0.5", std::string("-OUTORDER=") + order,
            "-PWGAPOPEN=10", "-PWGAPEXT=0.1", "-GAPOPEN=10", "-GAPEXT=0.2", "-MAXDIV=30"};
}

// The rows are 27, 25, 24 and 26 letters long, so clustalw has to insert gaps to bring them to one
// length.
const std::vector<std::string> kDna{"ACGUACGUAGCUAGCUAGCAUUGACCA", "ACGUACGAGCUAGCUAGCUUGACCA",
                                    "ACGUCGUAGCUAGUAGCAUUGCCA", "ACGAACGUAGCUAGCUAGCAUUGACA"};

// The names are chosen to be awkward: "S1" looks like a placeholder itself, "S12" begins with it,
// and "a (b)" holds characters that have a meaning in Newick.
TEST_F(ClustalRun, EqualsClustalwByHandAndLeavesNoFileBehind) {
    ClustalRequest request;
    request.seqs = kDna;
    request.names = {"human", "S1", "S12", "a (b)"};
    ui.answerMessage(MsgResult::Yes);  // view the guide tree
    const ClustalResult result = RunClustalAlignment(request);
    ASSERT_EQ(result.outcome, ClustalOutcome::Aligned) << result.error;
    const seqio::SeqRecords hand = ByHand(kDna, false, DnaDefaults("INPUT"));
    EXPECT_EQ(result.seqs, hand.sSeq);
    EXPECT_EQ(result.names, request.names);
    EXPECT_EQ(result.length, static_cast<std::int32_t>(hand.sSeq[0].size()));
    ASSERT_EQ(ui.trees.size(), 1u);
    // The colon closes each name, so "S1:" cannot be found inside "S12:". In "a (b)" the blank and
    // both parentheses each turn into an underscore, giving "a__b_".
    for (const char* tip : {"human:", "S1:", "S12:", "a__b_:"})
        EXPECT_NE(ui.trees[0].newick.find(tip), std::string::npos) << ui.trees[0].newick;
    EXPECT_TRUE(TempIsEmpty());

    // Alignment order: each row keeps its own name.
    request.keepOrder = false;
    ui.answerMessage(MsgResult::No);
    const ClustalResult ordered = RunClustalAlignment(request);
    ASSERT_EQ(ordered.outcome, ClustalOutcome::Aligned) << ordered.error;
    const seqio::SeqRecords handAligned = ByHand(kDna, false, DnaDefaults("ALIGNED"));
    EXPECT_EQ(ordered.seqs, handAligned.sSeq);
    // A hand row named "S2" came from index 2, so the run's row at the same place must be called
    // "S12".
    for (std::size_t j = 0; j < kDna.size(); ++j)
        EXPECT_EQ(ordered.names[j], request.names[std::stoul(handAligned.sSeqName[j].substr(1))]);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(ClustalRun, RealDataAlignAsClustalwAlignsWhatItKeepsAndComeBackInTheirOwnLetters) {
    const std::vector<std::string> proteinDefaults{"-TYPE=PROTEIN", "-PWMATRIX=gonnet", "-MATRIX=gonnet",
                                                   "-OUTORDER=INPUT", "-PWGAPOPEN=10", "-PWGAPEXT=0.1",
                                                   "-GAPOPEN=10", "-GAPEXT=0.2", "-MAXDIV=30"};
    for (const test::RealSet& set : test::RealSets()) {
        SCOPED_TRACE(set.what);
        ClustalRequest request;
        request.seqs = set.seqs;
        for (std::size_t k = 0; k < set.seqs.size(); ++k) request.names.push_back("seq " + std::to_string(k));
        request.bIsAA = request.choices.bIsAA = set.aminoAcids;
        ui.answerMessage(MsgResult::No);  // the guide tree is not viewed
        const ClustalResult result = RunClustalAlignment(request);
        ASSERT_EQ(result.outcome, ClustalOutcome::Aligned) << result.error;
        // With the gaps taken out, each row must equal what was sent letter for letter, including
        // lower case, "?" and "*".
        for (std::size_t k = 0; k < set.seqs.size(); ++k) EXPECT_EQ(WithoutGaps(result.seqs[k]), set.seqs[k]) << k;
        const seqio::SeqRecords hand = ByHand(test::AsAlignerKeepsThem(set.seqs, set.aminoAcids), set.aminoAcids,
                                              set.aminoAcids ? proteinDefaults : DnaDefaults("INPUT"));
        // The letters differ by design, so both sides are brought to one form first. The hand rows
        // had "?" and "*" replaced before their run; only their case can still change here.
        EXPECT_EQ(test::AsAlignerKeepsThem(result.seqs, set.aminoAcids), test::AsAlignerKeepsThem(hand.sSeq, false));
        EXPECT_TRUE(TempIsEmpty());
    }
}

TEST_F(ClustalRun, UserTreesAndBadInputEndCleanly) {
    ClustalRequest request;
    request.seqs = {"MKVLAAGIVGLLA", "MKVLSAGIVLLA", "MRVLAAGVVGLLA"};
    request.names = {"p1", "p2", "p3"};
    request.bIsAA = true;
    request.userTree = "((p1:0.1,p3:0.1):0.1,p2:0.2);";
    ClustalResult result = RunClustalAlignment(request);
    ASSERT_EQ(result.outcome, ClustalOutcome::Aligned) << result.error;
    // No answer was queued for this run either; a question would show up in ui.messages.
    EXPECT_TRUE(ui.messages.empty());  // no guide-tree question with a user tree
    EXPECT_TRUE(TempIsEmpty());

    request.userTree = "((p1:0.1,p4:0.1):0.1,p2:0.2);";
    result = RunClustalAlignment(request);
    EXPECT_EQ(result.outcome, ClustalOutcome::Refused);
    EXPECT_NE(result.error.find("p4"), std::string::npos);
    // The tree with the unknown p4 has to go, or the next runs could be refused for it instead of
    // for their sequences.
    request.userTree.clear();
    // A row of nothing but gaps counts as empty. The message counts from 1, so seqs[1] is
    // "Sequence 2".
    request.seqs[1] = "---";
    result = RunClustalAlignment(request);
    EXPECT_EQ(result.outcome, ClustalOutcome::Refused);
    EXPECT_EQ(result.error, "Sequence 2 (p2) is empty.");
    request.seqs[1] = "0110";
    result = RunClustalAlignment(request);
    EXPECT_EQ(result.outcome, ClustalOutcome::Refused);
    EXPECT_EQ(result.error, "Sequence 2 holds \"0\", which no aligner takes for a residue.");
    // Gaps removed before the run: the rows still hold every residue.
    request.seqs[1] = "MKV-LSAGIVLLA";
    request.delGap = true;
    // Without a user tree the run asks about the guide tree again, so an answer must be waiting.
    ui.answerMessage(MsgResult::No);
    result = RunClustalAlignment(request);
    ASSERT_EQ(result.outcome, ClustalOutcome::Aligned) << result.error;
    EXPECT_EQ(WithoutGaps(result.seqs[1]), "MKVLSAGIVLLA");
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(ClustalRun, AClustalwThatWritesNothingIsNamedPlainly) {
    const fs::path bin = fs::path(temp / "bin");
    fs::create_directories(bin);
    test::WriteWholeFile(bin / "clustalw", "#!/bin/sh\nexit 0\n");
    fs::permissions(bin / "clustalw", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string savedPath = path ? path : "";
    // The script's folder goes in front, so the search finds it before an installed clustalw.
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    ClustalRequest request;
    request.seqs = kDna;
    request.names = {"a", "b", "c", "d"};
    const ClustalResult result = RunClustalAlignment(request);
    // Restored at once, because PATH belongs to the whole process and later tests need the real
    // clustalw.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(result.outcome, ClustalOutcome::LibraryFailed);
    EXPECT_EQ(result.error, "clustalw wrote no alignment.");
    EXPECT_TRUE(TempIsEmpty());
}

// clustalw is never run on a half-written input: a full disk while the
// input or the user tree is written is the file error naming that file.
TEST_F(ClustalRun, AFullDiskWhileWritingTheInputIsTheFileErrorNamingIt) {
    // Without a user tree the error must name the sequence file, with one the tree file.
    const struct Case {
        std::string userTree;
        std::string file;
    } cases[] = {{"", "qel.fas"}, {"((a:0.1,c:0.1):0.1,b:0.2,d:0.3);", "qel.dnd"}};
    for (const Case& c : cases) {
        ClustalRequest request;
        request.seqs = kDna;
        request.names = {"a", "b", "c", "d"};
        request.userTree = c.userTree;
        CaughtError error;
        {
            // The fault lasts only to the closing brace, so the checks and the next case run
            // without it.
            PlannedFileFault full({FileStep::Write, ENOSPC, 10});
            error = test::Raised([&] { RunClustalAlignment(request); });
        }
        EXPECT_EQ(error.number, errnum::DiskFull) << c.file;
        EXPECT_NE(error.context.find(c.file), std::string::npos) << error.context;
        EXPECT_TRUE(TempIsEmpty());
    }
    // Both runs stopped before any question, even the one that had no user tree.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ClustalRun, AlignQuietReportsAFailingRunAndKeepsTheRows) {
    std::vector<std::string> seqs = kDna;
    const std::vector<std::string> names = PlaceholderNames(seqs.size(), false);
    // No alignment has length -1, so finding it afterwards shows that the failed call left length
    // alone.
    std::int32_t length = -1;
    std::string error;
    const std::string input = temp / "a b/in.fas", output = temp / "a b/out.aln";
    // The input was never written.
    EXPECT_FALSE(AlignQuiet(seqs, names, length, ClustalArguments(ClustalChoices{}, {input, output, {}, true}),
                            output, false, error));
    // The 37 characters are exactly this heading; the detail that follows it is not compared.
    EXPECT_EQ(error.substr(0, 37), "Error in ClustalDLL within AlignQuiet");
    EXPECT_EQ(seqs, kDna);
    EXPECT_EQ(length, -1);
    seqio::WriteFASTA(input, seqs, names, static_cast<long>(seqs.size()), true);
    ASSERT_TRUE(AlignQuiet(seqs, names, length, ClustalArguments(ClustalChoices{}, {input, output, {}, true}),
                           output, false, error))
        << error;
    // The successful call has replaced seqs with the gapped rows, so the hand run starts again
    // from kDna.
    EXPECT_EQ(seqs, ByHand(kDna, false, DnaDefaults("INPUT")).sSeq);
    EXPECT_EQ(length, static_cast<std::int32_t>(seqs[0].size()));
}

}  // namespace
}  // namespace korvi::align

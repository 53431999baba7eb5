// The Clustal alignment: the argument list of the options window, its range
// checks, the output taken back only when it passes every check, and whole
// runs compared with clustalw run by hand on the same file.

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

// Tests the Clustal path from its plain functions up to whole runs. Sequences go to the aligner
// under placeholder names such as S0 and S1, and the rows that return are matched by those names,
// checked against what was sent and given back the caller's letters. The ClustalRun tests start a
// clustalw found on PATH and compare the result with ByHand, which runs the same program directly.
// Answers to questions must be queued in the scripted host before the run that asks them.
// Temporary files go to a swapped folder, which must be empty after a run.
std::vector<std::string> Args(std::vector<std::string> a) { return a; }

TEST(ClustalOptions, DefaultsGiveTheWindowsArgumentsInOrder) {
    ClustalChoices dna;
    EXPECT_EQ(ClustalArguments(dna, {"/tmp/my in.fas", "/tmp/o ut.aln", {}, true}),
              Args({"/tmp/my in.fas", "/OUTFILE=/tmp/o ut.aln", "/TYPE=DNA", "/PWDNAMATRIX=iub", "/DNAMATRIX=iub",
                    "/TRANSWEIGHT=0.5", "/OUTORDER=INPUT", "/PWGAPOPEN=10", "/PWGAPEXT=0.1", "/GAPOPEN=10",
                    "/GAPEXT=0.2", "/MAXDIV=30"}));
    // The four values in braces are input, output, user tree and whether to keep the input order.
    // With a tree given, /USETREE stands just before /OUTORDER.
    ClustalChoices aa;
    aa.bIsAA = true;
    aa.pairMatrix = "BLOSUM";
    EXPECT_EQ(ClustalArguments(aa, {"IN", "OUT", "T.dnd", false}),
              Args({"IN", "/OUTFILE=OUT", "/TYPE=PROTEIN", "/PWMATRIX=blosum", "/MATRIX=gonnet", "/USETREE=T.dnd",
                    "/OUTORDER=ALIGN", "/PWGAPOPEN=10", "/PWGAPEXT=0.1", "/GAPOPEN=10", "/GAPEXT=0.2",
                    "/MAXDIV=30"}));
    EXPECT_EQ(ClustalMatrixList(true), Args({"BLOSUM", "PAM", "GONNET", "ID"}));
}

TEST(ClustalOptions, ChecksRefuseTheFirstValueOutOfRangeAndSendValidatedNumbers) {
    struct Case {
        // A pointer to member lets one loop write the text into whichever box the row names, while
        // the other boxes keep their defaults.
        std::string ClustalChoices::*box;
        std::string text;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {&ClustalChoices::pairGapOpen, "100", nullptr},
        {&ClustalChoices::pairGapOpen, "100.5", "Wrong value for gap open penalty! \"100.5\" is not a number from 0 to 100."},
        {&ClustalChoices::transWeight, "1", nullptr},
        {&ClustalChoices::transWeight, "1.01", "Wrong value for transition weight! \"1.01\" is not a number from 0 to 1."},
        {&ClustalChoices::multGapExt, "10", nullptr},
        {&ClustalChoices::multGapExt, "-1", "Wrong value for gap extension penalty! \"-1\" is not a number from 0 to 10."},
        {&ClustalChoices::maxDiv, "101", "Wrong value for delayed alignment! \"101\" is not a number from 0 to 100."},
        {&ClustalChoices::multGapOpen, "1e999", "Wrong value for gap open penalty! \"1e999\" is not a number from 0 to 100."},
        {&ClustalChoices::multGapOpen, "", "Wrong value for gap open penalty! \"\" is not a number from 0 to 100."},
        {&ClustalChoices::multGapOpen, "12abc", "Wrong value for gap open penalty! \"12abc\" is not a number from 0 to 100."},
        {&ClustalChoices::pairGapExt, "nan", "Wrong value for gap extension penalty! \"nan\" is not a number from 0 to 10."},
        {&ClustalChoices::maxDiv, "0x1A", "Wrong value for delayed alignment! \"0x1A\" is not a number from 0 to 100."},
    };
    // Choices are made afresh for each row, so a bad value from one row can't cause the refusal
    // seen in the next.
    for (const Case& c : cases) {
        ClustalChoices choices;
        choices.*(c.box) = c.text;
        const auto refusal = CheckClustalChoices(choices);
        EXPECT_EQ(refusal ? refusal->message : std::string(), c.message ? c.message : "") << c.text;
    }
    // Two bad values: the transition weight comes first.
    ClustalChoices two;
    // Both values are beyond their limits, 200 over 100 and 2 over 1. The order of the checks
    // decides which box is reported, and switching to protein below takes the first one away.
    two.pairGapOpen = "200";
    two.transWeight = "2";
    EXPECT_EQ(CheckClustalChoices(two)->box, ClustalBox::TransWeight);
    // Proteins have no transition weight to check.
    two.bIsAA = true;
    EXPECT_EQ(CheckClustalChoices(two)->box, ClustalBox::PairGapOpen);
    // What is typed is read whole; the number is what is sent.
    ClustalChoices typed;
    typed.multGapOpen = " 12 ";
    typed.pairGapExt = "+.5e1";
    typed.maxDiv = "3.50";
    const auto args = JoinArguments(ClustalArguments(typed, {"I", "O", {}, true}));
    // The blank after the number is part of the search, so "/GAPOPEN=12.0" or "/PWGAPEXT=5.0"
    // would not match.
    EXPECT_NE(args.find(" /GAPOPEN=12 "), std::string::npos) << args;
    EXPECT_NE(args.find(" /PWGAPEXT=5 "), std::string::npos) << args;
    EXPECT_NE(args.find(" /MAXDIV=3.5"), std::string::npos) << args;
}

// The count is taken from the sequences and not from the names, so a test must give lists of equal
// length for a well-formed record set.
seqio::SeqRecords Records(std::vector<std::string> names, std::vector<std::string> seqs) {
    seqio::SeqRecords r;
    r.sSeqName = std::move(names);
    r.sSeq = std::move(seqs);
    r.lNumSeq = static_cast<std::int32_t>(r.sSeq.size());
    return r;
}

TEST(AlignedReadBack, OutputIsTakenOnlyWhenItMatchesWhatWasSent) {
    // The padding width follows the count and not the highest index: 10 sequences end at index 9
    // but still give "S09", while 9 sequences give "S8". With false no zeros are added.
    EXPECT_EQ(PlaceholderNames(12, true).front(), "S00");
    EXPECT_EQ(PlaceholderNames(12, true).back(), "S11");
    EXPECT_EQ(PlaceholderNames(10, true).back(), "S09");
    EXPECT_EQ(PlaceholderNames(9, true).back(), "S8");
    EXPECT_EQ(PlaceholderNames(13, false).back(), "S12");

    const std::vector<std::string> sent{"ACGU", "AGU"}, names{"S0", "S1"};
    struct Case {
        seqio::SeqRecords out;
        const char* error;
    };
    // Each row breaks a rule of the read back against the sent "ACGU" and "AGU". "A-G" has 3
    // columns beside 4. "A-GA" has the right width but reads AGA without its gap, and "A-G-" reads
    // AG, one residue short. Sequence and record numbers in the messages count from 1.
    const Case bad[] = {
        {Records({"S0"}, {"ACGU"}), "returned 1 sequences instead of 2"},
        {Records({"S0", "S2"}, {"ACGU", "A-GU"}), "named \"S2\""},
        {Records({"S0", "S0"}, {"ACGU", "ACGU"}), "returned the sequence named \"S0\" twice (records 1 and 2)."},
        {Records({"S0", "S1"}, {"ACGU", "A-G"}), "different lengths"},
        {Records({"S0", "S1"}, {"ACGU", "A-GA"}), "residues of sequence 2"},
        {Records({"S0", "S1"}, {"ACGU", "A-G-"}), "residues of sequence 2"},
        {Records({}, {}), "returned 0 sequences"},
    };
    for (const Case& c : bad) {
        AlignedBack back;
        // The 7 is a mark that no real order of two sequences could hold. Finding it afterwards
        // shows that a refused alignment leaves the caller's order alone.
        back.order = {7};
        std::string error;
        EXPECT_FALSE(TakeAlignmentBack(c.out, names, sent, false, back, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(back.order, std::vector<std::size_t>{7});
    }
    // Lower case and T from the aligner: the rows keep the caller's letters.
    AlignedBack back;
    std::string error;
    // The rows arrive as S1, S0. They are put back in the order sent, and order keeps {1, 0}. Only
    // the gap positions come from the aligner: "a-gt" laid over the sent "AGU" gives "A-GU".
    ASSERT_TRUE(TakeAlignmentBack(Records({"S1", "S0"}, {"a-gt", "acgt"}), names, sent, false, back, error))
        << error;
    EXPECT_EQ(back.aligned, Args({"ACGU", "A-GU"}));
    EXPECT_EQ(back.order, (std::vector<std::size_t>{1, 0}));
    // What no aligner keeps went as N or X, and comes back as it was; a row
    // that dropped it has lost a residue.
    std::string why;
    EXPECT_EQ(AlignerInputs({"ac?u-U", "M*?JuXb"}, false, why), Args({"ACNU-U", "MNNNUNB"}));
    EXPECT_EQ(AlignerInputs({"M*?JuOb", "ACGT"}, true, why), Args({"MXXXXXB", "ACGT"}));
    // Binary data, or a dot, are no residues to hand over.
    EXPECT_FALSE(AlignerInputs({"ACGU", "01-10"}, false, why));
    EXPECT_EQ(why, "Sequence 2 holds \"0\", which no aligner takes for a residue.");
    EXPECT_FALSE(AlignerInputs({"MK.L"}, true, why));
    EXPECT_EQ(why, "Sequence 1 holds \".\", which no aligner takes for a residue.");
    // An N in the output is matched with the "?" at the same residue position, not the same
    // column: "ac-nu" has it in column 4, but it is the third residue, so the row becomes "ac-?u".
    ASSERT_TRUE(TakeAlignmentBack(Records({"S0", "S1"}, {"ac-nu", "a-gnu"}), names, {"ac?u", "ag?u"}, false, back,
                                  error))
        << error;
    EXPECT_EQ(back.aligned, Args({"ac-?u", "a-g?u"}));
    ASSERT_TRUE(TakeAlignmentBack(Records({"S0", "S1"}, {"MKXX", "M--X"}), names, {"MKu*", "M?"}, true, back, error))
        << error;
    EXPECT_EQ(back.aligned, Args({"MKu*", "M--?"}));
    EXPECT_FALSE(TakeAlignmentBack(Records({"S0", "S1"}, {"ACU", "A-U"}), names, {"AC?U", "A?U"}, false, back, error));
    EXPECT_NE(error.find("residues of sequence 1"), std::string::npos) << error;
}

TEST(AlignedReadBack, ANameGivenTwiceIsCalledRepeated) {
    // S0 twice and S2 missing: the repeat is what is wrong, not a stranger.
    const seqio::SeqRecords out =
        seqio::ParseFASTA(korvi::test::ReadWholeFile(KORVI_TEST_DATA "/hostile/aligner-2-duplicate-and-missing.fas"), "");
    AlignedBack back;
    std::string error;
    // The expected names are S0, S1 and S2. The whole message is compared below, so any mention of
    // the missing S2 would fail the test.
    EXPECT_FALSE(TakeAlignmentBack(out, PlaceholderNames(3, false), {"ACGTAC", "ACTAC", "ACGTAC"}, false, back, error));
    EXPECT_EQ(error, "The aligner returned the sequence named \"S0\" twice (records 1 and 2).");
}

TEST(AlignedReadBack, AnAlignerThatWroteNothingIsNamedPlainly) {
    korvi::test::TempFolder temp;
    const std::string file = temp / "out.aln";
    // An empty answer means that there is no problem. A missing file and an empty file are both
    // reported, and what the program printed is added with its outer blanks and line ends removed.
    // Once the file has content, the printed text is not used.
    EXPECT_EQ(NoAlignmentProblem(file, "MUSCLE", ""), "MUSCLE wrote no alignment.");
    korvi::test::WriteWholeFile(file, "");
    EXPECT_EQ(NoAlignmentProblem(file, "clustalw", "\n  Sequences ignored\n\n"),
              "clustalw wrote no alignment.\r\nSequences ignored");
    korvi::test::WriteWholeFile(file, ">S0\nA\n");
    EXPECT_EQ(NoAlignmentProblem(file, "MAFFT", "done"), "");
}

TEST(ClustalUserTree, TipsBecomePlaceholdersAsWholeNames) {
    // The index in this list gives the placeholder: S1 is S0 and S12 is S1. Replacing plain text
    // one name after another would fail here, since S1 is the start of S12 and is also the
    // placeholder of S12. The name "a b" is found as "a_b", as Newick writes a blank, and branch
    // lengths stay as they are.
    const std::vector<std::string> names{"S1", "S12", "a b", "x"};
    std::string error;
    const auto tree = UserTreeWithPlaceholders("((S12:0.1,S1:0.2):0.05,(a_b:0.3,x:0.12));", names, error);
    ASSERT_TRUE(tree) << error;
    EXPECT_EQ(*tree, "((S1:0.1,S0:0.2):0.05,(S2:0.3,S3:0.12));");
    // Tips and sequences must match one to one. The three trees break this in turn: y is no
    // sequence, x has no tip, and x has two.
    EXPECT_FALSE(UserTreeWithPlaceholders("((S12,S1),(a_b,y));", names, error));
    EXPECT_NE(error.find("\"y\""), std::string::npos) << error;
    EXPECT_FALSE(UserTreeWithPlaceholders("((S12,S1),a_b);", names, error));
    EXPECT_NE(error.find("does not name the sequence \"x\""), std::string::npos) << error;
    EXPECT_FALSE(UserTreeWithPlaceholders("((S12,S1),(a_b,x,x));", names, error));
    EXPECT_NE(error.find("more than once"), std::string::npos) << error;
}

class ClustalRun : public ::testing::Test {
protected:
    bool TempIsEmpty() const { return tmp.empty(); }

    // clustalw itself on the same input, names as written.
    seqio::SeqRecords ByHand(const std::vector<std::string>& seqs, bool aa, const std::vector<std::string>& extra) {
        // The names carry the plain index, so a caller that asks for alignment order can read from
        // each returned name which sequence the row holds.
        std::vector<std::string> names;
        for (std::size_t k = 0; k < seqs.size(); ++k) names.push_back("S" + std::to_string(k));
        seqio::WriteFASTA(temp / "hand.fas", seqs, names, static_cast<long>(seqs.size()), !aa);
        ConsoleCommand c;
        c.arguments = {"clustalw", "-INFILE=" + (temp / "hand.fas"), "-OUTFILE=" + (temp / "hand.aln")};
        c.arguments.insert(c.arguments.end(), extra.begin(), extra.end());
        DOSOutput dos;
        std::string err, out;
        // EXPECT is used because ASSERT needs a function that returns nothing. Starting the
        // command and its success are checked separately.
        EXPECT_TRUE(dos.ExecuteCommand(c, err, true, out)) << err;
        EXPECT_TRUE(dos.lastRun().succeeded()) << out;
        return seqio::ReadClustal(test::ReadWholeFile(temp / "hand.aln"));
    }

    // The order of these members matters: tmp needs the path of temp, and use needs ui, and they
    // are destroyed in reverse. The swapped folder has a blank in its name, so the runs show that
    // such paths work. ByHand writes to temp, one level above, so its files don't count when
    // TempIsEmpty looks at tmp.
    test::TempFolder temp;
    test::TmpDirSwap tmp{temp / "a b"};
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

// These repeat the defaults of ClustalChoices as clustalw options. If a default changes there, it
// must change here too, or the comparisons by hand will set two different runs side by side.
std::vector<std::string> DnaDefaults(const char* order) {
    return {"-TYPE=DNA", "-PWDNAMATRIX=iub", "-DNAMATRIX=iub", "-TRANSWEIGHT=0.5", std::string("-OUTORDER=") + order,
            "-PWGAPOPEN=10", "-PWGAPEXT=0.1", "-GAPOPEN=10", "-GAPEXT=0.2", "-MAXDIV=30"};
}

// The lengths are 27, 25, 24 and 26, so no alignment of these rows is possible without gaps.
const std::vector<std::string> kDna{"ACGUACGUAGCUAGCUAGCAUUGACCA", "ACGUACGAGCUAGCUAGCUUGACCA",
                                    "ACGUCGUAGCUAGUAGCAUUGCCA", "ACGAACGUAGCUAGCUAGCAUUGACA"};

TEST_F(ClustalRun, EqualsClustalwByHandAndLeavesNoFileBehind) {
    ClustalRequest request;
    request.seqs = kDna;
    // The second name equals a placeholder, the third begins with one, and the last holds a blank
    // and brackets, which have a meaning in a Newick tree.
    request.names = {"human", "S1", "S12", "a (b)"};
    ui.answerMessage(MsgResult::Yes);  // view the guide tree
    const ClustalResult result = RunClustalAlignment(request);
    ASSERT_EQ(result.outcome, ClustalOutcome::Aligned) << result.error;
    const seqio::SeqRecords hand = ByHand(kDna, false, DnaDefaults("INPUT"));
    EXPECT_EQ(result.seqs, hand.sSeq);
    EXPECT_EQ(result.names, request.names);
    EXPECT_EQ(result.length, static_cast<std::int32_t>(hand.sSeq[0].size()));
    ASSERT_EQ(ui.trees.size(), 1u);
    // The tree is shown with the caller's names, not the placeholders. In "a (b)" the blank and
    // each bracket become an underscore, which gives "a__b_". The colon closes the name, so "S1:"
    // can't be found inside "S12:".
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
    // Row j of the run by hand is named after its input index. If it is "S2", the 2 picks
    // request.names[2], "S12", which must be the name on the same row of the result.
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
        // The kind of data is held both in the request and in its choices, and both are set here.
        request.bIsAA = request.choices.bIsAA = set.aminoAcids;
        ui.answerMessage(MsgResult::No);  // the guide tree is not viewed
        const ClustalResult result = RunClustalAlignment(request);
        ASSERT_EQ(result.outcome, ClustalOutcome::Aligned) << result.error;
        for (std::size_t k = 0; k < set.seqs.size(); ++k) EXPECT_EQ(WithoutGaps(result.seqs[k]), set.seqs[k]) << k;
        // The run by hand gets the sequences as an aligner keeps them, since the program would
        // treat the original letters in its own way. The result is brought to the same form before
        // the comparison, because its rows have their own letters back.
        const seqio::SeqRecords hand = ByHand(test::AsAlignerKeepsThem(set.seqs, set.aminoAcids), set.aminoAcids,
                                              set.aminoAcids ? proteinDefaults : DnaDefaults("INPUT"));
        EXPECT_EQ(test::AsAlignerKeepsThem(result.seqs, set.aminoAcids), test::AsAlignerKeepsThem(hand.sSeq, false));
        EXPECT_TRUE(TempIsEmpty());
    }
}

TEST_F(ClustalRun, UserTreesAndBadInputEndCleanly) {
    // One request is used for all the steps below, each changing a field or two, so what an
    // earlier step set still holds unless it is cleared.
    ClustalRequest request;
    request.seqs = {"MKVLAAGIVGLLA", "MKVLSAGIVLLA", "MRVLAAGVVGLLA"};
    request.names = {"p1", "p2", "p3"};
    request.bIsAA = true;
    request.userTree = "((p1:0.1,p3:0.1):0.1,p2:0.2);";
    ClustalResult result = RunClustalAlignment(request);
    ASSERT_EQ(result.outcome, ClustalOutcome::Aligned) << result.error;
    EXPECT_TRUE(ui.messages.empty());  // no guide-tree question with a user tree
    EXPECT_TRUE(TempIsEmpty());

    request.userTree = "((p1:0.1,p4:0.1):0.1,p2:0.2);";
    result = RunClustalAlignment(request);
    EXPECT_EQ(result.outcome, ClustalOutcome::Refused);
    EXPECT_NE(result.error.find("p4"), std::string::npos);
    // The tree naming p4 has to go first, or the request would still carry a second reason for
    // refusal. A sequence of gaps alone counts as empty.
    request.userTree.clear();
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
    // The user tree was cleared above, so the guide-tree question is asked again and needs an
    // answer.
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
    const std::string savedPath = path ? path : "";
    // The new folder goes in front because the first match on PATH is the one run. PATH belongs to
    // the whole process, so it is put back right after the run, before a check can fail. The
    // script ends with status 0, which shows that a good exit status alone is not taken for
    // success.
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    ClustalRequest request;
    request.seqs = kDna;
    request.names = {"a", "b", "c", "d"};
    const ClustalResult result = RunClustalAlignment(request);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(result.outcome, ClustalOutcome::LibraryFailed);
    EXPECT_EQ(result.error, "clustalw wrote no alignment.");
    EXPECT_TRUE(TempIsEmpty());
}

// clustalw is never run on a half-written input: a full disk while the
// input or the user tree is written is the file error naming that file.
TEST_F(ClustalRun, AFullDiskWhileWritingTheInputIsTheFileErrorNamingIt) {
    // Without a user tree the fault strikes the sequence file. With one, the error names the
    // tree's file instead.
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
            // The braces end the planned fault as soon as the run has raised its error, so that
            // the checks below work with normal file access.
            PlannedFileFault full({FileStep::Write, ENOSPC, 10});
            error = test::Raised([&] { RunClustalAlignment(request); });
        }
        EXPECT_EQ(error.number, errnum::DiskFull) << c.file;
        EXPECT_NE(error.context.find(c.file), std::string::npos) << error.context;
        EXPECT_TRUE(TempIsEmpty());
    }
    // The guide-tree question was never reached, not even in the case without a user tree.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ClustalRun, AlignQuietReportsAFailingRunAndKeepsTheRows) {
    std::vector<std::string> seqs = kDna;
    const std::vector<std::string> names = PlaceholderNames(seqs.size(), false);
    // The -1 is a mark: it must still be there after the failed run, and the good run must replace
    // it.
    std::int32_t length = -1;
    std::string error;
    const std::string input = temp / "a b/in.fas", output = temp / "a b/out.aln";
    // The input was never written.
    EXPECT_FALSE(AlignQuiet(seqs, names, length, ClustalArguments(ClustalChoices{}, {input, output, {}, true}),
                            output, false, error));
    // The first 37 characters are the fixed part that says where the error arose. What follows is
    // left open.
    EXPECT_EQ(error.substr(0, 37), "Error in ClustalDLL within AlignQuiet");
    EXPECT_EQ(seqs, kDna);
    EXPECT_EQ(length, -1);
    // The rows have just been shown to be unchanged, so they can serve as input for the second
    // call, which differs from the first only in that the file now exists.
    seqio::WriteFASTA(input, seqs, names, static_cast<long>(seqs.size()), true);
    ASSERT_TRUE(AlignQuiet(seqs, names, length, ClustalArguments(ClustalChoices{}, {input, output, {}, true}),
                           output, false, error))
        << error;
    // AlignQuiet has written the aligned rows over seqs, so the run by hand must start from kDna.
    EXPECT_EQ(seqs, ByHand(kDna, false, DnaDefaults("INPUT")).sSeq);
    EXPECT_EQ(length, static_cast<std::int32_t>(seqs[0].size()));
}

}  // namespace
}  // namespace korvi::align

// What an aligner is handed and what is taken back from it: placeholder
// names, the residues no aligner keeps, and output taken only when it holds
// every row sent, whole and once.

#include <gtest/gtest.h>

#include "align/clustal/AlignedReadBack.h"
#include "align/clustal/ClustalTestSupport.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

using testing::Args;

seqio::SeqRecords Records(std::vector<std::string> names, std::vector<std::string> seqs) {
    seqio::SeqRecords r;
    r.sSeqName = std::move(names);
    r.sSeq = std::move(seqs);
    r.lNumSeq = static_cast<std::int32_t>(r.sSeq.size());
    return r;
}

TEST(AlignedReadBack, OutputIsTakenOnlyWhenItMatchesWhatWasSent) {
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
        back.order = {7};
        std::string error;
        EXPECT_FALSE(TakeAlignmentBack(c.out, names, sent, false, back, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(back.order, std::vector<std::size_t>{7});
    }
    // Lower case and T from the aligner: the rows keep the caller's letters.
    AlignedBack back;
    std::string error;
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
    EXPECT_FALSE(TakeAlignmentBack(out, PlaceholderNames(3, false), {"ACGTAC", "ACTAC", "ACGTAC"}, false, back, error));
    EXPECT_EQ(error, "The aligner returned the sequence named \"S0\" twice (records 1 and 2).");
}

TEST(AlignedReadBack, AnAlignerThatWroteNothingIsNamedPlainly) {
    korvi::test::TempFolder temp;
    const std::string file = temp / "out.aln";
    EXPECT_EQ(NoAlignmentProblem(file, "MUSCLE", ""), "MUSCLE wrote no alignment.");
    korvi::test::WriteWholeFile(file, "");
    EXPECT_EQ(NoAlignmentProblem(file, "clustalw", "\n  Sequences ignored\n\n"),
              "clustalw wrote no alignment.\r\nSequences ignored");
    korvi::test::WriteWholeFile(file, ">S0\nA\n");
    EXPECT_EQ(NoAlignmentProblem(file, "MAFFT", "done"), "");
}

}  // namespace
}  // namespace korvi::align

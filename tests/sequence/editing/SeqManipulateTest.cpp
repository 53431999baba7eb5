// The operations of "Sequence manipulation" on buffer records: each option
// with its messages, the deletions, and the box parsers.

#include <gtest/gtest.h>

#include "foundation/HostRequests.h"
#include "sequence/GenCode.h"
#include "sequence/editing/SeqManipulate.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using Lines = std::vector<std::string>;

// Missing names are filled in as seq1, seq2 and so on. Unlike a fixed setting, length and
// alignment follow from the data: the longest sequence gives lSeqLen, and bAligned holds when all
// are of one size. Only "Standard" gets reading frame 1, which lets tests see the frame being
// cleared.
SeqBuffer Record(Lines seqs, std::string type = "NonProtein", Lines names = {}) {
    SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        if (names.size() < seqs.size()) names.push_back("seq" + std::to_string(i + 1));
        b.lSeqLen = std::max(b.lSeqLen, static_cast<std::int32_t>(seqs[i].size()));
    }
    // Has to come before the move below, which empties seqs.
    b.bAligned = std::all_of(seqs.begin(), seqs.end(), [&](auto& s) { return s.size() == seqs[0].size(); });
    b.sSeq = std::move(seqs);
    b.sSeqName = std::move(names);
    b.sSeqType = std::move(type);
    b.bIsRNA = true;
    if (b.sSeqType == "Standard") b.iReadingFrame = 1;
    return b;
}

// Each test gets its own host, which records messages and hands out prepared answers. An answer is
// queued before the run that will ask for it, and in the order of the questions.
class SeqManipulateRun : public ::testing::Test {
protected:
    RunEnd Run(SeqBuffer& b, DoWhat what, RidWhat rid = RidWhat::AllGaps, std::string box = "") {
        SeqManipulateChoice c;
        c.doWhat = what;
        c.ridWhat = rid;
        // The text goes into all the boxes, so the chosen operation finds it in whichever one it
        // reads.
        c.txtSeqLenThreshold = c.txtRightMost = c.txtSeqToKeep = c.txtSite5 = c.txtSite3 = c.txtSiteMiddle = box;
        // Reset so that a result left by an earlier run in the same test cannot pass for this
        // one's.
        identical = false;
        return RunSeqManipulation(b, c, identical, ui.progress());
    }
    RunEnd Delete(SeqBuffer& b, RidWhat rid, std::string box = "") { return Run(b, DoWhat::Delete, rid, box); }
    std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }

    test::ScriptedHost ui;
    // Declared after ui, so it is built later and destroyed earlier than the host it refers to.
    test::UseHost use{ui};
    bool identical = false;
};

TEST_F(SeqManipulateRun, SortingRecodingAndSiteFilters) {
    SeqBuffer b = Record({"AAA", "C", "GG"}, "NonProtein", {"a2", "B1", "a1"});
    Run(b, DoWhat::SortByName);
    // Capitals sort ahead of small letters, so "B1" precedes "a1". The sequences travel with their
    // names.
    EXPECT_EQ(b.sSeqName, (Lines{"B1", "a1", "a2"}));
    EXPECT_EQ(b.sSeq, (Lines{"C", "GG", "AAA"}));
    b = Record({"AAA", "C", "GG"});
    Run(b, DoWhat::SortByLength);
    EXPECT_EQ(b.sSeq, (Lines{"C", "GG", "AAA"}));
    EXPECT_EQ(b.sSeqName, (Lines{"seq2", "seq3", "seq1"}));

    b = Record({"ACGU-N"}, "Standard");
    Run(b, DoWhat::PurinePyrimidine);
    // A and G become R, C and U become Y, while the gap and the N stay. The recoded data are no
    // longer codons, so the frame goes from 1 to 0.
    EXPECT_EQ(b.sSeq[0], "RYRY-N");
    EXPECT_EQ(b.sSeqType, "Binary");
    EXPECT_EQ(b.iReadingFrame, 0);

    b = Record({"AAC", "AGC", "A-C"}, "Standard");
    Run(b, DoWhat::Polymorphic);
    // Only the middle column varies, and the gap counts as a variant there. One site cannot hold a
    // codon, so "Standard" falls back to "NonProtein".
    EXPECT_EQ(b.sSeq, (Lines{"A", "G", "-"}));
    EXPECT_EQ(b.lSeqLen, 1);
    EXPECT_EQ(b.sSeqType, "NonProtein");
    b = Record({"AAC", "AGC", "AAC"});
    Run(b, DoWhat::Monomorphic);
    EXPECT_EQ(b.sSeq, (Lines{"AC", "AC", "AC"}));
    // No site would be left: refused, the record as it was.
    b = Record({"AC", "AC"});
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(Run(b, DoWhat::Polymorphic), RunEnd::Stopped);
    EXPECT_EQ(b.sSeq, (Lines{"AC", "AC"}));
    EXPECT_NE(LastMessage().find("No site would be left"), std::string::npos);
}

TEST_F(SeqManipulateRun, KeepingLongSequencesRightmostSitesAndNamedOnes) {
    SeqBuffer b = Record({std::string(300, 'A'), std::string(301, 'C'), std::string(299, 'G')});
    // The limit itself is excluded: of 299, 300 and 301 only 301 stays.
    EXPECT_EQ(Run(b, DoWhat::KeepLonger, RidWhat::AllGaps, "300"), RunEnd::Done);
    EXPECT_EQ(b.sSeqName, (Lines{"seq2"}));
    b = Record({"ACGU", "ACGU"});
    ui.answerMessage(MsgResult::OK);
    // With aligned data that are all too short, the run gives a message and ends as Done with both
    // sequences kept, not as Stopped.
    EXPECT_EQ(Run(b, DoWhat::KeepLonger, RidWhat::AllGaps, "300"), RunEnd::Done);
    EXPECT_EQ(LastMessage(), "You have aligned sequences of length 4 and none is as long as what you have specified: "
                             "300. This function is mainly for sequences of different lengths.");
    EXPECT_EQ(b.lNumSeq, 2);
    EXPECT_REFUSAL(Run(b, DoWhat::KeepLonger, RidWhat::AllGaps, "three"), 13);

    b = Record({"ACGUACGUAC", "CCGUACGUAA"});
    Run(b, DoWhat::KeepRightmost, RidWhat::AllGaps, "3");
    EXPECT_EQ(b.sSeq, (Lines{"UAC", "UAA"}));
    EXPECT_EQ(b.lSeqLen, 3);
    ui.answerMessage(MsgResult::OK);
    // Relies on the run above having cut the record to 3 sites, so that the same number now asks
    // for nothing new.
    EXPECT_EQ(Run(b, DoWhat::KeepRightmost, RidWhat::AllGaps, "3"), RunEnd::Stopped);
    EXPECT_EQ(LastMessage(), "You have aligned sequences that are exactly 3 sites long. Nothing needs to be done.");
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(Run(b, DoWhat::KeepRightmost, RidWhat::AllGaps, "0"), RunEnd::Stopped);
    b = Record({"ACGUA", "AC", "GGGG"});
    ui.answerMessage(MsgResult::Yes);
    Run(b, DoWhat::KeepRightmost, RidWhat::AllGaps, "4");
    // After the Yes, "AC" is dropped for having fewer than 4 sites and "ACGUA" loses its first
    // one. What remains is of equal length, so the record becomes aligned.
    EXPECT_EQ(b.sSeq, (Lines{"CGUA", "GGGG"}));
    EXPECT_TRUE(b.bAligned);

    b = Record({"A", "C", "G", "U"});
    Run(b, DoWhat::KeepNamed, RidWhat::AllGaps, "seq3, seq1\r\nseq9\tSEQ2\r\n\r\n");
    // Commas, blanks, tabs and line breaks all separate names. "SEQ2" does not match seq2 because
    // case counts, the unknown seq9 is passed over, and the result keeps the buffer's order, not
    // that of the box.
    EXPECT_EQ(b.sSeqName, (Lines{"seq1", "seq3"}));
    EXPECT_EQ(b.lSeqLen, 1);
    ui.answerMessage(MsgResult::OK);
    // The hint still standing in the box counts as no input, and the record stays as it was.
    EXPECT_EQ(Run(b, DoWhat::KeepNamed, RidWhat::AllGaps, kSeqToKeepHint), RunEnd::Stopped);
    EXPECT_EQ(b.lNumSeq, 2);
}

TEST_F(SeqManipulateRun, SegmentDeletions) {
    SeqBuffer b = Record({"ACGUACGUAC", "ACGUACGUAA"});
    Delete(b, RidWhat::FivePrime, "3");
    EXPECT_EQ(b.sSeq[0], "UACGUAC");
    EXPECT_EQ(b.lSeqLen, 7);
    ui.answerMessage(MsgResult::OK);
    // Deleting all 7 of 7 sites is refused, so the number must be below the length.
    EXPECT_EQ(Delete(b, RidWhat::FivePrime, "7"), RunEnd::Stopped);
    EXPECT_EQ(LastMessage(), "The sequence length is 7 which is smaller than, or equal to, your input number.");
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(Delete(b, RidWhat::FivePrime, "-2"), RunEnd::Stopped);
    EXPECT_EQ(ui.messages.back().title, "Input error");

    b = Record({"ACGUACGUAC", "ACGUACGUAA"});
    // At this end the number is the first site to go, not a count: 5 of 10 sites deletes sites 5
    // to 10 and leaves four. Hence 10 removes just the last site.
    Delete(b, RidWhat::ThreePrime, "5");
    EXPECT_EQ(b.sSeq[0], "ACGU");
    b = Record({"ACGUACGUAC", "ACGUACGUAA"});
    Delete(b, RidWhat::ThreePrime, "10");
    EXPECT_EQ(b.lSeqLen, 9);
    // The record now has 9 sites. A start of 11 lies beyond them and raises an error, where the
    // other bad inputs here lead to a message and Stopped.
    const CaughtError tail = test::Raised([&] { Delete(b, RidWhat::ThreePrime, "11"); });
    EXPECT_EQ(tail.number, errnum::UserDefined);
    EXPECT_NE(tail.source.find("SeqRidTail"), std::string::npos);
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(Delete(b, RidWhat::ThreePrime, "1"), RunEnd::Stopped);  // nothing would be left

    b = Record({"ACGUACGUAC", "ACGUACGUAA"});
    Delete(b, RidWhat::Middle, "3,5");
    // Both ends are included: G, U and A at sites 3 to 5 go, leaving AC and CGUAC.
    EXPECT_EQ(b.sSeq[0], "ACCGUAC");
    EXPECT_EQ(b.lSeqLen, 7);
    // All of these run against the 7 sites left above, which is why "3,7" is refused: the second
    // number must stay below the length.
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"5 5", "Enter two positive integers separated by a comma (e.g., to delete sites from 11 to 23 inclusive, "
                "enter 11,23)"},
        {"5,3", "The first number should be smaller than the second number."},
        {"3,7", "The sequence length is 7 which is smaller than, or equal to, your input numbers: 3, 7"},
        {"0,2", "You have inputed a zero or negative value: 0, 2"},
    };
    for (const auto& [text, message] : refusals) {
        ui.answerMessage(MsgResult::OK);
        EXPECT_EQ(Delete(b, RidWhat::Middle, text), RunEnd::Stopped);
        EXPECT_EQ(LastMessage(), message);
    }
    // Codons: three sites keep the codon type, two do not.
    b = Record({"AUGAAACCCGGG", "AUGAAACCCGGA"}, "Standard");
    Delete(b, RidWhat::Middle, "4,6");
    EXPECT_EQ(b.sSeqType, "Standard");
    // Works on the 9 sites left by the deletion above. Taking two more leaves 7, which is not a
    // multiple of three.
    Delete(b, RidWhat::Middle, "4,5");
    EXPECT_EQ(b.sSeqType, "NonProtein");
    // Unaligned data: each sequence loses the sites it has of the segment.
    b = Record({"ACGUACGU", "ACG", "ACGUA"});
    Delete(b, RidWhat::Middle, "3,6");
    // The first sequence loses sites 3 to 6 and keeps AC and GU, while the others end inside the
    // segment and keep only AC. Those two are now equal, which sets the identical flag.
    EXPECT_EQ(b.sSeq, (Lines{"ACGU", "AC", "AC"}));
    EXPECT_EQ(b.lSeqLen, 4);
    EXPECT_TRUE(identical);
}

TEST_F(SeqManipulateRun, UnresolvedGapAndQuestionMarkDeletions) {
    SeqBuffer b = Record({"ACNGU-", "ACGRU?", "ACGGUA"});
    // Yes deletes a column from all sequences if any of them is unresolved there: column 3 for the
    // N, 4 for the R, 6 for the gap and the question mark. Columns 1, 2 and 5 remain.
    ui.answerMessage(MsgResult::Yes);
    Delete(b, RidWhat::Ambiguous);
    EXPECT_EQ(b.sSeq, (Lines{"ACU", "ACU", "ACU"}));
    EXPECT_TRUE(identical);
    b = Record({"ACNGU-", "ACGRU?", "ACGGUA"});
    // No takes the characters out of each sequence on its own, so the complete third one keeps 6
    // sites while the others shrink to 4.
    ui.answerMessage(MsgResult::No);
    Delete(b, RidWhat::Ambiguous);
    EXPECT_EQ(b.sSeq, (Lines{"ACGU", "ACGU", "ACGGUA"}));
    EXPECT_FALSE(b.bAligned);
    // Binary data lose their letters as nucleotides do.
    b = Record({"RYN", "RYY"}, "Binary");
    // Two answers are needed: No to the question about whole columns, then OK to the message that
    // stops the run.
    ui.answerMessage(MsgResult::No);
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(Delete(b, RidWhat::Ambiguous), RunEnd::Stopped);  // no A, C, G or U: nothing left

    b = Record({"A-C-", "G-CA"});
    Delete(b, RidWhat::SharedGaps);
    // Column 2 is a gap in both sequences and goes. Column 4 has an A in the second, so the first
    // keeps its gap.
    EXPECT_EQ(b.sSeq, (Lines{"AC-", "GCA"}));
    EXPECT_EQ(b.lSeqLen, 3);
    b = Record({"A-C", "G-C"}, "Standard");
    // Losing one of three sites would break the codon, so the run asks first, and No stops it.
    ui.answerMessage(MsgResult::No);
    EXPECT_EQ(Delete(b, RidWhat::SharedGaps), RunEnd::Stopped);

    b = Record({"A-C", "G?C", "GGC"});
    Delete(b, RidWhat::WithQuestionMark);
    EXPECT_EQ(b.sSeqName, (Lines{"seq1", "seq3"}));
    // Runs on the two sequences left above. Each loses its own gaps, which gives lengths 2 and 3
    // and ends the alignment.
    Delete(b, RidWhat::AllGaps);
    EXPECT_EQ(b.sSeq, (Lines{"AC", "GGC"}));
    EXPECT_FALSE(b.bAligned);
    b = Record({"A?", "?C"});
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(Delete(b, RidWhat::WithQuestionMark), RunEnd::Stopped);
    EXPECT_NE(LastMessage().find("No sequence would be left"), std::string::npos);
}

TEST(SeqManipulateBoxes, NumbersNamesAndSegments) {
    EXPECT_EQ(WholeNumberOfBox(" 12 ", "Keep rightmost sites"), 12);
    EXPECT_EQ(WholeNumberOfBox("-3", "Keep rightmost sites"), -3);
    // Refused are a fraction, a trailing letter, an empty box, a comma, and a number beyond the
    // 32-bit range. A negative number passes the parser, so its range is for the caller to check.
    for (const char* typed : {"2.5", "12a", "", "1,5", "99999999999"}) {
        EXPECT_REFUSAL(WholeNumberOfBox(typed, "Keep rightmost sites"), 13) << typed;
        // rfind with start 0 can match only at the very beginning, so 0 means that the description
        // starts with this text.
        EXPECT_EQ(test::Raised([&] { WholeNumberOfBox(typed, "Keep rightmost sites"); }).description.rfind(
                      "The box \"Keep rightmost sites\" holds \"" + std::string(typed) + "\"", 0),
                  0u)
            << typed;
    }
    // Names come back sorted, and the empty pieces between neighbouring separators shrink to a
    // single empty entry. One line break at the end adds none, as the loop below shows.
    EXPECT_EQ(SeqNameList("b a,\tc\r\n\r\n  "), (Lines{"", "a", "b", "c"}));
    EXPECT_EQ(SeqNameList("   "), (Lines{""}));
    for (const char* lineBreak : {"\r\n", "\n", "\r"})
        EXPECT_EQ(SeqNameList(std::string("b") + lineBreak + "a" + lineBreak), (Lines{"a", "b"})) << lineBreak;
    EXPECT_EQ(MiddleSegment(" 11, 23x"), (std::pair<std::int32_t, std::int32_t>{11, 23}));
    // Text without a number reads as 0, which the deletion then refuses as a zero value.
    EXPECT_EQ(MiddleSegment("N1,N2"), (std::pair<std::int32_t, std::int32_t>{0, 0}));
    // The numbers come from before the first comma and after the last one, so the 1 between them
    // is skipped, and 2.5 becomes 2. Without a comma there is no segment at all, as the next check
    // shows.
    EXPECT_EQ(MiddleSegment("2.5,1,7"), (std::pair<std::int32_t, std::int32_t>{2, 7}));
    EXPECT_FALSE(MiddleSegment("5 5"));
}

}  // namespace
}  // namespace korvi::sequence

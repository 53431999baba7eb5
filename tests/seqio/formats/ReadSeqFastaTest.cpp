/*
 * Checks how FASTA text becomes names and sequences, and how they are written back. The same rules
 * are tried on a text in memory (ParseFASTA, SplitFASTA), on pieces handed to a FastaReader, and
 * on files (ReadFASTAFile, ParseUniGeneCDS). A FastaReader takes its input through feed and gives
 * the records at finish, so a state must survive from one piece to the next. The writer tests read
 * their own file back to tie both directions together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeqTestUtil.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using Names = std::vector<std::string>;

// Names and sequences run in parallel: entry i of one belongs to entry i of the other, and their
// count is also the expected lNumSeq.
struct FastaCase {
    const char* what;
    std::string text;
    Names names;
    Names sequences;
};

TEST(FastaFiles, ReadsRecords) {
    // A name ends at the first blank, not at a TAB: "a\tb c" gives "a\tb". A > within a title is
    // part of it, but within a sequence line it starts a record, so "AC>b title" ends the first
    // record with AC and opens b. A title without sequence still gives a record, with an empty
    // string.
    const FastaCase cases[] = {
        {"title words after the name", ">seq1 Homo sapiens\r\nACGT\r\nTT\r\n", {"seq1"}, {"ACGTTT"}},
        {"blanks and TABs go, case stays", ">a\nacgt ACGT\nA\tC-*?.9\n", {"a"}, {"acgtACGTAC-*?.9"}},
        {"TABs inside a line and a line of blanks and TABs", ">a\nACGUAC\t\tGUACGU\n \t \t\nUU\t\n", {"a"},
         {"ACGUACGUACGUUU"}},
        {"TABs among runs of eight letters", ">a\nACGTACGTACGT\tACGTACGTACGTACGT\tAC\n", {"a"},
         {"ACGTACGTACGTACGTACGTACGTACGTAC"}},
        {"CR only", ">a x\rAC\rGT\r>b\rTT", {"a", "b"}, {"ACGT", "TT"}},
        {"a > inside a title starts nothing", ">a>b\nAC\n", {"a>b"}, {"AC"}},
        {"a > inside a sequence line starts a record", ">a\nAC>b title\nGG\n", {"a", "b"}, {"AC", "GG"}},
        {"text before the first record is skipped", "comment\n\n>a\nAC\n", {"a"}, {"AC"}},
        {"an empty title keeps the next line as sequence", ">\nACGT\n>b\nT\n", {"", "b"}, {"ACGT", "T"}},
        {"a title with leading blanks", ">  seq2 x\nAC\n", {"seq2"}, {"AC"}},
        {"a TAB belongs to the name", ">a\tb c\nAC\n", {"a\tb"}, {"AC"}},
        {"a last title without a break", ">a\nAC\n>b", {"a", "b"}, {"AC", ""}},
        {"a UTF-8 mark", "\xEF\xBB\xBF>a\nAC\n", {"a"}, {"AC"}},
    };
    for (const FastaCase& c : cases) {
        const SeqRecords r = ParseFASTA(c.text);
        EXPECT_EQ(r.sSeqName, c.names) << c.what;
        EXPECT_EQ(r.sSeq, c.sequences) << c.what;
        EXPECT_EQ(r.lNumSeq, static_cast<int>(c.names.size())) << c.what;
        // lSeqLen follows the first record whatever the lengths of the others, so the rows are
        // measured by sequences[0].
        EXPECT_EQ(r.lSeqLen, static_cast<int>(c.sequences[0].size())) << c.what;
    }
}

TEST(FastaFiles, LengthIsThatOfTheFirstRecordAndAnyNumberOfRecordsReads) {
    // The lengths are 10, 12 and 8; the result is 10, neither the longest nor the last.
    EXPECT_EQ(ParseFASTA(">a\n" + std::string(10, 'A') + "\n>b\n" + std::string(12, 'C') + "\n>c\nAAAAAAAA\n").lSeqLen, 10);
    std::string text;
    for (int i = 0; i < 250; ++i) text += ">s" + std::to_string(i) + "\nACGT\n";
    const SeqRecords r = ParseFASTA(text);
    EXPECT_EQ(r.lNumSeq, 250);
    EXPECT_EQ(r.sSeq.size(), 250u);
    EXPECT_EQ(r.sSeqName[249], "s249");
}

TEST(FastaFiles, PiecesOfAnySizeGiveTheSameRecords) {
    // The text mixes the places where a cut could do harm: CR LF pairs, a lone CR, a TAB, a line
    // with nothing but a TAB, and a > in the middle of a sequence line.
    const std::string text = ">one first\r\nACGTACGT\r\nAC GT\tAC\r\n>two\r\n\t\r\nGGGG>three\rTT\n";
    const SeqRecords whole = ParseFASTA(text);
    // Size 1 parts every CR from its LF and every > from its name. The last piece may be shorter,
    // as string_view's substr stops at the end of the text.
    for (std::size_t size : {1u, 2u, 3u, 7u}) {
        FastaReader reader;
        for (std::size_t at = 0; at < text.size(); at += size) reader.feed(std::string_view(text).substr(at, size));
        // The text's last record has no > after it to close it, so it is complete only once finish
        // is called.
        const SeqRecords pieces = reader.finish();
        EXPECT_EQ(pieces.sSeq, whole.sSeq) << size;
        EXPECT_EQ(pieces.sSeqName, whole.sSeqName) << size;
    }
}

TEST(FastaFiles, BadInputFailsNamingFileAndLine) {
    // The rows with NUL bytes give their length, or the string would end at the first NUL. The
    // UTF-16 row holds NUL bytes as well, yet must be told as UTF-16 and not as binary.
    const test::FailCase cases[] = {
        {"empty", "", "\"t.x\": no FASTA record found"},
        {"no >", "ACGT\nACGT\n", "\"t.x\": no FASTA record found"},
        {"NUL byte", std::string(">a\nAC\n\0GT\n", 10), "\"t.x\", line 3: the file holds binary bytes"},
        {"UTF-16", std::string("\xFF\xFE>\0a\0", 6), "\"t.x\": the file is a UTF-16"},
    };
    for (const test::FailCase& c : cases) test::ExpectFailure(ParseFASTA, c);
}

TEST(FastaFiles, SplitFASTA) {
    const SeqRecords r = SplitFASTA(">a x\nA\tC\n>  b\nGT\n\t\n");
    EXPECT_EQ(r.sSeqName, (Names{"a", "b"}));
    EXPECT_EQ(r.sSeq, (Names{"AC", "GT"}));
    // A title alone is one record with an empty sequence, not an empty list.
    EXPECT_EQ(SplitFASTA(">only a title").sSeq, Names{""});
}

TEST(FastaFiles, UniGeneRegions) {
    test::TempFolder temp;
    test::WriteWholeFile(temp / "u.all",
                         ">gnl|UG|Hs#S1 Homo /cds=p(3,8) /gb=A\nAATGCCCTAA\n"
                         ">gnl|UG|Hs#S2 /cds=p(1,6)\nATGTTT\n"
                         ">gnl|UG|Hs#S3 no annotation\nACGT\n");
    test::ScriptedHost ui;
    // The second argument picks the region: 1 the coding part, 2 what stands before it, 3 what
    // stands after it. Positions count from 1 and include both ends, so p(3,8) of AATGCCCTAA is
    // TGCCCT, given as UGCCCU because T becomes U. S3 has no /cds= and is left out.
    const SeqRecords cds = ParseUniGeneCDS(temp / "u.all", 1, ui.progress());
    EXPECT_EQ(cds.sSeqName, (Names{"Hs#S1", "Hs#S2"}));
    EXPECT_EQ(cds.sSeq, (Names{"UGCCCU", "AUGUUU"}));
    EXPECT_EQ(cds.lSeqLen, 6);
    const SeqRecords utr5 = ParseUniGeneCDS(temp / "u.all", 2, ui.progress());
    // For S1 the region before position 3 is the first two letters. A record whose region would be
    // empty gives no entry at all.
    EXPECT_EQ(utr5.sSeq, Names{"AA"});  // S2's region starts at 1
    const SeqRecords utr3 = ParseUniGeneCDS(temp / "u.all", 3, ui.progress());
    EXPECT_EQ(utr3.sSeq, Names{"AA"});  // S2's region ends at the last base
    EXPECT_EQ(ui.progressCalls.back().a, 3);
}

// A file is read in blocks of 4 MB: one of several blocks reads whole, a
// record cut by a block's end as one.
TEST(FastaFiles, AFileOfSeveralBlocksReadsWhole) {
    test::TempFolder temp;
    // 5 << 20 is 5,242,880 letters on one line, more than the 4 MB of a block, so both the record
    // and its line run across a block's end.
    const std::string first(5 << 20, 'A');
    test::WriteWholeFile(temp / "big.fas", ">a\n" + first + "\n>b\nCC\n");
    const SeqRecords read = ReadFASTAFile(temp / "big.fas");
    EXPECT_EQ(read.sSeqName, (Names{"a", "b"}));
    ASSERT_EQ(read.sSeq.size(), 2u);
    // Comparing sizes keeps a failure from printing millions of letters.
    EXPECT_EQ(read.sSeq[0].size(), first.size());
    EXPECT_EQ(read.sSeq[1], "CC");
}

// A quality-score file (a title, then numbers) is refused on the road that
// opens a file of sequences; binary data's 0 and 1 read.
TEST(FastaFiles, AFileOfQualityScoresIsRefusedAndBinaryDataRead) {
    test::TempFolder temp;
    test::WriteWholeFile(temp / "s.qual", ">s1\n10 20 30 40\n");
    // The numbers stand in the second record, so looking at the first one is not enough to refuse
    // this file.
    test::WriteWholeFile(temp / "late.qual", ">s1\nACGT\n>s2\n7 9\t11\n");
    test::WriteWholeFile(temp / "b.fas", ">b1\n0101 1100\n>b2\n1111 0000\n");
    for (const char* name : {"s.qual", "late.qual"}) {
        const auto failed = CatchRunError([&] { ReadFASTAFile(temp / name); });
        ASSERT_TRUE(failed) << name;
        EXPECT_TRUE(failed->refusal) << name;
        EXPECT_NE(failed->description.find("holds numbers where its sequence should be: this looks like a file of "
                                           "quality scores"),
                  std::string::npos)
            << failed->description;
        EXPECT_NE(failed->description.find(temp / name), std::string::npos) << failed->description;
    }
    // Digits alone do not make a file of scores: groups of 0 and 1 are joined like letters, "0101
    // 1100" to 01011100.
    EXPECT_EQ(ReadFASTAFile(temp / "b.fas").sSeq, (Names{"01011100", "11110000"}));
}

TEST(FastaFiles, WritesOneLinePerSequence) {
    const Names seqs = {"ACGT", "AC"}, names = {"a", "b"};
    // The last argument picks the word after the count, bases or AA. The count is that of the
    // record itself, so sequences of unequal length are written as they are.
    EXPECT_EQ(BuildFASTAText(seqs, names, 2, true), ">a 4 bases\r\nACGT\r\n>b 2 bases\r\nAC\r\n");
    EXPECT_EQ(BuildFASTAText(seqs, names, 2, false), ">a 4 AA\r\nACGT\r\n>b 2 AA\r\nAC\r\n");
    test::TempFolder temp;
    WriteFASTA(temp / "o.fas", seqs, names, 2, true);
    // The file ends with one more line break than the built text; reading it back must not turn
    // that into data.
    EXPECT_EQ(test::ReadWholeFile(temp / "o.fas"), ">a 4 bases\r\nACGT\r\n>b 2 bases\r\nAC\r\n\r\n");
    const SeqRecords back = ReadFASTAFile(temp / "o.fas");
    EXPECT_EQ(back.sSeq, seqs);
    // The names return without "4 bases", since a title is read up to its first blank.
    EXPECT_EQ(back.sSeqName, names);
}

TEST(FastaFiles, AFailedWriteLeavesNoFileAndSays) {
    test::TempFolder temp;
    // The folder "missing" was never made in the fresh temporary folder, so the file cannot be
    // created.
    const CaughtError e = test::Raised([&] { WriteFASTA(temp / "missing/o.fas", {"AC"}, {"a"}, 1, true); });
    EXPECT_EQ(e.number, errnum::PathNotFound);
    // A failure of the file system is not a refusal, which is how bad input such as a file of
    // scores is marked.
    EXPECT_FALSE(e.refusal);
    EXPECT_NE(e.context.find("missing/o.fas"), std::string::npos) << e.context;
}

}  // namespace

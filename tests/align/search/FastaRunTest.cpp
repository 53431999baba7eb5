// The "FASTA" command's work: the window's checks, the pair report of the
// default sequences, the table report of a typed query and of a FASTA file
// (all buffer sequences, or one of them as the query), bad files.

#include <gtest/gtest.h>

#include "align/search/FastaRun.h"
#include "foundation/HostRequests.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

// The two buffer sequences serve as targets or, when one is selected, as the query. The name
// longer_name has 11 characters and sets the width of the target column in the table reports.
class FastaRun : public ::testing::Test {
protected:
    test::ScriptedHost ui;
    test::UseHost use{ui};
    const std::vector<std::string> seqs{"GAAUACGACUGACGAUGGA", "CCCC"}, names{"s1", "longer_name"};
};

TEST_F(FastaRun, WindowChecks) {
    // Each row gives the window's entries and the field expected to be refused, with None for
    // accepted input. A null message means that a message must appear but its wording is not
    // compared.
    struct Case {
        const char *E, *K;
        bool nuc;
        std::int16_t mode;
        const char *seq1, *seq2, *file;
        FastaField refused;
        const char* message;
    } cases[] = {
        {"0", "1", true, 0, "A", "C", "", FastaField::CriticalE, "Critical E value should be greater than 0"},
        {"-1", "1", true, 0, "A", "C", "", FastaField::CriticalE, "Critical E value should be greater than 0"},
        {"0.01", "0", true, 0, "A", "C", "", FastaField::WordLen, nullptr},
        {"0.01", "16", true, 0, "A", "C", "", FastaField::WordLen, nullptr},
        {"0.01", "8", false, 0, "A", "C", "", FastaField::WordLen, nullptr},
        {"0.01", "2.5", true, 0, "A", "C", "", FastaField::WordLen, nullptr},
        {"0.01", "1", true, 0, "  ", "C", "", FastaField::Seq1, "Seq 1 entry is empty."},
        {"0.01", "1", true, 0, "A", "", "", FastaField::Seq2, "Seq 2 entry is empty."},
        {"0.01", "1", true, 1, "A", "", "", FastaField::None, nullptr},
        {"0.01", "1", true, 2, "", "", " ", FastaField::FileName, "File name entry is empty."},
        {"0.01", "15", true, 2, "", "", " a.fas ", FastaField::None, nullptr},
        {"1e-3", "7", false, 0, " MK ", "MKV", "", FastaField::None, nullptr},
    };
    for (const Case& c : cases) {
        FastaParam p;
        ui.messages.clear();
        // An answer is queued only for a refusal, and the messages are cleared for every case, so
        // the count of one below belongs to this case alone.
        if (c.refused != FastaField::None) ui.answerMessage(MsgResult::OK);
        EXPECT_EQ(CheckFastaParam(c.E, c.K, c.nuc, c.mode, c.seq1, c.seq2, c.file, 1, p), c.refused) << c.E << c.K;
        if (c.refused == FastaField::None) {
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        if (c.message) { EXPECT_EQ(ui.messages[0].text, c.message); }
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        // The comparison relies on the enumerators' order: Seq1 and the fields after it carry the
        // title "Error", so inserting a field changes which cases are checked.
        if (c.refused >= FastaField::Seq1) { EXPECT_EQ(ui.messages[0].title, "Error"); }
    }
    // A box that is not one number: refused naming it, never read as 0 or
    // as its leading digits.
    const struct {
        const char *E, *K, *box;
    } typed[] = {{"abc", "1", "\"Critical E value\""}, {"0.01x", "1", "\"Critical E value\""},
                 {"0.01", "x", "\"Word length\""},      {"0.01", "3abc", "\"Word length\""}};
    for (const auto& t : typed) {
        FastaParam kept;
        // Text that is not a number raises an error instead of showing a message and returning a
        // field, so it needs a separate loop. The error must name the box, quotes included.
        const CaughtError refused =
            test::Raised([&] { CheckFastaParam(t.E, t.K, true, 0, "A", "C", "", 1, kept); });
        EXPECT_TRUE(refused.refusal) << t.E << t.K;
        EXPECT_NE(refused.description.find(t.box), std::string::npos) << refused.description;
    }
    FastaParam p;
    // Accepted entries are stored with the surrounding blanks removed. K = 7 is the longest word
    // allowed for amino acids, as 15 is for nucleotides.
    ASSERT_EQ(CheckFastaParam("1e-3", "7", false, 0, " MK ", "MKV", "", 0, p), FastaField::None);
    EXPECT_EQ(p.sSeq1, "MK");
    EXPECT_EQ(p.iWordLen, 7);
    EXPECT_DOUBLE_EQ(p.CriticalE, 1e-3);
    ASSERT_EQ(CheckFastaParam("0.01", "15", true, 2, "", "", " a.fas ", 1, p), FastaField::None);
    EXPECT_EQ(p.sFileName, "a.fas");
    EXPECT_EQ(p.SeqIndOrAll, 1);
}

// The parameters not set here keep their defaults, which the expected heading shows: word length 1
// and critical value 0.01. The lower-case target is printed in upper case, and T stays T, unlike
// in the table reports.
TEST_F(FastaRun, PairReportOfTheDefaultSequences) {
    FastaParam p;
    p.sSeq1 = "ACCGCGATGACGAATA";
    p.sSeq2 = "gaatacgactgacgatgga";
    std::string report;
    ASSERT_TRUE(RunFastaSearch(p, seqs, names, 2, report));
    const std::string head =
        "Running FASTA algorithm to align locally two sequences\r\n\r\n"
        "Query:  ACCGCGATGACGAATA\r\nTarget: GAATACGACTGACGATGGA\r\nN-tuple: 1\r\nCritical E value: 0.01\r\n\r\n"
        "Result of the local alignment\r\n"
        "Number of matched words of length 1: 7\r\n"
        "Query:  ACCGCGATGACGAATA\r\n"
        "Target:      GAATACGACTGACGATGGA\r\n\r\n"
        "Number of matched words of length 1: 7\r\n"
        "Query:    ACCGCGATGACGAATA\r\n"
        "Target: GAATACGACTGACGATGGA\r\n\r\n"
        "Computational details:\r\n\r\n"
        "Part I. Hash table of query";
    // A negative shift indents the target and a positive one the query. Shift -5 puts five extra
    // blanks before the target, and shift 2 puts two before the query.
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_EQ(report.size(), head.size() - std::string("Part I. Hash table of query").size() + 2162);
    // K = 2 finds nothing: the engine's message, no report.
    p.iWordLen = 2;
    report = "kept";
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(RunFastaSearch(p, seqs, names, 2, report));
    EXPECT_EQ(report, "kept");
    EXPECT_EQ(ui.messages.size(), 1u);
}

// A row's count in 13 and shift in 10 characters.
const std::string kRow7At2 = std::string(12, ' ') + "7" + std::string(9, ' ') + "2\r\n";

TEST_F(FastaRun, TableReports) {
    FastaParam p;
    p.iBetweenTwo0OneToN1File2 = 1;
    p.sSeq1 = "accgcgatgacgaata";
    std::string report;
    ui.progressCalls.clear();
    ASSERT_TRUE(RunFastaSearch(p, seqs, names, 2, report));
    // The typed query is named Seq1 and printed with U for T. CCCC gets no row: its best diagonal
    // has 3 matches, and (16 - 3) x (4 - 3) / 4^3 is about 0.2, above the critical value.
    EXPECT_EQ(report,
              "Query sequence(s):\r\n"
              "Seq1             16 ACCGCGAUGACGAAUA\r\n\r\n\r\n"
              "QueryName TargetName      MaxMatch     Shift\r\n"
              "Seq1      s1         " + kRow7At2);

    test::TempFolder dir;
    // The first record checks two parsing rules: the name ends at the first blank of the header,
    // and the sequence lines are joined into one of 16 letters.
    test::WriteWholeFile(dir / "q.fas", ">first_query one\nACCGCGATG\nACGAATA\n>q2\ngaatacgactgacgatgga\n");
    p.iBetweenTwo0OneToN1File2 = 2;
    p.sFileName = dir / "q.fas";
    // The buffer holds two sequences at indices 0 and 1, so the value equal to their number
    // selects all of them as targets; a lower value selects that one as the query.
    p.SeqIndOrAll = 2;  // All
    ASSERT_TRUE(RunFastaSearch(p, seqs, names, 2, report));
    // The query column is 10 wide or as long as the longest query name. With first_query it
    // becomes 11, which leaves no blank before s1.
    EXPECT_EQ(report,
              "Query sequence(s):\r\n"
              "first_query       16 ACCGCGAUGACGAAUA\r\n"
              "q2                19 GAAUACGACUGACGAUGGA\r\n\r\n\r\n"
              "QueryName  TargetName      MaxMatch     Shift\r\n"
              "first_querys1         " + kRow7At2 + "q2         s1         " + std::string(11, ' ') + "19" +
                  std::string(9, ' ') + "0\r\n");
    // s1 is the query, the file's sequences the targets: the tie of shifts
    // -5 and 2 is now one of 5 and -2, and the higher wins.
    p.SeqIndOrAll = 0;
    ASSERT_TRUE(RunFastaSearch(p, seqs, names, 2, report));
    EXPECT_EQ(report,
              "Query sequence(s):\r\n"
              "s1               19 GAAUACGACUGACGAUGGA\r\n\r\n\r\n"
              "QueryName TargetName      MaxMatch     Shift\r\n"
              "s1        first_query" + std::string(12, ' ') + "7" + std::string(9, ' ') + "5\r\n" +
                  "s1        q2         " + std::string(11, ' ') + "19" + std::string(9, ' ') + "0\r\n");

    ui.messages.clear();
    // Each of the two bad files below makes the run return false after one message, so two answers
    // are queued.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    p.sFileName = dir / "missing.fas";
    EXPECT_FALSE(RunFastaSearch(p, seqs, names, 2, report));
    test::WriteWholeFile(dir / "plain.txt", "no sequences here\n");
    p.sFileName = dir / "plain.txt";
    EXPECT_FALSE(RunFastaSearch(p, seqs, names, 2, report));
    ASSERT_EQ(ui.messages.size(), 2u);
    // The missing file's message must contain its name, while a readable file without any FASTA
    // record gets a different text.
    EXPECT_NE(ui.messages[0].text.find("missing.fas"), std::string::npos);
    EXPECT_NE(ui.messages[1].text.find("holds no FASTA sequence"), std::string::npos);
}

}  // namespace
}  // namespace korvi::align

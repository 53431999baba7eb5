// Local BLAST+: the hit table's layout, word sizes, E texts, database
// names; and real runs of Debian's BLAST+ — databases made in a folder with
// a blank, described as blastdbcmd describes them by hand, searched with the
// table equal to the CSV of the same search run by hand, failures with
// BLAST+'s own words.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "align/search/LocalBlast.h"
#include "foundation/DOSOutput.h"
#include "foundation/HostRequests.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

// Checks how a BLAST+ result becomes a text table, how the values typed for a search are read, and
// how databases are made, described and searched. The first two tests feed fixed strings to the
// functions and start no program. The tests on the fixture run BLAST+ on generated sequences:
// CreateBlastDB writes a database, CheckBlastSearch turns typed values into a BlastSearchParam,
// and SearchBlastDB takes that record and fills the table. Expected tables come from the same
// programs started directly through ByHand. Message boxes go to a scripted host, so answers are
// queued before the call that shows the box.
TEST(LocalBlast, HitTableLayout) {
    const std::string csv =
        "# BLASTN 2.12.0+\n# Query: q1\n# Database: db\n# Fields: query acc.ver, subject acc.ver\n# 2 hits found\n"
        "q1,subject_long1,100.000,41,0,0,1,41,1,41,1.85e-20,76.8\n"
        "q1,s2,97.500,40,1,0,2,41,5,44,4.00e-17,65.8\n# BLAST processed 1 queries\n";
    const std::string table = BlastHitTable(csv, "hits.csv");
    // The first column is 6 wide because "q1" needs no more; the second is 14, one more than the
    // 13 characters of "subject_long1".
    const std::string header = "Query DB_Seq        "
                               " %Match MatchLen NumMisMat GapOpen QueryStart   QueryEnd DB_SeqStart   DB_SeqEnd      E-Val BitScore";
    // Numbers are right-aligned under their headings: 97.500 gets one blank to fill the 7
    // characters of " %Match", while 100.000 fills them exactly. The lines starting with # leave
    // no trace in the table.
    EXPECT_EQ(table, header + "\r\n" +
                         "q1    subject_long1 " + "100.000" + "       41" + "         0" + "       0" + "          1" +
                         "         41" + "           1" + "          41" + "   1.85e-20" + "     76.8\r\n" +
                         "q1    s2            " + " 97.500" + "       40" + "         1" + "       0" + "          2" +
                         "         41" + "           5" + "          44" + "   4.00e-17" + "     65.8\r\n");
    // Identifiers of at most 4 and 5 characters keep columns of 6 and 7;
    // longer ones get one more; CR LF is read too.
    const std::string wide = BlastHitTable(
        "# Query: query\r\n# 1 hits found\r\nquery,subject,1,2,3,4,5,6,7,8,9,10\r\n# Query: abcd\r\n"
        "# 1 hits found\r\nabcd,ab,1,2,3,4,5,6,7,8,9,10\r\n# BLAST processed 2 queries\r\n",
        "hits.csv");
    EXPECT_EQ(wide.substr(0, 14), "Query DB_Seq  ");
    // A row starts two characters after the previous CR LF, so second is the first query's hit and
    // third the second query's.
    const std::size_t second = wide.find("\r\n") + 2, third = wide.find("\r\n", second) + 2;
    EXPECT_EQ(wide.substr(second, 14), "query subject ");
    // Widths are shared by the whole table: "ab" is padded to 8 because "subject" in the other
    // query's block needs 7 + 1.
    EXPECT_EQ(wide.substr(third, 14), "abcd  ab      ");
}

// A word size must be one whole number in the program's range. Blanks around it are dropped and
// "3e0" is read as 3, but "12.6" is refused rather than rounded.
TEST(LocalBlast, WordSizesETextsAndNames) {
    struct Case {
        const char* text;
        bool nuc;
        int sent;  // 0: refused
    } cases[] = {{"4", true, 4},     {"28", true, 28},  {" 11 ", true, 11}, {"3", true, 0}, {"abc", true, 0},
                 {"12.6", true, 0},  {"32768", true, 0}, {"2", false, 2},    {"7", false, 7}, {"8", false, 0},
                 {"1", false, 0},    {"x", false, 0},    {"3e0", false, 3}};
    for (const Case& c : cases) {
        // Both ranges start above 0, so 0 is free to mark a refusal.
        if (c.sent) {
            EXPECT_EQ(BlastWordSize(c.text, c.nuc), c.sent) << c.text;
            continue;
        }
        const CaughtError refused = test::Raised([&] { BlastWordSize(c.text, c.nuc); });
        EXPECT_TRUE(refused.refusal) << c.text;
        EXPECT_NE(refused.description.find("\"Word size\""), std::string::npos) << refused.description;
        EXPECT_NE(refused.description.find(c.nuc ? "from 4 to 32767" : "from 2 to 7"), std::string::npos)
            << refused.description;
    }
    EXPECT_EQ(BlastWordSizeCaption(true), "Word size (4 or more)");
    EXPECT_EQ(BlastWordSizeCaption(false), "Word size (2-7)");
    EXPECT_EQ(BlastEValueText(0.01), "0.01");
    // Two decimals would turn 0.004 into 0.00, so the text has to keep the digits of a small
    // value.
    EXPECT_EQ(BlastEValueText(0.004), "0.004");
    EXPECT_EQ(BlastEValueText(1e-30), "1e-30");
    // The name ends at the first dot, not the last, so ".part1" goes too.
    EXPECT_EQ(BlastDbNameFromFasta("/data/genes.part1.fas"), "genes");
    EXPECT_EQ(BlastDbNameFromFasta("/my data/my genes.fas"), "my_genes");
    EXPECT_EQ(BlankInBlastDbName("/my data/genes.nin"), "");
    // The position counts from 1 over the whole path: "/data/" takes 1 to 6, "my" 7 and 8, the
    // blank is 9. A blank in the folder part alone, as in the check above, is accepted.
    EXPECT_NE(BlankInBlastDbName("/data/my genes.nin").find("has space at position 9"), std::string::npos);
}

// ---- BLAST+ itself -------------------------------------------------------------

std::string RandomSeq(std::mt19937& rng, const std::string& letters, std::size_t n) {
    // Both bounds are included, hence size - 1. An empty letters would give the invalid range 0 to
    // -1.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(letters.size()) - 1);
    std::string s(n, ' ');
    // Each draw moves the caller's generator on, so adding or reordering calls changes the
    // sequences made later.
    for (char& c : s) c = letters[static_cast<std::size_t>(pick(rng))];
    return s;
}

// Runs a program directly in folder and returns its output for comparison. The checks are EXPECT
// because ASSERT cannot stand in a function that returns a value, so the output is returned even
// after a failure.
std::string ByHand(const std::vector<std::string>& args, const std::string& folder) {
    DOSOutput dos;
    std::string err, out;
    EXPECT_TRUE(dos.ExecuteCommand({args, folder}, err, true, out)) << err;
    // The true from ExecuteCommand does not cover the program's own success, which needs exit code
    // 0.
    EXPECT_EQ(dos.lastRun().exitCode, 0) << out;
    return out;
}

class LocalBlastRuns : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dbFolder);
        // The fixed seed makes a failure repeatable.
        std::mt19937 rng(99);
        const std::string core = RandomSeq(rng, "ACGT", 120), pcore = RandomSeq(rng, "ACDEFGHIKLMNPQRSTVWY", 60);
        // The streams close when SetUp returns, so the files are complete before a test hands them
        // to BLAST+.
        std::ofstream nuc(dir / "genes.part1.fas"), prot(dir / "prots.fas"), query(dir / "query.fas"),
            pquery(dir / "pquery.fas");
        // Gene k carries core from position 10 * k on: gene0 holds all 120 bases, gene3 the last
        // 90, between random ends of 80 and 60.
        for (int k = 0; k < 4; ++k) {
            nuc << ">gene" << k << " gene number " << k << "\n"
                << RandomSeq(rng, "ACGT", 80) << core.substr(static_cast<std::size_t>(k) * 10) << RandomSeq(rng, "ACGT", 60) << "\n";
            prot << ">prot" << k << "\n" << RandomSeq(rng, "ACDEFGHIKLMNPQRSTVWY", 40) << pcore << "\n";
        }
        // The first query is core itself, so its match with gene0 must be 120 long at 100 percent.
        query << ">q_long_identifier\n" << core << "\n>q2\n" << RandomSeq(rng, "ACGT", 200) << "\n";
        pquery << ">pq\n" << pcore.substr(5, 50) << "\n";
        // A file of the name the database creation once used must stay as it is.
        std::ofstream(dbFolder + "/xzxz123.fas") << "mine";
    }
    // Members are built in this order: dbFolder needs dir, and use needs ui. Destruction runs
    // backwards, so use ends before its host.
    test::TempFolder dir;
    const std::string dbFolder = dir / "db folder";
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

TEST_F(LocalBlastRuns, CreateDescribeAndSearchAsByHand) {
    EXPECT_EQ(CreateBlastDB(dir / "genes.part1.fas", true, "my genes", dbFolder),
              "BLAST database my_genes has been created in directory " + dbFolder + "\r\n");
    EXPECT_EQ(CreateBlastDB(dir / "prots.fas", false, "prots", dbFolder),
              "BLAST database prots has been created in directory " + dbFolder + "\r\n");
    EXPECT_EQ(test::ReadWholeFile(dbFolder + "/xzxz123.fas"), "mine");
    for (const auto& entry : std::filesystem::directory_iterator(dbFolder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    const std::string info = GetInfoBlastDB(dbFolder + "/my_genes.nin");
    // The library gets the path of an index file; the command by hand gets the bare name and runs
    // inside the folder, so the blank in the path plays no part there.
    EXPECT_EQ(info, ByHand({"blastdbcmd", "-db", "my_genes", "-info"}, dbFolder));
    EXPECT_NE(info.find("4 sequences"), std::string::npos) << info;
    EXPECT_NE(GetInfoBlastDB(dbFolder + "/prots.pin").find("4 sequences"), std::string::npos);

    BlastSearchParam p;
    ASSERT_EQ(CheckBlastSearch(dir / "query.fas", dbFolder + "/my_genes.nin", true, "11", "1e-10", false, "plus", p),
              BlastField::None);
    // BLAST+ takes a database by its name without extension, so ".nin" must be gone.
    EXPECT_EQ(p.dbPath, dbFolder + "/my_genes");
    std::string table;
    ASSERT_TRUE(SearchBlastDB(p, table));
    // These options must match what SearchBlastDB sends; a change to its command line has to be
    // made here as well.
    const std::string csv = ByHand({"blastn", "-db", "my_genes", "-query", dir / "query.fas", "-evalue", "1e-10",
                                    "-word_size", "11", "-strand", "plus", "-max_target_seqs", "1000000", "-outfmt",
                                    "7 delim=,", "-num_threads", "1"},
                                   dbFolder);
    EXPECT_EQ(table, BlastHitTable(csv, "hits.csv"));
    // The longest query identifier has 17 characters, the database's 5.
    EXPECT_NE(table.find("\r\nq_long_identifier gene0  100.000      120"), std::string::npos) << table;
    // The 32 characters are 17 + 1 for the query, 7 for the database sequence and 7 for " %Match".
    EXPECT_EQ(table.substr(0, 32), "Query             DB_Seq  %Match");

    // The same p is filled again, so nothing of the nucleotide search may linger in it.
    ASSERT_EQ(CheckBlastSearch(dir / "pquery.fas", dbFolder + "/prots.pin", false, "3", "0.001", true, "", p),
              BlastField::None);
    ASSERT_TRUE(SearchBlastDB(p, table));
    // blastp accepts -ungapped only with composition-based statistics switched off, hence the F.
    const std::string pcsv = ByHand({"blastp", "-db", "prots", "-query", dir / "pquery.fas", "-evalue", "0.001",
                                     "-word_size", "3", "-comp_based_stats", "F", "-ungapped", "-max_target_seqs",
                                     "1000000", "-outfmt", "7 delim=,", "-num_threads", "1"},
                                    dbFolder);
    EXPECT_EQ(table, BlastHitTable(pcsv, "hits.csv"));
    EXPECT_TRUE(ui.messages.empty());
}

// The bounds of the word size are the programs' own: each takes its least
// and most, and refuses one below the least (blastp one above its most).
TEST_F(LocalBlastRuns, WordSizeBoundsAreThoseOfBlastItself) {
    ASSERT_TRUE(test::Installed("blastn", "ncbi-blast+"));
    ASSERT_EQ(CreateBlastDB(dir / "genes.part1.fas", true, "genes", dbFolder).substr(0, 14), "BLAST database");
    ASSERT_EQ(CreateBlastDB(dir / "prots.fas", false, "prots", dbFolder).substr(0, 14), "BLAST database");
    // Starts the program without BlastWordSize in between, so the exit code is BLAST+'s own
    // verdict on the size.
    const auto exitCode = [&](bool nuc, int wordSize) {
        const std::vector<std::string> args{nuc ? "blastn" : "blastp", "-db", nuc ? "genes" : "prots", "-query",
                                            dir / (nuc ? "query.fas" : "pquery.fas"), "-word_size",
                                            std::to_string(wordSize), "-outfmt", "10"};
        DOSOutput dos;
        std::string err, out;
        // This must hold for refused sizes too: a program that ran and failed still counts as
        // executed.
        EXPECT_TRUE(dos.ExecuteCommand({args, dbFolder}, err, true, out)) << err;
        return dos.lastRun().exitCode;
    };
    for (const bool nuc : {true, false}) {
        const BlastWordSizeRange range = BlastWordSizes(nuc);
        EXPECT_EQ(exitCode(nuc, range.least), 0) << nuc;
        EXPECT_EQ(exitCode(nuc, range.most), 0) << nuc;
        EXPECT_NE(exitCode(nuc, range.least - 1), 0) << nuc;
    }
    EXPECT_NE(exitCode(false, BlastWordSizes(false).most + 1), 0);
}

TEST_F(LocalBlastRuns, RefusalsFailuresAndNoHits) {
    BlastSearchParam p;
    // Six boxes appear below: two missing files, two E values, no matches, and the failed blastp.
    // The CreateBlastDB and GetInfoBlastDB failures come back as text instead.
    for (int box = 0; box < 6; ++box) ui.answerMessage(MsgResult::OK);
    // Neither file exists here, and the FASTA file is the one reported, so it is checked first.
    EXPECT_EQ(CheckBlastSearch(dir / "none.fas", dbFolder + "/x.nin", true, "11", "1", false, "plus", p),
              BlastField::FastaFile);
    EXPECT_EQ(ui.messages.back().text, "The input FASTA file " + (dir / "none.fas") + " does not exist.");
    EXPECT_EQ(CheckBlastSearch(dir / "query.fas", dbFolder + "/x.nin", true, "11", "1", false, "plus", p),
              BlastField::FastaFile);
    EXPECT_EQ(ui.messages.back().text, "The input BLAST database " + dbFolder + "/x.nin does not exist.");
    ASSERT_EQ(CreateBlastDB(dir / "genes.part1.fas", true, "genes", dbFolder).substr(0, 15), "BLAST database ");
    // A number that is not above 0 gives a box and the EValue field, unlike text that is no
    // number, which is thrown as a refusal.
    for (const char* E : {"0", "-1"}) {
        EXPECT_EQ(CheckBlastSearch(dir / "query.fas", dbFolder + "/genes.nin", true, "11", E, false, "plus", p),
                  BlastField::EValue);
        EXPECT_EQ(ui.messages.back().text, "E-value should be greater than 0");
    }
    // Not one number: refused naming the box, never read as its leading digits.
    for (const char* E : {"abc", "1e-5x"})
        EXPECT_REFUSAL(CheckBlastSearch(dir / "query.fas", dbFolder + "/genes.nin", true, "11", E, false, "plus", p));
    // A tiny E is sent as it is (two decimals made it 0, which BLAST+ refuses).
    ASSERT_EQ(CheckBlastSearch(dir / "query.fas", dbFolder + "/genes.nin", true, "11", "0.000001", false, "plus", p),
              BlastField::None);
    std::string table;
    ASSERT_TRUE(SearchBlastDB(p, table));
    // A query that matches nothing.
    std::ofstream(dir / "nothing.fas") << ">n\n" << std::string(60, 'A') << "\n";
    ui.messages.clear();
    ASSERT_EQ(CheckBlastSearch(dir / "nothing.fas", dbFolder + "/genes.nin", true, "11", "1e-20", false, "plus", p),
              BlastField::None);
    // A search without a table must leave the caller's string alone; the marker would show a
    // change.
    table = "kept";
    EXPECT_FALSE(SearchBlastDB(p, table));
    EXPECT_EQ(table, "kept");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No matches reported. You may increase the E-value and try again.");
    // A protein search against a nucleotide database: BLAST+'s own words, under BlastP.
    p.bIsNuc = false;
    // 11 lies outside blastp's range of 2 to 7. With 3 the failure comes from the database and not
    // from the word size.
    p.W = 3;
    EXPECT_FALSE(SearchBlastDB(p, table));
    EXPECT_EQ(ui.messages.back().text.substr(0, 16), "Error in BlastP\r");
    EXPECT_NE(ui.messages.back().text.find("exit status"), std::string::npos);
    EXPECT_NE(ui.messages.back().text.find("BLAST Database error"), std::string::npos) << ui.messages.back().text;
    // makeblastdb refusing its input, and a missing folder.
    std::ofstream(dir / "empty.fas") << "";
    EXPECT_EQ(CreateBlastDB(dir / "empty.fas", true, "e", dbFolder).substr(0, 31), "Error in running CreateBlastDB:");
    EXPECT_NE(CreateBlastDB(dir / "genes.part1.fas", true, "g", dir / "missing").find("does not exist"), std::string::npos);
    EXPECT_EQ(GetInfoBlastDB(dbFolder + "/nothing.nin").substr(0, 47), "Error in running DOS.Execute in GetInfoBlastDB:");
}

}  // namespace
}  // namespace korvi::align

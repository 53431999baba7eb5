// The gene table and the pseudogene flags of a GenBank file's CDS features.

#include <gtest/gtest.h>

#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBGeneTable.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Builds one record that ends in its own "//" line, so records joined with + make a file of
// several. Each has 40 bases, so feature locations must stay within 1..40.
std::string Locus(const std::string& name, const std::string& features) {
    return "LOCUS       " + name + "  40 bp    DNA\n  ORGANISM  Homo sapiens\nFEATURES             Location/Qualifiers\n" +
           features + "ORIGIN\n        1 acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt\n//\n";
}

// Three CDSs, each a different case. The first is complete and has a product that wraps onto a
// second line. The second is partial (<2) and has no /gene, and its /pseudo stands on the gene
// feature before it, not on the CDS. The third carries /pseudo itself. The tRNA and its gene must
// give no row.
const char* const kGenes =
    "     gene            1..30\n"
    "                     /gene=\"abcA\"\n"
    "     CDS             1..30\n"
    "                     /gene=\"abcA\"\n"
    "                     /locus_tag=\"b0001\"\n"
    "                     /product=\"a product whose name runs over the line\n"
    "                     end\"\n"
    "     gene            2..10\n"
    "                     /pseudo\n"
    "     CDS             <2..10\n"
    "                     /locus_tag=\"b0002\"\n"
    "                     /protein_id=\"AAA00002.1\"\n"
    "     gene            11..20\n"
    "     tRNA            11..20\n"
    "                     /product=\"tRNA-Ala\"\n"
    "     gene            21..40\n"
    "     CDS             21..40\n"
    "                     /gene=\"abcC\"\n"
    "                     /pseudo\n";

TEST(GBGeneTable, RowsColumnsAndPseudogenes) {
    test::TempFolder temp;
    // L1 and L2 hold the same features, so anything carried over from one record to the next would
    // show in the second set of rows. The CDS of L3 has no qualifiers: it gets no row in the
    // table, yet still gets a pseudogene flag below.
    test::WriteWholeFile(temp / "g.gb", Locus("L1", kGenes) + Locus("L2", kGenes) +
                                            Locus("L3", "     CDS             1..9\n"));
    std::string table;
    ListGeneInfo(temp / "g.gb", false, table, host().progress());
    const std::string header = "GeneName    Locus_Tag   Protein_ID  Pseudo Product\r\n";
    // The product column is 40 characters wide: "a product whose name runs over the line" takes
    // 39, the joining space is the 40th, and "end" is cut off. Absent values read "Missing".
    const std::string rows =
        "abcA        b0001       Missing         N  a product whose name runs over the line \r\n"
        "Missing     b0002       AAA00002.1      Y  Missing                                 \r\n"
        "abcC        Missing     Missing         Y  Missing                                 \r\n";
    EXPECT_EQ(table, header + rows + rows);
    // The table still holds the first listing here; the next check passes only if the call
    // replaces that text instead of adding to it.
    ListGeneInfo(temp / "g.gb", true, table, host().progress());
    EXPECT_EQ(table.substr(0, 24), "LOCUS       GeneName    ");
    EXPECT_EQ(table.substr(header.size() + 12, 24), "L1          abcA        ");

    // The flags pair one to one with the complete CDSs that extraction takes.
    std::vector<bool> pseudo;
    std::int64_t count = 0;
    std::string list;
    ListPseudoCDS(temp / "g.gb", pseudo, count, true, host().progress(), list);
    // L1 and L2 each give false, true: the partial <2..10 is left out although it is a pseudogene.
    // The last false is the CDS of L3.
    EXPECT_EQ(pseudo, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_NE(list.find("abcC        Missing     Missing     Missing"), std::string::npos);
    GBIndex index;
    std::int64_t length = 0;
    bool circular = false;
    ASSERT_TRUE(IndexGenBankFile(temp / "g.gb", index, host().progress(), length, circular));
    SeqBuffer cds;
    std::string messages;
    GBExtractOptions complete;
    // Must agree with the true passed to ListPseudoCDS; otherwise the partial CDSs would be
    // extracted too and the counts would differ.
    complete.bCompleteOnly = true;
    ExtractFeatureSeqs(index, cds, kKeyCDS, complete, messages, host().progress());
    EXPECT_EQ(cds.lNumSeq, count);
}

TEST(GBGeneTable, NotAGenBankFile) {
    test::TempFolder temp;
    test::WriteWholeFile(temp / "x.fa", ">a\nACGT\n");
    std::string table;
    // A file that can be read but is not GenBank is a refusal, while a path with no file behind it
    // is an error of the other kind.
    EXPECT_REFUSAL(ListGeneInfo(temp / "x.fa", false, table, host().progress()));
    EXPECT_TRUE_ERROR(ListGeneInfo(temp / "none.gb", false, table, host().progress()));
}

// A file holds a record when a line of it starts with LOCUS, wherever the
// file's pieces are cut (they are read a megabyte at a time); a file that
// says it is empty and never ends is refused at the whole read's bound.
TEST(GBGeneTable, AFileHoldsARecordWhenALineStartsWithLocus) {
    test::TempFolder temp;
    const std::size_t piece = std::size_t{1} << 20;
    // With a piece of 1048576 bytes, piece - 3 letters and a newline leave two bytes, so "LO" ends
    // the first piece and "CUS" opens the second. With piece - 1 the newline is the piece's last
    // byte. With piece letters LOCUS opens the second piece but no line, so it must not count.
    const struct {
        const char* name;
        std::string text;
        bool holds;
    } cases[] = {
        {"first line", "LOCUS       A  4 bp    DNA\n", true},
        {"a later line", ">a\nACGT\nLOCUS       A\n", true},
        {"inside a line", ">a LOCUS\nACGT\n", false},
        {"cut short", ">a\nLOCU", false},
        {"the word cut by a piece's end", std::string(piece - 3, 'x') + "\nLOCUS       A\n", true},
        {"the line cut by a piece's end", std::string(piece - 1, 'x') + "\nLOCUS       A\n", true},
        {"the line's start after a piece's end", std::string(piece, 'x') + "LOCUS\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteWholeFile(temp / "file.gb", c.text);
        EXPECT_EQ(HoldsGenBankRecord(temp / "file.gb"), c.holds);
    }
    const CaughtError endless = test::Raised([] { HoldsGenBankRecord("/proc/self/pagemap"); });
    EXPECT_TRUE(endless.refusal);
    // The text shows that the read stopped at its bound and was not refused for some other reason.
    EXPECT_NE(endless.description.find("is not read: it holds more than"), std::string::npos) << endless.description;
}

}  // namespace

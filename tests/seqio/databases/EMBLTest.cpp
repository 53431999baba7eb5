// EMBL flat files: whole sequences and coding sequences against Biopython's
// EMBL reader, the question, and the location forms of EMBL feature tables.

#include <gtest/gtest.h>

#include "GBOracle.h"
#include "foundation/StrUtil.h"
#include "seqio/databases/mEMBL.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Reads EMBL text into sequences and names and checks them in two ways: generated entries against
// Biopython's reading of the same file, and small handmade entries whose pieces can be worked out
// by eye. The reader asks what to extract only if the text has coding sequences; "1" gives those
// and "2" the whole entries. Answers are therefore queued in the order of the reads.
struct Read {
    std::vector<std::string> seq, name;
    std::int32_t count = 0, length = 0;
};

// Takes a copy because ReadEMBL uses up its text and leaves it empty; the caller can then read the
// same string a second time.
Read ReadText(std::string text) {
    Read r;
    EXPECT_TRUE(ReadEMBL(text, r.seq, r.name, r.count, r.length, host().progress()));
    EXPECT_TRUE(text.empty());
    return r;
}

TEST(EMBL, EntriesAndCodingSequencesAgreeWithBiopython) {
    test::TempFolder temp;
    const test::GBFixture fixture = test::MakeGBFixture(temp.path(), 41, 12);
    std::vector<std::string> names, whole, cdsGenes, cds;
    for (const test::Row& row : test::RunGBOracle("embl " + fixture.emblFile)) {
        if (row[0] == "NAME") {
            names.push_back(row[1]);
            whole.push_back(row[2]);
        } else if (row[0] == "CDS") {
            cdsGenes.push_back(row[1]);
            cds.push_back(row[2]);
        }
    }
    ASSERT_EQ(names.size(), 12u);
    // Without any coding sequence the question would not be asked, and the second comparison would
    // compare nothing.
    ASSERT_FALSE(cds.empty());
    const std::string text = test::ReadWholeFile(fixture.emblFile);
    // The same entries must give the same result with LF and with CR LF line ends.
    for (const std::string& lb : {std::string("\n"), std::string("\r\n")}) {
        const std::string file = ReplaceAll(text, "\n", lb);
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        scripted.answerInput("2");
        scripted.answerInput("1");
        const Read w = ReadText(file);
        EXPECT_EQ(w.name, names);
        EXPECT_EQ(w.seq, whole);
        EXPECT_EQ(w.length, static_cast<std::int32_t>(whole[0].size()));
        const Read c = ReadText(file);
        EXPECT_EQ(c.seq, cds);
        ASSERT_EQ(c.name.size(), cdsGenes.size());
        // Names are compared only where the oracle knows a gene; for the others the reader makes
        // up its own name, which the next test checks.
        for (std::size_t k = 0; k < cdsGenes.size(); ++k)
            if (!cdsGenes[k].empty()) { EXPECT_EQ(c.name[k], cdsGenes[k]) << k; }
        EXPECT_EQ(scripted.inputs.at(0).title, "Input");
        EXPECT_EQ(scripted.inputs.at(0).defaultText, "1");
    }
}

// Builds the smallest entry the tests need, with the feature lines put in as given and the whole
// sequence on one line.
std::string Entry(const std::string& id, const std::vector<std::string>& ft, const std::string& seq) {
    std::string e = "ID   " + id + "; SV 1; linear; DNA; STD; UNC; " + std::to_string(seq.size()) + " BP.\nXX\n";
    for (const std::string& line : ft) e += line + "\n";
    e += "SQ   Sequence " + std::to_string(seq.size()) + " BP;\n     " + seq + "  " + std::to_string(seq.size()) +
         "\n//\n";
    return e;
}

TEST(EMBL, LocationFormsNamesAndNoQuestionWithoutCDS) {
    const std::string seq = "acgtaacccgggttttacgtacgtaa";  // 26 bases
    {
        test::ScriptedHost scripted;
        test::UseHost use(scripted);
        // A gene feature is not a coding sequence, so both entries come back whole and no question
        // is asked.
        const Read r = ReadText(Entry("E1", {"FT   gene            1..5"}, seq) + Entry("E2", {}, seq));
        EXPECT_TRUE(scripted.inputs.empty());
        EXPECT_EQ(r.name, (std::vector<std::string>{"E1", "E2"}));
        EXPECT_EQ(r.seq, (std::vector<std::string>{seq, seq}));
    }
    test::ScriptedHost scripted;
    test::UseHost use(scripted);
    scripted.answerInput("1");
    // Seven coding sequences go in and five come out: the order() form is left out, and so is
    // 20..40, which runs past the 26 bases. The second location is broken over two lines and has
    // to be joined before it is read.
    const Read r = ReadText(Entry("E1",
                                  {"FT   CDS             10..20", "FT                   /gene=\"a\"",
                                   "FT   CDS             join(1..5,", "FT                   10..20)",
                                   "FT                   /locus_tag=\"t2\"",
                                   "FT   CDS             join(complement(10..20),complement(1..5))",
                                   "FT   CDS             complement(join(1..5,10..20))",
                                   "FT   CDS             order(1..5,10..20)", "FT   CDS             20..40",
                                   "FT   CDS             complement(10..20)"},
                                  seq));
    // Locations count from 1 and include both ends, so 10..20 is offset 9 and 11 bases,
    // "gggttttacgt".
    const std::string b10 = seq.substr(9, 11);
    const std::string b1 = seq.substr(0, 5);
    // The complement is expected in capitals with U, while forward pieces keep the file's small
    // letters: "gggttttacgt" becomes "ACGUAAAACCC".
    auto rc = [](const std::string& s) {
        std::string out;
        for (auto c = s.rbegin(); c != s.rend(); ++c) out += *c == 'a' ? 'U' : *c == 'c' ? 'G' : *c == 'g' ? 'C' : 'A';
        return out;
    };
    // The third and fourth results are equal: complementing a join reverses the order of its
    // parts, so rc(b1 + b10) is rc(b10) followed by rc(b1).
    EXPECT_EQ(r.seq, (std::vector<std::string>{b10, b1 + b10, rc(b10) + rc(b1), rc(b1 + b10), rc(b10)}));
    // The gene gives the name, then the locus tag, then the entry with a running number. Those
    // left out are still counted, so the last one is CDS7 and not CDS5.
    EXPECT_EQ(r.name, (std::vector<std::string>{"a", "t2", "E1_CDS3", "E1_CDS4", "E1_CDS7"}));
}

}  // namespace

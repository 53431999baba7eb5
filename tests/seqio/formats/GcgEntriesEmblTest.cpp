/*
 * Feeds short in-memory files to the Clustal, GCG, MSF and entry-based readers and compares the
 * names and sequences they return, or the wording and place of the failure. A ReadCase holds a
 * label, the text, the expected names and the expected sequences; a FailCase holds a label, the
 * text and a piece of the message, where "t.x" stands as the file name. Two tests go the other way
 * and compare the text of MSFText and EMBLText character by character, down to blanks and CR LF
 * breaks. A temporary folder is used only where a function takes a path instead of text.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "SeqTestUtil.h"
#include "foundation/CharFilters.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqEMBL.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;
using test::ExpectFailure;
using test::ExpectRead;
using test::Names;

namespace {

// In the first case the conservation line "** *" closes the block just as an empty line would, so
// the next "a" and "b" lines continue the same sequences: "AC-T" and "GG" join to "AC-TGG". In the
// third case later lines are matched by name, not by position, so "b CC" before "a TT" still gives
// ACTT for a.
TEST(ClustalFiles, ReadsBlocks) {
    const test::ReadCase cases[] = {
        {"counts go, * becomes ?, conservation lines end blocks",
         "CLUSTAL W (1.83) multiple sequence alignment\n\n\na   AC-T 4\nb   AC*T 4\n    ** *\na   GG\nb   TT\n",
         {"a", "b"}, {"AC-TGG", "AC?TTT"}},
        {"one block without a closing line", "CLUSTAL\n\na ACGT\nb ACGA", {"a", "b"}, {"ACGT", "ACGA"}},
        {"a later block in another order", "CLUSTAL\n\na AC\nb GT\n\nb CC\na TT\n\n", {"a", "b"}, {"ACTT", "GTCC"}},
    };
    for (const test::ReadCase& c : cases) ExpectRead(ReadClustal, c);
    // The line number in a message counts from 1 and includes empty lines. In the last case the
    // block has the right number of lines, so only the name "x" can make it fail.
    const test::FailCase failures[] = {
        {"first-block line without a blank", "CLUSTAL\n\nabc\n", "\"t.x\", line 3: the line holds no blank"},
        {"a later block short of a line", "CLUSTAL\n\na AC\nb GT\n\na TT\n", "\"t.x\", line 6: this block has 1"},
        {"empty", "", "\"t.x\": no sequence found."},
        {"a later name the first block lacks", "CLUSTAL\n\na AC\nb GT\n\nx TT\nb CC\n\n",
         "\"t.x\", line 6: the name \"x\" is not among the names of the first block."},
    };
    for (const test::FailCase& c : failures) ExpectFailure(ReadClustal, c);
}

// The name comes from the text around the ".." line, the sequence from what follows it. Position
// numbers and blanks are dropped and lower case is raised, so "1  acgtacgtac" and "11  gt" become
// the 12 letters ACGTACGTACGT.
TEST(GcgFiles, ReadsOneSequence) {
    const test::ReadCase cases[] = {
        {"the format line is not the name", "!!NA_SEQUENCE 1.0\n\ns1  Length: 12  Check: 1 ..\n\n   1  acgtacgtac\n  11  gt\n",
         {"s1"}, {"ACGTACGTACGT"}},
        {"a one-word name line", "seq2\n  seq2  Length: 4  ..\n  1  ACGT\n", {"seq2"}, {"ACGT"}},
        {"name line", "seq1 first\n    seq1  Length: 10  (today)  Check: 3899  ..\n  1  ACGTACGTAC\n", {"seq1"},
         {"ACGTACGTAC"}},
    };
    for (const test::ReadCase& c : cases) ExpectRead(ReadGCGSingle, c);
    ExpectFailure(ReadGCGSingle, {"no ..", "x y\nACGT\n", "\"t.x\", line 3: no line holds \"..\""});
}

// Names and residues are taken from below the "//" line, and the second case shows that nothing
// needs to stand above it. Ruler lines of bare numbers add no residues, while the gap signs "."
// and "~" are kept as they are, so a caller that wants "-" has to convert them.
TEST(MsfFiles, ReadsBlocks) {
    const test::ReadCase cases[] = {
        {"rulers and gaps", "x.msf MSF: 12 Type: N Check: 1 ..\n\n Name: a Len: 12\n\n//\n\n    1        10\na ACGT.ACG~T\nb ACGTTACGGT\n\n    11  12\na AC\nb GG\n",
         {"a", "b"}, {"ACGT.ACG~TAC", "ACGTTACGGTGG"}},
        {"one block, no final break", "//\na AC GT\nb AC GA", {"a", "b"}, {"ACGT", "ACGA"}},
    };
    for (const test::ReadCase& c : cases) ExpectRead(ReadMSF, c);
    ExpectFailure(ReadMSF, {"no //", "x MSF: 4\na ACGT\n", "\"t.x\", line 3: no \"//\" line"});
}

TEST(MsfFiles, WritesStandardMSF) {
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. mktime takes
    // the fields as local time, and the header below must show the same day and hour, without
    // leading zeros: "8:5".
    std::tm day{};
    day.tm_year = 126;
    day.tm_mon = 11;
    day.tm_mday = 2;
    day.tm_hour = 8;
    day.tm_min = 5;
    const std::time_t when = std::mktime(&day);
    // 54 residues are four more than the 50 that fit one line, so the writer has to start a second
    // block.
    const std::string a = "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTAC";  // 54
    const std::string b = "TTGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTAC";
    std::string changes;
    const std::string text = MSFText(when, {a, b}, {"alpha beta", "b"}, 2, 54, "AA", 10, changes);
    // The header's checksum is the sum of the sequences' checksums, modulo 10000.
    const int total = (GCGCheckSum(a) + GCGCheckSum(b)) % 10000;
    EXPECT_EQ(text.substr(0, text.find("Name:")),
              "PileUp\r\n\r\nSequences in KORVI  MSF: 54  Type: P Dec 2 2026 8:5  Check:" + FormatIntFixed(total, 9) +
                  " ..\r\n\r\n");
    EXPECT_NE(text.find("Name: alpha_beta       Len:  54  Check:" + FormatIntFixed(GCGCheckSum(a), 9) + "  Weight:  1.00\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n//\r\n\r\nalpha_beta ACGTACGTAC GTACGTACGT"), std::string::npos);
    // Names are set flush right in a field of 10 characters, so "b" gets nine blanks before it
    // while "alpha_beta" fills the field. The text ends right after the last residue, with no line
    // break.
    EXPECT_TRUE(text.ends_with("\r\n         b " + b.substr(50)));
    // A blank would end the name when the file is read again, so it is written as "_" and the
    // change is reported for the user. Reading the text back below shows that the new name
    // survives.
    EXPECT_EQ(changes, "alpha beta -> alpha_beta\r\n");
    const SeqRecords back = ReadMSF(text, "");
    EXPECT_EQ(back.sSeqName, (Names{"alpha_beta", "b"}));
    EXPECT_EQ(back.sSeq, (Names{a, b}));
    // Each character code is weighted by its position, counted from 1: 65 + 134 + 213 + 336 = 748
    // for ACGT.
    EXPECT_EQ(GCGCheckSum("ACGT"), (1 * 'A' + 2 * 'C' + 3 * 'G' + 4 * 'T') % 10000);
    EXPECT_NE(MSFText(when, {"AC"}, {"a"}, 1, 2, "NonProtein", 1, changes).find("Type: N Dec"), std::string::npos);
}

// Each sample has at least two entries, so a reader that loses the border between entries gives
// the wrong number of names or runs two sequences together.
TEST(EntryFiles, ReadEveryFormat) {
    ExpectRead(ReadIG, {"IG: comments, name, the closing digit goes",
                        ";seq1 first, 10 bases\n; more\nseq1\nACGTA CGTAC1\n;seq2\nseq2\nACGT\nTT2\n",
                        {"seq1", "seq2"}, {"ACGTACGTAC", "ACGTTT"}});
    // The words are counted with the leading ";" as the first, so "; DNA sequence  seq1" gives
    // seq1. The run of empty lines after the last "//" must not start a third entry.
    ExpectRead(ReadStrider, {"Strider: the fourth word, comment lines skipped",
                             "; ### from DNA Strider ;-)\n; DNA sequence  seq1 first, 10 bases\n;\n; note\nACGTACGTAC\n//\n"
                             "; ### from DNA Strider ;-)\n; DNA sequence  seq2, 4 bases\n;\nAC GT\n//\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n",
                             {"seq1", "seq2"}, {"ACGTACGTAC", "ACGT"}});
    ExpectRead(ReadCODATA, {"PIR/CODATA: position numbers go",
                            "\\\\\\\nENTRY           seq1 \nTITLE           seq1 first\nSEQUENCE        \n                5        10\n"
                            "      1  A C G T A C G T A C\n     11  G G\n///\nENTRY           seq2 \nSEQUENCE\n 1 A C\n///\n",
                            {"seq1", "seq2"}, {"ACGTACGTACGG", "AC"}});
    // The name is the title up to " - " with its blanks removed, not the code after ">P1;":
    // "cytochrome c - human" gives cytochromec, and CCHU is not used.
    ExpectRead(ReadNBRFDescribed, {"NBRF described",
                                   ">P1;CCHU\ncytochrome c - human\nGDVEK GKKIF*\n>P1;X\nsecond - x\nAC\nGT*",
                                   {"cytochromec", "second"}, {"GDVEKGKKIF", "ACGT"}});
    // Here the name does come from the code line: the second title is "x checksum.", but the entry
    // is called seq2, from ">DL;seq 2" without its blank.
    ExpectRead(ReadNBRFLinearDNA, {"NBRF linear DNA: DL inside a title starts nothing, * goes",
                                   ">DL;seq1\nseq1 DL first, 10 bases, 31B94EAC checksum.\n ACGTACGTAC*\n\n>DL;seq 2\nx checksum.\n AC GT*\n",
                                   {"seq1", "seq2"}, {"ACGTACGTAC", "ACGT"}});
    ExpectRead(ReadFitch, {"Fitch: text after the name, TAB lines are name lines, last line belongs",
                           "\n\nseq1 first, 10 bases\nACG TAC GTA C\n  GGG\nseq2\n ACG T\nTT",
                           {"seq1", "seq2"}, {"ACGTACGTACGGG", "ACGTTT"}});
    // Pairing marks are dropped and "o" becomes "?", so "AC(G[U]{o}^-" followed by "GG" gives
    // ACGU?-GG. A two-word name keeps only its second word, while a longer one is joined with
    // capitals.
    ExpectRead(ReadrRNASecStructStr, {"rRNA: names, marks, o",
                                      "x\nseq: Escherichia coli K12\nAC(G[U]{o}^-\nGG//\nseq: Homo sapiens\nA-//\n",
                                      {"EscherichiaColiK12", "sapiens"}, {"ACGU?-GG", "A-"}});
    // The entries have 2 and 4 residues; the length reported is that of the longer one.
    EXPECT_EQ(ReadrRNASecStructStr("seq: a b\nAC//\nseq: c\nACGU//", "").lSeqLen, 4);
}

// An entry that never ends is reported at the line where it begins or is named, not at the end of
// the file, so the user is led to the faulty entry.
TEST(EntryFiles, BadFilesFail) {
    ExpectFailure(ReadIG, {"IG: nothing", "ACGT\n", "\"t.x\": no entry found"});
    ExpectFailure(ReadIG, {"IG: comment at the end", "; c", "\"t.x\", line 1: the entry has no name line"});
    ExpectFailure(ReadStrider, {"Strider: short name line", "; ###\n; DNA s\n;\nACGT\n", "\"t.x\", line 2: the name line"});
    ExpectFailure(ReadStrider, {"Strider: open", "; ###\n; DNA sequence  s 4\n;\nACGT\n", "\"t.x\", line 2: the entry's sequence"});
    ExpectFailure(ReadCODATA, {"CODATA: no ///", "ENTRY  s\nSEQUENCE\nAC\n", "\"t.x\", line 1: the entry's sequence"});
    ExpectFailure(ReadNBRFDescribed, {"NBRF: no *", ">P1;x\na - b\nACGT\n", "\"t.x\", line 1: the entry's sequence"});
    ExpectFailure(ReadNBRFLinearDNA, {"NBRF: no entry (no endless search)", "DL without sum\nACGT", "\"t.x\": no entry found"});
    ExpectFailure(ReadFitch, {"Fitch: empty", "\n \n", "\"t.x\": no entry found."});
    // This reader's refusal names neither file nor line, so the whole description is compared,
    // together with the source.
    const CaughtError e = test::Raised([&] { ReadrRNASecStructStr("ACGT", ""); });
    EXPECT_EQ(e.source, "ReadrRNASecStructStr");
    EXPECT_EQ(e.description,
              "Reading failed. Please check to see if the file contains rRNA sequences aligned "
              "with secondary structure information.");
}

// ReadNBRF takes a path and picks the layout itself. A ">P1;" file is read with the name from its
// title, a ">DL;" file as linear DNA. For a missing file the path stands in the error's context,
// not in its description.
TEST(EntryFiles, NBRFChoosesItsLayoutFromTheFile) {
    test::TempFolder temp;
    test::WriteWholeFile(temp / "d.nbrf", ">P1;A\nprotein a - human\nMKV*\n");
    test::WriteWholeFile(temp / "l.nbrf", ">DL;a\na, 3 bases, 1 checksum.\n ACG*\n");
    EXPECT_EQ(ReadNBRF(temp / "d.nbrf").sSeqName, Names{"proteina"});
    EXPECT_EQ(ReadNBRF(temp / "l.nbrf").sSeq, Names{"ACG"});
    const CaughtError e = test::Raised([&] { ReadNBRF(temp / "missing.nbrf"); });
    EXPECT_EQ(e.number, errnum::FileNotFound);
    EXPECT_EQ(e.description, "File not found");
    EXPECT_EQ(e.context, "File: " + (temp / "missing.nbrf"));
}

// A line holds 60 residues in six groups of ten, and each full group is followed by a blank, also
// at the line's end. The lengths are chosen around that: 145 gives two full lines and one of 25
// that ends without a blank, 125 leaves a line of 5, and 120 must not leave an empty third line.
TEST(EmblOutput, WritesEntries) {
    const std::string s145(145, 'A'), s125(125, 'C'), s120(120, 'G');
    const std::string full = "     " + std::string(10, 'A') + " " + std::string(10, 'A') + " " + std::string(10, 'A') +
                             " " + std::string(10, 'A') + " " + std::string(10, 'A') + " " + std::string(10, 'A') + " \r\n";
    const std::string text = EMBLText({s145, "", std::string(30, 'T')}, {"a b", "e", "s1"}, 3);
    EXPECT_EQ(text.substr(0, text.find("//")),
              "ID   a b; SV 1; linear; unassigned DNA; STD; UNC; 145 BP.\r\nDE   a b  145  bases," +
                  std::to_string(StrCRC16(s145)) + " checksum.\r\nSQ            145 BP\r\n" + full + full +
                  "     AAAAAAAAAA AAAAAAAAAA AAAAA\r\n");
    // An empty sequence still gets its entry, with length 0, checksum 0 and no residue line
    // between SQ and "//".
    EXPECT_NE(text.find("DE   e  0  bases,0 checksum.\r\nSQ            0 BP\r\n//\r\n"), std::string::npos);
    EXPECT_NE(text.find("DE   s1  30  bases," + std::to_string(StrCRC16(std::string(30, 'T'))) + " checksum.\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("TTTTTTTTTT TTTTTTTTTT TTTTTTTTTT \r\n//"));
    EXPECT_NE(EMBLText({s125}, {"x"}, 1).find(" \r\n     CCCCC\r\n//"), std::string::npos);
    EXPECT_TRUE(EMBLText({s120}, {"x"}, 1).ends_with("GGGGGGGGGG \r\n//"));
    test::TempFolder temp;
    // EMBLText ends at "//" without a line break; the file on disk has one after it.
    WriteEMBL(temp / "o.emb", {"ACGT"}, {"x"}, 1);
    EXPECT_TRUE(test::ReadWholeFile(temp / "o.emb").ends_with("     ACGT\r\n//\r\n"));
}

}  // namespace

/*
 * Runs the NEXUS and MEGA readers over small texts held in tables, and checks the text that the
 * two writers produce. Each table row goes through a shared helper: ExpectRead compares names and
 * sequences, and ExpectFailure compares the error message. The writer tests compare exact text,
 * including CR LF line ends, and then read the output back to show that both directions agree. The
 * MEGA writer's test also needs a scripted host in place before it asks for a title.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CharFilters.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "SeqTestUtil.h"

using namespace korvi;
using namespace korvi::seqio;
using test::ExpectFailure;
using test::ExpectRead;
using test::Names;

namespace {

// Each taxon is quoted with a blank in one block and written with "_" in the other, so the blocks
// join only if both forms count as one name. Two halves of 8 letters make up NCHAR=16.
const char* const kBlankThenUnderscore =
    "#NEXUS\nBEGIN DATA;\n  DIMENSIONS NTAX=3 NCHAR=16;\n  FORMAT DATATYPE=DNA MISSING=? GAP=- INTERLEAVE;\n"
    "  MATRIX\n    'taxon one'   ACGTACGT\n    taxon_two     ACGTTCGT\n    'taxon three' ACGAACGT\n\n"
    "    taxon_one     GGCCAATT\n    'taxon two'   GGCCTATT\n    taxon_three   GGCCGATT\n  ;\nEND;\n";

TEST(NexusFiles, ReadsTheFirstMatrix) {
    // In sequential cases a row runs on until it has NCHAR letters, so "b AC" and "GA" make ACGA.
    // In interleaved cases the blocks are joined by name, so ACGT and TTTT make ACGTTTTT. In the
    // braces case A, {AG}, C, {CT}, G count as five letters and read as ARCYG, with R and Y as the
    // ambiguity codes, while the lower-case {ac} is expected as "?".
    const test::ReadCase cases[] = {
        {"lower-case header, sequential", "#nexus\nbegin data;\ndimensions ntax=2 nchar=4;\nmatrix\na ACGT\nb AC\nGA\n;\nend;\n",
         {"a", "b"}, {"ACGT", "ACGA"}},
        {"blanks around =, INTERLEAVE=NO", "#NEXUS\nBEGIN DATA;\nDIMENSIONS NTAX = 2 NCHAR = 4;\nFORMAT INTERLEAVE=NO;\nMATRIX\na AC\nGT\nb ACGA\n;\n",
         {"a", "b"}, {"ACGT", "ACGA"}},
        {"bare INTERLEAVE: blocks", "#NEXUS\nbegin data; dimensions ntax=2 nchar=8;\nformat interleave missing=-;\nmatrix\na ACGT\nb ACGA\n\na TTTT\nb CCCC\n;\n",
         {"a", "b"}, {"ACGTTTTT", "ACGACCCC"}},
        {"quoted names", "#NEXUS\ndimensions ntax=2 nchar=4;\nmatrix\n'Homo sapiens' ACGT\n'Homo' ACGA\n;\n",
         {"Homo_sapiens", "Homo"}, {"ACGT", "ACGA"}},
        {"comments, also across lines", "#NEXUS\ndimensions ntax=1 nchar=4;\nmatrix [here]\na AC[GG\nGG]GT\n;\n",
         {"a"}, {"ACGT"}},
        {"groups in braces; a group counts one in sequential reading",
         "#NEXUS\ndimensions ntax=2 nchar=5;\nmatrix\na A{AG}C\n{CT}G\nb {ac}CGTA\n;\n", {"a", "b"}, {"ARCYG", "?CGTA"}},
        {"TABs and CR", "#NEXUS\rdimensions ntax=1 nchar=4;\rmatrix\ra\tAC GT\r;\r", {"a"}, {"ACGT"}},
        // "_" outside quotes is a blank: each pair below names one taxon.
        {"quoted with a blank, then with _", kBlankThenUnderscore, {"taxon_one", "taxon_two", "taxon_three"},
         {"ACGTACGTGGCCAATT", "ACGTTCGTGGCCTATT", "ACGAACGTGGCCGATT"}},
        {"_ first, then quoted with a blank", "#NEXUS\ndimensions ntax=2 nchar=4;\nformat interleave;\nmatrix\n"
         "Homo_sapiens AC\nPan GT\n'Homo sapiens' GT\n'Pan' AC\n;\n", {"Homo_sapiens", "Pan"}, {"ACGT", "GTAC"}},
        {"quoted in one block only", "#NEXUS\ndimensions ntax=1 nchar=4;\nformat interleave;\nmatrix\n'a_b' AC\na_b GT\n;\n",
         {"a_b"}, {"ACGT"}},
        // Keywords are whole words of a command: a title, a comment or a
        // quoted name that holds one sets nothing.
        {"INTERLEAVE in a title", "#NEXUS\nbegin data;\ntitle 'interleave test';\ndimensions ntax=2 nchar=4;\nmatrix\n"
         "a AC\nGT\nb ACGA\n;\n", {"a", "b"}, {"ACGT", "ACGA"}},
        {"quoted keywords", "#NEXUS\ndimensions 'NTAX'=1 ntax=2 'NCHAR'=9 nchar=4;\nformat 'interleave';\n'matrix' x;\n"
         "matrix\na AC\nGT\nb ACGA\n;\n", {"a", "b"}, {"ACGT", "ACGA"}},
        {"INTERLEAVE=NO after another setting", "#NEXUS\ndimensions ntax=2 nchar=4;\nformat missing=? interleave = no;\n"
         "matrix\na AC\nGT\nb ACGA\n;\n", {"a", "b"}, {"ACGT", "ACGA"}},
        {"MATRIX and NTAX= in a title and a comment", "#NEXUS\nbegin data; title 'MATRIX; NTAX=9';\n[NCHAR=7; MATRIX]\n"
         "dimensions ntax=2 nchar=4;\nmatrix\na ACGT\nb ACGA\n;\n", {"a", "b"}, {"ACGT", "ACGA"}},
        {"MATRIX of a private block", "#NEXUS\nbegin notes;\nmatrix x y;\nend;\nbegin data;\ndimensions ntax=1 nchar=4;\n"
         "matrix\na ACGT\n;\nend;\n", {"a"}, {"ACGT"}},
        {"a doubled quote is one quote", "#NEXUS\ndimensions ntax=2 nchar=4;\nformat interleave;\nmatrix\n"
         "'it''s' AC\n'a;[b]' GT\n'it''s' GT\n'a;[b]' AC\n;\n", {"it's", "a;[b]"}, {"ACGT", "GTAC"}},
        {"a nested comment", "#NEXUS\ndimensions ntax=1 nchar=4;\nmatrix\na AC [x [y] z] GT\n;\n", {"a"}, {"ACGT"}},
        // Files run together: a "#NEXUS" ends a MATRIX that lacks its ";".
        {"a MATRIX ended by the next #NEXUS", "#NEXUS\ndimensions ntax=2 nchar=4;\nformat interleave;\nmatrix\n"
         "a AC\nb GT\na GT\nb AC\n#NEXUS\ndimensions ntax=1 nchar=2;\nmatrix\nc AA\n;\n", {"a", "b"}, {"ACGT", "GTAC"}},
    };
    for (const test::ReadCase& c : cases) ExpectRead(ReadPAUPStr, c);
}

TEST(NexusFiles, BadFilesFail) {
    const test::FailCase cases[] = {
        {"no #NEXUS", "begin data;\nmatrix\na A\n;", "\"t.x\", line 1: The file is not a PAUP/NEXUS file because it does not begin with '#NEXUS'"},
        {"no matrix", "#NEXUS\nbegin data;\n", "\"t.x\": the file has no MATRIX command."},
        {"NCHAR wrong", "#NEXUS\ndimensions ntax=2 nchar=10;\nmatrix\na ACGTACGTACGT\nb ACGTACGTACGT\n;\n",
         "\"t.x\": Sequence length does not match the length given in DIMENSIONS: sequence 1 (\"a\") has 12"},
        {"second sequence short", "#NEXUS\ndimensions ntax=2 nchar=4;\nformat interleave;\nmatrix\na ACGT\nb ACG\n;\n",
         "\"t.x\": Sequence length does not match the length given in DIMENSIONS: sequence 2"},
        {"unclosed comment", "#NEXUS\ndimensions ntax=1 nchar=4;\nmatrix\na AC [x\nGT\n;", "\"t.x\", line 4: a comment"},
        {"too few lines", "#NEXUS\ndimensions ntax=3 nchar=4;\nmatrix\na ACGT\n;", "\"t.x\": the DIMENSIONS command"},
        {"unclosed quote", "#NEXUS\ndimensions ntax=1 nchar=4;\nmatrix\n'a ACGT\n;", "\"t.x\", line 4: a quoted name"},
        // A blank stands between two words; without it they are one other name.
        {"unclosed quote in a title", "#NEXUS\nbegin data;\ntitle 'x;\ndimensions ntax=1 nchar=4;\nmatrix\na ACGT\n;\n",
         "\"t.x\", line 3: a quoted name has no closing quote."},
        {"unclosed comment before the matrix", "#NEXUS\n[x;\ndimensions ntax=1 nchar=4;\nmatrix\na ACGT\n;\n",
         "\"t.x\", line 2: a comment \"[\" is never closed by \"]\"."},
        {"no NCHAR", "#NEXUS\ndimensions ntax=1;\nmatrix\na ACGT\n;\n", "\"t.x\": the DIMENSIONS command gives no NCHAR=."},
        {"a MATRIX of another block only", "#NEXUS\nbegin distances;\ndimensions ntax=1;\nmatrix\na 0\n;\nend;\n",
         "\"t.x\": the file has no MATRIX command."},
        {"a blank is no missing letter", "#NEXUS\ndimensions ntax=1 nchar=4;\nformat interleave;\nmatrix\n'a b' AC\nab GT\n;\n",
         "\"t.x\", line 6: the name \"ab\" is not among the names of the first block."},
    };
    for (const test::FailCase& c : cases) ExpectFailure(ReadPAUPStr, c);
}

TEST(NexusFiles, WritesADataBlock) {
    std::string s(250, 'A');
    // The pattern holds U so that the DNA output below has something to change. With 250 letters
    // the last stretch is shorter than a full line.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = "ACGU"[i % 4];
    std::string changes;
    const std::string text = NEXUSText({s, s, s}, {"a", "bb", "Homo sa"}, 3, 250, 7, true, "Standard", changes);
    // The check number is taken from the sequence as it was passed in, with U, although the matrix
    // prints T.
    const std::string check = FormatIntFixed(StrCRC16(s), 9);
    const std::string tLine = [&] {
        std::string t = s;
        for (char& c : t)
            if (c == 'U') c = 'T';
        return t;
    }();
    // Everything ahead of the matrix is compared as a whole, so a change in a blank, a width or a
    // line end shows up here.
    EXPECT_EQ(text.substr(0, text.find("  matrix")),
              "#NEXUS\r\n[Sequences in KORVI -- data title]\r\n\r\n"
              "[Name: a                 Len: 250  Check:" + check + "]\r\n"
              "[Name: bb                Len: 250  Check:" + check + "]\r\n"
              "[Name: Homo sa           Len: 250  Check:" + check + "]\r\n"
              "\r\n\r\nbegin data;\r\n dimensions ntax=3 nchar=250;\r\n format datatype=DNA interleave gap=- missing=?;\r\n");
    // The quoted name sets the width of the name field.
    EXPECT_NE(text.find("\r\n        a " + tLine.substr(0, 20) + " "), std::string::npos);
    // The last line starts at letter 200 and holds the remaining 50 as groups of 20, 20 and 10.
    // 'Homo sa' with its quotes is 9 characters wide, which is why "a" above has 8 blanks before
    // it.
    EXPECT_NE(text.find("\r\n'Homo sa' " + tLine.substr(200, 20) + " " + tLine.substr(220, 20) + " " + tLine.substr(240, 10) +
                        "\r\n;\r\nend;\r\n"),
              std::string::npos);
    // Putting quotes around a name and writing U as T are not reported as changes.
    EXPECT_TRUE(changes.empty());
    // Reading back does not restore the input fully: U stays T, and the blank in "Homo sa" returns
    // as "_".
    const SeqRecords back = ReadPAUPStr(text, "");
    EXPECT_EQ(back.sSeq, (Names{tLine, tLine, tLine}));
    EXPECT_EQ(back.sSeqName, (Names{"a", "bb", "Homo_sa"}));

    // Names in the comment block are not taken for commands.
    const SeqRecords odd = ReadPAUPStr(NEXUSText({"ACGT", "ACGA"}, {"MATRIX", "NCHAR=9"}, 2, 4, 7, true, "AA", changes), "");
    // If the name "NCHAR=9" were read as a setting, the length would no longer match the 4 letters
    // of each sequence and the read would fail.
    EXPECT_EQ(odd.sSeqName, (Names{"MATRIX", "NCHAR=9"}));
    EXPECT_EQ(odd.sSeq, (Names{"ACGT", "ACGA"}));
    // The same letters ACGU are passed in both calls, so the type word decides: "NonProtein" gives
    // RNA here, and "AA" gives Protein in the next check.
    EXPECT_NE(NEXUSText({"ACGU"}, {"x"}, 1, 4, 1, false, "NonProtein", changes).find("datatype=RNA"), std::string::npos);
    EXPECT_NE(NEXUSText({"ACGU"}, {"x"}, 1, 4, 1, false, "AA", changes).find("datatype=Protein"), std::string::npos);
    // 200 letters fill the last line exactly. The text then ends with a blank after the last group
    // and two empty lines before ";", unlike the 250-letter text above, where ";" follows
    // directly.
    const std::string two = NEXUSText({std::string(200, 'A')}, {"x"}, 1, 200, 1, true, "NonProtein", changes);
    EXPECT_TRUE(two.ends_with(" \r\n\r\n\r\n;\r\nend;\r\n"));
}

TEST(MegaFiles, ReadsBothLayouts) {
    // Later interleaved blocks are matched by name and not by position: in the case with another
    // order, AC is joined with TT for "a" and GT with CC for "b". "!" opens a comment in the
    // middle of a line too, but the line break after it still counts, or "#b" would run into the
    // sequence.
    const test::ReadCase cases[] = {
        {"sequential, names keep inner blanks", "#mega\n!Title x;\n!Format DataType=DNA;\n\n#b\nACGT\nAC\n#my seq\nACGTAC\n",
         {"b", "my seq"}, {"ACGTAC", "ACGTAC"}},
        {"a # in the title does not start the data", "#MEGA\n!TITLE Sample #3;\n#a\nACGT\n", {"a"}, {"ACGT"}},
        {"a comment at a line end keeps the break", "#mega\n#a\nAC !x;\n#b\nGT\n", {"a", "b"}, {"AC", "GT"}},
        {"interleaved, one block, no final break", "#mega\n#a AC\n#b GT", {"a", "b"}, {"AC", "GT"}},
        {"interleaved blocks; a later block in another order", "#mega\r\n\r\n#a AC\r\n#b GT\r\n\r\n#b CC\r\n#a TT\r\n",
         {"a", "b"}, {"ACTT", "GTCC"}},
        {"identity dots and case stay", "#mega\n#a\nac.-?\n", {"a"}, {"ac.-?"}},
        {"bracketed comments vanish, also inside a block", "#mega\n[x]\n#a AC\n[y]\n#b GT [z]\n", {"a", "b"}, {"AC", "GT"}},
    };
    for (const test::ReadCase& c : cases) ExpectRead(ReadMEGA, c);
    const test::FailCase failures[] = {
        {"no data", "#mega\n!Title x;\n", "\"t.x\": no sequence name line"},
        {"a later block with more lines", "#mega\n#a AC\n#b GT\n\n#a TT\n#b CC\n#c GG\n", "\"t.x\", line 7: this block has more"},
        {"a later block with fewer lines", "#mega\n#a AC\n#b GT\n\n#a TT\n", "\"t.x\", line 5: this block has 1"},
        {"a later name the first block lacks", "#mega\n#a AC\n#b GT\n\n#x TT\n#b CC\n",
         "\"t.x\", line 5: the name \"x\" is not among the names of the first block."},
        {"binary", std::string("#mega\n\0", 7), "\"t.x\", line 2: the file holds binary"},
    };
    for (const test::FailCase& c : failures) ExpectFailure(ReadMEGA, c);
}

TEST(MegaFiles, WritesSequentially) {
    // tm counts years from 1900 and months from 0, so 126 and 11 stand for December 2026. mktime
    // takes the fields as local time, and the hour is set to midday so that a shift of an hour
    // cannot move the date or the weekday in the expected text.
    std::tm day{};
    day.tm_year = 126;
    day.tm_mon = 11;
    day.tm_mday = 12;
    day.tm_hour = 12;
    const std::time_t noon = std::mktime(&day);
    // 120 letters are two full lines of 60, which shows that no empty sequence line follows when
    // the length is an exact multiple.
    const std::string s(120, 'A');
    // The header's length is the number passed in: it says 120 although the second sequence has 3
    // letters.
    EXPECT_EQ(MEGAText("t", noon, {s, "ACG"}, {"a", "b"}, 2, 120),
              "#mega\r\n!TITLE t\r\n      Number of Sequences: 2. Sequence Length:120\r\n"
              "      Output on Saturday, December 12, 2026;\r\n\r\n#a\r\n" +
                  std::string(60, 'A') + "\r\n" + std::string(60, 'A') + "\r\n\r\n#b\r\nACG\r\n\r\n");
    // An empty sequence leaves its name line as the end of the text, without the empty line that
    // follows other sequences.
    EXPECT_TRUE(MEGAText("", noon, {""}, {"a"}, 1, 0).ends_with(";\r\n\r\n#a\r\n"));

    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The queued answer holds no text, as when an input box is left without a reply. It must be
    // set, and the host put in use, before AskMEGATitle runs.
    ui.answerInput(std::nullopt);
    test::TempFolder temp;
    WriteMEGA(temp / "o.meg", AskMEGATitle(), {"ACGT"}, {"a"}, 1, 4);
    const std::string file = test::ReadWholeFile(temp / "o.meg");
    // Without a title the "!TITLE" line is still written, with its blank and nothing after it.
    EXPECT_NE(file.find("!TITLE \r\n"), std::string::npos);
    // The host records what it was asked, so the wording of the question is checked after the
    // call.
    EXPECT_EQ(ui.inputs[0].prompt, "Enter a brief title (description)");
    EXPECT_EQ(ui.inputs[0].title, "MEGA Output");
    // The written file reads back to the same sequence, so the empty title does not disturb the
    // reader.
    EXPECT_EQ(ReadMEGA(file, "").sSeq, Names{"ACGT"});
}

}  // namespace

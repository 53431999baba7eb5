/*
 * Feeds literal texts to ReadPhylip and ReadPAML and checks the names, sequences and failure
 * messages that come back, then checks the text that the two writers build. Tables of good texts
 * go through ExpectRead, tables of bad ones through FailureOf, which turns a raised run error into
 * its description. Where a call may turn to the user, a ScriptedHost is put in place by UseHost:
 * answers are queued before the call, and the inputs and messages it recorded are checked after
 * it. The writer tests also hand the written text back to the readers, so a change of layout on
 * one side must be matched on the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeqTestUtil.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

using test::ExpectRead;
using test::Names;
using test::ReadCase;

using test::FailureOf;

TEST(PhylipFiles, ReadsEveryLayout) {
    // Names end at a blank or at the tenth column. "WhiteRhino" is exactly 10 characters, so in
    // "WhiteRhinoACGTACGT" the 8 letters after it are sequence, and the 6 of the next line bring
    // it to the announced 14. A blank inside the field becomes an underscore ("Homo sap" gives
    // "Homo_sap"), while the blanks that pad the field go.
    const ReadCase cases[] = {
        {"fixed 10-character names, no blank early",
         "2 12\nHomo      ACGTACGTACGT\nPan       ACGTACGTACGA\n", {"Homo", "Pan"}, {"ACGTACGTACGT", "ACGTACGTACGA"}},
        {"a blank inside the fixed field", "2 4\nHomo sap  ACGT\nPan trogl AC-T\n", {"Homo_sap", "Pan_trogl"},
         {"ACGT", "AC-T"}},
        {"interleaved, later blocks without names",
         "2 8\nseqone    ACGT\nseqtwo    TTTT\n\nGGGG\nCCCC\n", {"seqone", "seqtwo"}, {"ACGTGGGG", "TTTTCCCC"}},
        {"interleaved, later blocks repeat the names",
         "2 8\nseqone    ACGT\nseqtwo    TTTT\n\nseqone    GGGG\nseqtwo    CCCC\n", {"seqone", "seqtwo"},
         {"ACGTGGGG", "TTTTCCCC"}},
        {"sequential, name lines of another length", "2 8\nalpha ACG\nTACGT\nb ACGTAC\nGT\n", {"alpha", "b"},
         {"ACGTACGT", "ACGTACGT"}},
        {"sequential, name alone on its line", "2 4 S\nalphas\nAC GT\nbeta\nACGA\n", {"alphas", "beta"},
         {"ACGT", "ACGA"}},
        {"CR line breaks", "2 4\rHomo      ACGT\rPan       ACGA\r", {"Homo", "Pan"}, {"ACGT", "ACGA"}},
        {"sequential, a name filling the field runs into its sequence",
         "2 14\nWhiteRhinoACGTACGT\n          ACGTAC\nHorse     ACGTACGT\n          ACGTAA\n", {"WhiteRhino", "Horse"},
         {"ACGTACGTACGTAC", "ACGTACGTACGTAA"}},
        {"TABs are blanks", "2 4\nalpha\tACGT\t\nbeta\tACGA\n", {"alpha", "beta"}, {"ACGT", "ACGA"}},
    };
    // ExpectRead compares names, sequences and lNumSeq but not lSeqLen. A run error in one row is
    // reported under that row's name and the loop goes on.
    for (const ReadCase& c : cases) ExpectRead(ReadPhylip, c);
}

TEST(PhylipFiles, AsksHowNamesStandOnlyWhenNoUsualLayoutFits) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // "Homo_sapiens" has 12 characters, so a fixed field of 10 would push "ns" into the sequence.
    // The blank after the name settles the layout without a question.
    const SeqRecords spaced = ReadPhylip("2 4\nHomo_sapiens ACGT\nPan_paniscus ACGA\n", "t");
    EXPECT_EQ(spaced.sSeqName, (Names{"Homo_sapiens", "Pan_paniscus"}));
    EXPECT_EQ(spaced.sSeq, (Names{"ACGT", "ACGA"}));
    // Blanks between groups of letters do not count: three groups of 4 make the announced 12.
    const SeqRecords grouped = ReadPhylip("2 12\nseqA      ACGT ACGT ACGT\nseqB      ACGT ACGT ACGA\n", "t");
    EXPECT_EQ(grouped.sSeq, (Names{"ACGTACGTACGT", "ACGTACGTACGA"}));
    // Neither of the two reads above may have put a question to the user.
    EXPECT_TRUE(ui.inputs.empty());

    // The answer has to be queued before the read that asks for it. "Homo sapiens" and the blank
    // after it fill 13 columns, so 13 puts the start of the sequence at the A of ACGT; with 10
    // columns the row would hold 6 letters instead of 4.
    ui.answerInput("13");
    const SeqRecords wide = ReadPhylip("2 4\nHomo sapiens ACGT\nPan paniscus ACGA\n", "t");
    EXPECT_EQ(wide.sSeqName, (Names{"Homo_sapiens", "Pan_paniscus"}));
    EXPECT_EQ(wide.sSeq, (Names{"ACGT", "ACGA"}));
    // One question serves the whole file, although both rows need the answer.
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].title, "Info request for PHYLIP format");
    EXPECT_EQ(ui.inputs[0].defaultText, "1");

    // The answer is one whole number: never read from its leading digits.
    for (const char* answer : {"13abc", "1,5", "0", "abc"}) {
        // Each turn reads the file afresh and so uses up one answer, which is why it is queued
        // inside the loop.
        ui.answerInput(std::string(answer));
        // A bad answer ends the read with an error instead of asking a second time.
        const CaughtError error = test::Raised([] { ReadPhylip("2 4\nHomo sapiens ACGT\nPan paniscus ACGA\n", "t"); });
        EXPECT_TRUE(error.refusal) << answer;
        // The message quotes the answer as typed. "0" is a whole number and fails by the lower
        // bound, the other three by their form.
        EXPECT_EQ(error.description, "The box \"Info request for PHYLIP format\" holds \"" + std::string(answer) +
                                         "\", which is not a whole number from 1 to 100000.");
    }
}

TEST(PhylipFiles, LongerSequencesAreCutAndTheUserIsTold) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The warning about cut letters goes through the host's message box, so its answer must be
    // waiting before the read.
    ui.answerMessage(MsgResult::OK);
    const SeqRecords r = ReadPhylip("2 4\nalpha ACGTAAA\nb ACGT\n", "t");
    EXPECT_EQ(r.sSeq, (Names{"ACGT", "ACGT"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Error in reading sequence: sequence lengthes does not match! Trailing characters trimmed.");
    EXPECT_EQ(ui.messages[0].title, "Error!");
}

TEST(PhylipFiles, BadFilesFailNamingFileAndLine) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerInput(std::nullopt);  // the fixed field does not fit the third case; the user cancels
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", "\"t.x\": the file is empty."},
        {"no blank in line 1", "2\nab\n", "\"t.x\", line 1: the first line must give"},
        {"second sequence short (not only the first is checked)",
         "2 8\nalpha     ACGT\nbeta      ACGT\n\nACGT\nACG\n",
         "\"t.x\", line 3: Error in reading sequence: sequence lengthes does not match! sequence 2 (\"beta\") has 7"},
        {"truncated sequential", "2 8\nalpha ACGTACGT\nbeta ACG\n",
         "\"t.x\", line 3: Error in reading sequence: sequence lengthes does not match! sequence 2 (\"beta\") ends"},
        {"more sequences announced than lines", "5 8\nalpha ACGTACGT\n", "\"t.x\", line 2: the first line announces 5"},
        {"binary", std::string("2 4\n\0\0", 6), "\"t.x\", line 2: the file holds binary bytes"},
        {"other format", ">a\nACGT\n", "\"t.x\", line 1: the first line must give"},
        {"huge counts", "2000000000 2000000000\na A\n", "\"t.x\", line 2: the first line announces 2000000000"},
        {"a length the file cannot hold", "2 1000000000\na ACGT\nb ACGT\n",
         "\"t.x\", line 1: the first line announces 2 sequences of 1000000000 characters, more than the file holds."},
    };
    for (const auto& c : cases) {
        const std::string message = FailureOf(ReadPhylip, c.text);
        // A result of 0 from rfind with start 0 means that the message begins with the expected
        // text, so the wording after it may change freely.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.what << ": " << message;
    }
}

TEST(PamlFiles, ReadsEveryLayout) {
    // ReadPAML drops the blanks of a name ("Homo sapiens" gives "Homosapiens") where ReadPhylip
    // turns them into underscores. Position counters go, whether on a line of their own, at a
    // line's start or at its end, but digits within a name stay: "ACG T  4" and "ACGT    8" give
    // the 8 letters of seq12.
    const ReadCase cases[] = {
        {"name, two blanks, sequence", "2 8\nhuman  ACGT ACGT\nchimp  ACGT\nACGA\n", {"human", "chimp"},
         {"ACGTACGT", "ACGTACGA"}},
        {"name on its own line, counters skipped", "2 8\nhuman\nACGT\n5\nACGT\nchimp\nACGTACGA\n", {"human", "chimp"},
         {"ACGTACGT", "ACGTACGA"}},
        {"S with codons apart: blanks do not count", "2 6 S\nhuman\nACG TAC\nchimp\nAC GTA C\n", {"human", "chimp"},
         {"ACGTAC", "ACGTAC"}},
        {"I: names first, then blocks", "2 8 I\nhuman\nchimp\nACGT\nACGA\n\n5\nTTTT\nTTTA\n", {"human", "chimp"},
         {"ACGTTTTT", "ACGATTTA"}},
        {"names lose their blanks", "1 4\nHomo sapiens\nACGT\n", {"Homosapiens"}, {"ACGT"}},
        {"TABs are blanks, counters at line ends go, digits stay in names",
         "2 8\nseq12\t\t\nACG T  4\n\t\t\nACGT    8\nchimp\nACGTACGA\n", {"seq12", "chimp"},
         {"ACGTACGT", "ACGTACGA"}},
        {"I: counters starting a line go, the letters after them stay", "2 8 I\nhuman\nchimp\n1 ACGT\nACGA\n5 TTTT\nTTTA\n",
         {"human", "chimp"}, {"ACGTTTTT", "ACGATTTA"}},
        // As PAML's own programs write and read it: each name on its row of
        // the first block, ended by two blanks (or one when there are not two).
        {"I: names on the rows of the first block", "4 12 I\nAlpha_one   ACGT AC\nBeta  ACGT AA\nGamma.2 ACGTAG\nD  AAAAAA\n\n"
         "GGCCAA\nGGCCAT\nGGCCTA\nGGCCTT\n", {"Alpha_one", "Beta", "Gamma.2", "D"},
         {"ACGTACGGCCAA", "ACGTAAGGCCAT", "ACGTAGGGCCTA", "AAAAAAGGCCTT"}},
        {"I: names on rows, one block only", "2 4 I\nhuman  ACGT\nchimp  ACGA\n", {"human", "chimp"}, {"ACGT", "ACGA"}},
    };
    for (const ReadCase& c : cases) ExpectRead(ReadPAML, c);
}

// The example data that Debian's paml package ships, as PAML's own programs read them.
TEST(PamlFiles, ReadsTheExamplesPamlShips) {
    const struct {
        const char* file;
        int count, length;
        const char* firstName;
        const char* firstStart;
        const char* lastName;
    } examples[] = {
        {"abglobin.nuc", 5, 855, "human", "GTGCTGTCTCCTGCCGACAAGACC", "marsupial"},
        {"brown.nuc", 5, 895, "Human", "AAGCTTCACCGGCGCAGTCATTCTCATAAT", "Gibbon"},
        {"lysozymeSmall.nuc", 7, 390, "Hsa_Human", "AAGGTCTTTGAAAGGTGTGAG", "Cja_marmoset"},
        {"mtprim9.nuc", 9, 888, "human", "AAGCTTCACCGGCGCAGTCATTCTCATAAT", "lemur"},
        {"stewart.aa", 6, 130, "Langur", "KIFERCELARTLKKLGLDGY", "Horse"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.file);
        const std::string path = std::string("/usr/lib/paml/data/") + e.file;
        // Catching the run error here turns an unreadable file into a failure under its own trace,
        // and the remaining files are still read.
        const auto failed = CatchRunError([&] {
            const SeqRecords r = ReadPAML(test::ReadWholeFile(path), path);
            // A failed ASSERT leaves the lambda, not the test, so a wrong count skips the other
            // checks of this file alone.
            ASSERT_EQ(r.lNumSeq, e.count);
            EXPECT_EQ(r.lSeqLen, e.length);
            EXPECT_EQ(r.sSeqName.front(), e.firstName);
            EXPECT_EQ(r.sSeqName.back(), e.lastName);
            EXPECT_EQ(r.sSeq.front().rfind(e.firstStart, 0), 0u) << r.sSeq.front().substr(0, 40);
            for (const std::string& sequence : r.sSeq) {
                EXPECT_EQ(sequence.size(), static_cast<std::size_t>(e.length));
                // A digit or blank left in a sequence would mean that a position counter or a gap
                // between groups was taken for data.
                EXPECT_EQ(sequence.find_first_of("0123456789 \t"), std::string::npos) << sequence;
            }
        });
        if (failed) ADD_FAILURE() << failed->description;
    }
}

TEST(PamlFiles, BadFilesFail) {
    EXPECT_EQ(FailureOf(ReadPAML, "4 100 G\na\nb\nc\nd\n"), "\"t.x\", line 1: PAML format with Option G is not supported");
    EXPECT_EQ(FailureOf(ReadPAML, "2 4\nab\nACGTA\ncd\nACGT\n").rfind("\"t.x\", line 2: Error in reading sequence: length incorrect! sequence 1 (\"ab\") has 5", 0), 0u);
    EXPECT_EQ(FailureOf(ReadPAML, "2 4\nab\nACGT\ncd\nAC\n").rfind("\"t.x\", line 5: sequence 2 (\"cd\") ends with 2", 0), 0u);
    EXPECT_EQ(FailureOf(ReadPAML, "7\n").rfind("\"t.x\", line 1: the first line must give", 0), 0u);
    // Neither interleaved layout fits: the names-first reading's lengths are told.
    EXPECT_EQ(FailureOf(ReadPAML, "2 8 I\nhuman  ACGT\nchimp  ACG\nTTTT\nTTTA\n")
                  .rfind("\"t.x\", line 2: Error in reading sequence: length incorrect! sequence 1 (\"humanACGT\") has 4", 0),
              0u);
}

TEST(PamlFiles, WritesSixtyPerLine) {
    // 121 is two full lines of 60 and one letter more, so the last line of each sequence holds a
    // single A.
    const std::string s121(121, 'A');
    const std::string text = PAMLSeqText({s121, s121}, {"a", "b"}, 2, 121);
    // The block starts with the break that ends the name's line, so it can be put straight after
    // the name.
    const std::string block = "\r\n" + std::string(60, 'A') + "\r\n" + std::string(60, 'A') + "\r\nA\r\n";
    EXPECT_EQ(text, "2  121\r\n\r\na" + block + "\r\nb" + block);
    // With length 0 a name is followed by no sequence line, not even an empty one.
    EXPECT_EQ(PAMLSeqText({"", ""}, {"a", "b"}, 2, 0), "2  0\r\n\r\na\r\n\r\nb\r\n");
    const SeqRecords back = ReadPAML(PAMLSeqText({s121, s121}, {"a", "b"}, 2, 121), "");
    EXPECT_EQ(back.sSeq, (Names{s121, s121}));
}

TEST(PhylipFiles, WritesInterleavedAndMakesCutNamesUnique) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string s(130, 'C');
    const Names names = {"Homo_sapiens_a", "Homo_sapiens_b", "Pan"};
    std::string changes;
    const std::string text = PhylipInterleavedText({s, s, s}, names, 3, 130, 10, changes);
    // The 24 characters are the line "3 130" with its break (7), the name cut to 10, two blanks
    // and the first 5 letters.
    EXPECT_EQ(text.substr(0, 24), "3 130\r\nHomo_sapie  CCCCC");
    // Cut to 10, the second name would equal the first, so its last character gives way to a 1 and
    // the width stays 10.
    EXPECT_NE(text.find("\r\nHomo_sapi1  CCC"), std::string::npos);
    // The list holds the name that was altered to make it unique; the plain cut of the first name
    // to "Homo_sapie" is not told.
    EXPECT_EQ(changes, "Homo_sapiens_b -> Homo_sapi1\r\n");
    const SeqRecords back = ReadPhylip(text, "");
    EXPECT_EQ(back.sSeqName, (Names{"Homo_sapie", "Homo_sapi1", "Pan"}));
    EXPECT_EQ(back.sSeq, (Names{s, s, s}));

    test::TempFolder temp;
    // The file writer shows the list of changed names in a message, so an answer must be queued
    // before it is called.
    ui.answerMessage(MsgResult::OK);
    WritePhylipInterleaved(temp / "o.phy", {s, s, s}, names, 3, 130, 10);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Homo_sapiens_b -> Homo_sapi1"), std::string::npos);
    // The file holds the built text and one more line break.
    EXPECT_EQ(test::ReadWholeFile(temp / "o.phy"), text + "\r\n");
    // The second sequence has 2 letters where 130 are announced; the builder refuses it instead of
    // padding the row.
    EXPECT_REFUSAL(PhylipInterleavedText({s, "CC"}, {"a", "b"}, 2, 130, 10, changes));
}

}  // namespace

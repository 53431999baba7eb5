/*
 * Checks the table of sequence formats reached through SeqFmt(): its names, extensions and dialog
 * filters, the guess of a format from a text, and the question put to the user when that guess
 * differs from the choice. A format is known by its code, the index into the table, and code 22
 * stands for Unknown. Detect runs the guess alone; ValidateSeqFmtStr takes the chosen code by
 * reference and may replace it, asking through a ScriptedHost.
 */
#include <gtest/gtest.h>

#include <string>

#include "seqio/formats/cSeqFmt.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

// Starts from -1, which is no format's code, so a call that leaves the code unset cannot pass for
// a result.
std::int16_t Detect(const std::string& text) {
    std::int16_t code = -1;
    SeqFmt().GetFileTypeStr(text, code);
    return code;
}

TEST(SeqFormatRegistry, NamesExtensionsAndFilters) {
    const cSeqFmt& fmt = SeqFmt();
    EXPECT_EQ(fmt.NumInSeqFmt(), 23);
    EXPECT_EQ(fmt.NumOutSeqFmt(), 9);
    EXPECT_EQ(fmt.InSeqFmt(0), "Pearson/FASTA");
    EXPECT_EQ(fmt.InSeqFmt(20), "rRNA from the rRNA WWW server");
    EXPECT_EQ(fmt.InFileExt(7), "*.NEX;*.PAUP;*.NEXUS;*.NX;*.NEX");
    EXPECT_EQ(fmt.InFileExt(22), "*");
    EXPECT_EQ(fmt.OutSeqFmt(8), "Brevik's PHYLTEST");
    EXPECT_EQ(fmt.OutFileExt(6), "*.MSF");
    const std::string& in = fmt.InFileFilter();
    // An entry is the name with its patterns in brackets, a bar, then the patterns again; entries
    // are joined by bars too, so the patterns must be repeated exactly.
    EXPECT_EQ(in.rfind("Pearson/FASTA (*.FAS;*.FASTA;*.FST;*.FFN;*.ffa;*.fsa;*.faa;*.frn;*.fa)|"
                       "*.FAS;*.FASTA;*.FST;*.FFN;*.ffa;*.fsa;*.faa;*.frn;*.fa|GenBank (*.GB;*.gbk)|",
                       0),
              0u);
    EXPECT_TRUE(in.ends_with("|Unknown (*)|*"));
    EXPECT_EQ(fmt.OutFileFilter().rfind("Pearson/FASTA (*.FAS)|*.FAS|MEGA files (*.MEG)|*.MEG|", 0), 0u);
    EXPECT_TRUE(fmt.OutFileFilter().ends_with("|Brevik's PHYLTEST (*.SK)|*.SK"));
    // The Host's dialogs take one entry per code, patterns in both cases.
    const std::string qt = fmt.OutFileFilterQt();
    // This form parts the entries by two semicolons and the patterns by blanks, and adds the
    // lower-case twin of *.FAS.
    EXPECT_EQ(qt.rfind("Pearson/FASTA (*.FAS *.fas);;MEGA files (*.MEG *.meg);;", 0), 0u);
    EXPECT_TRUE(fmt.InFileFilterQt().ends_with(";;Unknown (*)"));
    // Input codes run from 0 to 22, so 23 is the first one past the end; an index out of range
    // raises an error.
    EXPECT_TRUE_ERROR(fmt.InSeqFmt(23));
    EXPECT_TRUE_ERROR(fmt.OutFileExt(-1));
}

struct DetectCase {
    const char* what;
    std::string text;
    int code;
};

TEST(SeqFormatRegistry, DetectsTheFormatFromTheText) {
    // 400 characters of filler fill the stretch that the rules look at, so the "acc:" and "src:"
    // after it must go unseen.
    const std::string fortyNoise(400, 'x');
    // Several rows fit more than one rule and so hold the order of the rules in place: a title
    // with acc: and src: is 20 and not FASTA's 0, Clustal text with "pileup" is 13 and not 4, and
    // #mega wins over what follows it. The two Fitch rows mark a limit of length: 11 groups of
    // three with their blanks make 43 characters and are taken, 10 groups make 39 and are not.
    const DetectCase cases[] = {
        {"UniGene", ">gnl|UG|Hs#S1 /cds=p(1,3)\nACGT\n", 2},
        {"MEGA whatever follows", "#mega\r\nCLUSTAL pileup <?xml\r\n", 5},
        {"NEXUS any case", "#nexus\nbegin data;\n", 7},
        {"NEXUS after a blank line falls through", "\n#NEXUS\nbegin data;\n", 22},
        {"GenBank with <?xml early", "LOCUS x\n<?xml version\n", 8},
        {"Clustal with pileup", "CLUSTAL W\n\nPiLeUp a\n", 13},
        {"FASTA title with acc: and src:", ">s acc:1 src:2\nACGT\n", 20},
        {"CODATA", "\\\\\\\nENTRY x\n", 18},
        {"Strider", "; ### from DNA Strider ;-)\n", 14},
        {"IG", "; comment\nname\nACGT1\n", 10},
        {"NBRF", ">P1;NAME\ntitle\nACGT*\n", 19},
        {"FASTA", ">P1 NAME\nACGT\n", 0},
        {"FASTA with a leading blank is not", " >P1 NAME\nACGT\n", 22},
        {"FASTA after a UTF-8 mark", "\xEF\xBB\xBF>a\nACGT\n", 0},
        {"GenBank", "\n\nLOCUS  AB1\n", 1},
        {"EMBL", "ID   x; SV 1;\n", 3},
        {"RST", "Ancestral reconstruction\n", 11},
        {"PAMP", "PAMP output\n", 11},
        {"Clustal", "clustal omega\n\na ACGT\n", 4},
        {"MSF anywhere in line 0", "   x.msf  MSF: 10  Type: N\n", 13},
        {"PAML: a name alone", "5 100\nhuman\nACGT\n", 9},
        {"PHYLIP: name and bases", "5 100\nhuman  ACGT\n", 6},
        {"PHYLIP: one line only reads the absent line as empty", "5 100", 9},
        {"GCG single", "x.gcg\n  Length: 4 ..\n1 ACGT\n11 ACGT\n", 12},
        {"Fitch", "name\nAAA CCC GGG TTT AAA CCC GGG TTT AAA CCC GGG\n", 15},
        {"Fitch cut to 39", "name\nAAA CCC GGG TTT AAA CCC GGG TTT AAA CCC\n", 22},
        {"short text", "x", 22},
        {"empty", "", 22},
        {"UTF-16", std::string("\xFF\xFE>\0a\0", 6), 22},
        {"rules look at 400 characters only", fortyNoise + "acc: src:", 22},
    };
    for (const DetectCase& c : cases) EXPECT_EQ(Detect(c.text), c.code) << c.what;
}

TEST(SeqFormatRegistry, ValidationAsksOnlyWhenTheChoiceDiffers) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::int16_t code = 5;
    SeqFmt().ValidateSeqFmtStr("LOCUS x\n", code);
    EXPECT_EQ(code, 5);  // GenBank detection never questions the choice
    code = 22;
    SeqFmt().ValidateSeqFmtStr("??", code);
    EXPECT_EQ(code, 22);
    // A choice of Unknown gives way to the detected format without a question.
    code = 22;
    SeqFmt().ValidateSeqFmtStr(">a\nAC\n", code);
    EXPECT_EQ(code, 0);
    // None of the three calls above may have opened a message.
    EXPECT_TRUE(ui.messages.empty());

    // The box asks whether the user is sure of the choice, so No takes the detected format (7) and
    // Yes keeps the chosen one (0).
    ui.answerMessage(MsgResult::No);
    code = 0;
    SeqFmt().ValidateSeqFmtStr("#NEXUS\n", code);
    EXPECT_EQ(code, 7);
    ui.answerMessage(MsgResult::Yes);
    code = 0;
    SeqFmt().ValidateSeqFmtStr("#NEXUS\n", code);
    EXPECT_EQ(code, 0);
    // One question for each of the two differing calls.
    ASSERT_EQ(ui.messages.size(), 2u);
    // The chosen format is named first and the detected one second; swapping them would turn the
    // meaning of Yes and No around.
    EXPECT_EQ(ui.messages[0].text,
              "You have asked to read in the following format:\r\n\r\nPearson/FASTA\r\n\r\nThe file might be in a "
              "different format:\r\n\r\nPAUP/NEXUS\r\n\r\nAre you sure your are right about the file format?");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
}

TEST(SeqFormatRegistry, UnsupportedFormatsOnlySaySo) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The message waits for an answer, so OK is queued first. The call then returns normally, and
    // the checks below can run.
    ui.answerMessage(MsgResult::OK);
    ReportUnsupportedFormat();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Cannot recognize your sequence format. If it is a commonly used format, please send me a copy of your "
              "file, preferably with a specification of its format. Thanks.");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
}

}  // namespace

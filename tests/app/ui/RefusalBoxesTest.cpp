// Refusals of bad input reach the user as their sentence in a plain box with
// OK, through the guard of the command that met them, and leave the buffer
// and the display as they were; the Abort/Retry/Ignore box stays for what is
// really unexpected.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "align/search/mNucAAExactMatch.h"
#include "align/search/ui/frmExactMatch.h"
#include "analysis/comparative/CntMLInput.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/StrUtil.h"
#include "foundation/rtfUtil.h"
#include "distance/PairLoop.h"
#include "distance/mAAProperty.h"
#include "numeric/MatB.h"
#include "numeric/StatDistr.h"
#include "numeric/mNumRec.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/formats/NeXMLExport.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/TraceLib.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/SeqManipulate.h"
#include "sequence/mCalendar.h"
#include "stats/MeanTests.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/model/TreeText.h"

namespace korvi::app {
namespace {

// The one box shown is a plain box with OK that holds the sentence.
void ExpectPlainBox(const test::ScriptedHost& ui, const std::string& sentence) {
    ASSERT_EQ(ui.messages.size(), 1u) << sentence;
    const MessageBoxRequest& box = ui.messages[0];
    EXPECT_EQ(box.buttons, MsgButtons::OK) << box.text;
    EXPECT_NE(box.text.find(sentence), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("email me"), std::string::npos) << box.text;
}

class RefusalRoads : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        main = std::make_unique<frmStart>();
        main->RichTextBox1()->setPlainText("before");
        sequence::tSeq() = sequence::SeqBuffer{};
    }
    void TearDown() override {
        sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
        sequence::tSeq() = sequence::SeqBuffer{};
    }
    std::string Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder temp;
    std::unique_ptr<frmStart> main;
};

TEST_F(RefusalRoads, SaveToNeXMLNamesTheShortTableAndTheRowWithoutValues) {
    std::string rows;
    for (int i = 1; i <= 49; ++i) rows += "s" + std::to_string(i) + " 1.5 2.5\n";
    test::WriteWholeFile(temp / "short.phy", "60 2\n" + rows);
    test::WriteWholeFile(temp / "bare.phy", "3 2\nA 1 2\nB\nC 3 4\n");
    const struct {
        const char* file;
        const char* sentence;
    } cases[] = {
        {"short.phy", "The header announces 60 rows, but only 49 lines follow it."},
        {"bare.phy", "Row 2 (\"B\") has no values after its name."},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        ui.fileDialogs.clear();
        ui.answerFile(temp / c.file);
        ui.answerMessage(MsgResult::OK);
        main->runCommand("FileSaveNonSeq");
        ExpectPlainBox(ui, c.sentence);
        EXPECT_EQ(ui.fileDialogs.size(), 1u);  // no save dialog: nothing was written
        EXPECT_EQ(Display(), "before");
    }
}

TEST_F(RefusalRoads, ExactMatchRefusesAMotifOfTooManyPatterns) {
    const sequence::SeqBuffer before = test::MakeBuffer({"a", "b"}, {"MKVLAGHWYC", "MKVLSGHWYC"}, "AA");
    sequence::tSeq() = before;
    std::string motif;
    for (int k = 0; k < 6; ++k) motif += "{ACDEFGHIKLMNPQRSTVWY}";
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<align::frmExactMatch>([&](align::frmExactMatch& w) {
        test::Control<QLineEdit>(w, "txtMotif")->setText(QString::fromStdString(motif));
        test::Click(w, "cmdOK");
    });
    main->runCommand("AlignExact");
    ExpectPlainBox(ui, "The motif's sets give more than a million patterns.");
    EXPECT_TRUE(ui.charts.empty());
    EXPECT_EQ(Display(), "before");
    EXPECT_EQ(sequence::tSeq(), before);
}

TEST_F(RefusalRoads, CodingAlignmentSaysWhatFileItNeeds) {
    test::WriteWholeFile(temp / "nuc.fas", ">a\nATGAAACCCGGGTTTAAACTGGTGGCGGAAAGCACCTGA\n"
                                           ">b\nATGAAAGGGTTTAAACTGGTGGCGGATAGCACCTAA\n");
    const sequence::SeqBuffer before =
        test::MakeBuffer({"a", "b"}, {"MKPGFKLVAEST*", "MK-GFKLVADST*"}, "AA");
    sequence::tSeq() = before;
    ui.answerMessage(MsgResult::Yes);  // the explanation
    ui.answerFile(temp / "nuc.fas");
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) {
        test::Click(w, "Option1(1)");  // typed as amino acids: a plausible slip
        test::Click(w, "cmdDone");
    });
    main->runCommand("AlignCod2AA");
    ASSERT_EQ(ui.messages.size(), 2u);
    const MessageBoxRequest& box = ui.messages[1];
    EXPECT_EQ(box.buttons, MsgButtons::OK);
    EXPECT_NE(box.text.find("was read as amino acid sequences"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("needs a nucleotide file of the protein-coding sequences that translate to them"),
              std::string::npos)
        << box.text;
    EXPECT_EQ(sequence::tSeq(), before);
}

// ---------------------------------------------------------------------------
// Refusals of many subsystems through the two guards.

struct Refusal {
    const char* what;
    std::function<void()> raise;
    std::string sentence;
};

std::vector<Refusal> RefusalsAcrossSubsystems(const test::TempFolder& temp) {
    using namespace std::string_literals;
    return {
        {"align: motif set without letters",
         [] {
             std::vector<std::string> patterns;
             std::int32_t n = 0, length = 0;
             align::ExpandMotifSets("AC{}G", 5, patterns, n, length);
         },
         "The motif holds a set without letters: {}."},
        {"align: empty motif",
         [] {
             std::vector<std::int32_t> counts;
             std::string report;
             align::SearchExactMotif({"ACGT"}, {"a"}, 1, "", 0, 0, counts, report);
         },
         "The motif is empty."},
        {"sequence: codon pairs of unequal sequences",
         [] {
             numeric::Matrix pairs;
             sequence::GetCodonPairCounts("AUGAAA", "AUG", pairs);
         },
         "The two sequences must have one length, a multiple of 3."},
        {"sequence: genetic code number",
         [] {
             sequence::GenCodeTable code;
             std::string name;
             sequence::GetGenCode(99, code, name);
         },
         "There is no genetic code number 99 (1 to 18)."},
        {"sequence: calendar date", [] { sequence::DayOfYear("31", "2", "2001"); }, "is no calendar date."},
        {"sequence: coding file that does not match",
         [] {
             std::string report;
             sequence::SeqAlignNuc2AA("GCGGCACCCCCCCCCCCCGGG", "s1", "MKLVFG", sequence::tGenCode().AAByCodon, report);
         },
         "No reading frame of the nucleotide sequence s1 translates to the segment LVFG"},
        {"seqio: table shorter than its header",
         [] {
             std::string text = "4 1\nA 1\nB 2\n";
             seqio::NonSeqTable table;
             seqio::ReadNonSeqTable(text, table);
         },
         "The header announces 4 rows, but only 2 lines follow it."},
        {"seqio: not a trace file",
         [&temp] {
             test::WriteWholeFile(temp / "x.txt", "not a trace");
             std::string report, sequence, name;
             std::int32_t length = 0;
             seqio::ReadOneTraceFile(temp / "x.txt", report, sequence, name, length);
         },
         " not a trace file? Please check."},
        {"tree: number beyond a double", [] { tree::ReadLenientNumber("1e999"); },
         "The number \"1e999\" is beyond the range of a double."},
        {"stats: empty group",
         [] {
             stats::OneWayANOVAResult r;
             stats::OneWayANOVA({{1, 2}, {}, {3, 4}}, 3, {2, 0, 2}, r);
         },
         "Group 2 is empty."},
        {"comparative: species line without a name",
         [] {
             std::string text = "2 9\n1\nx\ny\n";
             analysis::comparative::CntMLData data;
             std::string message;
             analysis::comparative::ReadCntMLText(text, data, message);
             analysis::comparative::ReadSpeciesNames(data, 1);
             analysis::comparative::ContMLParam param;
             param.iContChar = 1;
             analysis::comparative::PrepareCntMLData(data, param);
         },
         "No species line of the data file starts with a name and a blank."},
        {"comparative: a continuous value that is a word",
         [] {
             std::string text = "2 1\nAa 1\nBb abc\n";
             analysis::comparative::CntMLData data;
             std::string message;
             analysis::comparative::ReadCntMLText(text, data, message, "traits.txt");
             analysis::comparative::ContMLParam param;
             param.iContChar = 1;
             analysis::comparative::ReadSpeciesNames(data, 1);
             analysis::comparative::PrepareCntMLData(data, param);
         },
         "Line 3 of traits.txt: the value \"abc\" of species Bb is not a finite number."},
        {"sequence: more 3' sites to delete than the sequences have",
         [] {
             sequence::SeqBuffer b = test::MakeBuffer({"a", "b"}, {"ACGTA", "ACGTT"}, "DNA");
             sequence::SeqManipulateChoice choice;
             choice.doWhat = sequence::DoWhat::Delete;
             choice.ridWhat = sequence::RidWhat::ThreePrime;
             choice.txtSite3 = "50";
             bool identical = false;
             sequence::RunSeqManipulation(b, choice, identical, host().progress());
         },
         "The sequence length is 5 which is smaller than your input number."},
        {"sequence: sites asked for beyond the sequences",
         [] {
             std::string report;
             sequence::SeqAlignNuc2AA("AAACUGGUGUUU", "s", "M---", sequence::tGenCode().AAByCodon, report);
         },
         "The amino-acid sequence s has no four residues free of gaps to match."},
    };
}

TEST(RefusalBoxes, SentencesOfEverySubsystemComeInAPlainBoxThroughBothGuards) {
    test::TempFolder temp;
    const std::vector<Refusal> refusals = RefusalsAcrossSubsystems(temp);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        {
            test::ScriptedHost ui;
            test::UseHost use(ui);
            ui.answerMessage(MsgResult::OK);
            int runs = 0;
            GuardCommand([&] {
                ++runs;
                r.raise();
            });
            ExpectPlainBox(ui, r.sentence);
            EXPECT_EQ(runs, 1);
        }
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::OK);
        EXPECT_EQ(GuardStep(r.raise), StepResult::Aborted);
        ExpectPlainBox(ui, r.sentence);
    }
}

// ---------------------------------------------------------------------------
// States the user cannot cause: the error box of their number, naming the
// routine and saying what went wrong once, with the request to report it.

struct InternalError {
    const char* what;
    std::function<void()> raise;
    std::string source;
    std::string description;
};

std::vector<InternalError> InternalErrorsAcrossSubsystems() {
    return {
        {"numeric: matrices that do not fit",
         [] {
             numeric::Matrix C{{9}};
             numeric::MatMultTranspose(numeric::Matrix(5, 3), numeric::Matrix(4, 2), C, true);
         },
         "MatMultTranspose", "Can't do A'B because RowDimA <> RowDimB"},
        {"numeric: gamma of a negative shape", [] { numeric::LnGamma(-1.5); }, "LnGamma", "Alpha <= 0 or > 1E8."},
        {"numeric: chi-square without degrees of freedom", [] { numeric::ChiSqd(0, 5); }, "ChiSqd",
         "Input values invalid."},
        {"numeric: incomplete beta outside 0..1", [] { numeric::BetaI(2, 3, -0.1); }, "BetaI",
         "bad argument X in BETAI"},
        {"foundation: text without the line asked for",
         [] {
             long pos = 0;
             GetLine2("a\n", pos, "\n", 1);
         },
         "GetLine2", "CurrentPos=0"},
        {"foundation: a colour the display does not have", [] { rtfConv("text", 9); }, "rtfConv",
         "Color code not specified in Enum Color"},
        {"distance: a property table that does not exist", [] { distance::GetAAPropTable(99); }, "GetAAPropTable",
         "There is no amino-acid property number 99."},
        {"distance: distances that do not fill the matrix", [] { distance::PackedToLowerSquare({1.0, 2.0}, 4); },
         "PackedToLowerSquare", "The distances do not fill the lower triangle of the matrix."},
    };
}

void ExpectErrorBox(const MessageBoxRequest& box, const InternalError& e) {
    EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore) << box.text;
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.title, "Erorr!");
    EXPECT_TRUE(test::SaysOnce(box.text, e.description));
    EXPECT_TRUE(test::SaysOnce(box.text, "Error source: " + e.source));
    EXPECT_NE(box.text.find("email me"), std::string::npos) << box.text;
}

TEST(RefusalBoxes, InternalStatesOfEverySubsystemKeepTheErrorBoxThroughBothGuards) {
    for (const InternalError& e : InternalErrorsAcrossSubsystems()) {
        SCOPED_TRACE(e.what);
        {
            test::ScriptedHost ui;
            test::UseHost use(ui);
            ui.answerMessage(MsgResult::Retry);
            ui.answerMessage(MsgResult::Abort);
            int runs = 0;
            GuardCommand([&] {
                ++runs;
                e.raise();
            });
            EXPECT_EQ(runs, 2);  // Retry ran the command again
            ASSERT_EQ(ui.messages.size(), 2u);
            ExpectErrorBox(ui.messages[0], e);
        }
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::Ignore);
        EXPECT_EQ(GuardStep(e.raise), StepResult::Ignored);
        ASSERT_EQ(ui.messages.size(), 1u);
        ExpectErrorBox(ui.messages[0], e);
    }
}

}  // namespace
}  // namespace korvi::app

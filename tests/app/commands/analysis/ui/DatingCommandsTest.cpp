// Phylogenetics > Distance-based dating and the distance-matrix file road's
// dating purposes, end to end with the scripted Host: the buffer checks, the
// sampling times read from names, the windows with a calibrated tree from a
// file or a tree from the editor, and the reports.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <fstream>
#include <functional>

#include "app/frmStart.h"
#include "numeric/DistMatrix.h"
#include "phylo/clock/ui/frmDatingLS.h"
#include "phylo/clock/ui/frmTipDatingLS.h"
#include "seqio/buffer/OtherDataFiles.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

// Six sequences of 30 sites, the length LoadForDating writes into the buffer. A change of length
// here has to be made there as well.
const Strings kDatingSeqs{"ACGUACGUACGUACGUACGUACGUACGUAC", "ACGUACGUACGUACGUACGAACGUACGUAC",
                    "ACGUACGAACGUACGUACGAACGUACCUAC", "ACGAACGUACGUUCGUACGUACGAACGUAC",
                    "ACGAACGUACGUUCGUACCUACGAACGUUC", "UCGAUCGUACGAUCGUUCCAACGAACCUUC"};

// Loads as many of the sequences as there are names, so at most six. `aligned` sets the flag
// alone: the sequences have equal lengths either way, which lets a test reach the alignment
// refusal without other data.
void LoadForDating(const Strings& names, bool aligned = true) {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer& b = tSeq();
    b.lNumSeq = static_cast<std::int32_t>(names.size());
    b.lSeqLen = names.empty() ? 0 : 30;
    b.sSeq.assign(kDatingSeqs.begin(), kDatingSeqs.begin() + static_cast<std::ptrdiff_t>(names.size()));
    b.sSeqName = names;
    b.bAligned = aligned;
    b.sSeqType = "NonProtein";
}

// The tree editor: a calibration of 10 on the root's first child (when
// asked), then Export/Exit.
void ExportDatingTree(bool calibrate) {
    // Nothing happens at the call itself: the handler waits until the editor is shown. It must
    // therefore be set before the click that opens the editor, or the editor's modal loop would
    // have nobody to close it.
    test::WhenModal<tree::frmUserTree>([calibrate](tree::frmUserTree& w) {
        // TreeFile writes the clade of the first five names first and the sixth name last, so the
        // root's first child is meant to be the ancestor of those five.
        if (calibrate) w.editor().SetCalibration(*w.editor().MyRoot()->Children[0], 10);
        w.findChild<QAction*>("FileExit")->trigger();
    });
}

// Drives a dating window through a second modal window. The click on optUserTree takes the
// scripted tree file and opens the editor, whose handler exports the tree; control then returns
// here and cmdDone runs the dating. The caller must have scripted the file answer already.
template <class W>
void RunWithTreeFile(bool calibrate, const std::function<void(W&)>& before = {}) {
    // The captures are copies because the handler runs after this function has returned, when its
    // parameters are gone.
    test::WhenModal<W>([calibrate, before](W& w) {
        // Calling an empty std::function throws, and the default for `before` is empty.
        if (before) before(w);
        ExportDatingTree(calibrate);
        w.template findChild<QRadioButton*>("optUserTree")->click();
        // With a tree taken from the file, the choice of building a new one is expected to be
        // closed.
        EXPECT_FALSE(w.template findChild<QRadioButton*>("optNewTree")->isEnabled());
        w.template findChild<QPushButton*>("cmdDone")->click();
    });
}

// Besides the scripted answers, the tests here prepare handlers for the modal windows before
// runCommand, since that call does not return until the windows are closed. MatrixRoad builds on
// the same fixture.
class DatingCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        using namespace sequence;
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // Writes the tree ((((1,2),3),(4,5)),6) with the given names, of which there must be six. The
    // names go in whole, sampling time included, so that the tips match the names in the buffer or
    // matrix.
    std::string TreeFile(const Strings& n) {
        const std::string path = folder.path() + "/six.nhm";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path) << "((((" << n[0] << "," << n[1] << ")," << n[2] << "),(" << n[3] << "," << n[4] << "))," << n[5]
                            << ");\n";
        return path;
    }

    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(DatingCommands, DatingWithCalibrationPointsGivesTheDatedTreeAndReport) {
    const Strings names{"a", "b", "c", "d", "e", "f"};
    LoadForDating(names);
    ui.answerFile(TreeFile(names));
    RunWithTreeFile<phylo::clock::frmDatingLS>(true, [](phylo::clock::frmDatingLS& w) {
        // The choice has to show up in the report's second line, which is how the test knows that
        // the window's setting reached the computation.
        w.findChild<QComboBox*>("cboNucAADis")->setCurrentIndex(2);  // JC69
    });
    window->runCommand("PhylDistDatingInternalNodeCalibration");
    const std::string report = Display();
    EXPECT_EQ(report.rfind("Dating with least-square criterion and distance matrix (Qel, 2012). \nGenetic distance: JC69", 0),
              0u)
        << report;
    // The 10 is the calibration set in the editor, and the species list under it starts with the
    // tips of the calibrated clade.
    EXPECT_NE(report.find("Calibration time for the common ancestor of the following species: 10 million years.\n  a\n  b\n"),
              std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 1);
    // The streamed front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

TEST_F(DatingCommands, TipDatingReadsTheSamplingTimesFromTheNames) {
    // Three ways of giving a time are mixed: a year after "@", a decimal year after "/", and a
    // date written as day, month and year, here 15 June 2003.
    const Strings names{"a@1990", "b@1992", "c/1995.5", "d@15062003", "e@2001", "f@1999"};
    LoadForDating(names);
    ui.answerFile(TreeFile(names));
    // No calibration is set, because the sampling times in the names take its place.
    RunWithTreeFile<phylo::clock::frmTipDatingLS>(false, [](phylo::clock::frmTipDatingLS& w) {
        w.findChild<QComboBox*>("cboNucAADis")->setCurrentIndex(0);  // P
    });
    window->runCommand("PhylDistTipDating");
    const std::string report = Display();
    EXPECT_EQ(report.rfind("Tip-Dating based on least-square criterion and distance matrix (Qel, 2012).\nGenetic distance: P", 0),
              0u)
        << report;
    EXPECT_NE(report.find("r = "), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
}

TEST_F(DatingCommands, RefusalsLeaveTheDisplayAlone) {
    // The flag stays true for this empty buffer, so the refusal is for having no sequences.
    LoadForDating({});
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylDistTipDating");
    EXPECT_EQ(ui.messages.back().text.rfind("There is no sequence in KORVI.\r\n\r\n1. If you want", 0), 0u);
    LoadForDating({"a@1990", "b@1992", "c", "d", "e", "f"}, false);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylDistDatingInternalNodeCalibration");
    EXPECT_EQ(ui.messages.back().text, "The sequences are not aligned. Operation aborted.");
    // The third name has no time; a dotted name is asked about once.
    LoadForDating({"a@1990", "b@1992", "c", "d", "e", "f"});
    // The first two names carry times and pass, so the message has to name sequence 3.
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylDistTipDating");
    EXPECT_EQ(ui.messages.back().text.rfind("Sequence 3 is not in the format of 'Name@Year'", 0), 0u);
    // The year is the third dotted field. "09", "10", "11" and "85" are accepted, also in
    // "C.US.11" where nothing follows the year, and "xx" stops the reading at sequence 5.
    LoadForDating({"A.US.09.x", "B.US.10.x", "C.US.11", "D.US.85.y", "E.US.xx.y", "F.US.90"});
    ui.messages.clear();
    // The replies are taken in the order of the boxes: Yes to the question about the format, then
    // OK to the refusal.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylDistTipDating");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Is the sequence name in the format of 'ID.CountryCode.Year.OtherInfo'");
    EXPECT_EQ(ui.messages[0].title, "Input");
    EXPECT_EQ(ui.messages[1].text.rfind("Sequence 5 is not", 0), 0u);
    // Run without a tree, then Cancel.
    LoadForDating({"a", "b", "c", "d", "e", "f"});
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    test::WhenModal<phylo::clock::frmDatingLS>([](phylo::clock::frmDatingLS& w) {
        // Without a tree this click brings up the message and leaves the window open, so Cancel is
        // needed to end the modal loop.
        w.findChild<QPushButton*>("cmdDone")->click();
        w.findChild<QPushButton*>("cmdCancel")->click();
    });
    window->runCommand("PhylDistDatingInternalNodeCalibration");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("You need to have a rooted tree and input calibration points", 0), 0u);
    // The marker from SetUp has not been rewritten, so this covers all the refusals above.
    EXPECT_EQ(Display(), "before");
}

// The matrix-file road: the chooser, the file, the purpose, the window.
class MatrixRoad : public DatingCommands {
protected:
    // Distances of the tree ((((a,b),c),(d,e)),f) under a clock, the tips
    // sampled `ages` before the latest; each copy at a rate of its own.
    std::string MatrixFile(const Strings& names, int copies, const std::vector<double>& ages) {
        // Writes `copies` matrices one after another into a single file. It serves up to six
        // names, and `ages` needs an entry for each name.
        const std::string path = folder.path() + "/m.dis";
        std::ofstream out(path);
        // Gives the age of the common ancestor of two different tips, counted back from the latest
        // sample: a and b 15, d and e 5, c with a or b 20, anything with f 30, the rest 25. The 15
        // lies above the largest sampling age used, 11, so no branch gets a negative length.
        const auto ancestor = [](std::size_t i, std::size_t j) {
            const int clade[] = {0, 0, 1, 2, 2, 3};  // (a,b) c (d,e) f
            const int x = clade[i], y = clade[j];
            if (x == y) return x == 0 ? 15.0 : 5.0;
            if (x == 3 || y == 3) return 30.0;
            return (x < 2 && y < 2) ? 20.0 : 25.0;
        };
        for (int c = 0; c < copies; ++c) {
            out << names.size() << "\n";
            for (std::size_t i = 0; i < names.size(); ++i) {
                out << names[i];
                // The path from tip to tip is twice the ancestor's age less both sampling ages.
                // For a and b with ages 11 and 9 in the first copy this is 0.01 * (30 - 20) = 0.1;
                // the third copy multiplies it by 1.2. Only the lower triangle is written, so the
                // first row is a name alone.
                for (std::size_t j = 0; j < i; ++j) out << " " << 0.01 * (1 + 0.1 * c) * (2 * ancestor(i, j) - ages[i] - ages[j]);
                out << "\n";
            }
        }
        return path;
    }
    // Prepares the chooser, the file and the purpose for one run of FileOpenOther. Call it before
    // scripting the tree file: file answers are taken in order, and the matrix is opened first.
    void OpenMatrix(const std::string& path, const std::string& purpose) {
        test::WhenModal<seqio::frmMiscFile>([](seqio::frmMiscFile& w) {
            w.optMiscFile_Click(2);
            w.cmdOK_Click();
        });
        ui.answerFile(path);
        ui.answerInput(purpose);
    }
};

TEST_F(MatrixRoad, DatingAndTipDatingOfOneAndThreeMatrices) {
    const Strings names{"a", "b", "c", "d", "e", "f"};
    for (int copies : {1, 3}) {
        // The trees of the first pass would otherwise count in the check for exactly one tree.
        ui.trees.clear();
        OpenMatrix(MatrixFile(names, copies, std::vector<double>(6, 0.0)), "3");
        ui.answerFile(TreeFile(names));
        RunWithTreeFile<phylo::clock::frmDatingLS>(true);
        window->runCommand("FileOpenOther");
        const std::string report = Display();
        EXPECT_EQ(report.rfind("Dating based on least-square criterion and distance matrix (Qel, 2011). \n", 0), 0u)
            << report;
        // The count line must appear for three matrices and be absent for one, so both sides are
        // compared as truth values.
        EXPECT_EQ(report.find("Number of distance matrices: 3") != std::string::npos, copies == 3) << report;
        EXPECT_EQ(ui.trees.size(), 1u);
    }
    const Strings dated{"a@1990", "b@1992", "c@1995", "d@2000", "e@2001", "f@1999"};
    for (int copies : {1, 3}) {
        // The ages are years before the latest sample, 2001: a@1990 gives 11 and f@1999 gives 2.
        // They have to agree with the names, or the distances would contradict the sampling times.
        OpenMatrix(MatrixFile(dated, copies, {11, 9, 6, 1, 0, 2}), "4");
        ui.answerFile(TreeFile(dated));
        RunWithTreeFile<phylo::clock::frmTipDatingLS>(false);
        window->runCommand("FileOpenOther");
        const std::string report = Display();
        EXPECT_NE(report.find(copies == 1 ? "Tip-Dating based on the least-square criterion" : "Number of distance matrces: 3"),
                  std::string::npos)
            << report;
    }
    // Names without times: the message, no window, the display kept.
    window->RichTextBox1()->setPlainText("kept");
    // No tree file is scripted, because the names are refused before a window could ask for one.
    OpenMatrix(MatrixFile(names, 1, std::vector<double>(6, 0.0)), "4");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("FileOpenOther");
    EXPECT_EQ(ui.messages.back().text.rfind("OTU 1 is not in the format", 0), 0u);
    EXPECT_EQ(Display(), "kept");
}

// A command that holds matrices of its own (as the palindrome command does)
// hands them to the same purposes routine.
class FixtureWindows : public seqio::OtherDataWindows {
public:
    // The fixed results of these overrides decide what the test expects: the dating routines
    // return true and go with Shown, while ClockTestLS returns false and goes with NotShown.
    bool GetFileInd(std::uint8_t&) override { return false; }
    int RunDistMat(const std::vector<numeric::DistMatrix>&, std::string&, std::string&) override { return 1; }
    bool ClockTestLS(const std::vector<numeric::DistMatrix>&, std::string&) override { return false; }
    bool GetAlleleFreqParam(std::int32_t, seqio::AlleleFreqChoice&) override { return false; }
    void RunCntML(std::string&, bool) override {}
    void RunSAGE() override {}
    bool RunDatingLS(const std::vector<numeric::DistMatrix>&, std::string& sOut) override {
        sOut = "dated";
        return true;
    }
    bool RunTipDatingLS(const std::vector<numeric::DistMatrix>&, const std::vector<double>& TipDate,
                        std::string& sOut) override {
        // Keeps the times the purposes routine read from the names, so that the test can check
        // them at the end.
        times = TipDate;
        sOut = "tip dated";
        return true;
    }
    std::vector<double> times;
};

TEST_F(DatingCommands, ThePurposesRoutineServesAnyMatrixHolder) {
    const std::vector<numeric::DistMatrix> matrices{
        numeric::DistMatrix({"Duck@1995", "Goose/2001.5", "Swan@15062003"}, {0.1, 0.2, 0.3})};
    FixtureWindows windows;
    std::string sOut;
    // An absent answer is a cancelled box, which differs from the empty string tried below: that
    // one is refused.
    const std::pair<std::optional<std::string>, seqio::MatrixPurpose> answers[] = {
        {std::nullopt, seqio::MatrixPurpose::Cancelled}, {"1", seqio::MatrixPurpose::Tree},
        {"3", seqio::MatrixPurpose::Shown},              {"4", seqio::MatrixPurpose::Shown},
        {"2", seqio::MatrixPurpose::NotShown}};
    for (const auto& [answer, expected] : answers) {
        ui.answerInput(answer);
        EXPECT_EQ(seqio::DistanceMatrixPurposes(matrices, windows, sOut), expected) << answer.value_or("cancel");
    }
    // Another answer is refused naming it, never read from its leading digits.
    for (const char* answer : {"5", "1abc", "2.5", ""}) {
        // "1abc" and "2.5" start with a valid number, so a lenient conversion would accept them as
        // 1 and 2.
        ui.answerInput(std::string(answer));
        const CaughtError error = test::Raised([&] { seqio::DistanceMatrixPurposes(matrices, windows, sOut); });
        EXPECT_TRUE(error.refusal) << answer;
        EXPECT_EQ(error.description,
                  "The box \"Input\" holds \"" + std::string(answer) + "\", which is not a whole number from 1 to 4.");
    }
    ASSERT_EQ(windows.times.size(), 3u);
    // 15 June is day 166 of 2003, 31 + 28 + 31 + 30 + 31 + 15, so the time is about 2003.4545.
    EXPECT_NEAR(windows.times[2], 2003 + 166 / 365.25, 1e-12);
}

}  // namespace
}  // namespace korvi::app

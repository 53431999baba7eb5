// File > Open files for analysis from the options window to the display:
// the scripted Host answers the prompts, the options window is worked by
// its controls, and a stand-in tree builder plays each outcome of tree
// building.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "app/commands/FileOpen_Click.h"
#include "app/frmStart.h"
#include "foundation/DialogFolder.h"
#include "foundation/HostRequests.h"
#include "foundation/clsIni.h"
#include "foundation/ui/FixedPitchFont.h"
#include "procrustes/ui/frmFaceTool.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using procrustes::frmFaceTool;
using test::ScriptedHost;
using test::TempFolder;
using test::UseHost;

const char* const kFaces[] = {
    "FeatureID X Y\r\nA 0 0\r\nB 2 0.5\r\nC 1 2\r\nD 0.5 3\r\nE 1.5 3.25\r\n",
    "FeatureID X Y\nA 0.25 0\nB 2 0\nC 1.5 2.5\nD 0 3\nE 2 3.5\n",
    "FeatureID X Y\rA -1 0.5\rB 1 0\rC 0.5 1.5\rD -0.5 2.5\rE 1 3\r",
};

const std::string kPrevious = "the previous report";

// What the stand-in tree builder saw, and what it answers.
struct TreeCall {
    std::vector<std::string> names;
    std::vector<double> distances;
};

class FileOpenClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) previousConfig = old;
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        CloseIni();
        display.setPlainText(QString::fromStdString(kPrevious));
    }
    void TearDown() override {
        CloseIni();  // the settings of this test go with its folder
        if (previousConfig)
            ::setenv("XDG_CONFIG_HOME", previousConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    std::vector<std::string> WriteFaces(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (std::size_t k = 0; k < names.size(); ++k) {
            paths.push_back(data / names[k]);
            std::ofstream(paths.back(), std::ios::binary) << kFaces[k % 3];
        }
        return paths;
    }

    // Runs the command; `options` works the options window while it is shown.
    void Run(const std::function<void(frmFaceTool&)>& options, const TreeBuilder& builder = BuildTreeFromDistances) {
        test::WhenShown<frmFaceTool>(options);
        FileOpen_Click(display, builder);
    }

    static void PressRun(frmFaceTool& window) {
        QTest::mouseClick(window.findChild<QPushButton*>("cmdRun"), Qt::LeftButton);
    }

    // A builder that records its call and answers with `outcome`.
    TreeBuilder Builder(Done0Cancel1Error2 outcome, std::string out = "", std::string error = "") {
        return [=, this](const numeric::DistMatrix& MatArray, std::string& sOut, std::string& sError) {
            treeCall = TreeCall{MatArray.names(), MatArray.packed()};
            sOut = out;
            sError = error;
            return outcome;
        };
    }

    std::string Shown() const { return display.toPlainText().toStdString(); }

    std::optional<std::string> previousConfig;
    TempFolder home;
    TempFolder data;
    ScriptedHost ui;
    UseHost use{ui};
    bool qtReady = (test::EnsureQApplication(), true);  // before the first widget
    QTextEdit display;
    std::optional<TreeCall> treeCall;
};

// A report is drawn as the main window's display draws the file it shows
// before one: the same advances of narrow and wide letters, the same line
// height.
void ExpectDrawnAsTheMainDisplay(const QFont& font) {
    EXPECT_TRUE(DrawsAtFixedPitch(font));
    const QFontMetricsF drawn(font), display(DisplayFont());
    for (const QString& letters : {QStringLiteral("i"), QStringLiteral("W"), QStringLiteral("0123456789")})
        EXPECT_EQ(drawn.horizontalAdvance(letters), display.horizontalAdvance(letters)) << letters.toStdString();
    EXPECT_EQ(drawn.height(), display.height());
}

std::string WithoutCr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Runs the command with the real distance-method window, pressing Run there
// with its defaults (FastME).
void RunThroughDistanceWindow(const std::function<void()>& run) {
    test::WhenModalNamed("frmDistOpt", [](QWidget& w) {
        QTest::mouseClick(w.findChild<QPushButton*>("cmdDone"), Qt::LeftButton);
    });
    run();
}

// The whole road: the tree goes to the tree window, and the display ends with
// the tree report after the matched matrices.
TEST_F(FileOpenClickTest, FullRunEndsWithTheTreeReport) {
    const auto files = WriteFaces({"face01.txt", "face02.dat", "a.b.txt", "face 04.txt"});
    ui.answerMessage(MsgResult::Yes);  // the layout is right
    ui.answerFiles(files);
    RunThroughDistanceWindow([&] { Run(PressRun); });

    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const auto& dialog = ui.fileDialogs[0];
    EXPECT_EQ(dialog.kind, test::FileDialogKind::OpenMultiple);
    EXPECT_EQ(dialog.request.title, "Open");
    EXPECT_EQ(dialog.request.initialDir, SamplesFolder()) << "settings made afresh: a first-time user";
    EXPECT_NE(dialog.request.filter.find("*.txt"), std::string::npos);
    EXPECT_NE(dialog.request.filter.find("*.dat"), std::string::npos);

    ASSERT_EQ(ui.trees.size(), 1u);
    const std::string& tree = ui.trees[0].newick;
    for (const char* tip : {"face01:", "face02:", "a:", "face_04:"})
        EXPECT_NE(tree.find(tip), std::string::npos) << tip << " in " << tree;

    const std::string shown = Shown();
    EXPECT_EQ(shown.substr(0, 36), "Matrices after Procrustes Analysis\n\n");
    EXPECT_NE(shown.find("\nface02..face01\n"), std::string::npos);
    EXPECT_NE(shown.find("\na..face02\n"), std::string::npos);
    EXPECT_NE(shown.find("Distance matrix:"), std::string::npos);
    EXPECT_LT(shown.find("Matrices after Procrustes Analysis"), shown.find("Distance matrix:"));
    EXPECT_NE(shown.find("face_04"), std::string::npos);
    ExpectDrawnAsTheMainDisplay(display.font());
}

TEST_F(FileOpenClickTest, TreeOutcomesDecideWhatFollowsTheMatrices) {
    const auto files = WriteFaces({"f0.txt", "my face (1).txt", "x:y.txt"});
    struct Case {
        bool matrices;
        Done0Cancel1Error2 outcome;
        bool previousStays;
        bool treeReport;
        std::string message;
    };
    const std::vector<Case> cases = {
        {true, Done0Cancel1Error2::Done, false, true, ""},
        {false, Done0Cancel1Error2::Done, false, true, ""},
        {true, Done0Cancel1Error2::Cancel, false, false, ""},
        {false, Done0Cancel1Error2::Cancel, true, false, ""},
        {true, Done0Cancel1Error2::Error, false, false, "FastME failed"},
        {false, Done0Cancel1Error2::Error, true, false, "FastME failed"},
    };
    for (const auto& c : cases) {
        display.setPlainText(QString::fromStdString(kPrevious));
        ui.messages.clear();
        treeCall.reset();
        ui.answerMessage(MsgResult::Yes);
        ui.answerFiles(files);
        if (!c.message.empty()) ui.answerMessage(MsgResult::OK);
        Run(
            [&](frmFaceTool& window) {
                if (!c.matrices) window.findChild<QCheckBox*>("chkOutMat")->click();
                PressRun(window);
            },
            Builder(c.outcome, "Best tree:\r\n(f0,my_face__1_,x_y);", c.message));

        ASSERT_TRUE(treeCall);
        EXPECT_EQ(treeCall->names, (std::vector<std::string>{"f0", "my_face__1_", "x_y"}));
        ASSERT_EQ(treeCall->distances.size(), 3u);
        const std::string shown = Shown();
        if (c.previousStays) {
            EXPECT_EQ(shown, kPrevious);
        }
        EXPECT_EQ(shown.starts_with("Matrices after Procrustes Analysis\n"), c.matrices);
        if (c.matrices) {
            EXPECT_NE(shown.find("\nmy_face__1_..f0\n"), std::string::npos);
        }
        EXPECT_EQ(shown.ends_with("\n\nBest tree:\n(f0,my_face__1_,x_y);"), c.treeReport);
        if (!c.message.empty()) {
            ASSERT_EQ(ui.messages.size(), 2u);
            EXPECT_EQ(ui.messages[1].text, c.message);
        }
    }
}

// A file left out by Ignore and files of the same name: the tree gets the
// files kept, under unique names, and the report opens with what happened.
TEST_F(FileOpenClickTest, TheReportOpensWithFilesLeftOutAndNamesMadeUnique) {
    auto files = WriteFaces({"f.1.txt", "f.2.txt", "bad.txt", "g.txt"});
    // A column of one value, which cannot be standardised.
    std::ofstream(files[2], std::ios::binary) << "FeatureID X Y\nA 1 0\nB 1 1\nC 1 2\nD 1 3\nE 1 3.25\n";
    ui.answerMessage(MsgResult::Yes);
    ui.answerFiles(files);
    ui.answerMessage(MsgResult::Ignore);  // the error box of bad.txt
    Run(PressRun, Builder(Done0Cancel1Error2::Done, "Best tree"));
    ASSERT_TRUE(treeCall);
    EXPECT_EQ(treeCall->names, (std::vector<std::string>{"f_1", "f_2", "g"}));
    EXPECT_EQ(treeCall->distances.size(), 3u);
    const std::string shown = Shown();
    EXPECT_TRUE(shown.starts_with("Files left out of the analysis:\n  " + files[2] + ": ")) << shown;
    EXPECT_NE(shown.find("\n\nFiles with the same name, renamed so that the tree and the matrix tell them apart:\n  " +
                         files[0] + " as f_1\n  " + files[1] + " as f_2\n\nMatrices after Procrustes Analysis\n"),
              std::string::npos)
        << shown;
}

// Each layout setting changed from the files' layout ends the run in one
// plain box naming the file, the line, the field and the setting.
TEST_F(FileOpenClickTest, ALayoutThatDoesNotMatchTheFilesIsRefusedNamingTheSetting) {
    const struct {
        const char* control;
        std::string line;
        std::string field;  // named in the sentence
        std::string setting;
    } cases[] = {
        {"chkHasColID", "1", "\"X\"", "tick \"Label in first row\""},
        {"chkHasRowID", "2", "\"A\"", "tick \"Label in first column\""},
        {"chkCommaDelimited", "2", "1 field", "untick \"Comma-delimited\""},
        {"opt3D", "2", "3 fields", "choose \"2D data (x, y)\""},
    };
    const auto files = WriteFaces({"f0.txt", "f1.txt"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ui.messages.clear();
        ui.answerMessage(MsgResult::Yes);
        ui.answerFiles(files);
        ui.answerMessage(MsgResult::OK);
        Run(
            [&c](frmFaceTool& window) {
                window.findChild<QAbstractButton*>(c.control)->click();
                PressRun(window);
            },
            Builder(Done0Cancel1Error2::Done));
        ASSERT_EQ(ui.messages.size(), 2u);
        const MessageBoxRequest& box = ui.messages[1];
        EXPECT_EQ(box.buttons, MsgButtons::OK);
        EXPECT_TRUE(box.text.starts_with("Line " + c.line + " of the landmark file " + files[0] + " "))
            << box.text;
        EXPECT_NE(box.text.find(c.field), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.setting), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("File: " + files[0] + ", line " + c.line + ": \""), std::string::npos) << box.text;
        EXPECT_FALSE(treeCall);
        EXPECT_EQ(Shown(), kPrevious);
    }
}

// The open dialog offers the files the options read: comma-delimited
// landmarks in .csv files as well, and any file whatever its name.
TEST_F(FileOpenClickTest, TheFileDialogOffersTheFilesTheOptionsRead) {
    const struct {
        bool comma;
        std::vector<std::string> offered;
        std::vector<std::string> notOffered;
    } cases[] = {{false, {"*.txt", "*.dat"}, {"*.csv"}}, {true, {"*.csv", "*.txt", "*.dat"}, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comma ? "comma-delimited" : "blank-delimited");
        ui.fileDialogs.clear();
        ui.answerMessage(MsgResult::Yes);
        ui.answerFile("");
        Run([&c](frmFaceTool& window) {
            window.findChild<QCheckBox*>("chkCommaDelimited")->setChecked(c.comma);
            PressRun(window);
        });
        ASSERT_EQ(ui.fileDialogs.size(), 1u);
        const std::string first = ui.fileDialogs[0].request.filter.substr(0, ui.fileDialogs[0].request.filter.find(";;"));
        for (const std::string& pattern : c.offered) EXPECT_NE(first.find(pattern), std::string::npos) << first;
        for (const std::string& pattern : c.notOffered) EXPECT_EQ(first.find(pattern), std::string::npos) << first;
        EXPECT_NE(OpenDialogFilter(ui.fileDialogs[0].request.filter).find(kAllFilesFilter), std::string::npos);
    }
}

TEST_F(FileOpenClickTest, CancelAtEachWindowLeavesTheDisplay) {
    // Options window.
    Run([](frmFaceTool& window) { window.findChild<QPushButton*>("cmdCancel")->click(); });
    EXPECT_TRUE(ui.fileDialogs.empty());
    EXPECT_EQ(Shown(), kPrevious);

    // File dialog: the report font is already in place.
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile("");
    Run(PressRun);
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(Shown(), kPrevious);
    ExpectDrawnAsTheMainDisplay(display.font());
}

// A first-time user (settings made this session, nothing chosen in a dialog
// yet) is shown the samples the program ships; one who has chosen a file,
// or whose settings an earlier session made, the default folder for opening.
TEST_F(FileOpenClickTest, AFirstTimeUsersDialogOpensAmongTheSamples) {
    const auto dialogOpensIn = [&] {
        ui.answerMessage(MsgResult::Yes);
        ui.answerFile("");
        Run(PressRun);
        return ui.fileDialogs.empty() ? std::string() : ui.fileDialogs.back().request.initialDir;
    };
    ASSERT_TRUE(std::filesystem::is_regular_file(SamplesFolder() + "/face01.txt"));
    oIni().setDefaultOpenDir(data.path());
    EXPECT_EQ(dialogOpensIn(), SamplesFolder());
    NoteDialogChoice(data / "chosen.txt");
    EXPECT_EQ(dialogOpensIn(), data.path());
    NoteDialogChoice("");
    EXPECT_EQ(dialogOpensIn(), SamplesFolder());
    oIni().WriteIni();
    CloseIni();  // the next session reads the settings this one wrote
    EXPECT_EQ(dialogOpensIn(), data.path());
}

TEST_F(FileOpenClickTest, RowCountMismatchEndsTheRunBeforeTreeBuilding) {
    auto files = WriteFaces({"f0.txt", "f1.txt"});
    std::ofstream(files[1], std::ios::binary) << "FeatureID X Y\nA 0 0\nB 2 0\nC 1 2\nD 0.5 3\n";
    ui.answerMessage(MsgResult::Yes);
    ui.answerFiles(files);
    ui.answerMessage(MsgResult::OK);
    Run(PressRun, Builder(Done0Cancel1Error2::Done));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "File: " + files[1] + " has 5 rows but is expected to have 6 rows. Will quit now.");
    EXPECT_FALSE(treeCall);
    EXPECT_EQ(Shown(), kPrevious);
}

TEST_F(FileOpenClickTest, IdenticalFilesGiveDistanceZero) {
    const auto files = WriteFaces({"f0.txt", "f1.txt"});
    std::ofstream(files[1], std::ios::binary) << kFaces[0];
    ui.answerMessage(MsgResult::Yes);
    ui.answerFiles(files);
    Run(PressRun, Builder(Done0Cancel1Error2::Done, "tree"));
    ASSERT_TRUE(treeCall);
    EXPECT_NEAR(treeCall->distances[0], 0.0, 1e-7);
    EXPECT_TRUE(Shown().ends_with("\n\ntree"));
    EXPECT_EQ(WithoutCr(Shown()).find("nan"), std::string::npos);
}

// Identical files give a tree of zero length; names with characters that tree
// text reserves reach the tips and the report alike.
TEST_F(FileOpenClickTest, ZeroDistancesAndAwkwardNamesGiveAValidTree) {
    const auto files = WriteFaces({"face 01.txt", "smith,j.txt", "a:b.txt"});
    for (const auto& file : files) std::ofstream(file, std::ios::binary) << kFaces[0];
    ui.answerMessage(MsgResult::Yes);
    ui.answerFiles(files);
    RunThroughDistanceWindow([&] { Run(PressRun); });

    ASSERT_EQ(ui.trees.size(), 1u);
    const std::string& tree = ui.trees[0].newick;
    const std::string shown = Shown();
    for (const char* tip : {"face_01", "smith_j", "a_b"}) {
        EXPECT_NE(tree.find(std::string(tip) + ":"), std::string::npos) << tip << " in " << tree;
        EXPECT_NE(shown.find(tip), std::string::npos) << tip;
    }
    EXPECT_EQ(shown.find("nan"), std::string::npos);
}

// Stop pressed while the pairs are fitted: the command ends without a box,
// the display keeps the previous report and the landmark files are as they
// were. Stop while the tree is built leaves the matrices without a tree.
TEST_F(FileOpenClickTest, StopLeavesTheDisplayAndTheFilesAsTheyWere) {
    const auto files = WriteFaces({"f1.txt", "f2.txt", "f3.txt", "f4.txt"});
    std::vector<std::string> before;
    for (const auto& file : files) before.push_back(test::ReadWholeFile(file));
    sequence::tSeq().sSeq = {"ACGT", "AGGT"};
    sequence::tSeq().sSeqName = {"s1", "s2"};
    sequence::tSeq().lNumSeq = 2;
    const sequence::SeqBuffer sequences = sequence::tSeq();
    ui.answerMessage(MsgResult::Yes);
    ui.answerFiles(files);
    ui.requestCancelAfter(2);
    Run(PressRun, Builder(Done0Cancel1Error2::Done, "Best tree:"));
    EXPECT_FALSE(treeCall);
    EXPECT_EQ(Shown(), kPrevious);
    EXPECT_EQ(ui.messages.size(), 1u);  // the layout question only
    for (std::size_t k = 0; k < files.size(); ++k) EXPECT_EQ(test::ReadWholeFile(files[k]), before[k]);
    EXPECT_EQ(sequence::tSeq(), sequences);

    // The six pairs are fitted ahead row by row (an update for each of rows
    // 1 to 3); Stop comes as the bar goes back to 0, and the tree stops at its
    // first step in the real distance window.
    ui.answerMessage(MsgResult::Yes);
    ui.answerFiles(files);
    ui.requestCancelAfter(4);
    RunThroughDistanceWindow([&] { Run(PressRun); });
    EXPECT_TRUE(ui.trees.empty());
    const std::string shown = Shown();
    EXPECT_EQ(shown.substr(0, 36), "Matrices after Procrustes Analysis\n\n");
    EXPECT_EQ(shown.find("Distance matrix:"), std::string::npos);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(sequence::tSeq(), sequences);
    sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
}

}  // namespace
}  // namespace korvi::app

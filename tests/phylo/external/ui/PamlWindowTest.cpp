// The PAML windows: each run's returned text against its program run by hand
// on the control file the window wrote, the tree check, the lists' rules,
// and Save and Load.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "phylo/external/PamlRun.h"
#include "phylo/external/ui/CPAML.h"
#include "phylo/external/ui/frmAAML.h"
#include "phylo/external/ui/frmBASEML.h"
#include "phylo/external/ui/frmCodonML.h"
#include "phylo/external/ui/frmPAMP.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/NumericText.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::phylo::external {
namespace {

namespace fs = std::filesystem;
using test::Click;
using test::Control;
using test::ReadWholeFile;
using test::WriteWholeFile;

const std::string kData = "/usr/lib/paml/data/";

// Without the lines that differ between two runs of the same analysis: the
// time used, and codeml's note on an optimisation that may stop early.
std::string WithoutTimes(const std::string& output) {
    std::string kept;
    for (const auto& line : SplitAt(output, "\n"))
        if (line.find("Time used") == std::string::npos && line.find("check convergence") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// PAML's example files as PAML reads them: the counts, then each name (ended
// by two blanks or the line's end) and its characters, white space aside.
seqio::SeqRecords ReadExample(const std::string& file) {
    const std::string text = GetFileText(kData + file);
    seqio::SeqRecords data;
    std::size_t at = 0;
    auto number = [&] {
        at = text.find_first_not_of(" \t\r\n", at);
        const std::size_t end = text.find_first_of(" \t\r\n", at);
        const int value = std::stoi(text.substr(at, end - at));
        at = end;
        return value;
    };
    data.lNumSeq = number();
    data.lSeqLen = number();
    for (int i = 0; i < data.lNumSeq; ++i) {
        at = text.find_first_not_of(" \t\r\n", at);
        const std::size_t end = std::min(text.find("  ", at), text.find_first_of("\r\n\t", at));
        data.sSeqName.push_back(text.substr(at, end - at));
        at = end;
        std::string sequence;
        for (; sequence.size() < static_cast<std::size_t>(data.lSeqLen) && at < text.size(); ++at)
            if (!std::isspace(static_cast<unsigned char>(text[at]))) sequence += text[at];
        data.sSeq.push_back(sequence);
    }
    return data;
}

struct Example {
    PamlModule module;
    const char* sequences;
    const char* trees;  // nothing: the run needs none
};

// What a window wrote for its run, rewritten to a folder of the test's own.
struct HandCopy {
    test::TempFolder folder;
    std::string windowFolder;
    std::string consoleAfterRun;
};

void RunByHand(const Example& example, const HandCopy& copy) {
    for (const auto& entry : fs::directory_iterator("/usr/lib/paml/data/dat"))
        fs::create_symlink(entry.path(), copy.folder / entry.path().filename().string());
    const std::string ctl = example.module == PamlModule::PAMP ? "pamp.ctl" : "hand.ctl";
    const std::string command = "cd " + copy.folder.path() + " && /usr/lib/paml/bin/" +
                                PamlProgramName(example.module) + " " + ctl + " < /dev/null > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(PamlWindows, EachReturnsWhatItsProgramGivesByHandOnTheFileItWrote) {
    test::EnsureQApplication();
    // One tree, so that no tree comparison with its random RELL proportions comes in.
    test::TempFolder lysozyme;
    WriteWholeFile(lysozyme / "one.trees", "7 1\n\n((1,2),((3,4),5),(6,7));\n");
    const std::string oneTree = lysozyme / "one.trees";
    const std::vector<Example> examples{{PamlModule::Baseml, "brown.nuc", "brown.trees"},
                                        {PamlModule::CodonML, "lysozymeSmall.nuc", oneTree.c_str()},
                                        {PamlModule::AAML, "stewart.aa", "stewart.trees"},
                                        {PamlModule::PAMP, "brown.nuc", "brown.trees"}};
    CPAML paml;
    for (const Example& example : examples) {
        SCOPED_TRACE(example.sequences);
        test::ScriptedHost ui;
        test::UseHost use(ui);
        const seqio::SeqRecords data = ReadExample(example.sequences);
        ASSERT_GT(data.lNumSeq, 0);
        HandCopy copy;
        const std::string trees = example.trees[0] == '/' ? example.trees : kData + example.trees;
        ui.answerFile(trees);
        test::WhenShown<PamlWindow>([&](PamlWindow& window) {
          try {
            if (example.module != PamlModule::PAMP) Control<QComboBox>(window, "cboRunmode")->setCurrentIndex(0);
            if (example.module == PamlModule::AAML) Control<QComboBox>(window, "cboModel")->setCurrentIndex(2);
            Click(window, "cmdBrowseTreeFile");
            const PamlWorkFiles& files = window.workFiles();
            copy.windowFolder = FolderPart(files.ctl);
            const std::string hand = copy.folder.path() + "/";
            std::string ctl = PamlCtlText(example.module, window.options(), files);
            WriteWholeFile(copy.folder / (example.module == PamlModule::PAMP ? "pamp.ctl" : "hand.ctl"),
                           ReplaceAll(ctl, copy.windowFolder, hand));
            fs::copy_file(files.seq, copy.folder / fs::path(files.seq).filename().string());
            fs::copy_file(trees, copy.folder / fs::path(files.tree).filename().string());
            Click(window, "cmdDone");
            copy.consoleAfterRun = fromQString(Control<QPlainTextEdit>(window, "txtScreen")->toPlainText());
          } catch (const std::exception& e) { ADD_FAILURE() << e.what(); }
        });
        std::string returned;
        ASSERT_TRUE(paml.RunPAML(data.sSeq, data.sSeqName, data.lNumSeq, data.lSeqLen, returned,
                                 static_cast<std::uint8_t>(example.module)));
        RunByHand(example, copy);
        const std::string byHand = ReadWholeFile(copy.folder / fs::path(PamlWorkFilesIn("", example.module).out).filename().string());
        ASSERT_FALSE(byHand.empty());
        EXPECT_TRUE(test::SameTextUpToDigits(WithoutTimes(byHand),
                                             WithoutTimes(ReplaceAll(returned, copy.windowFolder, copy.folder.path() + "/")),
                                             1e-3));
        EXPECT_EQ(copy.consoleAfterRun.rfind("Standard output\n", 0), 0u);
        EXPECT_GT(copy.consoleAfterRun.size(), 40u);
        EXPECT_FALSE(fs::exists(copy.windowFolder)) << "the working folder goes with the window";
    }
}

// The log-likelihood and the estimates (branch lengths, then the model's
// parameters) of a run's output: the line after "lnL(" and the one after its
// branch names.
std::vector<double> Estimates(const std::string& output) {
    const std::vector<std::string> lines = SplitAt(output, "\n");
    std::vector<double> numbers;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].rfind("lnL(", 0) != 0) continue;
        numbers.push_back(std::stod(lines[i].substr(lines[i].find("):") + 2)));
        for (const std::string& word : SplitAt(TrimBlanks(lines[i + 2]), " "))
            if (!word.empty()) numbers.push_back(std::stod(word));
        break;
    }
    return numbers;
}

// baseml and codeml start their optimiser from a draw of their own, which
// no setting seeds: two runs agree to where the optimiser stops (the
// log-likelihood to 1e-4, each estimate to three significant digits) - on
// a rooted tree as well, where without a clock each run split the root's
// length between its two branches anew.
TEST(PamlWindows, TwoRunsOfTheSameSettingsOnARootedTreeGiveTheSameEstimates) {
    test::EnsureQApplication();
    test::TempFolder trees;
    WriteWholeFile(trees / "brown.tre", "(((Human,Chimpanzee),Gorilla),(Orangutan,Gibbon));\n");
    WriteWholeFile(trees / "stewart.tre", "(((Langur,Baboon),Human),(Rat,(Cow,Horse)));\n");
    const std::vector<Example> examples{{PamlModule::Baseml, "brown.nuc", "brown.tre"},
                                        {PamlModule::AAML, "stewart.aa", "stewart.tre"}};
    CPAML paml;
    for (const Example& example : examples) {
        SCOPED_TRACE(example.sequences);
        const seqio::SeqRecords data = ReadExample(example.sequences);
        std::vector<std::vector<double>> runs;
        for (int run = 0; run < 2; ++run) {
            test::ScriptedHost ui;
            test::UseHost use(ui);
            ui.answerFile(trees / example.trees);
            test::WhenShown<PamlWindow>([&](PamlWindow& window) {
                Control<QComboBox>(window, "cboRunmode")->setCurrentIndex(0);
                if (example.module == PamlModule::AAML) Control<QComboBox>(window, "cboModel")->setCurrentIndex(2);
                Click(window, "cmdBrowseTreeFile");
                Click(window, "cmdDone");
            });
            std::string returned;
            ASSERT_TRUE(paml.RunPAML(data.sSeq, data.sSeqName, data.lNumSeq, data.lSeqLen, returned,
                                     static_cast<std::uint8_t>(example.module)))
                << returned;
            runs.push_back(Estimates(returned));
        }
        ASSERT_GT(runs[0].size(), 5u);
        ASSERT_EQ(runs[0].size(), runs[1].size());
        EXPECT_NEAR(runs[0][0], runs[1][0], 1e-4) << "lnL";
        for (std::size_t k = 1; k < runs[0].size(); ++k)
            EXPECT_NEAR(runs[0][k], runs[1][k], 1e-3 * std::max(std::fabs(runs[0][k]), 1e-3)) << "estimate " << k;
    }
}

// The window stays open with Run usable, so that the tree can be named and
// the run tried again.
TEST(PamlWindows, ATreeRunWithoutTreeFileStopsWithAMessageAndRunCanBePressedAgain) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    std::string returned = "untouched";
    test::WhenShown<PamlWindow>([&](PamlWindow& window) {
        Control<QComboBox>(window, "cboRunmode")->setCurrentIndex(0);
        for (int press = 0; press < 2; ++press) {
            Click(window, "cmdDone");
            EXPECT_TRUE(Control<QPushButton>(window, "cmdDone")->isEnabled()) << press;
            EXPECT_TRUE(window.isVisible());
        }
    });
    EXPECT_FALSE(frmBASEML::InitializeBASEML({"ACGT", "ACGA"}, {"a", "b"}, 2, 4, "/usr/lib/paml/bin/", returned));
    EXPECT_EQ(returned, "");
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const auto& message : ui.messages)
        EXPECT_EQ(message.text, "You have chosen runmode = User tree, but have forgotten to specify the tree file name.");
}

TEST(PamlWindows, ANumberBoxIsReadWholeBeforeRunIsSpent) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::vector<std::string> typed{"0,2", "nan", "0x1A", "1.5abc", "1 000"};
    for (std::size_t i = 0; i < typed.size(); ++i) ui.answerMessage(MsgResult::OK);
    std::string returned = "untouched";
    test::WhenShown<PamlWindow>([&](PamlWindow& window) {
        for (const std::string& text : typed) {
            Control<QLineEdit>(window, "txtInitialKappa")->setText(QString::fromStdString(text));
            Click(window, "cmdDone");
            EXPECT_TRUE(Control<QPushButton>(window, "cmdDone")->isEnabled()) << text;
        }
    });
    EXPECT_FALSE(frmBASEML::InitializeBASEML({"ACGT", "ACGA"}, {"a", "b"}, 2, 4, "/usr/lib/paml/bin/", returned));
    ASSERT_EQ(ui.messages.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(ui.messages[i].text, "The box \"Initial kappa\" holds \"" + typed[i] + "\", which is not a number.");
}

// pamp stops ("Error: ns in the tree file.") at a file of Newick trees
// alone, which the window is given like every other tree file: the window
// puts the line of counts before them, and pamp gives what it gives on its
// own example file, which has that line.
TEST(PamlWindows, PampRunsOnATreeFileOfNewickTreesAlone) {
    test::EnsureQApplication();
    test::TempFolder folder;
    WriteWholeFile(folder / "brown.nwk", "(((Human:0.1,Chimpanzee:0.2):0.8,Gorilla:0.3):0.7,Orangutan:0.4,Gibbon:0.5);\n");
    const seqio::SeqRecords data = ReadExample("brown.nuc");
    auto run = [&](const std::string& trees) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerFile(trees);
        test::WhenShown<PamlWindow>([&](PamlWindow& window) {
            Click(window, "cmdBrowseTreeFile");
            Click(window, "cmdDone");
        });
        std::string returned;
        EXPECT_TRUE(CPAML().RunPAML(data.sSeq, data.sSeqName, data.lNumSeq, data.lSeqLen, returned, 3)) << returned;
        // From the base frequencies on: the lines before name the window's own folder.
        const std::size_t from = returned.find("Frequencies..");
        return from == std::string::npos ? returned : returned.substr(from);
    };
    const std::string alone = run(folder / "brown.nwk");
    EXPECT_NE(alone.find("alpha (Yang & Kumar 1995, ncatG= 8)"), std::string::npos) << alone;
    EXPECT_EQ(WithoutTimes(alone), WithoutTimes(run(kData + "brown.trees")));
}

TEST(PamlWindows, AMissingProgramGivesTheFailureReport) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string returned;
    test::WhenShown<PamlWindow>([&](PamlWindow& window) { Click(window, "cmdDone"); });
    EXPECT_FALSE(frmBASEML::InitializeBASEML({"ACGT", "ACGA"}, {"a", "b"}, 2, 4, "/no/such/folder/", returned));
    EXPECT_EQ(returned.rfind("Running BASEML failed.\r\nFile or command not found\r\nAttached please find", 0), 0u)
        << returned;
    EXPECT_NE(returned.find("\r\na\r\nACGT\r\n"), std::string::npos);
}

TEST(PamlWindows, ListsAndOptionsShowAndHideTheirControls) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    frmAAML aaml;
    aaml.show();
    auto* model = Control<QComboBox>(aaml, "cboModel");
    auto* rates = Control<QComboBox>(aaml, "cboAARatefile");
    EXPECT_TRUE(rates->isEnabled());
    EXPECT_EQ(rates->currentText(), "wag.dat");
    model->setCurrentIndex(3);
    EXPECT_TRUE(rates->isEnabled());
    model->setCurrentIndex(5);
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_FALSE(rates->isEnabled());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please don't leave the selection blank.");

    frmBASEML baseml;
    baseml.show();
    auto* anc = Control<QWidget>(baseml, "chkGetAnc");
    auto* browse = Control<QWidget>(baseml, "cmdBrowseTreeFile");
    EXPECT_FALSE(browse->isVisible());
    EXPECT_FALSE(anc->isVisible());
    Control<QComboBox>(baseml, "cboRunmode")->setCurrentIndex(0);
    EXPECT_TRUE(browse->isVisible());
    EXPECT_TRUE(anc->isVisible());
    Click(baseml, "optEstimateAlpha");
    EXPECT_FALSE(anc->isVisible());
    EXPECT_TRUE(Control<QWidget>(baseml, "txtInitialAlpha")->isVisible());
    Click(baseml, "optFixKappa");
    EXPECT_TRUE(Control<QWidget>(baseml, "txtFixedKappa")->isVisible());
    EXPECT_FALSE(Control<QWidget>(baseml, "txtInitialKappa")->isVisible());

    // Omega's box not read is not shown either, once a way is chosen.
    frmCodonML codon;
    codon.show();
    auto* initial = Control<QWidget>(codon, "txtInitialOmega");
    auto* fixed = Control<QWidget>(codon, "txtFixedOmega");
    Click(codon, "optFixOmega");
    EXPECT_TRUE(fixed->isVisible());
    EXPECT_FALSE(initial->isVisible());
    Click(codon, "optEstimateOmega");
    EXPECT_FALSE(fixed->isVisible());
    EXPECT_TRUE(initial->isVisible());
}

// The BASEML window, taller than a small screen, fits on it: its options
// scroll, and Run, Load and Save stay in view below them.
TEST(PamlWindows, TheBasemlWindowFitsItsScreenAndKeepsItsButtonsInView) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    frmBASEML baseml;
    baseml.show();
    const QSize room = RoomOnScreen(baseml);
    EXPECT_LE(baseml.width(), room.width());
    EXPECT_LE(baseml.height(), room.height());
    auto* scroll = baseml.findChild<QScrollArea*>();
    for (const char* name : {"cmdDone", "cmdLoadCtlFile", "cmdSaveCtlFile"}) {
        SCOPED_TRACE(name);
        auto* button = Control<QWidget>(baseml, name);
        EXPECT_FALSE(scroll && scroll->isAncestorOf(button));
        EXPECT_TRUE(baseml.rect().contains(QRect(button->mapTo(&baseml, QPoint(0, 0)), button->size())));
    }
    auto* model = Control<QWidget>(baseml, "cboModel");
    if (scroll) scroll->ensureWidgetVisible(model);
    EXPECT_TRUE(baseml.rect().contains(QRect(model->mapTo(&baseml, QPoint(0, 0)), model->size())));
}

TEST(PamlWindows, SaveAndLoadCarryTheSettingsAndACancelledSaveWritesNothing) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    frmBASEML first;
    Control<QComboBox>(first, "cboModel")->setCurrentIndex(5);
    Click(first, "optEstimateAlpha");
    Control<QLineEdit>(first, "txtInitialAlpha")->setText("0.3");
    ui.answerFile("");
    Click(first, "cmdSaveCtlFile");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(fs::is_empty(folder.path()));

    ui.answerFile(folder / "mine.ctl");
    ui.answerMessage(MsgResult::OK);
    Click(first, "cmdSaveCtlFile");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The control file has been saved to " + folder / "mine.ctl");
    const std::string saved = ReadWholeFile(folder / "mine.ctl");
    EXPECT_NE(saved.find("        model = 6\r\n"), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 7), "1\r\n\r\n\r\n");

    frmBASEML second;
    ui.answerFile(folder / "mine.ctl");
    Click(second, "cmdLoadCtlFile");
    PamlOptions expected = first.options(), loaded = second.options();
    EXPECT_EQ(PamlCtlText(PamlModule::Baseml, loaded, second.workFiles()),
              PamlCtlText(PamlModule::Baseml, expected, second.workFiles()));
    EXPECT_EQ(Control<QComboBox>(second, "cboModel")->currentText(), "TN93");

    // The other windows ask too: their working folder goes with them.
    frmPAMP pamp;
    ui.answerFile(folder / "pamp.ctl");
    ui.answerMessage(MsgResult::OK);
    Click(pamp, "cmdSaveCtlFile");
    EXPECT_EQ(ui.fileDialogs.back().request.fileName, "pamp");
    EXPECT_NE(ReadWholeFile(folder / "pamp.ctl").find("pamp.tre\r\n\r\n      seqtype = 0\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korvi::phylo::external

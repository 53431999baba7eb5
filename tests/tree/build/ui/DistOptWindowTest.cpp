// The distance-method window before Run: lists per input kind, defaults,
// what each choice shows and hides, the jumble prompt, the resampling
// refusals and the user-tree file checks; and the records Run builds.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>

#include "foundation/StrUtil.h"
#include "seqio/buffer/MultSetData.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/ui/DistOptTestSupport.h"
#include "tree/build/DistRuns.h"

namespace korvi::tree {
namespace {

using testing::Find;
using testing::FiveNames;
using testing::SetInput;


std::vector<std::string> Entries(QComboBox* combo) {
    std::vector<std::string> entries;
    for (int i = 0; i < combo->count(); ++i) entries.push_back(combo->itemText(i).toStdString());
    return entries;
}

bool Shown(QWidget& window, const char* name) { return !Find<QWidget>(window, name)->isHidden(); }

void ClickRun(QWidget& window) { QTest::mouseClick(Find<QPushButton>(window, "cmdDone"), Qt::LeftButton); }

class DistOptWindow : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }

    std::string WriteTrees(const std::string& text) {
        const std::string path = folder / ("trees" + std::to_string(++files) + ".nhm");
        std::ofstream(path) << text;
        return path;
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    int files = 0;
};

struct KindCase {
    DistInputKind kind;
    bool unaligned;
    const char* list;  // the distance list that shows, or "" for none
    std::vector<std::string> entries;
    int selected;
    const char* frameTitle;
    bool resampleEnabled;
};

TEST_F(DistOptWindow, EachInputKindShowsItsDistanceListAndDefault) {
    std::vector<std::string> dashed = NucleotideDistanceList();
    for (int i = 0; i < 15; ++i)
        if (i != 6 && i != 10 && i != 11) dashed[i] = "-";
    const std::vector<KindCase> cases{
        {DistInputKind::Nucleotide, false, "cboNucAADis", NucleotideDistanceList(), 11, "Nucleotide-based distance", true},
        {DistInputKind::Nucleotide, true, "cboNucAADis", dashed, 11, "Nucleotide-based distance", false},
        {DistInputKind::AminoAcid, false, "cboNucAADis", AminoAcidDistanceList(), 1, "AA-based distance", true},
        {DistInputKind::AminoAcid, true, "cboNucAADis", {"P", "PoissonP", "GrishinD"}, 1, "AA-based distance", false},
        {DistInputKind::Codon, false, "cboCodDis", CodonDistanceList(), 1, "Codon-based distance", true},
        {DistInputKind::Codon, true, "cboNucAADis", dashed, 11, "Nuc-based distances", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " kind " + std::to_string(static_cast<int>(c.kind)) +
                     (c.unaligned ? " unaligned" : ""));
        SetInput(c.kind, FiveNames(), c.unaligned);
        frmDistOpt window;
        auto* list = Find<QComboBox>(window, c.list);
        EXPECT_EQ(Entries(list), c.entries);
        EXPECT_EQ(list->currentIndex(), c.selected);
        auto* frame = qobject_cast<QGroupBox*>(list->parentWidget());
        EXPECT_FALSE(frame->isHidden());
        EXPECT_EQ(frame->title().toStdString(), c.frameTitle);
        EXPECT_NE(Shown(window, "frNucAADis"), Shown(window, "frCodDis"));
        EXPECT_TRUE(Shown(window, "chkResample"));
        EXPECT_EQ(Find<QCheckBox>(window, "chkResample")->isEnabled(), c.resampleEnabled);
        EXPECT_FALSE(Shown(window, "lblAlpha"));
    }
}

TEST_F(DistOptWindow, MatrixAndStructureInputShowNoDistanceListAndNoResampling) {
    SetInput(DistInputKind::Matrix, FiveNames());
    frmDistOpt matrix;
    for (const char* name : {"frNucAADis", "frCodDis", "frFoldDis", "frResample", "chkResample"})
        EXPECT_FALSE(Shown(matrix, name)) << name;
    EXPECT_FALSE(Find<QCheckBox>(matrix, "chkResample")->isEnabled());

    SetInput(DistInputKind::Structure, {"r1", "r2", "r3"});
    frmDistOpt structure;
    EXPECT_TRUE(Shown(structure, "frFoldDis"));
    EXPECT_FALSE(Shown(structure, "chkResample"));
    EXPECT_EQ(Entries(Find<QComboBox>(structure, "cboOG")), (std::vector<std::string>{"r1", "r2", "r3"}));
    EXPECT_TRUE(Find<QCheckBox>(structure, "chkLonelyPair")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(structure, "chkGUPair")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(structure, "txtT")->text(), "37");
}

TEST_F(DistOptWindow, DefaultsAreFastMEFromGMEWithSwappingAndBalancedLengths) {
    SetInput(DistInputKind::Nucleotide, FiveNames());
    frmDistOpt window;
    EXPECT_EQ(window.windowTitle(), "Options for Distance Methods");
    EXPECT_TRUE(Find<QRadioButton>(window, "optMethodFastME")->isChecked());
    EXPECT_TRUE(Shown(window, "frFastME"));
    EXPECT_FALSE(Shown(window, "frNonFastMeOpt"));
    EXPECT_EQ(Entries(Find<QComboBox>(window, "cboInitialTree")), (std::vector<std::string>{"User tree", "GME", "BME"}));
    EXPECT_EQ(Find<QComboBox>(window, "cboInitialTree")->currentIndex(), 1);
    EXPECT_TRUE(Find<QCheckBox>(window, "chkBranchSwap")->isChecked());
    EXPECT_EQ(Entries(Find<QComboBox>(window, "cboTreeEval")), (std::vector<std::string>{"NNI+OLS", "bNNI+Balanced"}));
    EXPECT_EQ(Find<QComboBox>(window, "cboTreeEval")->currentIndex(), 1);
    EXPECT_EQ(Entries(Find<QComboBox>(window, "cboOG")), FiveNames());
    EXPECT_EQ(Find<QComboBox>(window, "cboOG")->currentIndex(), 0);
    EXPECT_TRUE(Shown(window, "cboOG"));
    EXPECT_EQ(Find<QLineEdit>(window, "txtNumJumble")->text(), "1");
    EXPECT_EQ(Find<QLineEdit>(window, "txtAlpha")->text(), "0");
    EXPECT_EQ(Find<QLineEdit>(window, "txtKsKaWt")->text(), "0.5");
    EXPECT_EQ(Find<QLineEdit>(window, "txtNumSet")->text(), "100");
    EXPECT_TRUE(Find<QRadioButton>(window, "optBootstrap")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(window, "chkSuperMatrix")->isEnabled());
    EXPECT_FALSE(Shown(window, "frResample"));
    EXPECT_FALSE(Shown(window, "chkOutDist"));
    EXPECT_FALSE(Shown(window, "ProgressBar2"));
    EXPECT_FALSE(Shown(window, "lblNumber"));

    SetInput(DistInputKind::Matrix, {"A", "B"});
    frmDistOpt two;
    EXPECT_FALSE(Shown(two, "frMethod"));
}

TEST_F(DistOptWindow, MethodChoiceShowsItsOwnOptions) {
    struct Case {
        const char* button;
        bool fastME, other, global, userTree, outgroup;
        const char* title;
    };
    const std::vector<Case> cases{
        {"optMethodNJ", false, true, false, false, true, "NJopt options"},
        {"optMethodFitch", false, true, true, true, true, "FMopt options"},
        {"optMethodUPGMA", false, true, false, false, false, "UPGMA options"},
        {"optMethodFastME", true, false, false, false, true, nullptr},
    };
    SetInput(DistInputKind::Matrix, FiveNames());
    frmDistOpt window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Find<QRadioButton>(window, c.button)->click();
        EXPECT_EQ(Shown(window, "frFastME"), c.fastME);
        EXPECT_EQ(Shown(window, "frNonFastMeOpt"), c.other);
        EXPECT_EQ(Shown(window, "chkJumble"), c.other);
        EXPECT_EQ(Shown(window, "chkGlobal"), c.global);
        EXPECT_EQ(Shown(window, "ChkFitchUserTree"), c.userTree);
        EXPECT_EQ(Shown(window, "cboOG"), c.outgroup);
        EXPECT_EQ(Shown(window, "lblOutGr"), c.outgroup);
        if (c.title) {
            EXPECT_EQ(Find<QGroupBox>(window, "frNonFastMeOpt")->title().toStdString(), c.title);
        }
    }
}

TEST_F(DistOptWindow, SwappingAlphaAndResamplingBoxesRuleTheirNeighbours) {
    SetInput(DistInputKind::Nucleotide, FiveNames());
    frmDistOpt window;
    Find<QCheckBox>(window, "chkBranchSwap")->click();
    EXPECT_EQ(Entries(Find<QComboBox>(window, "cboTreeEval")), (std::vector<std::string>{"OLS", "Balanced"}));
    EXPECT_EQ(Find<QComboBox>(window, "cboTreeEval")->currentIndex(), 1);

    auto* models = Find<QComboBox>(window, "cboNucAADis");
    for (int i = 0; i < models->count(); ++i) {
        models->setCurrentIndex(i);
        const bool alpha = models->currentText() == "F84" || models->currentText() == "TN93";
        EXPECT_EQ(Shown(window, "txtAlpha"), alpha) << i;
        EXPECT_EQ(Shown(window, "lblAlpha"), alpha) << i;
    }

    // One data set's report always gives its tree length: no box for it.
    EXPECT_FALSE(Shown(window, "chkOutTreeLen"));
    Find<QCheckBox>(window, "chkResample")->click();
    EXPECT_TRUE(Shown(window, "frResample"));
    EXPECT_FALSE(Shown(window, "chkOutTreeLen"));
    Find<QCheckBox>(window, "chkResample")->click();
    EXPECT_FALSE(Shown(window, "frResample"));
    EXPECT_FALSE(Shown(window, "chkOutTreeLen"));
}

// Several data sets: the tree-length box is theirs; resampling and the
// evaluation of user trees work on one data set, so neither is offered, and
// FastME starts every set from one user tree.
TEST_F(DistOptWindow, SeveralDataSetsOfferTreeLengthsButNoResamplingOrTreesToEvaluate) {
    SetInput(DistInputKind::Nucleotide, FiveNames());
    frmDistOpt::State().bMultSetInput = true;
    seqio::tMultSet() = seqio::MultSetData{"sets.fas", {}, FiveNames(), 5, {}, 0};
    {
        frmDistOpt window;
        EXPECT_TRUE(Shown(window, "chkOutTreeLen"));
        EXPECT_FALSE(Find<QCheckBox>(window, "chkResample")->isEnabled());
        Find<QRadioButton>(window, "optMethodFitch")->click();
        EXPECT_TRUE(Shown(window, "ChkFitchUserTree"));
        EXPECT_FALSE(Find<QCheckBox>(window, "ChkFitchUserTree")->isEnabled());

        Find<QRadioButton>(window, "optMethodFastME")->click();
        auto* initial = Find<QComboBox>(window, "cboInitialTree");
        ui.answerFile(WriteTrees(testing::ThreeUserTrees()));
        ui.answerMessage(MsgResult::OK);
        initial->setCurrentIndex(0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "FastME starts each data set from one user tree; the file holds 3 trees.");
        EXPECT_EQ(initial->currentIndex(), 1);
        EXPECT_EQ(frmDistOpt::State().tUserTree.lNumTree, 0);
        initial->setCurrentIndex(1);
        ui.answerFile(WriteTrees("((A,B),C,(D,E));"));
        initial->setCurrentIndex(0);
        EXPECT_EQ(initial->currentIndex(), 0);
        EXPECT_EQ(frmDistOpt::State().tUserTree.lNumTree, 1);
    }
    frmDistOpt::State() = {};
    seqio::tMultSet() = seqio::MultSetData{};
}

// Only Fitch-Margoliash with jumbling ticked reads the count: elsewhere a
// user cannot type one that nothing reads.
TEST_F(DistOptWindow, TheJumbleCountIsOpenOnlyWhereFitchReadsIt) {
    SetInput(DistInputKind::Matrix, FiveNames());
    frmDistOpt window;
    auto* jumble = Find<QCheckBox>(window, "chkJumble");
    auto* count = Find<QLineEdit>(window, "txtNumJumble");
    const struct {
        const char* method;
        bool ticked, open;
    } cases[] = {
        {"optMethodNJ", false, false},    {"optMethodNJ", true, false},    {"optMethodUPGMA", true, false},
        {"optMethodFitch", false, false}, {"optMethodFitch", true, true},  {"optMethodNJ", true, false},
    };
    for (const auto& c : cases) {
        Find<QRadioButton>(window, c.method)->click();
        count->setText("2");  // no prompt for a count as jumbling is ticked
        jumble->setChecked(c.ticked);
        EXPECT_EQ(count->isEnabled(), c.open) << c.method << (c.ticked ? " ticked" : "");
        EXPECT_EQ(Find<QLabel>(window, "lblNumJumble")->isEnabled(), c.open) << c.method;
    }
    EXPECT_TRUE(ui.inputs.empty());
}

TEST_F(DistOptWindow, FitchJumbleAsksForACountOnlyWhenTheBoxHoldsNone) {
    SetInput(DistInputKind::Matrix, FiveNames());
    frmDistOpt window;
    auto* jumble = Find<QCheckBox>(window, "chkJumble");
    auto* count = Find<QLineEdit>(window, "txtNumJumble");
    Find<QRadioButton>(window, "optMethodFitch")->click();
    jumble->click();  // count "1": no prompt
    EXPECT_TRUE(ui.inputs.empty());
    jumble->click();  // unchecking sets the count to 0
    EXPECT_EQ(count->text(), "0");

    ui.answerInput("5");
    jumble->click();
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt,
              "Enter a small integer, e.g., 5 or 10 (A number too large is both unnecessary and time-consuming).");
    EXPECT_EQ(ui.inputs[0].title, "Number of times to jumble:");
    EXPECT_EQ(ui.inputs[0].defaultText, "1");
    EXPECT_EQ(count->text(), "5");
    EXPECT_TRUE(jumble->isChecked());

    count->setText("0");
    jumble->click();
    ui.answerInput(std::nullopt);
    ui.answerMessage(MsgResult::OK);
    jumble->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Info");
    EXPECT_EQ(ui.messages[0].text,
              "You have cancelled the operation of entering a number (Just in case you do not know that you have "
              "clicked the Cancel button and wonder why the program is not proceeding).");
    EXPECT_FALSE(jumble->isChecked());
    EXPECT_EQ(count->text(), "0");

    Find<QRadioButton>(window, "optMethodNJ")->click();
    jumble->click();  // neighbour joining never asks
    EXPECT_EQ(ui.inputs.size(), 2u);
}

TEST_F(DistOptWindow, ResamplingIsRefusedWithUserTrees) {
    SetInput(DistInputKind::Nucleotide, FiveNames());
    frmDistOpt window;
    ui.answerFile(WriteTrees(testing::ThreeUserTrees()));
    Find<QComboBox>(window, "cboInitialTree")->setCurrentIndex(0);
    ASSERT_EQ(Find<QComboBox>(window, "cboInitialTree")->currentIndex(), 0);
    Find<QCheckBox>(window, "chkResample")->click();
    ui.answerMessage(MsgResult::OK);
    Find<QRadioButton>(window, "optJackknife")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "For jackknifing, the initial tree option should not be set to 'User tree'. Please change it to either "
              "BME or GME first.");
    EXPECT_FALSE(Find<QRadioButton>(window, "optJackknife")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(window, "optBootstrap")->isChecked());

    Find<QComboBox>(window, "cboInitialTree")->setCurrentIndex(1);
    Find<QRadioButton>(window, "optMethodFitch")->click();
    ui.answerFile(WriteTrees(testing::ThreeUserTrees()));
    Find<QCheckBox>(window, "ChkFitchUserTree")->click();
    ui.answerMessage(MsgResult::OK);
    Find<QRadioButton>(window, "optBootstrap")->click();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "For bootstraping, you should not choose the 'user tree' option.");
    EXPECT_FALSE(Find<QRadioButton>(window, "optBootstrap")->isChecked());
}

TEST_F(DistOptWindow, InitialTreeFilesThatDoNotFitFallBackToGME) {
    struct Case {
        std::string treeText;  // empty: the dialog is cancelled; "missing": a file that does not exist
        std::string message;
        MsgIcon icon;
    };
    const std::string noTree = folder / "none.nhm";
    const std::vector<Case> cases{
        {"", "User tree option cancelled.", MsgIcon::None},
        // Refused as every tree road refuses a path that names no file.
        {"missing", "File not found" + kCrLf + kCrLf + "File: " + noTree, MsgIcon::Critical},
        {"(((A,B),C),(D,E));", "The input tree is rooted. This function takes only an unrooted tree.",
         MsgIcon::Information},
        {"((A,B),C,D);", "Input tree has 4 OTUs, but there are 5 sequences. The two numbers do not match.",
         MsgIcon::Information},
        {"((A,B),C,(D,E));\n((A,B),C,(D,EE));",
         "The OTU name: E is not found in user tree 1. Please make sure that the OTU names in the tree matche those "
         "in the distance matrix file.",
         MsgIcon::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SetInput(DistInputKind::Matrix, FiveNames());
        frmDistOpt window;
        ui.answerFile(c.treeText.empty() ? "" : c.treeText == "missing" ? noTree : WriteTrees(c.treeText));
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        Find<QComboBox>(window, "cboInitialTree")->setCurrentIndex(0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.substr(0, c.message.size()), c.message);
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        EXPECT_EQ(Find<QComboBox>(window, "cboInitialTree")->currentIndex(), 1);
        EXPECT_EQ(frmDistOpt::State().tUserTree.lNumTree, 0);
    }
    ASSERT_EQ(ui.fileDialogs.size(), cases.size());
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Open tree file");
}

TEST_F(DistOptWindow, FitchUserTreeFileIsCheckedForRootsAndNames) {
    SetInput(DistInputKind::Matrix, FiveNames());
    frmDistOpt window;
    Find<QRadioButton>(window, "optMethodFitch")->click();
    auto* userTree = Find<QCheckBox>(window, "ChkFitchUserTree");

    ui.answerFile(WriteTrees("(((A,B),C),(D,E));"));
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    userTree->click();
    ui.answerFile(WriteTrees("((A,B),C,(D,E));\n((A,B),C,(D,X));"));
    userTree->click();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Found rooted tree(s). This function takes only unrooted trees. Selection cancelled.");
    EXPECT_EQ(ui.messages[1].text,
              "The OTU name: E is not found in the user tree(s). Please make sure that the OTU names in the tree "
              "matche those in the distance matrix file.");
    EXPECT_FALSE(userTree->isChecked());
    EXPECT_EQ(frmDistOpt::State().tUserTree.lNumTree, 0);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Get tree file name");

    Find<QCheckBox>(window, "chkJumble")->click();
    ui.answerFile(WriteTrees(testing::ThreeUserTrees()));
    userTree->click();
    EXPECT_TRUE(userTree->isChecked());
    EXPECT_EQ(frmDistOpt::State().tUserTree.lNumTree, 3);
    EXPECT_FALSE(Find<QCheckBox>(window, "chkJumble")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(window, "chkJumble")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(window, "chkGlobal")->isEnabled());
    userTree->click();
    EXPECT_TRUE(Find<QCheckBox>(window, "chkJumble")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(window, "chkGlobal")->isEnabled());
}

TEST_F(DistOptWindow, RunBuildsTheRecordsOfTheChoices) {
    SetInput(DistInputKind::Matrix, FiveNames());
    {
        frmDistOpt window;
        Find<QRadioButton>(window, "optMethodFitch")->click();
        Find<QCheckBox>(window, "chkGlobal")->click();
        Find<QCheckBox>(window, "chkJumble")->click();
        Find<QLineEdit>(window, "txtNumJumble")->setText("3");
        Find<QComboBox>(window, "cboOG")->setCurrentIndex(2);
        ClickRun(window);
        const TreeMethodOpt& o = window.treeMethodOpt();
        EXPECT_EQ(o.iMethod, 2);
        EXPECT_EQ(o.sMethod, "Fitch-Margoliash");
        EXPECT_EQ(o.lOutgroup, 2);
        EXPECT_TRUE(o.tFitch.bGlobal);
        EXPECT_TRUE(o.tFitch.bJumble);
        EXPECT_EQ(o.tFitch.iNumJumble, 3);
        EXPECT_FALSE(o.tFitch.bUserTree);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(frmDistOpt::State().iDoneCancelError, Done0Cancel1Error2::Done);
    }
    SetInput(DistInputKind::Matrix, FiveNames());
    {
        frmDistOpt window;
        Find<QCheckBox>(window, "chkBranchSwap")->click();
        Find<QComboBox>(window, "cboTreeEval")->setCurrentIndex(0);
        Find<QComboBox>(window, "cboInitialTree")->setCurrentIndex(2);
        ClickRun(window);
        const TreeMethodOpt& o = window.treeMethodOpt();
        EXPECT_EQ(o.sMethod, "FastME");
        EXPECT_EQ(o.tFastME.lBranchSwap, 0);
        EXPECT_EQ(o.tFastME.lTreeEval, 0);
        EXPECT_EQ(o.tFastME.lInitialTree, 2);
    }
    SetInput(DistInputKind::Nucleotide, FiveNames());
    {
        frmDistOpt window;
        Find<QRadioButton>(window, "optMethodNJ")->click();
        Find<QCheckBox>(window, "chkJumble")->click();
        Find<QComboBox>(window, "cboNucAADis")->setCurrentIndex(5);
        Find<QLineEdit>(window, "txtAlpha")->setText(" 0.75");
        Find<QCheckBox>(window, "chkResample")->click();
        Find<QRadioButton>(window, "optJackknife")->click();
        Find<QLineEdit>(window, "txtNumSet")->setText("250");
        ClickRun(window);
        EXPECT_EQ(window.treeMethodOpt().sMethod, "Neighbor-joining");
        EXPECT_TRUE(window.treeMethodOpt().tNJ.bJumble);
        EXPECT_EQ(window.distModelOpt().iModel, 5);
        EXPECT_EQ(window.distModelOpt().sModel, "F84");
        EXPECT_DOUBLE_EQ(window.distModelOpt().dblAlpha, 0.75);
        EXPECT_EQ(window.resampleOpt().iBoot1Jack2, 2);
        EXPECT_EQ(window.resampleOpt().lNumSet, 250);
        EXPECT_EQ(frmDistOpt::State().iDoneCancelError, Done0Cancel1Error2::Done);
        EXPECT_NE(frmDistOpt::State().sOutText.find("jackknifed"), std::string::npos);
    }
}

TEST_F(DistOptWindow, RunRefusesTypedValuesThatAreNoCountOrNumberAndKeepsTheWindowOpen) {
    struct Case {
        DistInputKind kind;
        const char* method;
        const char* box;
        const char* checkBox;
        const char* text;
        std::string message;
        int nucModel = -1;  // the distance to choose first, if any
    };
    const std::string kSets = "The box \"Number of data sets\" holds \"";
    const std::string kSetsRange = "\", which is not a whole number from 2 to 2147483647.";
    const std::string kJumble = "The box \"Number of times to jumble\" holds \"";
    const std::string kJumbleRange = "\", which is not a whole number from 1 to 32767.";
    const std::vector<Case> cases{
        {DistInputKind::Nucleotide, "optMethodFastME", "txtNumSet", "chkResample", "1", kSets + "1" + kSetsRange},
        {DistInputKind::Nucleotide, "optMethodFastME", "txtNumSet", "chkResample", "many", kSets + "many" + kSetsRange},
        {DistInputKind::Nucleotide, "optMethodFastME", "txtNumSet", "chkResample", "100.5",
         kSets + "100.5" + kSetsRange},
        {DistInputKind::Matrix, "optMethodFitch", "txtNumJumble", "chkJumble", "abc", kJumble + "abc" + kJumbleRange},
        {DistInputKind::Matrix, "optMethodFitch", "txtNumJumble", "chkJumble", "3.4", kJumble + "3.4" + kJumbleRange},
        {DistInputKind::Matrix, "optMethodFitch", "txtNumJumble", "chkJumble", "32768",
         kJumble + "32768" + kJumbleRange},
        {DistInputKind::Nucleotide, "optMethodNJ", "txtAlpha", nullptr, "0.75abc",
         "The box \"Alpha parameter\" holds \"0.75abc\", which is not a number.", 5},
        {DistInputKind::Nucleotide, "optMethodNJ", "txtAlpha", nullptr, "0x1A",
         "The box \"Alpha parameter\" holds \"0x1A\", which is not a number.", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetInput(c.kind, FiveNames());
        frmDistOpt window;
        window.show();
        Find<QRadioButton>(window, c.method)->click();
        if (c.checkBox) Find<QCheckBox>(window, c.checkBox)->click();
        if (c.nucModel >= 0) Find<QComboBox>(window, "cboNucAADis")->setCurrentIndex(c.nucModel);
        Find<QLineEdit>(window, c.box)->setText(c.text);
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        ClickRun(window);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(Find<QPushButton>(window, "cmdDone")->isEnabled());
        EXPECT_TRUE(ui.trees.empty());
        window.reject();
    }
}

}  // namespace
}  // namespace korvi::tree

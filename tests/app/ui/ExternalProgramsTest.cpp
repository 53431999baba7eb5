// Phylogenetics > "Run external programs" and the multi-set job of the same
// name: the launcher's checks, and dnaml, dnamlk, proml and PhyML run from
// their windows with their output in the display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

#include <filesystem>

#include "app/frmStart.h"
#include "foundation/WinAPI.h"
#include "foundation/WorkerLease.h"
#include "foundation/clsIni.h"
#include "phylo/external/ui/PhylipWindow.h"
#include "phylo/external/ui/frmBASEML.h"
#include "phylo/external/ui/frmExternal.h"
#include "phylo/external/ui/frmPhyML.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "sequence/SeqBuffer.h"
#include "support/Leases.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using phylo::external::frmExternal;
using phylo::external::frmPhyML;
using phylo::external::PhylipWindow;
using Strings = std::vector<std::string>;

const Strings kDna = {
    "TTCCCCCATGCAATTCGGAATCCTGTCCGTAATGTAGACGAAATAGAAGAGCGTTTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTAATCAG",
    "CTCCCCCATGCAATTCGGAATCCTGTCCGTAACGAAGGCGAAATAGAAGAGCGTCTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTATTCAG",
    "TTTCCTAATGCAATTCAAAATCATATTCGTAATGTGGCCGAAATAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATTCAGGAGCTAACCTG",
    "TTTCCTAATGCAATTCACAATCATATTCGTAGTGTGGTCAAAGTAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATCCAGGGGCCAACCTG",
    "ATTCCTCATGCAATTCAAAATCATGTCTGTAGTGTAGTCGAAATACTAAACTATTCTACGGTGGATGCCGAATTCCTCCTTATTCAGCATCTAACCTG"};
const Strings kProtein = {"WAVDPFISCAAHQKTYILCTICPNACLRREQNWTKWYPWDGWDRCHTYPETLVNQFRNDS",
                          "WAVDPFISCAAHQKQYILCTICPNACLRREQNWTKWYPWDVWDRCHTDPETLDNQFRNDS",
                          "KWVAPFIPIVVHLITYILCTICPNACLRREENWTKWYPYLGWIGCHTYPETLVNQFRNWS",
                          "KWVAPFIPIVVHLITGILCTICPNACLRRESNWVEWYPYLGWIGCHTYTETLVNQFRKWQ",
                          "AHRAPFIYCAAHQIRYIMCTIPQHAVERREENWRKWYPPIGWDRCHTYMETLVNEFRNDV"};

void Load(const Strings& seqs, const std::string& type) {
    sequence::SeqBuffer b;
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("Taxon_number_" + std::to_string(k + 1));
    b.sSeq = seqs;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs[0].size());
    b.bAligned = true;
    b.bIsRNA = type != "AA";
    b.sSeqType = type;
    sequence::tSeq() = b;
}

// Chooses the package and the module in the launcher as a user clicks them.
void Pick(frmExternal& launcher, int package, int module = -1) {
    auto* packages = test::Control<QListWidget>(launcher, "lstPackage");
    packages->setCurrentRow(package);
    launcher.lstPackage_Click();
    if (module < 0) return;
    test::Control<QListWidget>(launcher, "lstModule")->setCurrentRow(module);
    launcher.lstModule_Click();
}

class ExternalPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
        // Whatever an earlier test left loaded, these start with nothing.
        sequence::tSeq() = sequence::SeqBuffer{};
        seqio::tMultSet() = seqio::MultSetData{};
        seqio::sSeqFile() = "";
        oIni().setDefaultSaveDir(out.path());
    }
    void TearDown() override {
        window.reset();
        sequence::tSeq() = sequence::SeqBuffer{};
        seqio::tMultSet() = seqio::MultSetData{};
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // The launcher opens the module's window; `drive` works that window.
    template <class W>
    void Launch(int package, int module, std::function<void(W&)> drive) {
        test::WhenShown<frmExternal>([package, module](frmExternal& launcher) {
            Pick(launcher, package, module);
            test::Click(launcher, "cmdRun");
        });
        test::WhenShown<W>(std::move(drive));
    }
    // The note on trees and the save question (No) after a run with output.
    void ExpectNoteAndSaveQuestion() {
        ui.answerMessage(MsgResult::OK);
        ui.answerMessage(MsgResult::No);
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder out;
    std::unique_ptr<frmStart> window;
};

TEST_F(ExternalPrograms, TheLauncherChecksTheChoiceAgainstTheData) {
    Load(kProtein, "AA");
    std::string sOut = "untouched";
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    const bool ended = test::WhileShown<frmExternal, bool>([&] { return frmExternal::RunExternal(sOut); },
                                                           [this](frmExternal& launcher) {
        test::Click(launcher, "cmdRun");
        EXPECT_EQ(ui.messages.back().text, "Please choose a package in the leftmost listbox.");
        Pick(launcher, 1);
        // Amino acids: ProML comes chosen.
        EXPECT_EQ(test::Control<QListWidget>(launcher, "lstModule")->currentRow(), 2);
        const std::string shown = test::Control<QLabel>(launcher, "lblModDesc")->text().toStdString();
        EXPECT_NE(shown.find("KORVI currently have amino acid sequences, so you should choose ProML or ProMLK."),
                  std::string::npos);
        Pick(launcher, 1, 0);
        test::Click(launcher, "cmdRun");
        EXPECT_EQ(ui.messages.back().text,
                  "KORVI has amino acid sequences. You should choose ProML/ProMLK instead of DNAML");
        Pick(launcher, 0);
        test::Control<QListWidget>(launcher, "lstModule")->setCurrentRow(-1);
        test::Click(launcher, "cmdRun");
        EXPECT_EQ(ui.messages.back().text, "Please choose a package in the second listbox.");
        EXPECT_TRUE(launcher.isVisible());
        test::Click(launcher, "cmdCancel");
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(sOut, "untouched");
    EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(ExternalPrograms, NothingLoadedIsRefused) {
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhyRunExternal");
    EXPECT_EQ(ui.messages.back().text, "You have not read in a sequence file yet. Open a sequence file first.");
    EXPECT_EQ(Display(), "before");
}

TEST_F(ExternalPrograms, DnamlDnamlkAndPromlRunFromTheMenu) {
    struct Case {
        Strings data;
        const char* type;
        int module;
    };
    for (const Case& c : {Case{kDna, "NonProtein", 0}, Case{kDna, "NonProtein", 1}, Case{kProtein, "AA", 2}}) {
        Load(c.data, c.type);
        Launch<PhylipWindow>(1, c.module, [](PhylipWindow& w) {
            EXPECT_TRUE(test::Control<QLineEdit>(w, "txtNumJumble")->isVisible());
            test::Click(w, "chkJumble");
            EXPECT_FALSE(test::Control<QLineEdit>(w, "txtNumJumble")->isVisible());
            if (auto* ratio = w.findChild<QRadioButton*>("optUserT")) ratio->setChecked(true);
            test::Click(w, "cmdOK");
        });
        ExpectNoteAndSaveQuestion();
        window->runCommand("PhyRunExternal");
        const std::string shown = Display();
        EXPECT_NE(shown.find("Ln Likelihood ="), std::string::npos) << c.module << shown.substr(0, 400);
        // Long names were shortened for the program and come back in the table.
        EXPECT_NE(shown.find("Taxon_nu_1  Taxon_number_2"), std::string::npos) << c.module;
        ASSERT_FALSE(ui.trees.empty());
        EXPECT_NE(ui.trees.back().newick.find("Taxon_number_5"), std::string::npos) << ui.trees.back().newick;
        EXPECT_EQ(ui.messages.back().text, "Do you wish to save the output?");
        // Nothing of the program's was left in the current folder.
        for (const char* file : {"infile", "intree", "outfile", "outtree"}) EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(ExternalPrograms, PamlModulesGoToTheirWindows) {
    Load(kDna, "NonProtein");
    std::string sOut = "untouched";
    test::WhenShown<frmExternal>([](frmExternal& launcher) {
        Pick(launcher, 0, 0);
        test::Click(launcher, "cmdRun");
    });
    test::WhenShown<phylo::external::frmBASEML>([](phylo::external::frmBASEML& baseml) { baseml.close(); });
    EXPECT_TRUE(frmExternal::RunExternal(sOut));
    // Closed without a run: nothing handed back, no note.
    EXPECT_EQ(sOut, "untouched");
    EXPECT_TRUE(ui.messages.empty());
}

// Data from no file: PhyML's kept files go to the temporary folder, and
// nothing reaches the home or the default folder before the user saves.
TEST_F(ExternalPrograms, PhyMLRunsFromTheMenuAndKeepsItsFilesOutOfTheUsersFolders) {
    test::TempFolder home;
    const char* const before = std::getenv("HOME");
    const std::string keptHome = before ? before : "";
    setenv("HOME", home.path().c_str(), 1);
    Load(kDna, "NonProtein");
    Launch<frmPhyML>(2, -1, [](frmPhyML& w) { test::Click(w, "cmdOK"); });
    ui.answerMessage(MsgResult::OK);  // the kept files
    ExpectNoteAndSaveQuestion();
    window->runCommand("PhyRunExternal");
    if (before) setenv("HOME", keptHome.c_str(), 1);
    else unsetenv("HOME");
    const std::string shown = Display();
    EXPECT_NE(shown.find("Log-likelihood:"), std::string::npos) << shown.substr(0, 400);
    for (const std::string& folder : {home.path(), out.path()})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) ADD_FAILURE() << entry.path();
    // The box names the kept files; they are removed here, as the test's own.
    const auto box = std::find_if(ui.messages.begin(), ui.messages.end(), [](const auto& m) {
        return m.text.rfind("The output has been saved to two files:", 0) == 0;
    });
    ASSERT_NE(box, ui.messages.end());
    const std::string& saved = box->text;
    std::size_t kept = 0;
    for (const char* mark : {"1. ", "2. "}) {
        const std::size_t at = saved.find(mark) + 3;
        const std::string file = saved.substr(at, saved.find('\r', at) - at);
        EXPECT_EQ(file.rfind(GetTempDir() + "KORVI", 0), 0u) << file;
        kept += std::filesystem::remove(file) ? 1 : 0;
    }
    EXPECT_EQ(kept, 2u);
}

// A typed value that is not one number of its box's range (PhyML holds the
// ratio within 0.05..100 and alpha within 0.01..1000 in silence) is refused
// naming the box and what was typed; the window stays, and once it is closed
// the command ends: no report, no save question.
TEST_F(ExternalPrograms, PhyMLRefusesATypedValueAndTheCommandEndsUnrun) {
    struct Case {
        Strings chosen;
        const char* box;
        const char* typed;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {{"optUserT"}, "txtT", "abc", "Transition/transversion ratio"},
        {{"optUserT"}, "txtT", "101", "Transition/transversion ratio"},
        {{"optGamma"}, "txtNumCat", "1.5abc", "Number of categories"},
        {{"optGamma"}, "txtNumCat", "4.6", "Number of categories"},
        {{"optGamma", "optUserAlpha"}, "txtAlpha", "0,5", "Alpha parameter"},
        {{"optGamma", "optUserAlpha"}, "txtAlpha", "0.001", "Alpha parameter"},
        {{"chkBootstrap"}, "txtNumResample", "1e2x", "Num. samples"},
        {{"chkBootstrap"}, "txtNumResample", "2.5", "Num. samples"},
    };
    Load(kDna, "NonProtein");
    for (const Case& c : cases) {
        ui.messages.clear();
        Launch<frmPhyML>(2, -1, [&c](frmPhyML& w) {
            for (const std::string& control : c.chosen) test::Click(w, QString::fromStdString(control));
            test::Control<QLineEdit>(w, c.box)->setText(c.typed);
            test::Click(w, "cmdOK");
            EXPECT_TRUE(w.isVisible()) << c.box << " " << c.typed;
            w.close();
        });
        ui.answerMessage(MsgResult::OK);  // the refusal
        window->runCommand("PhyRunExternal");
        ASSERT_EQ(ui.messages.size(), 1u) << c.box << " " << c.typed << ": " << ui.messages.back().text;
        const std::string named = std::string("\"") + c.caption + "\" holds \"" + c.typed + "\"";
        EXPECT_NE(ui.messages[0].text.find(named), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(Display(), "before") << c.box << " " << c.typed;
    }
}

// The window's outgroup, site likelihoods and search reach the run: the
// tree shown and kept starts at the outgroup, the site likelihoods are shown
// and kept, and the search chosen goes on PhyML's command line.
TEST_F(ExternalPrograms, PhyMLRootsAtTheOutgroupAndKeepsTheSiteLikelihoods) {
    Load(kDna, "NonProtein");
    Launch<frmPhyML>(2, -1, [](frmPhyML& w) {
        auto* search = test::Control<QComboBox>(w, "cboSearch");
        for (const char* choice : {"NNI", "SPR", "BEST"}) {
            search->setCurrentIndex(search->findText(choice));
            std::vector<std::string> args;
            std::string focus;
            ASSERT_TRUE(phylo::external::PhyMLArguments(w.options(), 1, "d", "t", 0, args, focus));
            const auto s = std::find(args.begin(), args.end(), "-s");
            ASSERT_NE(s, args.end());
            EXPECT_EQ(*(s + 1), choice);
        }
        test::Control<QComboBox>(w, "cboSeqName")->setCurrentIndex(2);
        test::Click(w, "chkPrintSiteL");
        test::Click(w, "cmdOK");
    });
    ui.answerMessage(MsgResult::OK);  // the kept files
    ExpectNoteAndSaveQuestion();
    window->runCommand("PhyRunExternal");
    const auto box = std::find_if(ui.messages.begin(), ui.messages.end(), [](const auto& m) {
        return m.text.rfind("The output has been saved to three files:", 0) == 0;
    });
    ASSERT_NE(box, ui.messages.end());
    std::vector<std::string> kept;
    for (const char* mark : {"1. ", "2. ", "3. "}) {
        const std::size_t at = box->text.find(mark) + 3;
        kept.push_back(box->text.substr(at, box->text.find('\r', at) - at));
    }
    const std::string shown = Display();
    EXPECT_NE(shown.find(kept[1] + "\n(Taxon_number_3:"), std::string::npos) << shown.substr(0, 1200);
    EXPECT_EQ(test::ReadWholeFile(kept[1]).rfind("(Taxon_number_3:", 0), 0u);
    EXPECT_NE(kept[2].find("_lk.txt"), std::string::npos) << kept[2];
    EXPECT_NE(shown.find(kept[2] + "\n"), std::string::npos);
    EXPECT_NE(shown.find("P(D|M)"), std::string::npos);
    for (const std::string& file : kept) EXPECT_TRUE(std::filesystem::remove(file)) << file;
}

// The sets run side by side on the lease's workers: two of them under a
// lease of two, each running one program at a time.
TEST_F(ExternalPrograms, TheMultiSetJobRunsDnamlOnEverySetAtOnce) {
    const test::LeaseForTest lease(2);
    const std::string file = out / "sets.fas";
    std::string text;
    for (int set = 0; set < 3; ++set)
        for (std::size_t i = 0; i < kDna.size(); ++i)
            text += ">T" + std::to_string(i + 1) + "\n" + kDna[i].substr(static_cast<std::size_t>(set) * 10) + "\n";
    test::WriteWholeFile(file, text);
    ui.answerMessage(MsgResult::Yes);  // read several sets
    ui.answerFile(file);
    ui.answerInput("5");               // sequences per set
    test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& type) {
        test::Click(type, "Option1(0)");
        test::Click(type, "cmdDone");
    });
    test::WhenShown<seqio::frmMultFileTask>([](seqio::frmMultFileTask& chooser) {
        auto* jobs = test::Control<QComboBox>(chooser, "cboJob");
        jobs->setCurrentIndex(static_cast<int>(seqio::MultJob::External));
        emit jobs->activated(jobs->currentIndex());
        test::Click(chooser, "cmdRun");
    });
    Launch<PhylipWindow>(1, 0, [](PhylipWindow& w) {
        EXPECT_EQ(test::Control<QLineEdit>(w, "txtNumSet")->text(), "3");
        test::Click(w, "chkJumble");
        // A ratio of its own: no starting trees, whose distances take workers too.
        test::Control<QRadioButton>(w, "optUserT")->setChecked(true);
        ResetThreadsAtWorkPeak();
        test::Click(w, "cmdOK");
    });
    ExpectNoteAndSaveQuestion();
    window->runCommand("FileOpenMultSet");
    const std::string shown = Display();
    std::size_t runs = 0;
    for (std::size_t at = shown.find("Ln Likelihood ="); at != std::string::npos; at = shown.find("Ln Likelihood =", at + 1))
        ++runs;
    EXPECT_EQ(runs, 3u) << shown.substr(0, 400);
    EXPECT_EQ(ThreadsAtWorkPeak(), 2);
}

}  // namespace
}  // namespace korvi::app

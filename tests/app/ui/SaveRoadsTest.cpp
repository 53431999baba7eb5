// Every road that saves a file the user names, on a full disk: while the
// error box is up the user's old file is whole and alone in its folder, the
// box names the file and offers Retry, and Retry (with room on the disk
// again) writes the new file whole without asking for its name anew. The
// census reads the writers' callers from the source, so that a new save, or
// one moved to a writer that cuts the old file, is met the day it is written.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "analysis/codonusage/ui/frmCodFreq.h"
#include "analysis/comparative/ui/frmViralRecomb.h"
#include "analysis/genomics/ui/frmSAGE.h"
#include "analysis/motifs/cpg/ui/frmCpG.h"
#include "analysis/motifs/hmm/ui/frmTrainHMM.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "analysis/simulation/ui/frmEvolver.h"
#include "analysis/simulation/ui/frmSeqMult.h"
#include "analysis/substpattern/ui/frmAADiff.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/CodDiffCommands.h"
#include "app/commands/analysis/RecombCommands.h"
#include "app/frmStart.h"
#include "app/tools/frmFileUtil.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "phylo/external/ui/PhylipWindow.h"
#include "phylo/external/ui/frmBASEML.h"
#include "phylo/external/ui/frmExternal.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "seqio/databases/NetworkSettings.h"
#include "seqio/databases/ui/frmEntrez.h"
#include "seqio/databases/ui/frmReadGBHuge.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/ui/frmNucFreq.h"
#include "stats/ui/frmStats.h"
#include "support/Descendants.h"
#include "support/FullDiskHost.h"
#include "support/LoopbackServers.h"
#include "support/MendingHost.h"
#include "support/QtApp.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
#include "support/ui/MenuRun.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/build/ui/frmMPOpt.h"

namespace korvi::app::save_roads {
namespace {

namespace fs = std::filesystem;

// What a road's file holds before the save unless the row says otherwise. It must differ from
// anything a road writes, or the test could not tell a new file from the old one.
const std::string kOld = "the user's file as it was saved last week\n";

// A save road: the writer calls it reaches (as the census names them) and
// how a user takes it. `save` runs with the Host installed and returns the
// bytes the save means to write, or "" when a save that met no fault shows
// them. A road whose file is named without a save dialog (typed in its
// window, or beside the data) meets the full disk from its start, in the
// user's file alone.
struct SaveRoad {
    const char* name;
    // Each entry is a source path, a colon and the text of the calling line. The census looks it
    // up as a map key, so the smallest change to that line in the source, even in its spacing, has
    // to be made here too.
    std::vector<std::string> calls;
    std::function<std::string(test::FullDiskHost&)> save;
    // Decides two things in the test: whether the disk fills at the save dialog or from the start
    // of the road, and whether one dialog or none is expected.
    bool namedInASaveDialog = true;
    // The name of the user's file in its folder, and what it holds before.
    std::string usersFile = "mine.out";
    // A road that changes an existing file, instead of replacing it outright, needs real content
    // here; the reference table roads put the shipped table in.
    std::string old = kOld;
};

// The full disk of a file named without a save dialog: planned for the
// user's file by its name, so that the program's own working files are
// spared, until the user frees space at the box that offers Retry.
class FullDiskForTheFile : public test::FullDiskHost {
public:
    using FullDiskHost::FullDiskHost;
    // The plan names the user's file, so writes to other paths go through. ENOSPC is the system's
    // error for a device with no space left. Calling this again replaces the plan in force.
    void fillDisk() { fault_.emplace(FileFault{FileStep::Write, ENOSPC, 3, usersFile()}); }
    MsgResult messageBox(const MessageBoxRequest& request) override {
        // The fault is lifted before the base class answers the box, since a Retry is carried out
        // as soon as that answer is returned. A box with other buttons, such as a plain OK, leaves
        // the disk full.
        if (request.buttons == MsgButtons::AbortRetryIgnore || request.buttons == MsgButtons::RetryCancel)
            fault_.reset();
        return FullDiskHost::messageBox(request);
    }

private:
    // The fault is in force while this holds a value: emplace starts it and reset ends it. If no
    // box offered Retry, it ends with the host at the end of the save.
    std::optional<PlannedFileFault> fault_;
};

// Takes the place of the main window for roads that call RunAnalysisCommand directly. What the
// command would show is dropped, since those roads are judged by the saved file.
class NoDisplay : public AnalysisDisplay {
public:
    void setText(const std::string&) override {}
    void showSeqBuffer(const std::string&) override {}
};

// Finds the menu action by its object name, at any depth in the window. The assertion leaves this
// function alone: on a missing action the test is marked failed, but the calling road goes on and
// saves nothing.
void Trigger(QWidget& window, const char* action) {
    QAction* found = window.findChild<QAction*>(action);
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
}

std::string SaveFromStatsWindow(bool selected) {
    stats::frmStats window;
    auto* box = window.findChild<QTextEdit*>("RichTextBox1");
    box->setPlainText("n  mean\n12  3.5");
    // The selection covers the whole text, so both roads save the same words. What differs is the
    // branch of the window's save they take, and with it the writer: ReplaceFileContent for the
    // whole text, ReplaceTextFile for a selection.
    if (selected) box->selectAll();
    Trigger(window, "FileSave");
    return "";
}

// Two reading frames of 24 bases, eight codons each: both open with AUG, end in a stop codon (UAA
// and UGA) and have no stop between. Both contain CG pairs, which the CpG road needs, and their
// equal length lets them stand as an aligned buffer.
const std::vector<std::string> kCoding = {"AUGCGACGCGCAUUGCAAGCGUAA", "AUGGCGCGAUCGCAGUACGUGUGA"};

std::string SaveCpGCodonSection() {
    const std::vector<std::string> names = {"one", "two"};
    // Arranged before CpGAnalysis is called, because that call opens the window and returns after
    // it is done with. The same order holds in the roads below: first what will happen in each
    // window, then the command.
    test::WhenShown<motifs::frmCpG>([](motifs::frmCpG& w) {
        w.findChild<QCheckBox*>("chkRA")->setChecked(false);
        w.findChild<QCheckBox*>("chkFlanking")->setChecked(false);
        test::Click(w, "cmdRun");
    });
    std::string report;
    motifs::frmCpG::CpGAnalysis(kCoding, names, 2, "Standard", report, nullptr);
    return "";
}

// The buffer holds these sequences while it lives, then nothing.
class BufferInPlace {
public:
    // The buffer is emptied first, so fields not set here have their defaults and not values of an
    // earlier road. Names are s1, s2 and so on. The length is taken from the first sequence and
    // the set is marked aligned, so the list must not be empty and its sequences must be equally
    // long.
    BufferInPlace(const std::vector<std::string>& seqs, const std::string& type) {
        sequence::SeqBuffer& b = sequence::tSeq();
        b = sequence::SeqBuffer{};
        b.sSeq = seqs;
        for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
        b.lNumSeq = static_cast<std::int32_t>(seqs.size());
        b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
        b.bAligned = true;
        b.sSeqType = type;
    }
    ~BufferInPlace() {
        // The undo record is cleared along with the buffer, so that neither carries this road's
        // sequences over to the next.
        test::ClearBufferUndo();
        sequence::tSeq() = sequence::SeqBuffer{};
    }
    // A copy would empty the buffer when it was destroyed, while the first object was still in
    // use. The other guards below forbid copying for the same reason: their destructors put a
    // global back.
    BufferInPlace(const BufferInPlace&) = delete;
    BufferInPlace& operator=(const BufferInPlace&) = delete;
};

// The shared random generator draws the same numbers on every save while
// one lives, and goes on afterwards as if it had not been.
class RandomInPlace {
public:
    // The expected bytes of most roads are those of a first save without a fault, and the save on
    // the full disk must match them exactly. A road that draws random numbers can do so only if
    // both saves start from the same seed.
    RandomInPlace() : kept_(Random::global().engine()) { Random::global().seed(20240611); }
    ~RandomInPlace() { Random::global().engine() = kept_; }
    RandomInPlace(const RandomInPlace&) = delete;
    RandomInPlace& operator=(const RandomInPlace&) = delete;

private:
    // The whole state of the generator, not a seed, so that later draws continue from exactly
    // where they stood.
    std::mt19937_64 kept_;
};

// A global of the program holds `value` while one lives, then what it held.
template <class T>
class GlobalInPlace {
public:
    // std::exchange puts the new value in place and hands back the old one in one step. Two guards
    // on the same global must be destroyed in the reverse of their order of creation, which local
    // variables are; otherwise the older value would be lost.
    GlobalInPlace(T& global, T value) : global_(global), kept_(std::exchange(global, std::move(value))) {}
    ~GlobalInPlace() { global_ = std::move(kept_); }
    GlobalInPlace(const GlobalInPlace&) = delete;
    GlobalInPlace& operator=(const GlobalInPlace&) = delete;

private:
    // A reference to the global itself, which must outlive the guard because the destructor writes
    // through it.
    T& global_;
    T kept_;
};

// No sequence file read, as the program knows it, or the one named.
GlobalInPlace<std::string> SeqFileInPlace(std::string read = "") {
    // The braces build the guard directly in the caller's variable, since it can be neither copied
    // nor moved. The caller must give it a name: an unnamed result would be destroyed at the end
    // of the statement and put the old file name back at once.
    return {seqio::sSeqFile(), std::move(read)};
}

// The launcher's package and module chosen as a user clicks them.
void PickProgram(phylo::external::frmExternal& launcher, int package, int module) {
    // Setting the row in code is followed by the window's own click handler, called by hand. The
    // package comes before the module, as the user would choose them, and both rows count from
    // zero: package 1, module 0 is the second package's first module.
    launcher.findChild<QListWidget*>("lstPackage")->setCurrentRow(package);
    launcher.lstPackage_Click();
    launcher.findChild<QListWidget*>("lstModule")->setCurrentRow(module);
    launcher.lstModule_Click();
}

// dnaml run from the launcher on the buffer, without jumbling (its seed
// would make every run's output its own).
void RunDnamlFromTheMenu() {
    // Declared ahead of the main window, so the buffer is filled before the command reads it and
    // emptied after the window is gone.
    const BufferInPlace dna(test::Descendants(5, 200), "NonProtein");
    test::WhenShown<phylo::external::frmExternal>([](phylo::external::frmExternal& launcher) {
        PickProgram(launcher, 1, 0);
        test::Click(launcher, "cmdRun");
    });
    test::WhenShown<phylo::external::PhylipWindow>([](phylo::external::PhylipWindow& w) {
        // A click flips the box, so this turns jumbling off only as long as the window opens with
        // it ticked.
        test::Click(w, "chkJumble");
        test::Click(w, "cmdOK");
    });
    frmStart window;
    window.runCommand("PhyRunExternal");
}

// Three data sets evolved along a tree from a file of the user's, with no
// sequence file read: their distance matrices are saved where the user says.
void SaveSimulatedSetsMatrices(test::FullDiskHost& ui) {
    // The road's own input files go into a folder apart from the user's. The test lists the user's
    // folder while the box is up and again at the end, and a tree file there would count as
    // something left behind.
    const test::TempFolder elsewhere;
    test::WriteWholeFile(elsewhere / "tree.nhm", "((one:0.1,two:0.2):0.1,(three:0.1,four:0.3):0.1);");
    ui.answerFile(elsewhere / "tree.nhm");
    ui.answerInput("1");
    const RandomInPlace seeded;
    // The global is given a copy of its own value, so nothing changes now. The guard's use is at
    // the end, when it puts back the data sets that were there before the simulation filled them.
    const GlobalInPlace<seqio::MultSetData> sets(seqio::tMultSet(), seqio::tMultSet());
    const auto noFile = SeqFileInPlace();
    test::WhenShown<analysis::simulation::frmEvolver>([](analysis::simulation::frmEvolver& w) {
        test::Click(w, "optTree0");
        w.findChild<QLineEdit*>("txtNumSet")->setText("3");
        w.findChild<QLineEdit*>("txtSeqLen")->setText("200");
        // The second window opens as a result of the click on cmdDone below, so what to do in it
        // is arranged from inside the first window's handler, before that click.
        test::WhenShown<analysis::simulation::frmSeqMult>([](analysis::simulation::frmSeqMult& m) {
            test::Click(m, "chkOutDisOnly");
            test::Click(m, "cmdDone");
        });
        test::Click(w, "cmdDone");
    });
    frmStart window;
    window.runCommand("FileSimulate");
}

// A GenBank record retrieved by accession from the service (one on this
// machine), saved where the user says; reading it back is left undone.
void SaveRetrievedRecord() {
    const test::TempFolder served;
    // The folder with the request log is declared first, so that it still exists when the service
    // is stopped.
    const test::LoopbackEUtilities service(served / "requests.log");
    // The program's address for the retrieval service is pointed at this machine for the length of
    // the road, and the former one is kept for the last line of the function.
    const std::string kept = std::exchange(seqio::networkSettings().eutilsBaseURL, service.base() + "/entrez/eutils/");
    const BufferInPlace before(kCoding, "Standard");
    const auto noFile = SeqFileInPlace();
    test::WhenShown<seqio::frmEntrez>([](seqio::frmEntrez& w) {
        w.findChild<QPlainTextEdit*>("txtTerm")->setPlainText("AB000001");
        test::Click(w, "cmdRetrieve");
    });
    test::WhenShown<seqio::frmReadGBHuge>([](seqio::frmReadGBHuge& w) { w.close(); });
    frmStart window;
    window.runCommand("FileGB");
    seqio::networkSettings().eutilsBaseURL = kept;
}

// A SAGE run from the miscellaneous files' window on a tag file and a gene
// that holds its tag: the SSG sequences go to the file typed in the window.
void SaveSSGSequences(const std::string& usersFile) {
    const test::TempFolder elsewhere;
    // The tag is typed in lower case with its count of 4. The gene CATGAATG holds it in upper case
    // at bases 5 to 8, right after CATG.
    test::WriteWholeFile(elsewhere / "tags.txt", "aatg 4\n");
    test::WriteWholeFile(elsewhere / "genes.fas", ">g1 first\nCATGAATG\n");
    test::WhenShown<seqio::frmMiscFile>([](seqio::frmMiscFile& w) {
        test::Click(w, "optMiscFile3");
        test::Click(w, "cmdOK");
    });
    // This handler captures by reference, which holds because the window is shown and finished
    // inside runCommand below, while `elsewhere` and the file name are still alive.
    test::WhenShown<analysis::genomics::frmSAGE>([&](analysis::genomics::frmSAGE& w) {
        w.findChild<QLineEdit*>("txtTagCountFile")->setText(QString::fromStdString(elsewhere / "tags.txt"));
        w.findChild<QLineEdit*>("txtFasFile")->setText(QString::fromStdString(elsewhere / "genes.fas"));
        w.findChild<QLineEdit*>("txtSSGFile")->setText(QString::fromStdString(usersFile));
        test::Click(w, "cmdRun");
    });
    frmStart window;
    window.runCommand("FileOpenOther");
}

// Every possible tree chosen as the parsimony window's user trees: they are
// written beside the data file as the option is chosen (replacing an earlier
// list there, as the user agrees). The window is closed unrun, since a run
// takes the file as its own and deletes it once read.
void ListAllPossibleTrees(const std::string& treesFile) {
    // Four sequences have just three unrooted branching trees, so the complete list is short.
    const BufferInPlace four({"AACG", "ACCG", "CACU", "CCCU"}, "NonProtein");
    // The program puts the tree list beside the data file and under its name, so the data file's
    // name is worked back from the file wanted: mine.nhm gives mine.fas. That file is only named,
    // not created, and the user's folder still holds one file.
    const auto read = SeqFileInPlace(fs::path(treesFile).replace_extension(".fas").string());
    test::WhenShown<tree::frmMPOpt>([](tree::frmMPOpt& w) {
        // The option for all possible trees belongs to the user trees, so their box is ticked
        // first. Choosing the option is what writes the file; no run button is pressed.
        w.findChild<QCheckBox*>("chkUserTree")->setChecked(true);
        test::Click(w, "optUserTree1");
    });
    frmStart window;
    window.runCommand("PhylMPNuc");
}

// The reference codon tables are read from this folder while one lives.
class DataFolderInPlace {
public:
    explicit DataFolderInPlace(const std::string& folder) { SetDataFolder(folder); }
    ~DataFolderInPlace() { SetDataFolder(""); }
    DataFolderInPlace(const DataFolderInPlace&) = delete;
    DataFolderInPlace& operator=(const DataFolderInPlace&) = delete;
};

// Used both for the shipped table in the source's data folder and for the copy in the user's
// folder, where the program looks it up by this name.
const char* const kEmbossTables = "EmbossCut.Bin";

// A codon usage table of the user's (codon, amino acid, two blank columns,
// count) added to the EMBOSS reference tables, or put in place of their
// first, as `button` of the codon usage window says.
void ChangeReferenceTables(const std::string& usersFile, const char* button) {
    const test::TempFolder elsewhere;
    std::string table;
    // One line for each of the 64 codons, with the amino acid of the genetic code now in force.
    // The codon's index serves as its count, so the counts run from 0 to 63 and add up to 2016; no
    // two codons share a count, and a mixed-up order would show.
    for (std::size_t i = 0; i < 64; ++i)
        table += sequence::CodonTexts()[i] + " " + sequence::tGenCode().AAByCodon[i] + " 0 0 " + std::to_string(i) +
                 "\n";
    test::WriteWholeFile(elsewhere / "Mine.cut", table);
    // The user's folder becomes the data folder, so the tables that are read and changed are the
    // copy there. The shipped file is not written to.
    const DataFolderInPlace data(fs::path(usersFile).parent_path());
    const BufferInPlace coding(kCoding, "Standard");
    test::WhenShown<analysis::codonusage::frmCodFreq>([&](analysis::codonusage::frmCodFreq& w) {
        // The button says whether the table is added or put in place of another, the file box says
        // which table, and cmdChangeNow carries the change out, so it comes last.
        test::Click(w, button);
        w.findChild<QLineEdit*>("txtFile")->setText(QString::fromStdString(elsewhere / "Mine.cut"));
        test::Click(w, "cmdChangeNow");
    });
    frmStart window;
    window.runCommand("AnaCodUsageCAI");
}

// The display's text, all of it highlighted.
void Highlight(frmStart& window, const std::string& text) {
    QTextEdit* display = window.RichTextBox1();
    display->setPlainText(QString::fromStdString(text));
    // The text is set first, since setting it drops any earlier selection. The commands that
    // follow work on what is highlighted.
    display->selectAll();
}

// Two roads, the tree and the table, end in this one writer call. In the census the later of them
// gives the call its label, and one label is enough to count it as covered.
const std::string kNeXMLWrite =
    "src/seqio/formats/NeXMLWrite.cpp: ReplaceFileContent(sFile, \"<?xml version=\\\"1.0\\\" "
    "encoding=\\\"ISO-8859-1\\\"?>\\n\" + Latin1WithReferences(out.str()));";

// The shipped EMBOSS reference tables, in the user's folder, changed from
// the codon usage window's `button`.
SaveRoad ReferenceTablesRoad(const char* name, const char* button) {
    // The old content is a real table because both buttons start from the records already in the
    // file. `button` is captured by value, since the road is kept in a static list long after this
    // function has returned.
    return {name,
            {"src/analysis/codonusage/CutRecord.cpp: ReplaceFileContent(path, CutFileBytes(records));"},
            [button](test::FullDiskHost& ui) {
                ChangeReferenceTables(ui.usersFile(), button);
                return std::string();
            },
            false,
            kEmbossTables,
            test::ReadWholeFile(std::string(KORVI_SOURCE_DIR) + "/data/" + kEmbossTables)};
}

// Built once and used by both the save test and the census. Building the list runs no save; the
// roads are mere functions until Save calls them. A new road needs the exact text of its writer
// call, and one that is not named in a save dialog must say so with `false`.
const std::vector<SaveRoad>& Roads() {
    static const std::vector<SaveRoad> roads = {
        {"a PAML window's control file",
         {"src/phylo/external/ui/PamlWindow.cpp: if (GuardStep([&] { ReplaceTextFile(saved, text); }) != "
          "StepResult::Done) return;"},
         [](test::FullDiskHost&) {
             phylo::external::frmBASEML window;
             test::Click(window, "cmdSaveCtlFile");
             // The one road that returns the bytes it means to write: the window's working control
             // file with a line end added, read while the window still exists. Each of the two
             // saves is thus compared with the file of its own window, not with the other save.
             return test::ReadWholeFile(window.workFiles().ctl) + "\r\n";
         }},
        {"the CpG window's codon section",
         {"src/analysis/motifs/cpg/ui/frmCpG.cpp: GuardStep([&] { ReplaceTextFile(path, codonSection); });"},
         [](test::FullDiskHost&) { return SaveCpGCodonSection(); }},
        {"the statistics window's whole text",
         {"src/stats/ui/frmStats.cpp: if (GuardStep([&] { ReplaceFileContent(path, "
          "BoxText(RichTextBox1_->toPlainText())); }) != StepResult::Done)"},
         [](test::FullDiskHost&) { return SaveFromStatsWindow(false); }},
        {"the statistics window's selection",
         {"src/stats/ui/frmStats.cpp: if (GuardStep([&] { ReplaceTextFile(path, selection); }) != StepResult::Done) "
          "return;"},
         [](test::FullDiskHost&) { return SaveFromStatsWindow(true); }},
        {"the perceptron window's display",
         {"src/analysis/motifs/perceptron/ui/frmPerceptron.cpp: if (GuardStep([&] { ReplaceTextFile(path, text); }) "
          "!= StepResult::Done) return;"},
         [](test::FullDiskHost&) {
             motifs::frmPerceptron window;
             window.display()->setPlainText("Perceptron output:\n\nnone");
             Trigger(window, "FileSaveDisplay");
             return std::string();
         }},
        {"the perceptron window's results",
         {"src/analysis/motifs/perceptron/PamsFile.cpp: ReplaceFileContent(path, *bytes);"},
         [](test::FullDiskHost&) {
             motifs::frmPerceptron window;
             Trigger(window, "FileSaveResult");
             return std::string();
         }},
        {"the analysis commands' save offer",
         {"src/app/commands/analysis/AnalysisFrame.cpp: if (GuardStep([&] { ReplaceTextFile(path, report); }) != "
          "StepResult::Done) return;"},
         [](test::FullDiskHost&) {
             NoDisplay display;
             // The body given here does nothing but offer a report, so the road tests the save
             // offer shared by analysis commands without depending on the output of any analysis.
             RunAnalysisCommand(display, nullptr, [](AnalysisRun& run) { run.offerToSave("Report\r\n  1  2.5"); });
             return std::string();
         }},
        {"the Dij/Nij command's report",
         {"src/app/commands/analysis/SubstPatternCommands.cpp: if (!path.empty()) run.step([&] { "
          "ReplaceTextFile(path, report); });"},
         [](test::FullDiskHost& ui) {
             const BufferInPlace coding(kCoding, "Standard");
             // The command asks a question before it reports, and the answer has to be queued
             // before it starts.
             ui.answerInput("0");
             frmStart window;
             window.runCommand("AnaDijNij");
             return std::string();
         }},
        {"the amino acid differences' report",
         {"src/analysis/substpattern/CodDiff.cpp: if (GuardStep([&] { ReplaceTextFile(path, report); }) != "
          "StepResult::Done) return false;"},
         [](test::FullDiskHost&) {
             // Against the first protein, the second differs at site 4 (E to D) and the third at
             // sites 3, 4 and 11 (K to R, E to D, Y to F), so there are differences to report.
             const BufferInPlace proteins({"MAKEGFLTSGYWHQN", "MAKDGFLTSGYWHQN", "MARDGFLTSGFWHQN"}, "AA");
             test::WhenShown<analysis::substpattern::frmAADiff>([](analysis::substpattern::frmAADiff& w) {
                 test::Click(w, "cmdShiftRightAll");
                 test::Click(w, "cmdDone");
             });
             NoDisplay display;
             RunAnalysisCommand(display, nullptr, AnaAADiff_Click);
             return std::string();
         }},
        {"a tree in NeXML",
         {kNeXMLWrite},
         [](test::FullDiskHost&) {
             frmStart window;
             Highlight(window, "((a:1,b:2):1,c:3);");
             window.runCommand("FileTreeToNeXML");
             return std::string();
         }},
        {"a table in NeXML",
         {kNeXMLWrite},
         [](test::FullDiskHost&) {
             frmStart window;
             // The first line gives the size of the table, three rows by two columns; each row
             // that follows is a name and its two values.
             Highlight(window, "3 2\na 1 2\nb 3.5 4\nc -1 0");
             window.runCommand("FileSaveNonSeq");
             return std::string();
         }},
        {"the recombination window's compatibility matrix",
         {"src/analysis/comparative/ui/frmViralRecomb.cpp: if (!path.empty() && GuardStep([&] { ReplaceTextFile(path, "
          "rtf); }) == StepResult::Done) {"},
         [](test::FullDiskHost&) {
             const BufferInPlace diverged(test::Descendants(4, 600), "NonProtein");
             test::WhenShown<analysis::comparative::frmViralRecomb>([](analysis::comparative::frmViralRecomb& w) {
                 // On a box that is not editable, setCurrentText picks the entry with this text
                 // and changes nothing if there is none. A renamed entry would therefore leave the
                 // window's opening method in force.
                 w.findChild<QComboBox*>("cboMethod")->setCurrentText("Compatibility");
                 test::Click(w, "chkSaveCompMat");
                 test::Click(w, "cmdRun");
             });
             NoDisplay display;
             RunAnalysisCommand(display, nullptr, PhylRecomb_Click);
             return std::string();
         }},
        {"the nucleotide composition's detailed report",
         {"src/sequence/composition/NucFreqReport.cpp: if (GuardStep([&] { ReplaceTextFile(*path, text); }) != "
          "StepResult::Done) return;"},
         [](test::FullDiskHost&) {
             const BufferInPlace coding(kCoding, "Standard");
             test::WhenShown<sequence::frmNucFreq>([](sequence::frmNucFreq& w) {
                 // All of kCoding is moved over before the window is accepted, so the detailed
                 // report covers both sequences.
                 test::MoveSequences(w, static_cast<int>(kCoding.size()));
                 test::Click(w, "cmdDone");
             });
             std::string report;
             sequence::frmNucFreq::DoNucDinucFreq(report, "", "", nullptr);
             return std::string();
         }},
        {"the energies of given structures",
         {"src/app/commands/StructureCommands.cpp: if (!target.empty()) GuardStep([&] { ReplaceTextFile(target, "
          "report); });"},
         [](test::FullDiskHost& ui) {
             ui.answerFile(test::MenuData("rna_structures.fstr"));
             ui.answerInput("37");
             frmStart window;
             window.runCommand("AnaRNAMFEStruct");
             return std::string();
         }},
        {"a trained hidden Markov model",
         {"src/analysis/motifs/hmm/HMMModel.cpp: ReplaceFileContent(path, HMMModelBytes(model));"},
         [](test::FullDiskHost& ui) {
             const test::TempFolder elsewhere;
             // The two strings run side by side, ten characters each: every observed letter (A, B
             // or C) has its hidden state (N, B or G) below it at the same place.
             test::WriteWholeFile(elsewhere / "seen.trHMM", ">observed\nACBACCCBCB\n>hidden\nNBNGBBBBBN\n");
             ui.answerFile(elsewhere / "seen.trHMM");
             test::WhenShown<motifs::frmTrainHMM>([](motifs::frmTrainHMM& w) {
                 // Training comes before saving, because the model written to the file is the one
                 // it produces.
                 test::Click(w, "cmdTrain");
                 test::Click(w, "cmdSaveMat");
             });
             motifs::frmTrainHMM::Train();
             return std::string();
         }},
        {"the multi-set data in binary",
         {"src/seqio/buffer/MultSetFile.cpp: ReplaceFileContent(file, MultSetBytes(record));"},
         [](test::FullDiskHost&) {
             // The counts are set by hand and must agree with the lists: two sets of two
             // sequences, each sequence four bases long. The record is written as it stands here,
             // with no analysis run to fill it.
             seqio::MultSetData sets;
             sets.sSeqName = {"one", "two"};
             sets.vSeqSet = {std::vector<std::string>{"ACGU", "ACGA"}, std::vector<std::string>{"UCGU", "ACCA"}};
             sets.lNumSeqPerSet = 2;
             sets.lSetSeqLen = {4, 4};
             sets.lNumSet = 2;
             sets.bAligned = true;
             sets.bIsNuc = true;
             const GlobalInPlace<seqio::MultSetData> inPlace(seqio::tMultSet(), sets);
             frmStart window;
             window.runCommand("FileSaveMultSetBin");
             return std::string();
         }},
        {"the most parsimonious trees",
         {"src/tree/build/MPRuns.cpp: if (!path.empty() && GuardStep([&] { ReplaceTextFile(path, T); }) == "
          "StepResult::Done) {"},
         [](test::FullDiskHost&) {
             // Two trees of three steps, equally short.
             const BufferInPlace conflict({"AA", "AC", "CA", "CC"}, "NonProtein");
             // The buffer above makes two trees tie. Site 1 (A, A, C, C) favours joining the first
             // two sequences, site 2 (A, C, A, C) the first and third. Either tree takes one step
             // for its own site and two for the other, three in all, while the third possible tree
             // takes four. The seed gives both saves the same random draws.
             const RandomInPlace seeded;
             test::WhenShown<tree::frmMPOpt>([](tree::frmMPOpt& w) {
                 test::Click(w, "chkJumble");
                 test::Click(w, "cmdDone");
             });
             frmStart window;
             window.runCommand("PhylMPNuc");
             return std::string();
         }},
        {"the replicates' distance matrices",
         {"src/tree/build/seq/ConsensusRuns.cpp: if (path && !path->empty()) GuardStep([&] { ReplaceTextFile(*path, "
          "matrices); });"},
         [](test::FullDiskHost&) {
             const BufferInPlace diverged(test::Descendants(5, 200), "NonProtein");
             // The replicates are drawn at random from the sites, so without a fixed seed the two
             // saves would produce different matrices and could not be compared.
             const RandomInPlace seeded;
             test::WhenShown<tree::frmDistOpt>([](tree::frmDistOpt& w) {
                 w.findChild<QCheckBox*>("chkResample")->setChecked(true);
                 w.findChild<QLineEdit*>("txtNumSet")->setText("3");
                 w.findChild<QCheckBox*>("chkOutDis")->setChecked(true);
                 // The number of replicates and the wish for their matrices must be set before
                 // this click, which starts the run.
                 test::Click(w, "cmdDone");
             });
             frmStart window;
             window.runCommand("PhylDistAligned");
             return std::string();
         }},
        {"the data sets' distance matrices",
         {"src/analysis/simulation/SetTrees.cpp: if (GuardStep([&] { ReplaceTextFile(path, text); }) != "
          "StepResult::Done) {"},
         [](test::FullDiskHost& ui) {
             SaveSimulatedSetsMatrices(ui);
             return std::string();
         }},
        {"the retrieved sequences",
         {"src/seqio/buffer/GenBankDatabase.cpp: if (!path.empty() && GuardStep([&] { ReplaceFileContent(path, text); "
          "}) == StepResult::Done) return path;"},
         [](test::FullDiskHost&) {
             SaveRetrievedRecord();
             return std::string();
         }},
        {"the SSG sequences, to the file named in the window",
         {"src/analysis/genomics/ui/frmSAGE.cpp: if (GuardStep([&] { ReplaceTextFile(path, fasta); }) != "
          "StepResult::Done) return false;"},
         [](test::FullDiskHost& ui) {
             SaveSSGSequences(ui.usersFile());
             return std::string();
         },
         false},
        {"every possible tree, beside the data file",
         {"src/tree/build/MPRuns.cpp: ReplaceTextFile(path, std::to_string(lNumUserTree) + \"\\n\" + trees);"},
         [](test::FullDiskHost& ui) {
             ListAllPossibleTrees(ui.usersFile());
             return std::string();
         },
         false,
         "mine.nhm"},
        ReferenceTablesRoad("a codon usage table added to the reference tables", "cmdAdd"),
        ReferenceTablesRoad("a codon usage table in place of a reference table", "cmdChange"),
        {"the output of an external program",
         {"src/app/commands/analysis/ExternalCommands.cpp: run.step([&] { ReplaceTextFile(path, sOut); });"},
         [](test::FullDiskHost&) {
             RunDnamlFromTheMenu();
             return std::string();
         }},
    };
    return roads;
}

// What one save along the road showed and left.
struct SaveSeen {
    std::vector<MessageBoxRequest> boxes;
    // This list and the next run in step with `boxes`: entry i is what the user's file held, and
    // which names its folder held, while box i was up. The test uses one index for all three.
    std::vector<std::string> fileAtBox;
    std::vector<std::vector<std::string>> folderAtBox;
    int saveDialogs = 0;
    // What the road itself returned, empty for nearly all roads; `written` is what the file held
    // after the road had finished.
    std::string meant;
    std::string written;
    std::vector<std::string> left;
};

// Takes the road once and returns plain copies of what the host recorded, so the results outlive
// it. The old file is written anew at the start and the result removed at the end, which lets the
// same folder serve both saves of a road.
SaveSeen Save(const SaveRoad& road, const test::TempFolder& folder, bool fullDisk) {
    const std::string path = folder / road.usersFile;
    test::WriteWholeFile(path, road.old);
    FullDiskForTheFile ui(path);
    test::UseHost use(ui);
    // At most one of the two ways to fill the disk is used. With a save dialog, the disk fills at
    // the dialog, so the work before it meets no fault; without one there is no such moment, and
    // the fault is tied to the file's name from the start.
    ui.fillDiskAtSave = fullDisk && road.namedInASaveDialog;
    if (fullDisk && !road.namedInASaveDialog) ui.fillDisk();
    SaveSeen seen;
    seen.meant = road.save(ui);
    seen.boxes = ui.messages;
    seen.fileAtBox = ui.fileAtBox;
    seen.folderAtBox = ui.folderAtBox;
    seen.saveDialogs = ui.saveDialogs;
    seen.written = test::ReadWholeFile(path);
    // Listed before the user's file is removed, so a clean save leaves exactly that one name.
    seen.left = test::MendingHost::Names(folder.path());
    fs::remove(path);
    return seen;
}

// Two sets of buttons contain Retry, and a road may show either; the caller does not mind which.
bool OffersRetry(const MessageBoxRequest& box) {
    return box.buttons == MsgButtons::AbortRetryIgnore || box.buttons == MsgButtons::RetryCancel;
}

// Takes each road twice in one folder. The first save, with room on the disk, shows what the file
// should hold; the second meets the full disk and, after Retry, must come to the same bytes. This
// holds only if a road gives the same output both times, hence the fixed seeds and the prepared
// buffers.
TEST(SaveRoads, OnAFullDiskTheOldFileStaysWholeAndRetryWritesTheNewOneWhole) {
    test::EnsureQApplication();
    const test::TempFolder settingsFolder;
    const test::OwnSettings settings(settingsFolder);
    for (const SaveRoad& road : Roads()) {
        SCOPED_TRACE(road.name);
        // A new folder for each road, so that the listings cannot show a file from another one.
        test::TempFolder folder;
        const SaveSeen room = Save(road, folder, false);
        const std::string meant = room.meant.empty() ? room.written : room.meant;
        // Says something only for a road that returned its bytes; for the others `meant` was taken
        // from this very file.
        EXPECT_EQ(room.written, meant) << "a save that met no fault";
        // Guards the rest of the pass. A road that never reached its writer would leave the old
        // file in place, and the later checks that the old file is whole would then pass for the
        // wrong reason.
        ASSERT_NE(meant, road.old) << "the road saved nothing";
        const int dialogs = road.namedInASaveDialog ? 1 : 0;
        EXPECT_EQ(room.saveDialogs, dialogs);
        EXPECT_EQ(room.left, std::vector<std::string>{road.usersFile});

        const SaveSeen full = Save(road, folder, true);
        const std::string path = folder / road.usersFile;
        std::size_t box = 0;
        while (box < full.boxes.size() && !OffersRetry(full.boxes[box])) ++box;
        // Boxes that come before the error box, such as plain messages, are skipped above. If none
        // offers Retry the index stands one past the end, and the test must stop here before it is
        // used.
        ASSERT_LT(box, full.boxes.size()) << "no box offered Retry";
        EXPECT_EQ(full.boxes[box].title, ErrorBoxFor(errnum::DiskFull, nullptr).title);
        EXPECT_NE(full.boxes[box].text.find("File: " + path), std::string::npos) << full.boxes[box].text;
        // Compared inside EXPECT_TRUE, not EXPECT_EQ, so that a failure prints a size and not the
        // whole content, which for some roads is a binary file.
        EXPECT_TRUE(full.fileAtBox[box] == road.old) << "while the box was up the user's file held "
                                                 << full.fileAtBox[box].size() << " bytes of something else";
        // A half-written new file under another name would show up here, while the box is still on
        // the screen.
        EXPECT_EQ(full.folderAtBox[box], std::vector<std::string>{road.usersFile});
        EXPECT_EQ(full.saveDialogs, dialogs) << "Retry asked for the file's name anew";
        // A road that returned its bytes is held to those of this save; the others are held to
        // what the first save wrote.
        EXPECT_TRUE(full.written == (full.meant.empty() ? meant : full.meant))
            << "after Retry the file holds " << full.written.size() << " bytes, not the " << meant.size() << " meant";
        EXPECT_EQ(full.left, std::vector<std::string>{road.usersFile}) << "a save leaves nothing else behind";
    }
}

// ---- A chopped file: its pieces are files of their own, named by the
// chopped file in the folder the user names.

const std::string kChopped = ">s1\nACGT\n>s2\nGGCC\n>s3\nTTAA\n";
// The pieces take the chopped file's name with a number from 1 before the extension. The list is
// in sorted order, as the folder listings are compared with it directly.
const std::vector<std::string> kPieceNames = {"big1.fas", "big2.fas", "big3.fas"};
// Each record is nine bytes, so one fits into a piece of ten bytes and two, at eighteen, do not.
// That gives three pieces of one record each, and every piece ends with an extra CR LF after the
// record.
const std::vector<std::string> kPieces = {">s1\nACGT\n\r\n", ">s2\nGGCC\n\r\n", ">s3\nTTAA\n\r\n"};

// The file utilities window chops big.fas at its records into pieces of 10
// bytes (0.00001 MB), three of them, in a folder that holds last week's; the
// disk is full as one piece is written.
class ChopRun {
public:
    // `fullAtPiece` counts from 1, like the numbers in the file names, and `at` throws for a
    // number outside 1 to 3. The files are all in place before the fault is planned, so that
    // writing last week's pieces does not meet it.
    explicit ChopRun(int fullAtPiece) {
        test::EnsureQApplication();
        test::WriteWholeFile(elsewhere / "big.fas", kChopped);
        for (const std::string& name : kPieceNames) test::WriteWholeFile(folder / name, kOld);
        // The watched path is both the file the host looks at while a box is up and the one the
        // fault is tied to, so the other two pieces can be written.
        ui.watched = folder / kPieceNames.at(static_cast<std::size_t>(fullAtPiece - 1));
        ui.fault.emplace(FileFault{FileStep::Write, ENOSPC, 3, ui.watched});
    }
    // `atTheBox` answers the error box; the box after it gets OK.
    void Chop(MsgResult atTheBox) {
        // The three answers are queued in the order they are asked for: the piece size, the error
        // box, and the closing message that says how the chop went.
        ui.answerInput("0.00001");
        ui.answerMessage(atTheBox);
        ui.answerMessage(MsgResult::OK);
        frmFileUtil window;
        window.show();
        window.cboWhatToDo->setCurrentIndex(1);
        // Setting the index in code is followed by the handler called by hand, before the boxes
        // for source, folder and record mark are filled in.
        window.cboWhatToDo_Click();
        window.txtSource->setText(QString::fromStdString(source()));
        window.txtDestinationDir->setText(QString::fromStdString(folder.path()));
        window.txtSpec->setPlainText(">");
        test::Click(window, "cmdRun");
    }
    std::string source() const { return elsewhere / "big.fas"; }
    // Read back in the order of the names, so that one comparison with a list covers all three
    // files.
    std::vector<std::string> Pieces() const {
        std::vector<std::string> pieces;
        for (const std::string& name : kPieceNames) pieces.push_back(test::ReadWholeFile(folder / name));
        return pieces;
    }
    // The first box was the full disk's, naming the piece, which was whole
    // and alone with the other old pieces while it was up.
    void ExpectTheErrorBoxFirst() const {
        // An assertion here leaves this function only; the calling test goes on to its own checks.
        // It is needed because the lines below read the first entry of each list.
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages[0].title, ErrorBoxFor(errnum::DiskFull, nullptr).title);
        EXPECT_TRUE(OffersRetry(ui.messages[0]));
        EXPECT_NE(ui.messages[0].text.find("File: " + ui.watched), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(ui.fileAtBox[0], kOld) << "while the box was up the piece was cut";
        // The folder must hold the three old names and no fourth, so a new piece in the making may
        // not lie beside them while the user decides.
        EXPECT_EQ(ui.folderAtBox[0], kPieceNames);
        EXPECT_EQ(ui.inputs.size(), 1u) << "Retry asked for the piece size anew";
    }

    // The host comes first because `use` refers to it, and it stays alive until the host has been
    // taken out again. Both are ready before the constructor's body plans the fault.
    test::MendingHost ui;
    test::UseHost use{ui};
    test::TempFolder elsewhere, folder;
};

TEST(ChopOnAFullDisk, EachPieceStaysWholeAndRetryWritesThePieceAndGoesOn) {
    // A piece the loop writes, and the last piece.
    for (const int piece : {2, 3}) {
        SCOPED_TRACE(piece);
        ChopRun run(piece);
        run.Chop(MsgResult::Retry);
        run.ExpectTheErrorBoxFirst();
        // All three pieces must be new: the ones before the fault, the one written on Retry, and
        // any after it.
        EXPECT_EQ(run.Pieces(), kPieces);
        EXPECT_EQ(test::MendingHost::Names(run.folder.path()), kPieceNames);
        // One error box and one closing message. More would mean that the retried piece failed
        // again or that each piece was reported by itself.
        ASSERT_EQ(run.ui.messages.size(), 2u);
        EXPECT_NE(run.ui.messages[1].text.find("has been chopped and saved into 3 files"), std::string::npos);
    }
}

// Abort or Ignore at the box leaves the pieces before it new, the one that
// failed and those after it as they were: said so, never as a chop done.
TEST(ChopOnAFullDisk, AChopGivenUpSaysWhichPiecesWereSaved) {
    // `pieces` is what the three files must hold afterwards, and `saved` the part of the closing
    // sentence that depends on where the chop stopped. With the fault at piece 1 there is no last
    // good piece to name, so that case has wording of its own.
    const struct {
        MsgResult answer;
        int fullAt;
        std::vector<std::string> pieces;
        std::string saved;
    } cases[] = {
        {MsgResult::Abort, 2, {kPieces[0], kOld, kOld}, "the pieces up to big1.fas were saved, and big2.fas"},
        {MsgResult::Ignore, 2, {kPieces[0], kOld, kOld}, "the pieces up to big1.fas were saved, and big2.fas"},
        {MsgResult::Abort, 1, {kOld, kOld, kOld}, "no piece was saved, and big1.fas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ChopRun run(c.fullAt);
        run.Chop(c.answer);
        run.ExpectTheErrorBoxFirst();
        // With the fault at piece 2 the files are new, old, old: the chop stops there, and piece 3
        // is left alone even though its own write would not have failed.
        EXPECT_EQ(run.Pieces(), c.pieces);
        ASSERT_EQ(run.ui.messages.size(), 2u);
        // The whole sentence is compared, so nothing in it may suggest a finished chop. It names
        // the source, the folder, the last piece saved and the first one that was not.
        EXPECT_EQ(run.ui.messages[1].text, "File: " + run.source() + " has been chopped only in part: in directory " +
                                               run.folder.path() + ", " + c.saved +
                                               " and the pieces after it were not saved.");
    }
}

// ---- The census.

// The writers: a file the user names goes through ReplaceFileContent,
// ReplaceTextFile or SaveTextSafe; the others write in place.
const std::vector<std::string> kWriterCall = {"ReplaceFileContent(", "ReplaceTextFile(", "SaveTextSafe(",
                                              "WriteTextFile(",      "WriteFileContent(", "std::ofstream",
                                              "std::fopen("};
// A writer's own declaration or definition.
const std::regex kWriterItself(
    R"(^(void|bool) (ReplaceFileContent|ReplaceTextFile|SaveTextSafe|WriteTextFile|WriteFileContent)\()");

// Such a file is not one the user named, so losing it on a full disk costs the user nothing;
// several entries add a few words of their own to this reason.
const std::string kWorkingFile = "the program's own working file, in a private folder of the run";

// Calls that are no road of the table, each with the reason.
const std::map<std::string, std::string>& NotInTheTable() {
    // The key is a calling line in the same form as in a road's `calls`, the value the reason it
    // is exempt. A reason that starts with "test " and a test's name is more than a remark: the
    // census checks that this test exists. The other reasons are for the reader.
    static const std::map<std::string, std::string> listed = {
        // Saved on a full disk, with Retry, by tests of their own.
        {"src/tree/view/ui/Naryform.cpp: if (GuardStep([&] { ReplaceTextFile(path, text); }) != StepResult::Done)",
         "test NaryformSave.AFullDiskLeavesTheOldFileWholeAndRetryWritesTheTree"},
        {"src/tree/view/ui/Naryform.cpp: return GuardStep([&] { ReplaceFileContent(path, bytes); }) == "
         "StepResult::Done;",
         "test NaryformSave.AFullDiskLeavesTheOldFileWholeAndRetryWritesTheTree"},
        {"src/stats/charts/ui/frmGraphics.cpp: ReplaceFileContent(path, PictureBytes(kind));",
         "test GraphPictureSave.AFailedSaveKeepsTheOldFileAndRetryWritesThePicture"},
        {"src/analysis/structure/RNAPlotLayout.cpp: ReplaceFileContent(path, RNAPlotDataBytes(layout));",
         "test RNAPlotSave.AFailedSaveKeepsTheOldFileAndRetryWritesWithoutAskingTheNameAgain"},
        {"src/seqio/formats/SeqText.cpp: SaveTextSafe(path, text, existed, backup);",
         "test SeqSaveFault.EveryFormatKeepsTheOldFileUntilRetryWritesIt"},
        {"src/seqio/buffer/MultSetCommands.cpp: SaveTextSafe(path, sOut, existed, backup);  // a failed write raises "
         "the platform's error, with Retry",
         "test MultSetExportFault.RetryWritesTheMegaFileWithoutAskingTheTitlesAgain"},
        {"src/foundation/DisplayText.cpp: saved = SaveTextSafe(path, content, existed, backupName);",
         "test WholeSave.RetryAfterTheCauseIsMendedWritesTheDisplayIntoTheUsersFile"},
        {"src/foundation/FileGrep.cpp: if (const auto failed = CatchRunError([&] { ReplaceFileContent(to.string(), "
         "text); }))",
         "test FileGrepSave.AFullDiskLeavesTheReplacedFileAsItWasAndListsIt"},
        {"src/tree/view/UserTreeEdit.cpp: ReplaceTextFile(*path, CurrentTree());",
         "test TreeEditorSave.AFullDiskLeavesTheUsersTreeFileWhole"},
        {"src/foundation/FileUtilDepend.cpp: if (GuardStep([&] { ReplaceTextFile(folder + pieceFile(written + 1), "
         "content); }) == StepResult::Done) {",
         "test ChopOnAFullDisk.EachPieceStaysWholeAndRetryWritesThePieceAndGoesOn (the pieces of a chopped file, the "
         "last one too)"},
        {"src/app/commands/DisplayFileCommands.cpp: GuardStep([&] { ReplaceFileContent(target, pages->content()); }, "
         "stoppable);",
         "test LargeViewCommandsTest.APrintIntoAFileOnAFullDiskKeepsTheOldFileAndRetryWritesIt (the display and the "
         "large view)"},
        {"src/analysis/motifs/SeqContext.cpp: ReplaceFileContent(file, std::string());",
         "test SeqContextSave.AFolderRefusingNewFilesLeavesTheOldFileAndNamesIt (a folder refusing new files)"},

        // The writers' own forwarding.
        {"src/foundation/FileUtil.cpp: ReplaceFileContent(path, WholeText(bytes), owner);", "the writer itself"},
        {"src/foundation/FileUtilDepend.cpp: ReplaceTextFile(path, text);", "the writer itself (SaveTextSafe)"},
        {"src/foundation/FileUtilDepend.cpp: return SaveTextSafe(path, WholeText(text), existed, backupName);",
         "the writer itself"},

        // Files that are not the user's.
        {"src/foundation/clsIni.cpp: ReplaceFileContent(path_, now.Bytes(), FileOwner::Program);",
         "the program's settings file; a write that fails is said once, naming the file, by test "
         "SettingsRecord.SettingsThatCannotBeKeptAreSaidOnceNamingTheFile"},
        {"src/seqio/databases/GBIndexCache.cpp: ReplaceFileContent(GBIndexCachePath(tIndex.sFileName), out);",
         "the program's cache of GenBank indexes"},
        {"src/seqio/databases/FTPExchange.cpp: ReplaceFileContent(local, text);",
         "a temporary copy of the buffer made for the upload"},
        {"src/foundation/mFileAssociation.cpp: ReplaceFileContent(PackagePath(place).string(), "
         "PackageText(registered));",
         "the file type the program registers for itself"},
        {"src/foundation/mFileAssociation.cpp: ReplaceFileContent((fs::path(place.dataHome) / \"applications\" / "
         "kDesktopEntryName).string(),",
         "the program's own desktop entry"},
        {"src/tree/view/clsEMF.cpp: std::ofstream out(sEmfFileName, std::ios::binary | std::ios::trunc);",
         "the metafile drawn into a temporary file"},
        {"src/foundation/Transfer.cpp: std::FILE* in = std::fopen(localPath.c_str(), \"rb\");", "a read"},
        {"src/foundation/Transfer.cpp: std::FILE* out = std::fopen(partial.c_str(), \"wb\");",
         "a download goes to a new file beside the user's and is renamed over it once whole; libcurl writes it "
         "through stdio, which the fault seam does not reach"},
        {"src/tree/build/BASEMLDLL.cpp: ReplaceFileContent(outfile, joined);", kWorkingFile},
        {"src/tree/build/BASEMLDLL.cpp: WriteTextFile(path, text);", kWorkingFile},
        {"src/tree/build/BASEMLDLL.cpp: WriteTextFile(sub + \"/baseml.ctl\",", kWorkingFile},
        {"src/tree/build/BASEMLDLL.cpp: WriteTextFile(sub + \"/baseml.ctl\", SubFolderCtl(lines, {{\"model\", "
         "Decimal(model)}}, folder, sub));",
         kWorkingFile},
        {"src/tree/build/BASEMLDLL.cpp: WriteTextFile(sub + \"/clocktree\", trees[0] + \" 1\\r\\n\" + "
         "trees[static_cast<std::size_t>(clock) + 1] + \"\\r\\n\");",
         kWorkingFile},
        {"src/tree/build/BASEMLDLL.cpp: void WriteBasemlCtl(const std::string& path, const BasemlCtl& ctl) { "
         "WriteTextFile(path, BasemlCtlText(ctl)); }",
         kWorkingFile},
        {"src/align/clustal/ClustalDLL.cpp: WriteFileContent(files.input, seqio::BuildFASTAText(*sent, placeholders, "
         "static_cast<long>(n), !request.bIsAA));",
         kWorkingFile},
        {"src/align/clustal/ClustalDLL.cpp: WriteTextFile(guide, *userTree);", kWorkingFile},
        {"src/align/clustal/ui/SeqAlignOpt.cpp: WriteTextFile(files.userTree, *tree);", kWorkingFile},
        {"src/align/pairwise/mBlastAnchoredPairwiseAlign.cpp: WriteFileContent(folder / db, [&](const PieceSink& put) "
         "{",
         kWorkingFile},
        {"src/analysis/comparative/CntMLRun.cpp: WriteFileContent(path, text);", kWorkingFile},
        {"src/analysis/comparative/Contml.cpp: WriteFileContent(session_.folder() + \"/infile\", infile);",
         kWorkingFile},
        {"src/analysis/simulation/EvolverCalls.cpp: WriteTextFile(folder / ctlName, ctl);", kWorkingFile},
        {"src/analysis/simulation/EvolverCalls.cpp: if (matrix) WriteTextFile(folder / kRateFile, *matrix);",
         kWorkingFile},
        {"src/phylo/clock/ClockLRT.cpp: WriteTextFile(folder / \"xzTree\", std::to_string(lNumSeq) + \" 2\" + kCrLf + "
         "sTree);",
         kWorkingFile},
        {"src/phylo/external/PhyMLRun.cpp: WriteFileContent(folder / kPhyMLDataFile, dataText);", kWorkingFile},
        {"src/phylo/external/PhyMLRun.cpp: if (!userTreeText.empty()) WriteFileContent(folder / kPhyMLTreeFile, "
         "userTreeText);",
         kWorkingFile},
        {"src/phylo/external/PhyMLRun.cpp: if (!trees->empty()) WriteFileContent(*trees, "
         "RootPhyMLTrees(GetFileText(*trees), products.outgroup));",
         kWorkingFile + " (PhyML's trees, before they are kept)"},
        {"src/phylo/external/PhylipRun.cpp: WriteFileContent(*folder_ / \"infile\",", kWorkingFile},
        {"src/phylo/external/PhylipRun.cpp: WriteFileContent(keyFile, KeystrokeText(keys));", kWorkingFile},
        {"src/phylo/external/PhylipRun.cpp: void PhylipSession::writeIntree(const std::string& trees) { "
         "WriteTextFile(*folder_ / \"intree\", trees); }",
         kWorkingFile},
        {"src/phylo/external/ui/PamlWindow.cpp: WriteFileContent(files_.tree, PampTreeFileText(text, numSeq_));",
         kWorkingFile + " (the PAML window's working folder)"},
        {"src/phylo/external/ui/PamlWindow.cpp: WriteTextFile(files.tree, "
         "TreesWithoutRootBranch(GetFileText(files_.tree)));",
         kWorkingFile + " (the PAML window's working folder)"},
        {"src/phylo/external/ui/PamlWindow.cpp: WriteTextFile(files_.ctl, PamlCtlText(module_, options(), "
         "FilesForRun()));",
         kWorkingFile + " (the PAML window's working folder)"},
        {"src/phylo/external/ui/PamlWindow.cpp: void PamlWindow::WriteControlFile() { WriteTextFile(files_.ctl, "
         "PamlCtlText(module_, options(), files_)); }",
         kWorkingFile + " (the PAML window's working folder)"},
        {"src/phylo/ml/BasemlRuns.cpp: WriteTextFile(folder / \"xzTree\", std::to_string(lNumSeq) + \" \" + "
         "std::to_string(nTree) + \"\\r\\n\" + trees);",
         kWorkingFile},
        {"src/tree/build/FastMEUserTrees.cpp: WriteTextFile(folder / \"infile\", treeList);", kWorkingFile},
        {"src/tree/build/KORVIDLL.cpp: WriteTextFile(folder / \"answers\", answers);", kWorkingFile},
        {"src/tree/build/MPRuns.cpp: WriteTextFile(folder / \"infile\", trees);", kWorkingFile},
        {"src/tree/build/MPRuns.cpp: WriteTextFile(folder / \"tree\", \"1\\n\" + tree);", kWorkingFile},
        {"src/tree/build/MPRuns.cpp: WriteTextFile(sUserTreeFile, std::to_string(lNumUserTree) + \"\\n\" + "
         "WithLineFeeds(probe));",
         "a temporary file of the user's trees for the run"},
        {"src/tree/build/mEvolverTree.cpp: WriteFileContent(file, text);", kWorkingFile},
        {"src/tree/build/seq/BasemlAlpha.cpp: WriteTextFile(folder / \"xzTree\", std::to_string(data.lNumSeq) + \" 1\" "
         "+ kCrLf + sTree);",
         kWorkingFile},
        {"src/tree/build/seq/ConsensusRuns.cpp: WriteTextFile(folder / \"infile\", collected.trees);", kWorkingFile},
    };
    return listed;
}

// Compares the two lists with the source in both directions: a call found in the source must be in
// one of them, and a listed call must still be in the source. A save that is moved or reworded
// therefore fails twice, once as new and once as gone.
TEST(SaveRoadsCensus, EveryWriterCallIsARoadOfTheTableOrListedWithItsReason) {
    std::map<std::string, std::string> how;
    for (const SaveRoad& road : Roads())
        for (const std::string& call : road.calls) how[call] = std::string("road: ") + road.name;
    // emplace does not overwrite, so a call that is both in the table and in the list keeps its
    // road as the explanation.
    for (const auto& [call, reason] : NotInTheTable()) how.emplace(call, reason);

    // The result maps the text of a call to the places where it stands, so identical lines in one
    // source file share an entry and need to be listed once.
    const std::map<std::string, std::vector<std::string>> calls = test::SourceLines(kWriterCall, kWriterItself);
    // A scan that found nothing, for example under a wrong source folder, would have no uncovered
    // call to report. The lower limit turns that into a failure with the folder's name.
    ASSERT_GT(calls.size(), 20u) << "no writer call found under " << KORVI_SOURCE_DIR << "/src";
    std::cout << "Writers' calls and how each is covered:\n";
    for (const auto& [call, places] : calls) {
        const auto found = how.find(call);
        if (found == how.end()) {
            // The key begins with the path, and the place printed before it already says where the
            // call is, so the text up to the first colon and space is cut off.
            ADD_FAILURE() << places.front() << ": " << call.substr(call.find(": ") + 2)
                          << "\n  is neither a road of the table nor listed: a file the user names is saved by "
                             "ReplaceFileContent or ReplaceTextFile and driven onto a full disk here; list any "
                             "other with its reason";
            // There is no explanation to print or check for this call; going on lets one run
            // report all uncovered calls.
            continue;
        }
        for (const std::string& place : places) std::cout << "  " << place << "  " << found->second << "\n";
        // rfind with start 0 can match only at the very beginning, so this asks whether the reason
        // starts with "test ". Labels of roads start with "road: " and are passed over.
        if (found->second.rfind("test ", 0) == 0) {
            // The name runs from the fifth character to the next space: "test A.B (a note)" gives
            // "A.B". Without a further space, find returns npos, and the huge length that results
            // makes substr take the rest of the text.
            const std::string name = found->second.substr(5, found->second.find(' ', 5) - 5);
            EXPECT_TRUE(test::TestExists(name)) << places.front() << ": no test " << name;
        }
    }
    // Entries that no longer match a line would otherwise stay in the lists and might later excuse
    // a different call that happened to read the same.
    for (const auto& [call, reason] : how)
        EXPECT_TRUE(calls.contains(call)) << "listed, but no such call in the source any more: " << call;
}

}  // namespace
}  // namespace korvi::app::save_roads

// Every command of the main window's menus, the hidden analysis menus among
// them, run through its own window on real data of its kind, as a user who
// presses the default button of every window and box that comes up. CTest
// runs each case in a process of its own. A case fails on a crash, a hang,
// an error box or a command that says it is not available; where a box asks
// whether to give up, or a window needs a tree rooted first, the case answers
// and acts so that the analysis really runs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/AllCommands.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "app/frmStartMenu.h"
#include "foundation/clsIni.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/OpenedUrls.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app {
namespace {

using test::CommandWatchdog;
using test::WatchedHost;

std::string Data(const std::string& name) { return std::string(KORVI_TEST_DATA) + "/menus/" + name; }

// The kinds of data a command works on, as the open road loads them.
enum class Kind { Nucleotide, Coding, Protein, TRNA, Genome, Dated };

struct KindFile {
    std::string file;
    std::string tree;  // a tree of the same names
    int seqType;       // the type window's choice: 0 non-protein, 1 amino acids, 2 protein-coding
};

KindFile FileOf(Kind kind) {
    switch (kind) {
        case Kind::Coding: return {Data("na_coding.fas"), Data("na.nwk"), 2};
        case Kind::Protein: return {Data("na_protein.fas"), Data("na.nwk"), 1};
        case Kind::TRNA: return {Data("trna.fas"), "", 0};
        case Kind::Genome: return {Data("ct_60k.gb"), "", 0};
        case Kind::Dated: return {Data("na_dated.fas"), Data("na_dated.nwk"), 2};
        case Kind::Nucleotide: break;
    }
    return {Data("woodmouse.fas"), Data("woodmouse.nwk"), 0};
}

// What a case has at hand before its command runs.
struct CaseRun {
    WatchedHost& ui;
    CommandWatchdog& dog;
    frmStart& window;
    const test::TempFolder& folder;
    KindFile data;
};

struct Plan {
    Kind kind = Kind::Nucleotide;
    int seconds = 60;
    // Rules and drivers beyond pressing the default buttons.
    std::function<void(CaseRun&)> prepare;
    // A text the report must hold, where answering and acting must make
    // the analysis really run.
    std::string reportHolds;
};

// Chooses the sequence type in the type window, then Go!.
CommandWatchdog::Driver ChooseType(int seqType) {
    return [seqType](QWidget& w) {
        test::Click(w, QStringLiteral("Option1(%1)").arg(seqType));
        test::Click(w, "cmdDone");
    };
}

// The tree editor hands its tree back, with a calibration of 10 on the
// root's first clade when asked.
CommandWatchdog::Driver ExportTree(bool calibrate) {
    return [calibrate](QWidget& w) {
        auto& editor = static_cast<tree::frmUserTree&>(w);
        if (calibrate) editor.editor().SetCalibration(*editor.editor().MyRoot()->Children[0], 10);
        test::Control<QAction>(w, "FileExit")->trigger();
    };
}

// A window that takes its tree from the tree file: the file, then Run.
void TreeFromFile(CaseRun& run, const std::string& windowClass, const QString& option = "optUserTree",
                  bool calibrate = false) {
    run.dog.drive(windowClass, [option](QWidget& w) {
        test::Click(w, option);
        CommandWatchdog::PressDefault(w);
    });
    run.dog.drive("frmUserTree", ExportTree(calibrate));
}

// A window that wants `count` sequences moved to its right-hand list (and
// then whatever `more` does).
void PickSequences(CaseRun& run, const std::string& windowClass, int count, CommandWatchdog::Driver more = {}) {
    run.dog.drive(windowClass, [count, more](QWidget& w) {
        auto* list = test::Control<QListWidget>(w, "List1");
        for (int row = 0; row < count; ++row) list->item(row)->setSelected(true);
        test::Click(w, "cmdShiftRight");
        if (more) more(w);
        CommandWatchdog::PressDefault(w);
    });
}

// The woodmouse sequences cut in two halves, a file each: sets of the same
// names, as batch work takes them.
std::vector<std::string> TwoHalves(const test::TempFolder& folder) {
    std::vector<std::pair<std::string, std::string>> records;
    std::istringstream in(test::ReadWholeFile(FileOf(Kind::Nucleotide).file));
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('>')) records.push_back({line, ""});
        else records.back().second += line;
    }
    std::string first, second;
    for (const auto& [title, seq] : records) {
        first += title + "\n" + seq.substr(0, seq.size() / 2) + "\n";
        second += title + "\n" + seq.substr(seq.size() / 2) + "\n";
    }
    test::WriteWholeFile(folder / "first.fas", first);
    test::WriteWholeFile(folder / "second.fas", second);
    return {folder / "first.fas", folder / "second.fas"};
}

// Two sets of the same names in memory, as batch work leaves them.
void OpenTwoSets(CaseRun& run) {
    run.ui.answerFile("", TwoHalves(run.folder));
    run.window.runCommand("FileOpenBatch");
    run.dog.settle();
}

// The proteins split into two files, as two species' protein files.
std::vector<std::string> TwoProteinFiles(const test::TempFolder& folder) {
    const std::string all = test::ReadWholeFile(FileOf(Kind::Protein).file);
    const std::size_t half = all.find(">KC865620");
    test::WriteWholeFile(folder / "first.faa", all.substr(0, half));
    test::WriteWholeFile(folder / "second.faa", all.substr(half));
    return {folder / "first.faa", folder / "second.faa"};
}

std::string Example(const std::string& name) { return std::string(KORVI_SOURCE_DIR) + "/examples/" + name; }

Plan Of(Kind kind, std::function<void(CaseRun&)> prepare = {}, std::string reportHolds = {}) {
    return {kind, 60, std::move(prepare), std::move(reportHolds)};
}

const std::map<std::string, Plan>& Plans() {
    static const std::map<std::string, Plan> plans = [] {
        std::map<std::string, Plan> p;
        for (const char* name :
             {"AnaCodUsageRSCU", "AnaCodUsageCAI", "AnaCodUsageCAAI", "AnaCodNc", "AnaCodonUsageITE",
              "AnaCodUsageNucBysite", "AnaDiCodFreq", "AnaSiteSpecificCF", "CodGCStop", "AnaAllCodDiff",
              "AnaCodDiffSummary", "AnaCodDiffMat", "AnaCodDiff1Step", "AnaCodDiffsvCat", "AnaExp", "SeqCod",
              "SeqAA", "SeqCodPos1", "SeqCodPos2", "SeqCodPos3", "SeqCodPos12", "SeqCodView", "SeqCodView1", "AnaDijNij",
              "Graph2DGel", "SeqRandomCodSeq"})
            p[name] = Of(Kind::Coding);
        for (const char* name : {"AnaAAAI", "AnaAAFreq", "AnaMotifScan", "AnaSiteSpecAAFreq", "AnaProtIE",
                                 "AnaProtEnergeticCost", "AnaAAEntropy", "AnaAADiff", "AnaPMF",
                                 "PhylMLProtML", "GraphAAProp", "PhylMPAA"})
            p[name] = Of(Kind::Protein);
        // MUSCLE takes minutes over the woodmouse set; the tRNAs take a second.
        for (const char* name :
             {"AnaAnticodontRNA", "AnaRNAMFE", "AnaRNAMFEStruct", "GraphPlotRNA", "PhyPheneticsRNA", "AlnMUSCLE"})
            p[name] = Of(Kind::TRNA);
        // The Gibbs sampler takes fully resolved sequences only.
        p["BioinfoGibbs"] = Of(Kind::TRNA);
        for (const char* name : {"GenomeGeneInfo", "GenomeDist2Prev", "GenomeAc", "GenomeZ"}) p[name] = Of(Kind::Genome);
        // Protein-coding nucleotides put under the aligned proteins of the buffer.
        p["AlignCod2AA"] = Of(Kind::Protein, [](CaseRun& run) {
            run.ui.answerFile("Select", {FileOf(Kind::Coding).file});
            run.dog.drive("frmGetSeqType", ChooseType(FileOf(Kind::Coding).seqType));
        });
        p["PhylMolClockLS"] = Of(
            Kind::Nucleotide, [](CaseRun& run) { TreeFromFile(run, "frmClockLS"); }, "Re-evaluated rooted tree");
        p["PhylMolClockLRT"] = Of(
            Kind::Nucleotide, [](CaseRun& run) { TreeFromFile(run, "frmMLClockOptions"); },
            "Testing the null hypothesis that different lineages evolve at the same rate.");
        p["PhylDistDatingInternalNodeCalibration"] = Of(
            Kind::Nucleotide, [](CaseRun& run) { TreeFromFile(run, "frmDatingLS", "optUserTree", true); },
            "Calibration time for the common ancestor");
        p["PhylBestNucModel"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            run.ui.answerFile("tree", {Data("woodmouse_unrooted.nwk")});
            TreeFromFile(run, "frmMLBestModel");
        });
        p["AnaInvariant"] = Of(Kind::Nucleotide, [](CaseRun& run) { TreeFromFile(run, "frmInvar"); });
        p["FileSimulate"] = Of(Kind::Nucleotide, [](CaseRun& run) { TreeFromFile(run, "frmEvolver", "optTree0"); });
        // Two ingroup sequences, and the first of the others as the outgroup.
        p["PhylRATest"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            PickSequences(run, "frmRATest", 2, [](QWidget& w) { test::Control<QListWidget>(w, "List1")->item(0)->setSelected(true); });
        });
        p["SeqDelete"] = Of(Kind::Nucleotide, [](CaseRun& run) { PickSequences(run, "frmSaveSubset", 1); });
        for (const char* name : {"PhylViewTree", "FileTreeToNeXML"})
            p[name] = Of(Kind::Nucleotide, [](CaseRun& run) { run.ui.setDefaultOpen(run.data.tree); });
        p["PhylCVTree"] = Of(Kind::Protein, [](CaseRun& run) { run.ui.answerFile("", TwoProteinFiles(run.folder)); });
        // The N-glycosylation motif, which the neuraminidases carry.
        p["AnaMotifScan"] = Of(Kind::Protein, [](CaseRun& run) {
            run.dog.drive("frmMotif", [](QWidget& w) {
                test::Control<QLineEdit>(w, "txtMotif")->setText("N{P}[ST]{P}");
                CommandWatchdog::PressDefault(w);
            });
        });
        // PHYLIP's first program on the buffer.
        p["PhyRunExternal"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            run.dog.drive("frmExternal", [](QWidget& w) {
                for (const auto& [list, row] : {std::pair{"lstPackage", 1}, std::pair{"lstModule", 0}}) {
                    auto* items = test::Control<QListWidget>(w, list);
                    items->setCurrentRow(row);
                    emit items->itemClicked(items->item(row));
                }
                CommandWatchdog::PressDefault(w);
            });
        });
        for (const char* name : {"EditFind", "EditFindNext", "EditFindAll"})
            p[name] = Of(Kind::Nucleotide, [](CaseRun& run) { run.ui.answerInput("", "No306"); });
        p["FileOpenBatch"] = Of(Kind::Nucleotide, [](CaseRun& run) { run.ui.answerFile("", TwoHalves(run.folder)); });
        // The sets of the batch work, saved and read back.
        p["FileSaveMultSetBin"] = Of(Kind::Nucleotide, OpenTwoSets);
        p["FileReadMultSetBin"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            OpenTwoSets(run);
            run.window.runCommand("FileSaveMultSetBin");
            run.dog.settle();
            for (const auto& file : std::filesystem::directory_iterator(run.folder.path()))
                if (file.path().extension() != ".fas" && file.is_regular_file()) run.ui.answerFile("", {file.path()});
        });
        // The distances between the two woodmouse trees of one file.
        p["PhyRFDist"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            const std::string trees = run.folder / "two.nwk";
            test::WriteWholeFile(trees, test::ReadWholeFile(run.data.tree) + test::ReadWholeFile(Data("woodmouse_unrooted.nwk")));
            run.ui.answerFile("multiple trees", {trees});
            run.dog.drive("frmRobinsonFoulds", [](QWidget& w) {
                test::Click(w, "cmdTreeFile");
                CommandWatchdog::PressDefault(w);
            });
        });
        // Landmark configurations of faces, the project's own examples.
        p["FileOpen"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            run.ui.answerFile("Open", {Example("face01.txt"), Example("face02.txt"), Example("face03.txt")});
        });
        p["PhylDistTipDating"] = Of(
            Kind::Dated, [](CaseRun& run) { TreeFromFile(run, "frmTipDatingLS"); }, "Tip-Dating based on least-square");
        return p;
    }();
    return plans;
}

Plan PlanOf(const std::string& command) {
    const auto it = Plans().find(command);
    return it == Plans().end() ? Plan{} : it->second;
}

void CollectBound(const std::vector<MenuEntry>& entries, const CommandTable& table, std::vector<std::string>& out) {
    for (const MenuEntry& entry : entries) {
        if (!entry.items.empty()) CollectBound(entry.items, table, out);
        else if (!entry.isSeparator() && table.find(entry.name)) out.push_back(entry.name);
    }
}

// The menu items that have a command, in menu order.
std::vector<std::string> BoundMenuCommands() {
    CommandTable table;
    RegisterAllCommands(table);
    std::vector<std::string> names;
    CollectBound(MainMenuTable(), table, names);
    return names;
}

// Settings and caches stay in the case's folder.
class OwnSettings {
public:
    explicit OwnSettings(const test::TempFolder& folder) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            setenv(name, folder.path().c_str(), 1);
        }
        CloseIni();
    }
    ~OwnSettings() {
        CloseIni();
        for (const auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class EveryMenuCommand : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryMenuCommand, RunsThroughItsWindowOnRealData) {
    const std::string command = GetParam();
    const Plan plan = PlanOf(command);
    test::EnsureQApplication();
    test::TempFolder folder;
    OwnSettings settings(folder);
    test::OpenedUrls opened;  // web and help pages are noted, not shown
    WatchedHost ui;
    CommandWatchdog dog(plan.seconds);
    frmStart window;
    window.show();
    ui.setSaveFolder(folder.path());

    CaseRun run{ui, dog, window, folder, FileOf(plan.kind)};
    dog.drive("frmGetSeqType", ChooseType(run.data.seqType));
    ui.setDefaultOpen(run.data.file);
    if (!run.data.tree.empty())
        for (const char* title : {"tree", "Tree"}) ui.answerFile(title, {run.data.tree});
    // What a user who wants the analysis answers.
    ui.answerMessage("This function does not use information in indels", MsgResult::No);
    FileOpenSeqFile(window);
    ASSERT_GT(sequence::tSeq().lNumSeq, 0) << run.data.file << " was not loaded";
    ASSERT_TRUE(ui.problems.empty()) << ui.problems.front();
    if (!run.data.tree.empty()) QApplication::clipboard()->setText(QString::fromStdString(test::ReadWholeFile(run.data.tree)));
    if (plan.prepare) plan.prepare(run);

    const QString before = window.RichTextBox1()->toPlainText();
    window.runCommand(command);
    dog.settle();
    // What came of it, for the log of a failed case.
    std::string seen;
    for (const std::string& w : dog.windowsSeen) seen += w + "; ";
    std::string said;
    for (const MessageBoxRequest& m : ui.messages) said += "  \"" + m.text.substr(0, 160) + "\"\n";
    std::string dialogs;
    for (const std::string& title : ui.fileDialogs) dialogs += "\"" + title + "\" ";
    std::cout << "windows: " << seen << "\nfile dialogs: " << dialogs << "\ntrees: " << ui.treesShown
              << ", charts: " << ui.chartsShown << ", display "
              << (window.RichTextBox1()->toPlainText() == before ? "unchanged" : "changed") << "\nmessages:\n"
              << said;
    for (const std::string& problem : ui.problems) ADD_FAILURE() << problem;
    // Real data of the command's kind must align.
    for (const MessageBoxRequest& m : ui.messages)
        EXPECT_EQ(m.text.find("Alignment unsuccessful"), std::string::npos) << m.text;
    if (!plan.reportHolds.empty())
        EXPECT_TRUE(window.RichTextBox1()->toPlainText().contains(QString::fromStdString(plan.reportHolds)))
            << window.RichTextBox1()->toPlainText().left(600).toStdString();
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Menus, EveryMenuCommand, ::testing::ValuesIn(BoundMenuCommands()), CaseName);

}  // namespace
}  // namespace korvi::app

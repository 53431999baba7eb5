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
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/AllCommands.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "app/frmStartMenu.h"
#include "foundation/clsIni.h"
#include "sequence/SeqBuffer.h"
#include "seqio/databases/NetworkSettings.h"
#include "support/LoopbackServers.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/FtpWindow.h"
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

// A server or other helper that must outlive the case's command: it lives
// until the case's process ends.
template <class T, class... Args>
T& KeptForTheCase(Args&&... args) {
    static std::vector<std::shared_ptr<void>> kept;
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    kept.push_back(object);
    return *object;
}

// Works the windows of a class with `driver`, whose checks must run: the
// case fails when no such window came up.
void DriveSurely(CaseRun& run, const std::string& windowClass, CommandWatchdog::Driver driver) {
    auto awaited = std::make_shared<QTimer*>(test::TestTimer(windowClass.c_str()));
    run.dog.drive(windowClass, [awaited, driver](QWidget& w) {
        if (*awaited) test::RetireTimer(std::exchange(*awaited, nullptr));
        driver(w);
    });
}

// The buffer holds `file`, read as a user reads it, in place of the kind's data.
void OpenInstead(CaseRun& run, const std::string& file, int seqType) {
    run.ui.setDefaultOpen(file);
    run.dog.drive("frmGetSeqType", ChooseType(seqType));
    FileOpenSeqFile(run.window);
    run.dog.settle();
}

// A folder of this case served by the loopback FTP server, which the FTP
// window proposes.
const std::string& ServedByFtp() {
    const std::string& served = KeptForTheCase<test::TempFolder>().path();
    seqio::networkSettings().ftpServer = KeptForTheCase<test::LoopbackFTP>(served).server();
    seqio::networkSettings().timeoutSeconds = 10;
    return served;
}

// The cells of a grid's row after its heading, blanks trimmed, a blank between.
std::string RowText(const QTableWidget& grid, int row) {
    QStringList cells;
    for (int column = 1; column < grid.columnCount(); ++column)
        if (const QTableWidgetItem* item = grid.item(row, column)) cells << item->text().trimmed();
    return cells.join(' ').toStdString();
}

// What the clipboard gets is pasted into the display, as a user would to look at it.
void PasteEachCopy(CaseRun& run) {
    QTextEdit* display = run.window.RichTextBox1();
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, display, [display] {
        const QString copied = QApplication::clipboard()->text();
        if (!copied.isEmpty()) display->setPlainText(copied);
    });
}

// The commands whose analysis needs data of its own kind: the files of
// tests/data/menus (its README says how each was made), a loopback stand-in
// of the retrieval service and a loopback FTP server.
void AddPlansOfOwnData(std::map<std::string, Plan>& p) {
    // The retrieval service's canned GenBank record, asked for by accession.
    p["FileGB"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        const auto& service = KeptForTheCase<test::LoopbackEUtilities>(run.folder / "requests.log");
        seqio::networkSettings().eutilsBaseURL = service.base() + "/entrez/eutils/";
        run.dog.drive("frmEntrez", [](QWidget& w) {
            test::Control<QPlainTextEdit>(w, "txtTerm")->setPlainText("AB000001");
            test::Click(w, "cmdRetrieve");
        });
    }, "AB000001 ACGTACGTACGT");
    p["FileOpenUNIX"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        const std::string& served = ServedByFtp();
        std::filesystem::copy_file(FileOf(Kind::TRNA).file, served + "/trna.fas");
        run.dog.drive("frmFTP", [](QWidget& w) {
            test::Click(w, "cmdLogin");
            test::ChooseFtpFileType(w, 0);  // FASTA
            test::ClickFtpItem(w, "trna.fas");
            test::Click(w, "cmdOpen");
        });
    }, "tRNAVal_250370 GGATGCGTAGCTCAGCGG");
    // The buffer uploaded as FASTA; the server's copy is checked.
    p["FileSaveUNIX"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        const std::string served = ServedByFtp();
        DriveSurely(run, "frmFTP", [served](QWidget& w) {
            test::Click(w, "cmdLogin");
            test::ChooseFtpFileType(w, 1);  // FASTA
            test::Control<QLineEdit>(w, "txtFileName")->setText("woodmouse_up.fas");
            test::Click(w, "cmdSave");
            const std::string uploaded = test::ReadWholeFile(served + "/woodmouse_up.fas");
            EXPECT_NE(uploaded.find("\n>No304 965 bases\nATTCGAAAAACACACCCACTACTAAAAATTATCAACCACT"), std::string::npos) << uploaded.substr(0, 300);
        });
    });
    p["FileOpenMultSet"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.ui.answerFile("Open", {Data("woodmouse_3sets.fas")});
        run.ui.answerInput("Number of sequences per set", "15");
    }, "3 best trees from 3 data sets.");
    // Independent contrasts of log body mass and log home range: the slope
    // of the second on the first through the origin, ape's pic() 1.261576.
    p["PhylMLContrast"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.ui.answerFile("Open data file", {Data("mammal_traits.phy")});
        run.ui.answerFile("Open tree file", {Data("mammal.nwk")});
        run.dog.drive("frmCompBiol", [](QWidget& w) {
            test::Click(w, "optPhylip");
            test::Click(w, "chkOutStats");
            test::Click(w, "cmdBrowseDataFile");
            test::Click(w, "cmdBrowseTreeFile");
            CommandWatchdog::PressDefault(w);
        });
    }, "V1   0.0000  1.2616");
    // The one-parameter fit: phangorn's rate on the same tree with the data's
    // 0/1 frequencies is 0.148091.
    p["PhylMLBinary"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        OpenInstead(run, Data("woodmouse_binary.fas"), 3);
        run.ui.answerFile("Open tree file", {Data("woodmouse_binary.nwk")});
    }, "Fitting the one-parameter model:\nAlpha = 0.1480");
    // The tryptic peptides of one neuraminidase, which must come first.
    p["AnaPMF"] = Of(Kind::Protein, [](CaseRun& run) {
        run.ui.answerFile("Open file", {Data("na_peptide_masses.txt")});
        run.dog.drive("frmPMF", [](QWidget& w) {
            test::Click(w, "cmdBrowse");
            CommandWatchdog::PressDefault(w);
        });
    }, "1. KC892583  hits: 32");
    // The Vienna RNA package evaluates the fourth structure to -8.10.
    p["AnaRNAMFEStruct"] = Of(Kind::TRNA, [](CaseRun& run) {
        run.ui.answerFile("seq/structure", {Data("rna_structures.fstr")});
    }, "given4                             -8.1000");
    // The trained state M (a gene on the other strand): its transitions to
    // M, N and P, then its emissions of A, C, G and T, as counted in the
    // training data.
    p["BioinfoHMMTrain"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.ui.answerFile("Open training data", {Data("ct_hmm_training.fas")});
        DriveSurely(run, "frmTrainHMM", [](QWidget& w) {
            test::Click(w, "cmdTrain");
            EXPECT_EQ(RowText(*test::Control<QTableWidget>(w, "MSFlexGrid1"), 1),
                      "0.998982913 0.001017087 0.000000000 0.292717657 0.185313263 0.238608625 0.283360456");
        });
    });
    p["ToolAlignCol"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.dog.drive("frmAlignArray", [](QWidget& w) {
            test::Control<QLineEdit>(w, "txtFile1")->setText(QString::fromStdString(Data("na_lengths.txt")));
            test::Control<QLineEdit>(w, "txtFile2")->setText(QString::fromStdString(Data("na_gc.txt")));
            CommandWatchdog::PressDefault(w);
        });
    }, "KC892583\t1407\t469\tKC892583\t0.4279\t0.4158");
    // The gene files whose product is an amidotransferase are copied.
    p["ToolFileUtil"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        DriveSurely(run, "frmFileUtil", [&folder = run.folder](QWidget& w) {
            const std::string copied = folder / "copied";
            std::filesystem::create_directory(copied);
            test::Control<QLineEdit>(w, "txtSource")->setText(QString::fromStdString(Data("genbank_genes")));
            test::Control<QLineEdit>(w, "txtDestinationDir")->setText(QString::fromStdString(copied));
            test::Control<QPlainTextEdit>(w, "txtSpec")->setPlainText("Amidotransferase");
            test::Click(w, "cmdRun");
            std::vector<std::string> names;
            for (const auto& file : std::filesystem::directory_iterator(copied)) names.push_back(file.path().filename());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"CT03.gbk", "CT05.gbk"}));
        });
    });
    // The motif starts at site 15 (0-based 14) of all but No1114S.
    p["AlignExact"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.dog.drive("frmExactMatch", [](QWidget& w) {
            test::Control<QLineEdit>(w, "txtMotif")->setText("CCCACTACTAAAA");
            CommandWatchdog::PressDefault(w);
        });
    }, "No0906S     965        14 CACCCACUACUAAAAAU");
    // Seven woodmouse sequences against the other eight; ape's F84 distance
    // of the pair, without the sites that hold n, is 0.009986.
    p["AnaTwoSets"] = Of(
        Kind::Nucleotide, [](CaseRun& run) { PickSequences(run, "frmNucDiff", 7); },
        "No304 vs. No1103S                                     910 0.00999 8.02885");
    // Only the tRNAs longer than 74 bases are kept: the proline tRNA is
    // followed by the tyrosine one, three places below it before.
    p["SeqManipulate"] = Of(Kind::TRNA, [](CaseRun& run) {
        run.dog.drive("frmSeqManipulate", [](QWidget& w) {
            test::Control<QLineEdit>(w, "txtSeqLenThreshold")->setText("74");
            CommandWatchdog::PressDefault(w);
        });
    }, "ACTCCGA        \ntRNATyr_158744 GGGGG");
    // The mammal table shown and highlighted; the copy is pasted back.
    p["EditCopy2Excel"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.window.RichTextBox1()->setPlainText(QString::fromStdString(test::ReadWholeFile(Data("mammal_traits.phy"))));
        run.window.RichTextBox1()->selectAll();
        PasteEachCopy(run);
    }, "U._maritimus\t5.579730\t4.750136");
    // The saved NeXML file is shown in the display.
    p["FileSaveNonSeq"] = Of(
        Kind::Nucleotide, [](CaseRun& run) { run.ui.answerFile("Open", {Data("mammal_traits.phy")}); },
        "<row otu=\"t1\" id=\"r1\">\n        <seq>      5.579730   4.750136");
    // Start codons of the Chlamydia genes against ATG triplets inside them:
    // 194 of the first group's bases are A, 464 of the second's.
    p["AnaPWM2"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        OpenInstead(run, Data("ct_start_sites.fas"), 0);
        run.ui.answerFile("Open FASTA file", {Data("ct_inner_atg_sites.fas")});
    }, "A             194         464");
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
        AddPlansOfOwnData(p);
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

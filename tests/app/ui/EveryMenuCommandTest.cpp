// Every command of the main window's menus, the hidden analysis menus among
// them, run through its own window on real data of its kind, as a user who
// presses the default button of every window and box that comes up. CTest
// runs each case in a process of its own. A case fails on a crash, a hang,
// an error box or a command that says it is not available, on any message
// box its plan does not name, and when it leaves no outcome: each plan names
// what the command leaves (a report in the display, a chart, a tree, a window,
// a saved file, ...) or the refusal it ends in. Where a box asks whether to
// give up, or a window needs a tree rooted first, the case answers and acts
// so that the analysis really runs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>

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
#include "sequence/SeqBuffer.h"
#include "seqio/databases/NetworkSettings.h"
#include "support/LoopbackServers.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/FtpWindow.h"
#include "support/ui/MenuRun.h"
#include "support/ui/OpenedUrls.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using test::CaseRun;
using test::CommandWatchdog;
using test::FileOf;
using test::Kind;
using test::KindFile;
using test::kIndels;
using test::MenuData;
using test::PickSequences;
using test::TreeFromFile;
using test::WatchedHost;

// What the run left, for a plan's outcome to check.
struct CaseEnd {
    const frmStart& window;
    QString before;                       // the display before the command
    std::vector<std::string> windows;     // the class names of the windows the command brought up
    int trees = 0;                        // trees and charts the command showed
    int charts = 0;
    std::vector<std::string> savedFiles;  // files the command wrote in the case's folder, not empty
    std::vector<QUrl> urls;               // pages handed to the desktop
    std::vector<std::string> said;        // the texts of the boxes the command showed
    QString display() const { return window.RichTextBox1()->toPlainText(); }
};

// One thing a command must leave: `holds` says whether it did.
struct Outcome {
    std::string what;
    std::function<bool(const CaseEnd&)> holds;
};

// A report in the display: new text, holding `text` where one is given.
Outcome Report(std::string text = {}) {
    return {"a report in the display" + (text.empty() ? "" : " holding \"" + text + "\""),
            [text](const CaseEnd& end) {
                const QString now = end.display();
                return !now.trimmed().isEmpty() && now != end.before && now.contains(QString::fromStdString(text));
            }};
}

Outcome Chart() {
    return {"a chart", [](const CaseEnd& end) {
                return end.charts > 0 ||
                       std::ranges::any_of(end.windows, [](const std::string& w) { return w.ends_with("frmGraphics"); });
            }};
}

Outcome Tree() { return {"a tree", [](const CaseEnd& end) { return end.trees > 0; }}; }

// A window of the class whose name ends in `name` came up.
Outcome Window(std::string name) {
    return {"the window " + name, [name](const CaseEnd& end) {
                return std::ranges::any_of(end.windows, [&](const std::string& w) { return w.ends_with(name); });
            }};
}

// A file whose name ends in `ending` was written.
Outcome Saved(std::string ending = {}) {
    return {"a saved file" + (ending.empty() ? "" : " *" + ending), [ending](const CaseEnd& end) {
                return std::ranges::any_of(end.savedFiles, [&](const std::string& f) { return f.ends_with(ending); });
            }};
}

// Anything else a command leaves: the buffer, the clipboard, a page shown.
Outcome Leaves(std::string what, std::function<bool(const CaseEnd&)> holds) { return {std::move(what), std::move(holds)}; }

// What a menu item with no action leaves: nothing at all.
Outcome Nothing() {
    return {"nothing (the item has no action)",
            [](const CaseEnd& end) {
                return end.windows.empty() && end.said.empty() && end.display() == end.before && end.savedFiles.empty();
            }};
}

// A page of the program's own data shown: a file there, with text in it.
Outcome Page(std::string ending) {
    return {"the page *" + ending + " shown", [ending](const CaseEnd& end) {
                return std::ranges::any_of(end.urls, [&](const QUrl& url) {
                    const std::string file = url.toLocalFile().toStdString();
                    return file.ends_with(ending) && std::filesystem::exists(file) && std::filesystem::file_size(file) > 0;
                });
            }};
}

const sequence::SeqBuffer& Buffer() { return sequence::tSeq(); }

QTextEdit& Display(const CaseEnd& end) { return *end.window.RichTextBox1(); }

struct Plan {
    Kind kind = Kind::Nucleotide;
    // Rules and drivers beyond pressing the default buttons.
    std::function<void(CaseRun&)> prepare;
    // A text the report must hold, where answering and acting must make
    // the analysis really run.
    std::string reportHolds;
    // What the command must leave, beyond reportHolds. With neither, a new
    // report in the display.
    std::vector<Outcome> outcomes;
    // Parts of the texts of the message boxes a normal run shows (questions
    // answered by their default or a rule, notes); any other box fails the case.
    std::vector<std::string> boxes;
    // Part of the text of the box a run on this data ends in, where it
    // refuses: that box must come, and no outcome is asked for.
    std::string refusal;

    Plan& leaves(Outcome outcome) {
        outcomes.push_back(std::move(outcome));
        return *this;
    }
    Plan& shows(std::initializer_list<std::string> texts) {
        boxes.insert(boxes.end(), texts);
        return *this;
    }
    Plan& refuses(std::string text) {
        refusal = std::move(text);
        return *this;
    }
    // A box holding `text` is the command's result.
    Plan& tells(const std::string& text) {
        boxes.push_back(text);
        return leaves({"the box \"" + text + "\"", [text](const CaseEnd& end) {
                           return std::ranges::any_of(end.said, [&](const std::string& t) { return t.find(text) != std::string::npos; });
                       }});
    }
};

// Boxes that several commands show.
const std::string kBatch = "This function read in multple sequence files";
const std::string kSetsSaved = "KORVI saved 2 sets of data into file";
const std::string kOutputSaved = "The output has been save to file";
const std::string kSitewise = "You have chosen sitewise deletion";
const std::string kGenBankIndex = "has been written to save the structure of the GenBank file";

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

// Runs another command first, as a user would have.
std::function<void(CaseRun&)> After(std::string command) {
    return [command](CaseRun& run) {
        run.window.runCommand(command);
        run.dog.settle();
    };
}

// The whole display selected and the clipboard emptied, for the copy commands.
void SelectDisplay(CaseRun& run) {
    QApplication::clipboard()->clear();
    run.window.RichTextBox1()->selectAll();
}

QString Clipboard() { return QApplication::clipboard()->text(); }

std::string Example(const std::string& name) { return std::string(KORVI_SOURCE_DIR) + "/examples/" + name; }

Plan Of(Kind kind, std::function<void(CaseRun&)> prepare = {}, std::string reportHolds = {}) {
    Plan plan;
    plan.kind = kind;
    plan.prepare = std::move(prepare);
    plan.reportHolds = std::move(reportHolds);
    return plan;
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
    run.dog.drive("frmGetSeqType", test::ChooseType(seqType));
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
        run.ui.answerFile("Open", {MenuData("woodmouse_3sets.fas")});
        run.ui.answerInput("Number of sequences per set", "15");
    }, "3 best trees from 3 data sets.");
    // Independent contrasts of log body mass and log home range: the slope
    // of the second on the first through the origin, ape's pic() 1.261576.
    p["PhylMLContrast"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.ui.answerFile("Open data file", {MenuData("mammal_traits.phy")});
        run.ui.answerFile("Open tree file", {MenuData("mammal.nwk")});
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
        OpenInstead(run, MenuData("woodmouse_binary.fas"), 3);
        run.ui.answerFile("Open tree file", {MenuData("woodmouse_binary.nwk")});
    }, "Fitting the one-parameter model:\nAlpha = 0.1480");
    // The tryptic peptides of one neuraminidase, which must come first.
    p["AnaPMF"] = Of(Kind::Protein, [](CaseRun& run) {
        run.ui.answerFile("Open file", {MenuData("na_peptide_masses.txt")});
        run.dog.drive("frmPMF", [](QWidget& w) {
            test::Click(w, "cmdBrowse");
            CommandWatchdog::PressDefault(w);
        });
    }, "1. KC892583  hits: 32");
    // The Vienna RNA package evaluates the fourth structure to -8.10.
    p["AnaRNAMFEStruct"] = Of(Kind::TRNA, [](CaseRun& run) {
        run.ui.answerFile("seq/structure", {MenuData("rna_structures.fstr")});
    }, "given4                             -8.1000");
    // The trained state M (a gene on the other strand): its transitions to
    // M, N and P, then its emissions of A, C, G and T, as counted in the
    // training data (every position, the last one, in state M, included).
    p["BioinfoHMMTrain"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.ui.answerFile("Open training data", {MenuData("ct_hmm_training.fas")});
        DriveSurely(run, "frmTrainHMM", [](QWidget& w) {
            test::Click(w, "cmdTrain");
            EXPECT_EQ(RowText(*test::Control<QTableWidget>(w, "MSFlexGrid1"), 1),
                      "0.998982913 0.001017087 0.000000000 0.292658125 0.185478951 0.238560098 0.283302827");
        });
    });
    p["ToolAlignCol"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        run.dog.drive("frmAlignArray", [](QWidget& w) {
            test::Control<QLineEdit>(w, "txtFile1")->setText(QString::fromStdString(MenuData("na_lengths.txt")));
            test::Control<QLineEdit>(w, "txtFile2")->setText(QString::fromStdString(MenuData("na_gc.txt")));
            CommandWatchdog::PressDefault(w);
        });
    }, "KC892583\t1407\t469\tKC892583\t0.4279\t0.4158");
    // The gene files whose product is an amidotransferase are copied.
    p["ToolFileUtil"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        DriveSurely(run, "frmFileUtil", [&folder = run.folder](QWidget& w) {
            const std::string copied = folder / "copied";
            std::filesystem::create_directory(copied);
            test::Control<QLineEdit>(w, "txtSource")->setText(QString::fromStdString(MenuData("genbank_genes")));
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
        run.window.RichTextBox1()->setPlainText(QString::fromStdString(test::ReadWholeFile(MenuData("mammal_traits.phy"))));
        run.window.RichTextBox1()->selectAll();
        PasteEachCopy(run);
    }, "U._maritimus\t5.579730\t4.750136");
    // The saved NeXML file is shown in the display.
    p["FileSaveNonSeq"] = Of(
        Kind::Nucleotide, [](CaseRun& run) { run.ui.answerFile("Open", {MenuData("mammal_traits.phy")}); },
        "<row otu=\"t1\" id=\"r1\">\n        <seq>      5.579730   4.750136");
    // Start codons of the Chlamydia genes against ATG triplets inside them:
    // 194 of the first group's bases are A, 464 of the second's.
    p["AnaPWM2"] = Of(Kind::Nucleotide, [](CaseRun& run) {
        OpenInstead(run, MenuData("ct_start_sites.fas"), 0);
        run.ui.answerFile("Open FASTA file", {MenuData("ct_inner_atg_sites.fas")});
    }, "A             194         464");

    // The boxes of these runs, and the results that are no report.
    const std::string replace = "Replace sequences in the buffer?";
    p["FileGB"].shows({replace, kGenBankIndex});
    p["FileOpenUNIX"].shows({replace});
    p["FileSaveUNIX"].tells("File has been saved to ~/woodmouse_up.fas");
    p["FileOpenMultSet"].shows({"This function read in multple sets of sequence data"});
    p["FileSaveNonSeq"].shows({"Data has been saved to file"});
    p["SeqManipulate"].shows({"You can restore the original sequence"});
    p["AnaTwoSets"].shows({kSitewise});
    p["PhylMLBinary"].shows({"This function evaluates phylogenetic trees by maximum likelihood method with binary data"});
    p["AnaPWM2"].shows({"This function is for two groups of sequences of equal length",
                        "Do you wish to use the resulting positive weight matrix"});
    p["BioinfoHMMTrain"].leaves(Window("frmTrainHMM"));
    p["ToolFileUtil"].tells("2 files has been copied to");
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
            run.dog.drive("frmGetSeqType", test::ChooseType(FileOf(Kind::Coding).seqType));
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
            run.ui.answerFile("tree", {MenuData("woodmouse_unrooted.nwk")});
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
            test::WriteWholeFile(trees, test::ReadWholeFile(run.data.tree) + test::ReadWholeFile(MenuData("woodmouse_unrooted.nwk")));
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

        // What each command leaves, and the boxes a normal run shows.
        // Files and other data.
        p["FileOpen"].shows({"The required data format should be similar"}).leaves(Window("frmFaceTool")).leaves(Tree());
        p["FileOpenBatch"].shows({kBatch}).leaves(Tree());
        p["FileReadMultSetBin"].shows({kBatch, kSetsSaved}).leaves(Tree());
        p["FileSaveMultSetBin"].shows({kBatch}).tells(kSetsSaved).leaves(Saved(".MultSet"));
        // The sequence file is no allele-frequency file.
        p["FileOpenOther"].refuses("An allele-frequency file begins");
        p["FileLoadTextFile"].shows({"Text in the current display will be replaced"});
        p["FileConvert"].tells("Converted sequences saved in file").leaves(Saved(".FAS"));
        p["FileSubset"].tells("15 converted sequences saved in file").leaves(Saved(".FAS"));
        p["FileSaveBuffer"].tells("Buffer has been saved to").leaves(Saved(".txt"));
        p["FileTreeToNeXML"].tells("Tree(s) saved to file").leaves(Saved(".xml"));
        p["FileAppend"].shows({"This is for appending the sequences in a file"});
        p["FilePrintPreview"].leaves(Window("frmDocPreview"));
        // The print goes to a PDF file in the case's folder (as the dialog's
        // own OK would set the printer up from its fields again, it ends
        // accepted with the printer as set here).
        p["FilePrint"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            run.dog.drive("QPrintDialog", [path = run.folder / "printed.pdf"](QWidget& w) {
                auto& dialog = static_cast<QPrintDialog&>(w);
                dialog.printer()->setOutputFileName(QString::fromStdString(path));
                dialog.done(QDialog::Accepted);
            });
        });
        p["FilePrint"].leaves(Saved("printed.pdf"));
        p["FileExit"].leaves(Leaves("the main window closed", [](const CaseEnd& end) { return !end.window.isVisible(); }));
        // Editing the display.
        p["SeqEdit"].leaves(Window("frmSeqEdit"));
        p["EditUndo"] = Of(Kind::Nucleotide, [](CaseRun& run) { run.window.RichTextBox1()->textCursor().insertText("typed "); });
        p["EditUndo"].leaves(Leaves("the typing undone", [](const CaseEnd& end) {
            return !end.display().contains("typed ") && end.display().contains("No305");
        }));
        p["EditCut"] = Of(Kind::Nucleotide, SelectDisplay);
        p["EditCut"].leaves(Leaves("the display cut to the clipboard", [](const CaseEnd& end) {
            return end.display().isEmpty() && Clipboard().contains("No305");
        }));
        p["EditCopy"] = Of(Kind::Nucleotide, SelectDisplay);
        p["EditCopy"].leaves(Leaves("the display copied to the clipboard", [](const CaseEnd& end) {
            return end.display() == end.before && Clipboard().contains("No305");
        }));
        // A small table in the display: the two rightmost columns go to the
        // clipboard as columns, what stands before them as one.
        p["EditCopy2ExcelRightN"] = Of(Kind::Nucleotide, [](CaseRun& run) {
            run.window.RichTextBox1()->setPlainText("name  sites  mean\nNo305  965  0.25\n");
            SelectDisplay(run);
            run.ui.answerInput("How many rightmost columns", "2");
        });
        p["EditCopy2ExcelRightN"].leaves(Leaves("the two rightmost columns on the clipboard", [](const CaseEnd&) {
            return Clipboard().contains("name sites\tmean") && Clipboard().contains("No305 965\t0.25");
        }));
        p["EditSelectAll"].leaves(Leaves("the whole display selected", [](const CaseEnd& end) {
            const QTextCursor cursor = Display(end).textCursor();
            return cursor.selectionStart() == 0 && cursor.selectionEnd() == Display(end).document()->characterCount() - 1;
        }));
        for (const char* name : {"EditFind", "EditFindNext"})
            p[name].leaves(Leaves("No306 selected", [](const CaseEnd& end) {
                return Display(end).textCursor().selectedText() == "No306";
            }));
        p["EditFindAll"].tells("1 occurrences of No306 found.");
        p["EditChangeFont"].leaves(Window("QFontDialog"));
        p["EditChangeColor"].leaves(Window("QColorDialog"));
        // Alignment, on the unaligned tRNAs.
        for (const char* name : {"AlignClustal", "AlnMAFFT"}) p[name] = Of(Kind::TRNA);
        for (const char* name : {"AlignClustal", "AlnMAFFT", "AlnMUSCLE"})
            p[name].leaves(Leaves("the sequences aligned", [](const CaseEnd&) { return Buffer().bAligned; }));
        p["AlignClustal"].shows({"Do you wish to view the tree used for multiple alignment?"}).leaves(Tree());
        p["AlignCod2AA"].shows({"You are going to read in protein-coding nucleotide sequences"});
        // The buffer's sequences.
        p["SeqCod"] = Of(Kind::Coding, After("SeqAA"));
        p["SeqRes"] = Of(Kind::Coding, After("SeqAA"));
        for (const char* name : {"SeqCod", "SeqRes"})
            p[name].leaves(Leaves("the codons back in the buffer", [](const CaseEnd&) {
                return Buffer().sSeqType != "AA" && Buffer().lSeqLen == 1407;
            }));
        p["SeqViewPlain"] = Of(Kind::Nucleotide, [](CaseRun& run) { run.window.RichTextBox1()->clear(); });
        p["SeqChType"].leaves(Window("frmGetSeqType"));
        p["SeqMotif"].shows({"This function assumes that you have a genomic sequence already read in"});
        p["SeqGetComp"].shows({"It's done. You should now realign the sequences"});
        // Analyses.
        p["AnaNucFreq"].tells("File has been written as").leaves(Saved(".Out"));
        p["AnaSiteSpecNucFreq"].shows({"Graphic output?"}).leaves(Chart());
        p["AnaCpG"].shows({"Include complementary strand?"});
        p["AnaNucDiffDetailed"].shows({kSitewise, "Computation completed!"}).leaves(Chart());
        p["AnaAnticodontRNA"].shows({"Are you sure that the sequences in KORVI's buffer are tRNA sequences?"});
        p["AnaCodUsageRSCU"].tells(kOutputSaved).leaves(Saved(".Out"));
        p["AnaCodUsageNucBysite"].shows({"Your sequences are aligned. KORVI will delete sites with ambiguous codons"}).tells(kOutputSaved);
        // The reference tables are shipped data: a build that cannot find
        // them ends with no report.
        p["AnaCodUsageCAI"].reportHolds = "Reference species: Acinetobacter calcoaceticus";
        p["AnaCodUsageCAAI"].reportHolds = "CY148382      1407  -0.00940    0.79656";
        p["AnaAAAI"].reportHolds = "Reference species: Acinetobacter calcoaceticus";
        p["AnaCodonUsageITE"].reportHolds = "Reference set from: Escherichia coli";
        for (const char* name : {"AnaCodUsageCAI", "AnaCodUsageCAAI", "AnaAAAI", "AnaCodonUsageITE"})
            p[name].shows({"Do you wish to save the output to a file"}).tells(kOutputSaved).leaves(Saved(".Out"));
        p["AnaAllCodDiff"].tells("Results have been saved to file").leaves(Saved(".Out"));
        p["AnaCodDiff1Step"].shows({"Do you wish to plot the proportions of single-step"}).leaves(Chart());
        p["AnaCodDiffsvCat"].shows({"KORVI will decide where the first codon begins", "Plot Ka versus Ks?"}).leaves(Chart());
        p["AnaExp"].tells("Output has been saved to file").leaves(Saved(".Out")).leaves(Chart());
        p["AnaAAFreq"].shows({"Do you wish to see a plot of amino acid frequencies"}).leaves(Chart());
        p["AnaAADiff"].tells("File has been written as").leaves(Saved(".Out")).leaves(Chart());
        p["AnaAlpha"].shows({"Do you wish to see a graphic output?"}).leaves(Chart());
        p["AnaProtEnergeticCost"].shows({"Is your amino acid sequences from bacterial species?"});
        p["BioinfoGibbs"].shows({"The Gibbs sampler in KORVI assumes fully resolved"});
        p["BioinfoPerceptron"].leaves(Window("frmPerceptron"));
        for (const char* name : {"GenomeAc", "GenomeZ", "GenomeDist2Prev", "GenomeGeneInfo"}) p[name].shows({kGenBankIndex});
        for (const char* name : {"GenomeAc", "GenomeZ", "GenomeDist2Prev"}) p[name].leaves(Chart());
        p["GenomeDist2Prev"].shows({"For conserving memory, sequences in KORVI's buffer will be cleared"});
        // Trees.
        p["PhyPairwise"].shows({"Your sequences are aligned. This function is for unaligned sequences",
                                "KORVI will perform all pairwise alignment"});
        // The pairwise alignments score with the shipped substitution matrices.
        p["PhyPairwise"].reportHolds = "Phylogenetic tree from 15 unaligned sequences";
        for (const char* name : {"PhyPairwise", "PhylDistAligned", "PhyPheneticsRNA", "PhylFastDNAML", "PhylDNAMLPlus",
                                 "PhylMLProtML", "PhyRFDist", "PhylCVTree", "PhyDistPalin"})
            p[name].leaves(Tree());
        p["PhyDistPalin"].shows({"This function builds trees on the basis of palindrome-sharing"});
        p["PhylCVTree"].shows({"each species is associated with an .faa file"});
        for (const char* name : {"PhylDNAMLPlus", "PhylBestNucModel", "PhylMolClockLRT"}) p[name].shows({kIndels});
        p["PhylMPNuc"].shows({"most parsimonious trees found", "Do you wish to generate a consensus tree",
                              "There are multiple trees"})
            .leaves(Tree())
            .leaves(Saved());
        for (const char* name : {"PhylViewTree", "PhylPasteTree"}) p[name].leaves(Tree());
        for (const char* name : {"PhylUserTree", "PhylWinClade"}) p[name].leaves(Window("frmUserTree"));
        p["PhyRunExternal"].shows({"If you wish to display graphically a tree in text format", "Do you wish to save the output?"})
            .leaves(Tree())
            .leaves(Saved());
        // Graphics.
        for (const char* name : {"GraphAAProp", "GraphDinucProp", "GraphTetraNucProp", "GraphSiteVar"}) p[name].leaves(Chart());
        // The secondary-structure plot is a plain widget.
        p["GraphPlotRNA"].leaves(Window("QWidget"));
        // Tools and help.
        p["Calc"].leaves(Window("Calculator"));
        p["ToolOption"].leaves(Window("frmOption"));
        p["HelpAbout"].leaves(Window("frmAbout"));
        p["HelpAck"].leaves(Window("frmThank"));
        // The help and home pages are shipped data.
        p["HelpGeneral"].leaves(Page("help/index.html"));
        p["InetKQ"].shows({"Are you sure that your computer is networked?"}).leaves(Page("help/README.md"));
        for (const char* name : {"FileTest", "PhyDistFace", "PhylMPAA", "ToolDBUtil", "GraphPlot"}) p[name].leaves(Nothing());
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

bool Named(const Plan& plan, const std::string& text) {
    if (!plan.refusal.empty() && text.find(plan.refusal) != std::string::npos) return true;
    return std::ranges::any_of(plan.boxes, [&](const std::string& part) { return text.find(part) != std::string::npos; });
}

// What came of a run, for the log of a failed case.
void Log(const WatchedHost& ui, const CaseEnd& end) {
    std::string seen;
    for (const std::string& w : end.windows) seen += w + "; ";
    std::string said;
    for (const MessageBoxRequest& m : ui.messages) said += "  \"" + m.text.substr(0, 160) + "\"\n";
    std::string dialogs;
    for (const std::string& title : ui.fileDialogs) dialogs += "\"" + title + "\" ";
    std::string saved;
    for (const std::string& file : end.savedFiles) saved += std::filesystem::path(file).filename().string() + " ";
    std::cout << "windows: " << seen << "\nfile dialogs: " << dialogs << "\nsaved: " << saved << "\ntrees: " << end.trees
              << ", charts: " << end.charts << ", pages: " << end.urls.size() << "\nmessages:\n"
              << said << "display:\n"
              << end.display().left(1500).toStdString() << "\n";
}

class EveryMenuCommand : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryMenuCommand, RunsThroughItsWindowOnRealData) {
    const std::string command = GetParam();
    const Plan plan = PlanOf(command);
    test::EnsureQApplication();
    test::TempFolder folder;
    test::OwnSettings settings(folder);
    test::OpenedUrls opened;  // web and help pages are noted, not shown
    WatchedHost ui;
    CommandWatchdog dog;
    frmStart window;
    window.show();
    ui.setSaveFolder(folder.path());

    CaseRun run{ui, dog, window, folder, FileOf(plan.kind)};
    test::OpenCaseData(run);
    if (HasFatalFailure()) return;
    if (plan.prepare) plan.prepare(run);

    CaseEnd end{window, window.RichTextBox1()->toPlainText(), {}, 0, 0, {}, {}, {}};
    const test::FolderState filesBefore = test::FilesIn(folder.path());
    const std::size_t windowsBefore = dog.windowsSeen.size();
    const int treesBefore = ui.treesShown;
    const int chartsBefore = ui.chartsShown;
    const std::size_t urlsBefore = opened.urls.size();
    const std::size_t messagesBefore = ui.messages.size();
    window.runCommand(command);
    dog.settle();
    end.windows.assign(dog.windowsSeen.begin() + static_cast<long>(windowsBefore), dog.windowsSeen.end());
    end.trees = ui.treesShown - treesBefore;
    end.charts = ui.chartsShown - chartsBefore;
    end.savedFiles = test::WrittenSince(filesBefore, folder.path());
    end.urls.assign(opened.urls.begin() + static_cast<long>(urlsBefore), opened.urls.end());
    for (auto m = ui.messages.begin() + static_cast<long>(messagesBefore); m != ui.messages.end(); ++m)
        end.said.push_back(m->text);
    Log(ui, end);

    for (const std::string& problem : ui.problems) ADD_FAILURE() << problem;
    for (const MessageBoxRequest& m : ui.messages)
        EXPECT_TRUE(Named(plan, m.text)) << "a box the plan does not name: \"" << m.title << "\": " << m.text;
    if (!plan.refusal.empty()) {
        EXPECT_TRUE(std::ranges::any_of(ui.messages, [&](const MessageBoxRequest& m) { return m.text.find(plan.refusal) != std::string::npos; }))
            << "the run did not end in the refusal \"" << plan.refusal << "\"";
    } else {
        std::vector<Outcome> outcomes = plan.outcomes;
        if (!plan.reportHolds.empty() || outcomes.empty()) outcomes.push_back(Report(plan.reportHolds));
        for (const Outcome& outcome : outcomes) EXPECT_TRUE(outcome.holds(end)) << "the run left no " << outcome.what;
    }
    test::ClearBufferUndo();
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

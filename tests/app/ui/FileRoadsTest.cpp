// One reader and one refusal for each kind of file, whichever road opens it.
// Every filter of "View Tree Files" and the tree dialog of "Draw user tree"
// read the same tree from Newick (a comment before it holding ";" too) and
// from NEXUS (with and without TRANSLATE); every road that opens a file
// refuses a path that is no readable regular file in one box that names the
// path and the reason, shows nothing of it and leaves the display as it was.
// The census finds the dialogs that offer tree files in the source, so that
// a new road is met the day it is written.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "align/clustal/ClustalOptions.h"
#include "align/search/LocalBlast.h"
#include "analysis/genomics/ui/frmPMF.h"
#include "app/commands/DisplayFileCommands.h"
#include "app/commands/FileOpen_Click.h"
#include "app/commands/ToolCommands.h"
#include "app/frmStart.h"
#include "app/tools/frmFileUtil.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "phylo/clock/ui/ClockTreeChoice.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/ui/frmBASEML.h"
#include "procrustes/ui/frmFaceTool.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/databases/GBIndex.h"
#include "stats/ui/frmStats.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/SilentFifo.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
#include "support/UnreadableFile.h"
#include "support/ui/WindowDriving.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/UserTreeEdit.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app::file_roads {
namespace {

const std::string kBefore = "the display as the user left it";

// Every tree file below holds this tree (with lengths).
const std::string kTopology = "((Alpha,Beta),(Gamma,Delta),Epsilon);";
const std::string kNewick = "((Alpha:0.1,Beta:0.2):0.05,(Gamma:0.3,Delta:0.4):0.06,Epsilon:0.5);";

struct TreeFileCase {
    const char* name;
    std::string text;
};

const std::vector<TreeFileCase>& TreeFiles() {
    static const std::vector<TreeFileCase> files = {
        {"plain.dnd", kNewick + "\n"},
        {"comment-with-semicolon.dnd", "[written by treemaker; version 2]\n" + kNewick + "\n"},
        {"several.nhm", kNewick + "\n((Alpha,Gamma),(Beta,Delta),Epsilon);\n"},
        {"translate.tre",
         "#NEXUS\n[A TREES block with a TRANSLATE list.]\nBEGIN TREES;\n    TRANSLATE\n        1 Alpha,\n        2 "
         "Beta,\n        3 Gamma,\n        4 Delta,\n        5 Epsilon\n    ;\n    TREE best = [&U] "
         "((1:0.1,2:0.2):0.05,(3:0.3,4:0.4):0.06,5:0.5);\nEND;\n"},
        {"plain.tre", "#NEXUS\nBEGIN TREES;\n    TREE best = [&U] " + kNewick + "\nEND;\n"},
    };
    return files;
}

// The filters of "View Tree Files", by their index in its dialog.
enum Filter { NewHampshire = 1, Consensus = 2, MultipleTrees = 3, AllFiles = 4 };

class FileRoads : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText(QString::fromStdString(kBefore));
        savedFile = seqio::sSeqFile();
        sequence::tSeq() = sequence::SeqBuffer{};  // "Draw user tree" asks for a file
    }
    void TearDown() override {
        window.reset();
        seqio::sSeqFile() = savedFile;
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
    std::string savedFile;
};

// Where a road puts what it read.
enum class Outcome { TreeWindow, TreeEditor, Display, Index };

// A road: how the user opens `path` by it, the file dialogs and questions
// before the file answered.
struct Road {
    const char* name;
    Outcome outcome;
    std::function<void(frmStart&, test::ScriptedHost&, const std::string& path)> open;
    // The questions the road asks before it reads the file, answered so.
    std::vector<MsgResult> asksFirst = {};
    // The case of a system file without an end is not the table's: an outside
    // program reads the path itself, or the road's own tests hold it.
    bool noSystemFile = false;
};

// File > Open files for analysis, or a drop of files, with its options
// window's Run: each file of the list is read in turn.
void OpenForAnalysis(frmStart& window, const std::function<void(frmStart&)>& open) {
    test::WhenShown<procrustes::frmFaceTool>([](procrustes::frmFaceTool& w) { test::Click(w, "cmdRun"); });
    open(window);
}

Road ViewTreeFiles(const char* name, Filter filter) {
    return {name, filter == MultipleTrees ? Outcome::Display : Outcome::TreeWindow,
            [filter](frmStart& window, test::ScriptedHost& ui, const std::string& path) {
                ui.answerFile(path, filter);
                window.runCommand("PhylViewTree");
            }};
}

std::vector<Road> TreeRoads() {
    return {ViewTreeFiles("View Tree Files, New Hampshire", NewHampshire),
            ViewTreeFiles("View Tree Files, consensus", Consensus),
            ViewTreeFiles("View Tree Files, multiple trees", MultipleTrees),
            ViewTreeFiles("View Tree Files, All Files", AllFiles),
            {"Draw user tree", Outcome::TreeEditor, [](frmStart& window, test::ScriptedHost& ui, const std::string& path) {
                 ui.answerFile(path);
                 window.runCommand("PhylUserTree");
             }}};
}

const std::vector<std::string> kTaxa = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};

// A tree dialog of another window, opened on `path` as its window opens it:
// the first tree it took, without lengths, or "" when it took none.
struct DialogRoad {
    const char* name;
    std::function<std::string(frmStart&, test::ScriptedHost&, const std::string& path)> firstTree;
    // The questions the dialog asks after it read a tree, answered so.
    std::vector<MsgResult> asksAfter = {};
};

std::string FirstTopology(std::string trees) {
    trees = trees.substr(0, trees.find(';') + 1);
    tree::RemoveBranchLen(trees);
    return trees;
}

std::vector<DialogRoad> DialogRoads() {
    return {
        {"Clustal options, guide tree",
         [](frmStart&, test::ScriptedHost& ui, const std::string& path) {
             ui.answerFile(path);
             std::optional<std::string> taken;
             std::string chosen;
             GuardCommand([&] { taken = align::ChooseUserTree(chosen); });
             return taken ? FirstTopology(*taken) : std::string();
         },
         {MsgResult::Yes}},  // happy with the tree shown
        {"PHYLIP and PhyML windows, user trees",
         [](frmStart&, test::ScriptedHost& ui, const std::string& path) {
             ui.answerFile(path);
             std::string chosen;
             std::vector<std::string> trees;
             GuardCommand([&] { phylo::external::LoadUserTreeFile("", kTaxa, kTaxa, chosen, trees); });
             return trees.empty() ? std::string() : FirstTopology(trees.front());
         },
         {MsgResult::Yes}},  // the names are those of the data
        {"Evaluate a multiple alignment",
         [](frmStart& window, test::ScriptedHost& ui, const std::string& path) {
             sequence::tSeq() = test::MakeBuffer(kTaxa, {"ACGTACGTAC", "ACGTACGTAA", "ACGTTCGTAC", "ACCTTCGTAG",
                                                         "ACCTTCGAAG"});
             ui.answerFile(path);
             window.runCommand("AlignEval");
             sequence::tSeq() = sequence::SeqBuffer{};
             // The report shows the tree it evaluated on a line of its own.
             std::istringstream report(window.RichTextBox1()->toPlainText().toStdString());
             for (std::string line; std::getline(report, line);)
                 if (line.rfind("((", 0) == 0) return FirstTopology(line);
             return std::string();
         }},
        {"the tree editor's File > Open",
         [](frmStart&, test::ScriptedHost& ui, const std::string& path) {
             ui.answerFile(path);
             tree::UserTreeEditor editor(tree::UserTreeEditor::Mode{});
             GuardCommand([&] { editor.OpenTreeFile(); });
             return editor.StoredTrees().empty() ? std::string() : FirstTopology(editor.CurrentTree());
         }},
    };
}

// The roads that refuse a path before a window of theirs would show the
// tree: the dialog roads, and the clock's tree choice, whose editor comes next.
std::vector<Road> DialogRoadsOfRefusals() {
    std::vector<Road> roads;
    for (const DialogRoad& dialog : DialogRoads())
        roads.push_back({dialog.name, Outcome::TreeWindow,
                         [open = dialog.firstTree](frmStart& window, test::ScriptedHost& ui, const std::string& path) {
                             open(window, ui, path);
                         }});
    roads.push_back({"clock tree choice", Outcome::TreeEditor,
                     [](frmStart&, test::ScriptedHost& ui, const std::string& path) {
                         ui.answerFile(path);
                         std::string unrooted, rooted;
                         GuardCommand([&] { phylo::clock::ChooseClockTree(true, kTaxa, 5, nullptr, unrooted, rooted); });
                     }});
    return roads;
}

std::vector<Road> EveryRoad() {
    std::vector<Road> roads = TreeRoads();
    for (Road& road : DialogRoadsOfRefusals()) roads.push_back(std::move(road));
    roads.push_back({"Load text file", Outcome::Display,
                     [](frmStart& window, test::ScriptedHost& ui, const std::string& path) {
                         ui.answerFile(path);
                         window.runCommand("FileLoadTextFile");
                     },
                     {MsgResult::Yes}});  // the display's text will be replaced
    // Landmark files, two at least, the first of them the path.
    roads.push_back({"the open dialog", Outcome::Display,
                     [](frmStart& window, test::ScriptedHost& ui, const std::string& path) {
                         ui.answerFiles({path, path});
                         OpenForAnalysis(window, [](frmStart& w) { w.runCommand("FileOpen"); });
                     },
                     {MsgResult::Yes}});  // the layout of the data, which Run asks
    roads.push_back({"a drop", Outcome::Display,
                     [](frmStart& window, test::ScriptedHost&, const std::string& path) {
                         OpenForAnalysis(window,
                                         [&path](frmStart& w) { OpenFilesForAnalysis(*w.RichTextBox1(), {path, path}); });
                     },
                     {MsgResult::Yes}});
    roads.push_back({"the command line", Outcome::Display,
                     [](frmStart& window, test::ScriptedHost&, const std::string& path) { OpenStartFile(window, path); }});
    roads.push_back({"the sequence open", Outcome::Display, [](frmStart&, test::ScriptedHost&, const std::string& path) {
                         test::RecordingBufferWindow buffer;
                         GuardCommand([&] { seqio::OpenSequenceFile(buffer, path); });
                     }});
    roads.push_back({"the peak list's browse", Outcome::Display,
                     [](frmStart&, test::ScriptedHost& ui, const std::string& path) {
                         analysis::genomics::frmPMF::ForgetKeptDigest();
                         analysis::genomics::frmPMF window([](const std::string&) {});
                         ui.answerFile(path);
                         window.cmdBrowse_Click();
                     }});
    roads.push_back({"PAML's Load control file", Outcome::Display,
                     [](frmStart&, test::ScriptedHost& ui, const std::string& path) {
                         phylo::external::frmBASEML window;
                         ui.answerFile(path);
                         test::Click(window, "cmdLoadCtlFile");
                     }});
    // Local BLAST's search, given the path as its query, then as its
    // database beside a query that is a file.
    for (const bool query : {true, false})
        roads.push_back({query ? "Local BLAST's query" : "Local BLAST's database", Outcome::Display,
                         [query](frmStart&, test::ScriptedHost&, const std::string& path) {
                             const test::TempFolder other;
                             test::WriteWholeFile(other / "query.fas", ">q\nACGT\n");
                             GuardCommand([&] {
                                 align::BlastSearchParam search;
                                 align::CheckBlastSearch(query ? path : other / "query.fas", path, true, "11", "10",
                                                         false, "both", search);
                             });
                         },
                         {},
                         true});
    roads.push_back({"the statistics window's data file", Outcome::Display,
                     [](frmStart&, test::ScriptedHost& ui, const std::string& path) {
                         stats::frmStats window;
                         ui.answerFile(path);
                         test::Click(window, "cmdBrowse");
                     },
                     {},
                     true});  // the run reads it whole, by the shared reader
    roads.push_back({"File utility > chop", Outcome::Display,
                     [](frmStart&, test::ScriptedHost&, const std::string& path) {
                         const test::TempFolder pieces;
                         frmFileUtil window;
                         window.show();
                         window.cboWhatToDo->setCurrentIndex(1);
                         window.cboWhatToDo_Click();
                         window.txtSource->setText(QString::fromStdString(path));
                         window.txtDestinationDir->setText(QString::fromStdString(pieces.path()));
                         window.txtSpec->setPlainText(">");
                         test::Click(window, "cmdRun");
                     },
                     {},
                     true});
    roads.push_back({"the GenBank index", Outcome::Index, [](frmStart&, test::ScriptedHost&, const std::string& path) {
                         GuardCommand([&] {
                             seqio::GBIndex index;
                             std::int64_t length = 0;
                             bool circular = false;
                             seqio::IndexGenBankFile(path, index, host().progress(), length, circular);
                         });
                     }});
    return roads;
}

// Every tree road reads every tree file as the same tree; the multiple-trees
// filter shows the file and says where its trees may be drawn.
TEST_F(FileRoads, EveryTreeRoadReadsEveryKindOfTreeFileAlike) {
    for (const TreeFileCase& file : TreeFiles()) {
        const std::string path = folder / file.name;
        test::WriteWholeFile(path, file.text);
        for (const Road& road : TreeRoads()) {
            SCOPED_TRACE(std::string(road.name) + " of " + file.name);
            window->RichTextBox1()->setPlainText(QString::fromStdString(kBefore));
            ui.messages.clear();
            ui.trees.clear();
            std::string edited;
            if (road.outcome == Outcome::TreeEditor)
                test::WhenShown<tree::frmUserTree>([&](tree::frmUserTree& w) { edited = w.editor().CurrentTree(); });
            const bool shown = road.outcome == Outcome::Display;
            if (shown) ui.answerMessage(MsgResult::OK);
            road.open(*window, ui, path);
            if (shown) {
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_EQ(ui.messages[0].text.rfind("The trees have been retrieved.", 0), 0u) << ui.messages[0].text;
                EXPECT_EQ(ui.messages[0].text.find("Phylogenetics"), std::string::npos)
                    << "the message names a menu this build hides";
                EXPECT_NE(Display().find("Epsilon"), std::string::npos) << Display();
                continue;
            }
            for (const MessageBoxRequest& box : ui.messages) ADD_FAILURE() << box.text;
            std::string tree = edited;
            if (!ui.trees.empty()) {
                ASSERT_EQ(ui.trees.size(), 1u);
                tree = ui.trees[0].newick;
            }
            // A file of several trees draws its first.
            tree = tree.substr(0, tree.find(';') + 1);
            tree::RemoveBranchLen(tree);
            EXPECT_EQ(tree, kTopology);
            EXPECT_EQ(Display(), kBefore);
        }
    }
}

// The tree dialogs of other windows take the same first tree from every kind
// of tree file, and ask nothing about the file.
TEST_F(FileRoads, EveryTreeDialogOfAnotherWindowReadsEveryKindOfTreeFileAlike) {
    for (const TreeFileCase& file : TreeFiles()) {
        const std::string path = folder / file.name;
        test::WriteWholeFile(path, file.text);
        for (const DialogRoad& road : DialogRoads()) {
            SCOPED_TRACE(std::string(road.name) + " of " + file.name);
            ui.messages.clear();
            for (const MsgResult answer : road.asksAfter) ui.answerMessage(answer);
            EXPECT_EQ(road.firstTree(*window, ui, path), kTopology);
            EXPECT_EQ(ui.messages.size(), road.asksAfter.size());
            for (const MessageBoxRequest& box : ui.messages) EXPECT_EQ(box.text.find(file.name), std::string::npos) << box.text;
        }
    }
}

// What a path that is no readable regular file gives: the box's buttons
// (a refusal's OK, or the platform's error with Retry) and the words that
// say why.
struct SpecialPath {
    const char* what;
    std::string path;
    MsgButtons buttons;
    const char* reason;  // "": the road says why in words of its own kind
    bool unreadable = false;
    // A system file that says it is empty and never ends: a road that reads
    // it whole stops at its bound; a program's input is no concern of ours.
    bool system = false;
};

TEST_F(FileRoads, EveryRoadRefusesAPathThatIsNoReadableFileNamingItAndWhy) {
    const test::SilentFifo fifo(folder / "fifo.dnd");  // a road that opened it would read it as empty
    ASSERT_TRUE(fifo.ok());
    std::filesystem::create_directory(folder / "folder.dnd");
    std::filesystem::create_symlink(folder / "loop-b.dnd", folder / "loop-a.dnd");
    std::filesystem::create_symlink(folder / "loop-a.dnd", folder / "loop-b.dnd");
    test::WriteWholeFile(folder / "secret.dnd", kNewick + "\n");
    ::chmod(folder.path().c_str(), 0711);  // an ordinary user passes the folder
    const SpecialPath paths[] = {
        {"a FIFO", fifo.path(), MsgButtons::OK, "a FIFO"},
        {"a device without an end", "/dev/zero", MsgButtons::OK, "a device"},
        {"a folder", folder / "folder.dnd", MsgButtons::AbortRetryIgnore, "names a folder, not a file"},
        {"a loop of symbolic links", folder / "loop-a.dnd", MsgButtons::AbortRetryIgnore,
         "names a loop of symbolic links (too many levels of links)"},
        {"a file the user may not read", folder / "secret.dnd", MsgButtons::AbortRetryIgnore,
         "may not be read: you have no permission to read it", true},
        {"a system file without an end", "/proc/self/pagemap", MsgButtons::OK, "", false, true},
    };
    for (const SpecialPath& special : paths) {
        for (const Road& road : EveryRoad()) {
            if (special.system && road.noSystemFile) continue;
            SCOPED_TRACE(std::string(road.name) + " of " + special.what);
            window->RichTextBox1()->setPlainText(QString::fromStdString(kBefore));
            ui.messages.clear();
            ui.trees.clear();
            for (const MsgResult answer : road.asksFirst) ui.answerMessage(answer);
            ui.answerMessage(special.buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Abort);
            {
                std::optional<test::UnreadableFile> denied;
                if (special.unreadable) denied.emplace(special.path);
                road.open(*window, ui, special.path);
            }
            ASSERT_EQ(ui.messages.size(), road.asksFirst.size() + 1);
            const MessageBoxRequest& box = ui.messages.back();
            EXPECT_EQ(box.buttons, special.buttons) << box.text;
            EXPECT_NE(box.text.find(special.path), std::string::npos) << box.text;
            EXPECT_NE(box.text.find(special.reason), std::string::npos) << box.text;
            EXPECT_EQ(box.text.find("seems empty"), std::string::npos) << box.text;
            EXPECT_EQ(box.text.find("does not contain"), std::string::npos) << box.text;
            EXPECT_EQ(box.text.find("retrieved"), std::string::npos) << box.text;
            EXPECT_TRUE(ui.trees.empty());
            EXPECT_EQ(Display(), kBefore);
        }
    }
}

// ---- The census of reads: every call under src/ that reads a file or hands
// a path to an outside program, found in the code. A read through the shared
// readers passes (the path refused unless it is a regular file, the read
// bounded, its error raised naming the file); GetFileText passes when its
// error is taken. Every other is listed with its reason in FileReads.txt
// beside this file. The shared readers' own module is the one place that
// opens a user's file by itself.

struct ReadKind {
    const char* what;
    std::regex pattern;
};

const std::vector<ReadKind>& ReadKinds() {
    static const std::vector<ReadKind> kinds = {
        {"a stream of the standard library", std::regex(R"(\bi?fstream\b)")},
        {"a file opened by the system", std::regex(R"((::|\bf)open(at)?\s*\()")},
        {"a file opened by Qt",
         std::regex(R"(\bQFile\b\s*(\w+\s*)?[({]|\bQImageReader\b|\b(QImage|QPixmap|QIcon)\s*\(\s*(toQString|QString))")},
        {"a file copied whole", std::regex(R"(\bcopy_file\s*\(|\bfilesystem::copy\s*\()")},
        {"a trace file read by io_lib", std::regex(R"(\bread_reading\s*\()")},
        {"a whole read whose error is dropped", std::regex(R"(\bGetFileText(Part)?\s*\((?![^;]*,\s*&))")},
        {"a path handed to an outside program",
         std::regex(R"(\b(ExecuteCommand|ExecuteConcurrently|RunBlastPlus|RunBlastProgram)\s*\()"
                    R"(|QDesktopServices::openUrl|\bnew QProcess\b)")},
    };
    return kinds;
}

// The shared readers themselves.
bool IsTheSharedReader(const std::string& file) {
    return file == "foundation/FileUtil.cpp" || file == "foundation/FileUtil.h";
}

// The line's code: quoted text emptied, without its comment.
std::string CodeOnly(const std::string& line) {
    static const std::regex quoted(R"re("([^"\\]|\\.)*"|'([^'\\]|\\.)*')re");
    return test::WithoutComment(std::regex_replace(line, quoted, "\"\""));
}

// Each read found, as "src/<file>: <the line, trimmed>", with what it is and
// the places where it stands.
struct FoundRead {
    std::string what;
    std::vector<std::string> places;
};

// Words without which no read can stand: most lines are passed over before
// the slow patterns.
const std::vector<std::string> kReadHints = {"fstream", "open",         "QFile",   "QImage",    "QPixmap",
                                             "QIcon",   "copy",         "read_reading", "GetFileText", "Execute",
                                             "RunBlast", "QDesktopServices", "QProcess"};

std::map<std::string, FoundRead> ReadsInTheSource() {
    std::map<std::string, FoundRead> found;
    test::ForEachSourceLine([&](const std::string& file, int number, const std::string& line) {
        if (IsTheSharedReader(file) || std::none_of(kReadHints.begin(), kReadHints.end(), [&line](const std::string& hint) {
                return line.find(hint) != std::string::npos;
            }))
            return;
        const std::string code = CodeOnly(line);
        if (code.find("#include") != std::string::npos) return;
        for (const ReadKind& kind : ReadKinds()) {
            if (!std::regex_search(code, kind.pattern)) continue;
            const auto first = line.find_first_not_of(" \t");
            const auto last = line.find_last_not_of(" \t\r");
            FoundRead& read = found["src/" + file + ": " + line.substr(first, last - first + 1)];
            read.what = kind.what;
            read.places.push_back("src/" + file + ":" + std::to_string(number));
            break;
        }
    });
    return found;
}

// FileReads.txt: each entry a line "src/<file>: <the line>" followed by
// indented lines of its reason; "#" starts a comment line.
std::map<std::string, std::string> ListedReads() {
    const std::string list = test::ReadWholeFile(std::string(KORVI_SOURCE_DIR) + "/tests/app/ui/FileReads.txt");
    std::map<std::string, std::string> listed;
    std::istringstream lines(list);
    std::string* reason = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != ' ') {
            reason = &listed[line];
            continue;
        }
        if (reason) *reason += (reason->empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
    }
    return listed;
}

TEST(FileRoadsCensus, EveryReadOfAFileGoesThroughTheSharedReadersOrIsListedWithItsReason) {
    const std::map<std::string, FoundRead> reads = ReadsInTheSource();
    const std::map<std::string, std::string> listed = ListedReads();
    ASSERT_GT(reads.size(), 20u) << "no read of a file found under " << KORVI_SOURCE_DIR << "/src";
    std::cout << "Reads outside the shared readers and why each stays:\n";
    for (const auto& [read, found] : reads) {
        const auto entry = listed.find(read);
        if (entry == listed.end()) {
            ADD_FAILURE() << found.places.front() << ": " << found.what
                          << "\n  reads a file outside the shared readers: read a user's file through them "
                             "(GetFileTextOrRaise, GetFileText with its error taken, ReadFilePieces, "
                             "RequireRegularFile before a path goes to a program), or list it in "
                             "tests/app/ui/FileReads.txt with its reason:\n"
                          << read << "\n    ";
            continue;
        }
        EXPECT_FALSE(entry->second.empty()) << read << " is listed without a reason";
        for (const std::string& place : found.places) std::cout << "  " << place << "  " << entry->second << "\n";
    }
    for (const auto& [read, reason] : listed)
        EXPECT_TRUE(reads.contains(read)) << "listed in tests/app/ui/FileReads.txt, but no such read in the source "
                                             "any more: "
                                          << read;
}

}  // namespace
}  // namespace korvi::app::file_roads

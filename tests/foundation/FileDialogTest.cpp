/*
 * Checks how the program's file and folder dialogs turn their arguments into a request to the
 * host, and the host's answer into a result. A ScriptedHost stands in for the user: a test queues
 * the answers first, makes the calls, and then reads the recorded requests for kind, title, filter
 * and start folder. An empty answer stands for a cancelled dialog. The filter texts are also
 * tested alone, without a host.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/WinAPI.h"
#include "support/ScriptedHost.h"

using namespace korvi;

namespace {

// The host is declared before the object that puts it to use, so it is built first and destroyed
// last, and the reference held by use_ stays valid throughout.
class FileDialogs : public ::testing::Test {
protected:
    test::ScriptedHost ui_;
    test::UseHost use_{ui_};
};


TEST(FileDialogFilter, BuiltFromTheExtensionList) {
    struct Case { const char* list; const char* classic; const char* qt; };
    // A list with a comma is titled FILES; one without is titled by its own text in upper case,
    // which is why the semicolon list appears whole in its title. The prefix *. is added only
    // where a pattern lacks it: nhm becomes *.nhm, while *.dnd and treefile.* stay. The classic
    // form joins patterns with semicolons and repeats them between bars; the Qt form puts spaces
    // between them.
    const Case cases[] = {
        {"txt,dat", "FILES (*.txt;*.dat)|*.txt;*.dat|", "FILES (*.txt *.dat)"},
        {"Out", "OUT Files (*.Out)|*.Out|", "OUT Files (*.Out)"},
        {"hmm", "HMM Files (*.hmm)|*.hmm|", "HMM Files (*.hmm)"},
        {"nhm;*.dnd;treefile.*", "NHM;*.DND;TREEFILE.* Files (*.nhm;*.dnd;treefile.*)|*.nhm;*.dnd;treefile.*|",
         "NHM;*.DND;TREEFILE.* Files (*.nhm *.dnd treefile.*)"},
        {"FAS,FASTA,ffn", "FILES (*.FAS;*.FASTA;*.ffn)|*.FAS;*.FASTA;*.ffn|", "FILES (*.FAS *.FASTA *.ffn)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileDialogFilter(c.list), c.classic);
        EXPECT_EQ(FileDialogQtFilter(c.list), c.qt);
    }
}

TEST_F(FileDialogs, PickOpensOrSavesWithTheFirstFilter) {
    const auto before = std::filesystem::current_path();
    ui_.answerFile("/data/in/seq.fas");
    ui_.answerFile("/data/out/report.txt");
    // The third argument picks the kind of dialog: 1 opens and 2 saves, as the recorded kinds
    // below confirm.
    EXPECT_EQ(FileDialogPick("Open", "fas", 1, "/data/in", ""), "/data/in/seq.fas");
    EXPECT_EQ(FileDialogPick("Save as", "txt", 2, "/data/out", "report.txt"), "/data/out/report.txt");
    ASSERT_EQ(ui_.fileDialogs.size(), 2u);
    EXPECT_EQ(ui_.fileDialogs[0].kind, test::FileDialogKind::Open);
    EXPECT_EQ(ui_.fileDialogs[1].kind, test::FileDialogKind::Save);
    const FileDialogRequest& save = ui_.fileDialogs[1].request;
    EXPECT_EQ(save.title, "Save as");
    EXPECT_EQ(save.filter, "TXT Files (*.txt)");
    EXPECT_EQ(save.filterIndex, 1);
    EXPECT_EQ(save.initialDir, "/data/out");
    EXPECT_EQ(save.fileName, "report.txt");
    EXPECT_TRUE(save.askOverwrite);
    // Choosing files in other folders must not move the working directory, or relative paths used
    // later would point elsewhere.
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(FileDialogs, PickCancelledGivesEmptyTextEvenWithAPresetName) {
    ui_.answerFile("");
    // The preset name must not come back as if it had been chosen: empty text is how a caller
    // recognises a cancel.
    EXPECT_EQ(FileDialogPick("Save", "txt", 0, "/tmp", "preset.txt"), "");
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(FileDialogs, MultiReturnsFullPathsAndTheFolder) {
    std::vector<std::string> names;
    std::string folder;
    ui_.answerFile("/data/land/a.txt");
    ASSERT_TRUE(FileDialogPickMulti("Open", "txt,dat", "/data", names, folder));
    EXPECT_EQ(names, std::vector<std::string>{"/data/land/a.txt"});
    // With one file chosen the folder ends in a slash; with several, as below, it does not, except
    // for the root, which is a slash by itself. Code that joins a name to this folder has to cope
    // with both forms.
    EXPECT_EQ(folder, "/data/land/");
    EXPECT_EQ(ui_.fileDialogs[0].kind, test::FileDialogKind::OpenMultiple);
    EXPECT_EQ(ui_.fileDialogs[0].request.filter, "FILES (*.txt *.dat)");
    EXPECT_EQ(ui_.fileDialogs[0].request.initialDir, "/data");

    const std::vector<std::string> three{"/data/land/a.txt", "/data/land/b.dat", "/data/land/c.txt"};
    ui_.answerFiles(three);
    ASSERT_TRUE(FileDialogPickMulti("Open", "txt,dat", "/data", names, folder));
    // The names come back as full paths in the order the host gave them, replacing what the vector
    // held from the call before.
    EXPECT_EQ(names, three);
    EXPECT_EQ(folder, "/data/land");
    ui_.answerFiles({"/a.txt", "/b.txt"});
    ASSERT_TRUE(FileDialogPickMulti("Open", "txt", "/", names, folder));
    EXPECT_EQ(folder, "/");
}

TEST_F(FileDialogs, MultiCancelledLeavesTheOutArgumentsAlone) {
    // Filled beforehand so that a cancelled dialog that cleared or overwrote either argument would
    // show.
    std::vector<std::string> names{"old"};
    std::string folder = "old/";
    ui_.answerFile("");
    EXPECT_FALSE(FileDialogPickMulti("Open", "txt", "/data", names, folder));
    EXPECT_EQ(names, std::vector<std::string>{"old"});
    EXPECT_EQ(folder, "old/");
}

TEST_F(FileDialogs, BrowseForFolderGoesThroughTheHost) {
    ui_.answerFolder("/data/out");
    // The second, empty answer is a cancel. It comes back as empty text, and the request is still
    // recorded, hence two folders below.
    ui_.answerFolder("");
    EXPECT_EQ(BrowseForFolder("Choose the output folder", "/data"), "/data/out");
    EXPECT_EQ(BrowseForFolder("Choose the output folder", "/data"), "");
    ASSERT_EQ(ui_.folders.size(), 2u);
    EXPECT_EQ(ui_.folders[0].title, "Choose the output folder");
    EXPECT_EQ(ui_.folders[0].startFolder, "/data");
}

}  // namespace

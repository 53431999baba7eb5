#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"

using namespace korvi;

namespace {

class NoProgress : public ProgressSink {
public:
    void setRange(double, double) override {}
    void setValue(double) override {}
};

// Answers the file dialogs from prepared choices and keeps every request.
class DialogHost : public Host {
public:
    std::vector<std::string> files;      // what the next dialog returns (empty: cancel)
    bool throwCancel = false;            // the dialog reports the cancel error instead
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> kinds;

    MsgResult messageBox(const MessageBoxRequest&) override { return MsgResult::OK; }
    std::optional<std::string> inputBox(const InputBoxRequest&) override { return std::nullopt; }
    std::optional<std::string> openFile(const FileDialogRequest& r) override { return single("open", r); }
    std::vector<std::string> openFiles(const FileDialogRequest& r) override {
        record("multi", r);
        return files;
    }
    std::optional<std::string> saveFile(const FileDialogRequest& r) override { return single("save", r); }
    std::optional<std::string> browseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    ProgressSink& progress() override { return progress_; }
    void yieldEvents() override {}
    void setBusy(bool) override {}
    void showTree(const TreeShowRequest&) override {}
    void showChart(const ChartShowRequest&) override {}

private:
    void record(const char* kind, const FileDialogRequest& r) {
        kinds.push_back(kind);
        requests.push_back(r);
        if (throwCancel) throw RunError(errnum::DialogCancelled, "CommonDialog", "Cancel was selected.");
    }
    std::optional<std::string> single(const char* kind, const FileDialogRequest& r) {
        record(kind, r);
        if (files.empty()) return std::nullopt;
        return files[0];
    }
    NoProgress progress_;
};

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { setHost(&host_); }
    void TearDown() override { setHost(nullptr); }
    DialogHost host_;
};

}  // namespace

TEST(FileDialogFilter, BuiltFromTheExtensionList) {
    struct Case { const char* list; const char* classic; const char* qt; };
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
    host_.files = {"/data/in/seq.fas"};
    EXPECT_EQ(FileDialogPick("Open", "fas", 1, "/data/in", ""), "/data/in/seq.fas");
    EXPECT_EQ(FileDialogPick("Save as", "txt", 2, "/data/out", "report.txt"), "/data/in/seq.fas");
    ASSERT_EQ(host_.kinds, (std::vector<std::string>{"open", "save"}));
    const FileDialogRequest& save = host_.requests[1];
    EXPECT_EQ(save.title, "Save as");
    EXPECT_EQ(save.filter, "TXT Files (*.txt)");
    EXPECT_EQ(save.filterIndex, 1);
    EXPECT_EQ(save.initialDir, "/data/out");
    EXPECT_EQ(save.fileName, "report.txt");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(FileDialogs, PickCancelledGivesEmptyTextEvenWithAPresetName) {
    EXPECT_EQ(FileDialogPick("Save", "txt", 0, "/tmp", "preset.txt"), "");
    host_.throwCancel = true;
    EXPECT_EQ(FileDialogPick("Save", "txt", 0, "/tmp", "preset.txt"), "");
}

TEST_F(FileDialogs, MultiReturnsFullPathsAndTheFolder) {
    std::vector<std::string> names;
    std::string folder;
    host_.files = {"/data/land/a.txt"};
    ASSERT_TRUE(FileDialogPickMulti("Open", "txt,dat", "/data", names, folder));
    EXPECT_EQ(names, std::vector<std::string>{"/data/land/a.txt"});
    EXPECT_EQ(folder, "/data/land/");
    EXPECT_EQ(host_.requests[0].filter, "FILES (*.txt *.dat)");
    EXPECT_EQ(host_.requests[0].initialDir, "/data");

    host_.files = {"/data/land/a.txt", "/data/land/b.dat", "/data/land/c.txt"};
    ASSERT_TRUE(FileDialogPickMulti("Open", "txt,dat", "/data", names, folder));
    EXPECT_EQ(names, host_.files);
    EXPECT_EQ(folder, "/data/land");
    host_.files = {"/a.txt", "/b.txt"};
    ASSERT_TRUE(FileDialogPickMulti("Open", "txt", "/", names, folder));
    EXPECT_EQ(folder, "/");
}

TEST_F(FileDialogs, MultiCancelledLeavesTheOutArgumentsAlone) {
    std::vector<std::string> names{"old"};
    std::string folder = "old/";
    host_.files = {};
    EXPECT_FALSE(FileDialogPickMulti("Open", "txt", "/data", names, folder));
    host_.throwCancel = true;
    EXPECT_FALSE(FileDialogPickMulti("Open", "txt", "/data", names, folder));
    EXPECT_EQ(names, std::vector<std::string>{"old"});
    EXPECT_EQ(folder, "old/");
}

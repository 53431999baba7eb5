#pragma once
// A Host for tests: it answers prompts from queues that the test fills in
// advance and records every prompt, so that message paths run without a
// display and a test can check what the user would have seen.
//
//     korvi::test::ScriptedHost ui;
//     korvi::test::UseHost use(ui);                 // installed until `use` ends
//     ui.answerMessage(korvi::MsgResult::Retry);    // the first box gets Retry
//     ui.answerFile("/tmp/x/a.txt");                // the first file dialog picks a.txt
//     ui.requestCancelAfter(3);                     // Stop after three progress steps
//     RunTheCommand();
//     ASSERT_EQ(ui.messages.size(), 1u);
//     EXPECT_EQ(ui.messages[0].title, "Erorr!");
//
// Every kind of prompt takes its answers, in order, from its own queue. A
// prompt that finds its queue empty fails the test (ADD_FAILURE, naming the
// prompt) and gets the silent default (OK/Abort/Yes, Cancel, no file). Answers
// left unused when the ScriptedHost ends fail the test as well: the prompt the
// test expected never came.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/HostRequests.h"

namespace korvi::test {

enum class FileDialogKind { Open, OpenMultiple, Save };

struct FileDialogCall {
    FileDialogKind kind;
    FileDialogRequest request;
};

struct FolderCall {
    std::string title;
    std::string startFolder;
};

// What long routines did with the progress bar, in order.
struct ProgressCall {
    enum Kind { Range, Value } kind;
    double a;  // minimum, or the value
    double b;  // maximum (Range only)
};

class ScriptedHost : public Host {
public:
    ScriptedHost() = default;
    ~ScriptedHost() override;

    // Answers, consumed in order by the prompts of their kind.
    void answerMessage(MsgResult pressed) { messageAnswers_.push_back(pressed); }
    // std::nullopt answers Cancel.
    void answerInput(std::optional<std::string> typed) { inputAnswers_.push_back(std::move(typed)); }
    // For openFile, openFiles and saveFile alike, one queue in dialog order:
    // one path (an empty path answers Cancel) ...
    void answerFile(const std::string& path);
    // ... or one path picked with the dialog's filter of this 1-based index
    // left selected (for dialogs that ask which filter was chosen).
    void answerFile(const std::string& path, int filterIndex);
    // ... or several (openFiles; openFile and saveFile take the first).
    void answerFiles(std::vector<std::string> paths) { fileAnswers_.push_back({std::move(paths)}); }
    // An empty path answers Cancel.
    void answerFolder(const std::string& path) { folderAnswers_.push_back(path); }
    // The progress bar's Stop: pressed once long routines have made `updates`
    // more progress updates (setValue calls) on this Host's bar; 0 presses it
    // before the next poll. A Stop that no loop noticed fails the test.
    void requestCancelAfter(int updates);

    // Everything asked or shown, in order of each kind.
    std::vector<MessageBoxRequest> messages;
    std::vector<InputBoxRequest> inputs;
    std::vector<FileDialogCall> fileDialogs;
    std::vector<FolderCall> folders;
    std::vector<ProgressCall> progressCalls;
    std::vector<bool> busyCalls;
    int yieldCount = 0;
    int cancelPolls = 0;  // how often long loops asked whether to stop
    std::vector<TreeShowRequest> trees;
    std::vector<ChartShowRequest> charts;

    MsgResult messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::vector<std::string> openFiles(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> browseFolder(const std::string& title, const std::string& startFolder) override;
    ProgressSink& progress() override { return progress_; }
    void yieldEvents() override { ++yieldCount; }
    void setBusy(bool busy) override { busyCalls.push_back(busy); }
    void showTree(const TreeShowRequest& request) override { trees.push_back(request); }
    void showChart(const ChartShowRequest& request) override { charts.push_back(request); }

private:
    class Progress : public ProgressSink {
    public:
        explicit Progress(ScriptedHost& owner) : owner_(owner) {}
        void setRange(double minimum, double maximum) override;
        void setValue(double value) override;
        bool cancelRequested() override;

    private:
        ScriptedHost& owner_;
    };

    std::optional<std::vector<std::string>> nextFiles(FileDialogKind kind, const FileDialogRequest& request);

    std::deque<MsgResult> messageAnswers_;
    std::deque<std::optional<std::string>> inputAnswers_;
    struct FileAnswer {
        std::vector<std::string> paths;
        std::optional<int> filterIndex = std::nullopt;
    };
    std::deque<FileAnswer> fileAnswers_;
    std::deque<std::string> folderAnswers_;
    int valueUpdates_ = 0;
    std::optional<int> cancelAtUpdate_;
    bool cancelSeen_ = false;
    Progress progress_{*this};
};

// Installs a Host for the lifetime of the object and puts back the one that
// was installed before.
class UseHost {
public:
    explicit UseHost(Host& host) : previous_(installedHost()) { setHost(&host); }
    ~UseHost() { setHost(previous_); }
    UseHost(const UseHost&) = delete;
    UseHost& operator=(const UseHost&) = delete;

private:
    Host* previous_;
};

}  // namespace korvi::test

#pragma once
// Support of the statistics tests: a Host that answers message boxes from a
// queue and records them (installed for its lifetime), and the number of the
// run-time error a call raises.

#include <deque>
#include <functional>

#include "foundation/Host.h"
#include "foundation/RunError.h"

namespace korvi::stats::testing {

class RecordingHost : public Host {
public:
    RecordingHost() { setHost(this); }
    ~RecordingHost() override { setHost(nullptr); }

    MsgResult messageBox(const MessageBoxRequest& request) override {
        boxes.push_back(request);
        if (answers.empty()) return MsgResult::OK;
        const MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> inputBox(const InputBoxRequest&) override { return std::nullopt; }
    std::optional<std::string> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::vector<std::string> openFiles(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> browseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    ProgressSink& progress() override { return bar; }
    void yieldEvents() override {}
    void setBusy(bool) override {}
    void showTree(const TreeShowRequest&) override {}
    void showChart(const ChartShowRequest&) override {}

    std::deque<MsgResult> answers;
    std::vector<MessageBoxRequest> boxes;

private:
    struct NoProgress : ProgressSink {
        void setRange(double, double) override {}
        void setValue(double) override {}
    } bar;
};

// The number of the RunError that `call` raises, 0 when it raises none.
inline int ErrorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace korvi::stats::testing

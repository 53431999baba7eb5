#include "foundation/HostRequests.h"

// The Host's parts that read the records: the silent default's answers and
// the message-box convenience.

namespace korvi {

namespace {

class NullProgress : public ProgressSink {
public:
    void setRange(double, double) override {}
    void setValue(double) override {}
};

// Answers as a user who presses the default button or Cancel everywhere.
class SilentHost : public Host {
public:
    MsgResult messageBox(const MessageBoxRequest& r) override {
        switch (r.buttons) {
            case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
            case MsgButtons::YesNo:
            case MsgButtons::YesNoCancel: return MsgResult::Yes;
            case MsgButtons::RetryCancel: return MsgResult::Cancel;
            default: return MsgResult::OK;
        }
    }
    std::optional<std::string> inputBox(const InputBoxRequest&) override { return std::nullopt; }
    std::optional<std::string> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::vector<std::string> openFiles(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> browseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    ProgressSink& progress() override { return progress_; }
    void yieldEvents() override {}
    void setBusy(bool) override {}
    void showTree(const TreeShowRequest&) override {}
    void showChart(const ChartShowRequest&) override {}

private:
    NullProgress progress_;
};

}  // namespace

Host& silentHost() {
    static SilentHost instance;
    return instance;
}

MsgResult Host::message(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) {
    return messageBox(MessageBoxRequest{text, buttons, icon, title, 1});
}

}  // namespace korvi

#include "foundation/HostRequests.h"

// The Host's parts that read the records: the silent default's answers, the
// message-box convenience and the filters of an open dialog.

#include <string_view>

namespace korvi {

namespace {

// Whether a filter of the Qt syntax, "Name (*.a *.b)" or the bare "*.a *.b",
// lists the pattern "*".
bool ListsEveryFile(std::string_view filter) {
    const std::size_t open = filter.rfind('('), close = filter.rfind(')');
    const bool named = open != std::string_view::npos && close != std::string_view::npos && open < close;
    std::string_view patterns = named ? filter.substr(open + 1, close - open - 1) : filter;
    while (!patterns.empty()) {
        const std::size_t blank = patterns.find(' ');
        if (patterns.substr(0, blank) == "*") return true;
        patterns = blank == std::string_view::npos ? std::string_view() : patterns.substr(blank + 1);
    }
    return false;
}

}  // namespace

std::string OpenDialogFilter(const std::string& filter) {
    std::string_view rest = filter;
    while (true) {
        const std::size_t end = rest.find(";;");
        if (ListsEveryFile(rest.substr(0, end))) return filter;
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 2);
    }
    return filter.empty() ? kAllFilesFilter : filter + ";;" + kAllFilesFilter;
}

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

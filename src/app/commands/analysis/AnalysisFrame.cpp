#include "app/commands/analysis/AnalysisFrame.h"

#include "app/LargeTextView.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/SeqBufferView.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

// Thrown by a step the user gave up (Abort, Ignore, a stopped run): the
// trap ends the command without a box of its own.
struct StepAbandoned {};

class MainWindowDisplay : public AnalysisDisplay {
public:
    explicit MainWindowDisplay(frmStart& window) : window_(window) {}
    void setText(const std::string& text) override { ShowReportText(*window_.RichTextBox1(), text); }
    void showSeqBuffer(const std::string& note) override {
        seqio::ShowSeqBuffer(*MainBufferWindow(window_), sequence::tSeq(), note);
    }

private:
    frmStart& window_;
};

}  // namespace

void AnalysisRun::step(const std::function<void()>& work) {
    GuardOptions options;
    options.quietCancel = true;
    // Going on after a failed step would build the report from whatever the
    // step left half done: Ignore ends the command as Abort does.
    if (GuardStep(work, options) != StepResult::Done) throw StepAbandoned{};
}

void AnalysisRun::showReport(const std::string& report) { display_.setText(report); }

bool AnalysisRun::showOutcome(tree::Done0Cancel1Error2 outcome, const std::string& sOut, const std::string& sError,
                              const std::string& failedCall) {
    using tree::Done0Cancel1Error2;
    if (outcome == Done0Cancel1Error2::Done) {
        showReport(sOut);
        return true;
    }
    if (outcome != Done0Cancel1Error2::Error) return false;
    host().message("Error in " + failedCall, MsgButtons::OK, MsgIcon::Information);
    showReport(sOut + kCrLf + kCrLf + sError);
    return true;
}

void AnalysisRun::offerToSave(const std::string& report) {
    if (host().message("Do you wish to save the output to a file", MsgButtons::YesNo) !=
        MsgResult::Yes)
        return;
    saveReport(report);
}

void AnalysisRun::saveReport(const std::string& report) {
    const std::string path = FileDialogPick("Save file", "Out,Txt", 2, oIni().DefaultSaveDir(), "");
    if (path.empty()) return;
    // Each failure has had its box (Retry writes again without asking anew).
    if (GuardStep([&] { ReplaceTextFile(path, report); }) != StepResult::Done) return;
    host().message("The output has been save to file: " + path + ".");
}

std::optional<std::string> AskText(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
    return host().inputBox({prompt, title, defaultText});
}

std::optional<double> AskNumber(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) {
    const std::optional<std::string> typed = AskText(prompt, title, defaultText);
    if (!typed) return std::nullopt;
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(*typed));
    if (!value) korvi::Refuse(errnum::TypeMismatch, "AskNumber", "\"" + *typed + "\" is not a number.");
    return value;
}

void RunAnalysisCommand(AnalysisDisplay& display, QWidget* parent, const AnalysisHandler& handler) noexcept {
    try {
        GuardOptions options;
        options.quietCancel = true;
        GuardStep(
            [&] {
                AnalysisRun run(display, parent);
                try {
                    handler(run);
                } catch (const StepAbandoned&) {
                }
            },
            options);
    } catch (...) {
        // The error box itself failed (no memory left to show it): the
        // program must go on.
    }
}

void AddAnalysisCommands(CommandTable& table,
                         std::initializer_list<std::pair<const char*, void (*)(AnalysisRun&)>> handlers) {
    for (const auto& [item, handler] : handlers)
        table.add(item, [handler = handler](frmStart& window) {
            MainWindowDisplay display(window);
            RunAnalysisCommand(display, &window, handler);
        });
}

}  // namespace korvi::app

#pragma once
// The frame every Seq. Analysis and Phylogenetics command runs in: the trap
// around the handler, failing steps, the outcome of a Run... method, the
// report into the display and the offer to save it. The buffer checks are in
// AnalysisChecks.h, the protection of the buffer in BufferGuard.h.
//
// A handler takes the run and nothing else; a family of handlers registers
// in one call:
//
//     void AnaFoo_Click(AnalysisRun& run) {
//         const sequence::SeqBuffer& b = sequence::tSeq();
//         if (!CheckHasSequences(b) || !CheckAligned(b)) return;
//         FooOptions options;
//         if (!frmFoo::GetFooParam(options, run.parent())) return;   // cancelled: display untouched
//         std::string report;
//         run.step([&] { report = FooReport(b, options); });           // Retry repeats this step only
//         run.showReport(report);
//         run.offerToSave(report);                                     // where the command offers it
//     }
//     void RegisterFooCommands(CommandTable& table) {
//         AddAnalysisCommands(table, {{"AnaFoo", AnaFoo_Click}});
//     }
//
// An error anywhere in the handler shows the error box. Retry runs the
// failing step again (a step given to run.step) or the whole handler (an
// error outside any step); Abort and Ignore end the command: no report built
// from the failed step is shown, and a BufferGuard has put the buffer back
// before the box comes up.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "tree/build/DistOptRecords.h"

class QWidget;

namespace korvi::app {

class CommandTable;

// Where a command's report goes: the main window's display, or a test's.
class AnalysisDisplay {
public:
    virtual ~AnalysisDisplay() = default;
    // Replaces the whole text of the display.
    virtual void setText(const std::string& text) = 0;
    // The buffer view, within the display limits of the settings, with the
    // note after the sequences: the user sees the data a check refused.
    virtual void showSeqBuffer(const std::string& note) = 0;
};

class AnalysisRun {
public:
    AnalysisRun(AnalysisDisplay& display, QWidget* parent) : display_(display), parent_(parent) {}

    // The owner of the option windows the handler shows (null in tests).
    QWidget* parent() const { return parent_; }

    // Runs one step that may fail. On an error the error box: Retry runs the
    // step again; Abort or Ignore end the command; a stopped run ends it
    // quietly.
    void step(const std::function<void()>& work);

    // The display's text becomes the report.
    void showReport(const std::string& report);
    // The outcome of a Run... method: done shows sOut; an error shows the box
    // "Error in " + failedCall, then sOut, a blank line and sError; a cancel
    // (or any other value) leaves the display alone. True when a report was
    // shown.
    bool showOutcome(tree::Done0Cancel1Error2 outcome, const std::string& sOut, const std::string& sError,
                     const std::string& failedCall = "frmDistOpt.RunDist");
    void showSeqBuffer(const std::string& note = {}) { display_.showSeqBuffer(note); }

    // Asks whether to save the report, then where, and writes it; each No or
    // cancel ends the offer quietly.
    void offerToSave(const std::string& report);
    // The same without the question: the save dialog at once.
    void saveReport(const std::string& report);

private:
    AnalysisDisplay& display_;
    QWidget* parent_;
};

// One value asked through an input box; nothing when the user cancelled, so
// that a cancel ends the command as a cancel.
std::optional<std::string> AskText(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText);
// The same for a number: nothing on cancel; a text that is not a number
// raises error 13 (type mismatch), which the trap shows.
std::optional<double> AskNumber(const std::string& prompt, const std::string& title,
                                const std::string& defaultText);

using AnalysisHandler = std::function<void(AnalysisRun&)>;

// Runs the handler inside the frame's trap; nothing escapes.
void RunAnalysisCommand(AnalysisDisplay& display, QWidget* parent, const AnalysisHandler& handler) noexcept;

// Binds handlers to their menu items, each run inside the frame on the main
// window's display.
void AddAnalysisCommands(CommandTable& table,
                         std::initializer_list<std::pair<const char*, void (*)(AnalysisRun&)>> handlers);

}  // namespace korvi::app

#pragma once
// The Host of the running program: Qt's message and input boxes, file and
// folder dialogs, the main window's progress bar with the Stop of long runs,
// the event loop and the busy cursor. The tree and chart windows register
// themselves here when they exist; until then a request to show one shows
// nothing.

#include <QPointer>
#include <QProgressBar>
#include <functional>
#include <memory>

#include "foundation/Host.h"
#include "foundation/ui/ProgressStop.h"

namespace korvi {

class QtHost : public Host {
public:
    using TreeViewer = std::function<void(const TreeShowRequest&)>;
    using ChartViewer = std::function<void(const ChartShowRequest&)>;

    MsgResult messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::vector<std::string> openFiles(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> browseFolder(const std::string& title, const std::string& startFolder) override;
    ProgressSink& progress() override { return progress_; }
    void yieldEvents() override;
    void setBusy(bool busy) override;
    void showTree(const TreeShowRequest& request) override;
    void showChart(const ChartShowRequest& request) override;

    // The main window hands in its progress bar once it has one (nullptr: none).
    void setProgressBar(QProgressBar* bar) { progress_.setBar(bar); }
    void setTreeViewer(TreeViewer viewer) { treeViewer_ = std::move(viewer); }
    void setChartViewer(ChartViewer viewer) { chartViewer_ = std::move(viewer); }

private:
    // Long routines set ranges and values as real numbers; the bar counts in
    // whole steps, so positions are mapped onto a fixed number of steps.
    // The bar carries the Stop that long loops poll.
    class BarProgress : public ProgressSink {
    public:
        static constexpr int kSteps = 10000;
        void setBar(QProgressBar* bar);
        void setRange(double minimum, double maximum) override;
        void setValue(double value) override;
        bool cancelRequested() override { return stop_ && stop_->poll(); }
        void beginRun() override {
            if (stop_) stop_->beginRun();
        }
        void endRun() override {
            if (stop_) stop_->endRun();
        }
        void yieldEvents();

    private:
        QPointer<QProgressBar> bar_;
        std::unique_ptr<ProgressStop> stop_;
        double minimum_ = 0;
        double maximum_ = 100;
    };

    BarProgress progress_;
    bool busy_ = false;
    TreeViewer treeViewer_;
    ChartViewer chartViewer_;
};

}  // namespace korvi

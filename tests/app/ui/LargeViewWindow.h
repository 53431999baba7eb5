#pragma once
// The ground of the large view's tests: the main window shown at a fixed
// size, a scripted Host that bounds the loops of the commands chosen, a
// folder for the files the test writes, and reads to fill them with.

#include <gtest/gtest.h>

#include <QTextEdit>

#include <cstddef>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "app/LargeTextView.h"
#include "app/frmStart.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::app {

// Reads as a sequencer writes them, ">read1", a line of 100 bases drawn from
// a fixed seed, ">read2", ...: `count` of them, or as many as reach `bytes`.
inline std::string NamedReads(std::size_t count, std::size_t bytes = 0) {
    std::mt19937 draw(10);
    std::string text;
    for (std::size_t k = 1; k <= count || text.size() < bytes; ++k) {
        text += ">read" + std::to_string(k) + "\n";
        for (int b = 0; b < 100; ++b) text += "ACGT"[draw() % 4];
        text += '\n';
    }
    return text;
}

// The scripted Host, with a bound on the long loops of a command: one that
// makes more progress steps than its bound is stopped there, as by the Stop,
// and fails the test at once rather than at the suite's time-out.
class BoundedHost : public test::ScriptedHost {
public:
    // The loops run from here on may make `steps` progress steps in all.
    void bound(int steps) { left_ = steps; }
    ProgressSink& progress() override { return bar_; }

private:
    class Bar : public ProgressSink {
    public:
        explicit Bar(BoundedHost& owner) : owner_(owner) {}
        void setRange(double minimum, double maximum) override { scripted().setRange(minimum, maximum); }
        void setValue(double value) override {
            --owner_.left_;
            scripted().setValue(value);
        }
        bool cancelRequested() override {
            if (scripted().cancelRequested()) return true;
            if (owner_.left_ >= 0) return false;
            ADD_FAILURE() << "a loop went past its bound of progress steps and was stopped: a layout or search "
                             "that never ends";
            owner_.left_ = std::numeric_limits<int>::max();
            return true;
        }
        void beginRun() override { scripted().beginRun(); }
        void endRun() override { scripted().endRun(); }

    private:
        ProgressSink& scripted() { return owner_.ScriptedHost::progress(); }
        BoundedHost& owner_;
    };

    int left_ = std::numeric_limits<int>::max();
    Bar bar_{*this};
};

class LargeViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->resize(800, 600);
        window->show();
        window->grab();  // fonts and the window's first drawing, before anything is measured
    }
    QTextEdit& display() { return *window->RichTextBox1(); }
    // Runs a menu command. Its long loops (a search piece by piece, a print
    // or a preview page by page) are bounded at more than twice the steps of
    // the largest text these tests print, 30 MB of reads laid out on some
    // 8,000 pages: a layout that never ends, which only the Stop would end,
    // fails the test there.
    void choose(const char* command) {
        host.bound(20000);
        window->menuItem(command)->trigger();
    }
    LargeTextView* view() { return LargeViewOf(display()); }

    // The file of that name in the test's folder, with these bytes.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        test::WriteWholeFile(path, bytes);
        return path;
    }

    BoundedHost host;
    test::UseHost use{host};
    test::TempFolder folder;
    std::unique_ptr<frmStart> window;
};

}  // namespace korvi::app

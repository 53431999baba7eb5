#pragma once
// The ground of the large view's tests: the main window shown at a fixed
// size, a scripted Host and a folder for the files the test writes, and
// reads to fill them with.

#include <gtest/gtest.h>

#include <QTextEdit>

#include <cstddef>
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
    LargeTextView* view() { return LargeViewOf(display()); }

    // The file of that name in the test's folder, with these bytes.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        test::WriteWholeFile(path, bytes);
        return path;
    }

    test::ScriptedHost host;
    test::UseHost use{host};
    test::TempFolder folder;
    std::unique_ptr<frmStart> window;
};

}  // namespace korvi::app

#pragma once
// The ground of the large view's window tests: the main window shown at a
// fixed size, a scripted Host and a folder for the files the test writes.

#include <gtest/gtest.h>

#include <QTextEdit>

#include <memory>
#include <string>

#include "app/LargeTextView.h"
#include "app/frmStart.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::app {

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

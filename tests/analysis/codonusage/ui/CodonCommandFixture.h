#pragma once
// The frame of the codon-usage command tests: the main window with "before"
// in its display, the scripted Host, the standard code, and the buffer and
// code put back afterwards. A test sets the buffer it needs.

#include <gtest/gtest.h>

#include <QTextEdit>

#include <memory>
#include <string>

#include "app/frmStart.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"

namespace korvi::test {

class CodonCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQApplication();
        savedBuffer_ = sequence::tSeq();
        savedCode_ = sequence::tGenCode();
        std::string shortName;
        sequence::GetGenCode(1, sequence::tGenCode(), shortName);
        sequence::tSeq() = {};
        window = std::make_unique<app::frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        window.reset();
        sequence::tSeq() = savedBuffer_;
        sequence::tGenCode() = savedCode_;
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    bool Shows(const std::string& text) const { return Display().find(text) != std::string::npos; }

    ScriptedHost ui;
    UseHost use{ui};
    std::unique_ptr<app::frmStart> window;

private:
    sequence::SeqBuffer savedBuffer_;
    sequence::GenCodeTable savedCode_;
};

}  // namespace korvi::test

#pragma once
// Drives the Gibbs sampler's options window in the tests.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"

namespace korvi::motifs::testing {

// Acts on the options window once it is shown; `run` presses Run at the end,
// otherwise Cancel.
inline void OnGibbsWindow(std::function<void(frmGibbsSampler&)> act, bool run = true) {
    QTimer::singleShot(0, [act, run] {
        auto* w = qobject_cast<frmGibbsSampler*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr) << "the window was not shown";
        act(*w);
        w->findChild<QPushButton*>(run ? "cmdRun" : "cmdCancel")->click();
    });
}

inline void Type(frmGibbsSampler& w, const char* box, const char* text) {
    w.findChild<QLineEdit*>(box)->setText(text);
}

}  // namespace korvi::motifs::testing

#pragma once
// Drives the Gibbs sampler's options window in the tests.

#include <gtest/gtest.h>

#include <functional>

#include <QLineEdit>
#include <QPushButton>

#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"
#include "support/ui/WindowDriving.h"

namespace korvi::motifs::testing {

// Acts on the options window once it is shown; `run` presses Run at the end,
// otherwise Cancel.
inline void OnGibbsWindow(std::function<void(frmGibbsSampler&)> act, bool run = true) {
    test::WhenModalThenPress<frmGibbsSampler>(std::move(act), run ? "cmdRun" : "cmdCancel");
}

inline void Type(frmGibbsSampler& w, const char* box, const char* text) {
    w.findChild<QLineEdit*>(box)->setText(text);
}

}  // namespace korvi::motifs::testing

#pragma once
// Fixtures of the distance-method window tests: a small matrix with its
// names and user trees, the window's controls by name, and a hook that acts
// on the window while its modal show runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::tree::testing {

// A, B, C, D, E.
std::vector<std::string> FiveNames();
// Five OTUs whose distances fit no tree exactly, named A..E or `names`.
numeric::DistMatrix FiveTaxa(const std::vector<std::string>& names = FiveNames());
// Three different unrooted trees of A..E, one per line.
std::string ThreeUserTrees();

// The control named `name` of the window; fails the test when absent.
template <class Control>
Control* Find(QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(name);
    if (!control) ADD_FAILURE() << "no control " << name;
    return control;
}

// Runs `action` on the window once its modal show has started; a window the
// action leaves open is cancelled, so that the show always ends.
void WhenDistOptShows(std::function<void(frmDistOpt&)> action);

// Sets the window's state for input of one kind with these names, as the
// public methods do before they show it.
void SetInput(DistInputKind kind, const std::vector<std::string>& names, bool unaligned = false);

}  // namespace korvi::tree::testing

// The windows of the program that the option sweep does not reach, each with
// why, and made here as their callers make them, so that a census can read
// every control they hold, shown or hidden.

#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace korvi::app::sweep {

// Works a window made outside any command, as its caller makes it; the
// window is gone once it returns.
using WindowVisit = std::function<void(QWidget&)>;

struct UnsweptWindow {
    std::string why;
    // Makes each of the window's instances in turn (one for most, one per
    // table for a window class that several tables lay out) and works it.
    std::function<void(const WindowVisit&)> visit;
    // Its controls, by name, with why each is not swept; a control the
    // window holds that is not here fails the census.
    std::map<std::string, std::string> controls;
};

// By class name.
const std::map<std::string, UnsweptWindow>& UnsweptWindows();

// The class names of every window of the program, from its headers.
std::set<std::string> WindowClasses();

}  // namespace korvi::app::sweep

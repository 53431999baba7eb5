#pragma once
// What plain code hands the Host when it asks for a box, a dialog or a
// window: kept apart from Host.h, so that code that only calls the Host does
// not rebuild when a record changes.

#include <string>
#include <vector>

#include "foundation/Host.h"

namespace korvi {

struct MessageBoxRequest {
    std::string text;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    std::string title;
    int defaultButton = 1;  // 1-based position of the default button
};

struct InputBoxRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

struct FileDialogRequest {
    std::string title;
    std::string filter;       // "Text files (*.txt *.dat);;All files (*)" (Qt filter syntax)
    int filterIndex = 1;      // 1-based index of the selected filter
    std::string initialDir;   // full path of the starting folder
    std::string fileName;     // proposed name (save dialogs)
    bool askOverwrite = true; // save dialogs: the dialog asks before choosing an existing file
    // When set, receives the 1-based index of the filter the user left chosen
    // (a format picked by its filter); a Host that cannot tell leaves it alone.
    int* chosenFilterIndex = nullptr;
};

// The filters an open dialog offers for `filter`: its own, and "All files
// (*)" after them unless one of them lists every file already (a pattern
// "*" alone), so that a file of any name can be picked, whatever its
// extension. The 1-based indexes of the request's filters stay as they were.
std::string OpenDialogFilter(const std::string& filter);
inline constexpr const char* kAllFilesFilter = "All files (*)";

// A tree the tree window should show (modally: the call returns when it is closed).
struct TreeShowRequest {
    std::string newick;       // the tree text
    std::string title;
    int treeType = 0;         // drawing type; meaning defined by the tree window
    bool modal = true;
    bool drawBranchLengths = true;  // false: drawn as a cladogram, lengths ignored
};

// A chart for a chart window (modally). Series are kept generic here; the
// chart window interprets graphType.
struct ChartShowRequest {
    std::string title;
    int graphType = 0;
    std::string xName;
    std::string yName;
    std::vector<double> x;
    std::vector<std::vector<double>> series;
    std::vector<std::string> labels;
    std::vector<std::string> seriesNames;  // legend texts, one per series
    bool xAllowNegative = false;
    bool yAllowNegative = false;
};

}  // namespace korvi

#pragma once
// File > Open files for analysis: the landmark options window, the choice of
// landmark files, the Procrustes distances of every pair, the tree built from
// them, and the report in the main display.

#include "app/commands/CommandTable.h"
#include "app/commands/TreeFromDistances.h"

#include <string>
#include <vector>

class QTextEdit;

namespace korvi::app {

void RegisterProcrustesCommands(CommandTable& table);

// The command. `display` is the main window's report display; its text is
// replaced when the run has something to show, and emptied (with a box that
// says so) when neither output was asked for.
void FileOpen_Click(QTextEdit& display, const TreeBuilder& buildTree = BuildTreeFromDistances);
// The same command with its files chosen already (dropped on the window): the
// options window asks as before, and the files take the file dialog's place.
void OpenFilesForAnalysis(QTextEdit& display, const std::vector<std::string>& files,
                          const TreeBuilder& buildTree = BuildTreeFromDistances);

}  // namespace korvi::app

#pragma once
// The File-menu commands of several data sets: multi-set files, batches of
// files, the binary multi-set file, and the other molecular data files.

#include <memory>

#include "app/commands/CommandTable.h"
#include "seqio/buffer/OtherDataFiles.h"

class QTextEdit;
class QWidget;

namespace korvi::app {

// The windows that take other data files (and matrices computed elsewhere)
// on to trees, the clock test or dating, over the parent; continuous
// characters report to the display, which may be null where none are read.
std::unique_ptr<seqio::OtherDataWindows> OtherDataWindowsOver(QWidget* parent, QTextEdit* display);

void RegisterMultiSetCommands(CommandTable& table);

}  // namespace korvi::app

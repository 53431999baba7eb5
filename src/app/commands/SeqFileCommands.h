#pragma once
// The sequence-file commands of the main window: open (dialog, path and the
// recent-file list), concatenate, save or convert, and save a subset. The work is plain code in seqio/buffer; here the
// main window lends it its display, status panels, menus and windows.

#include <memory>

#include "app/commands/CommandTable.h"
#include "seqio/buffer/BufferWindow.h"

namespace korvi::app {

class frmStart;

// The main window as the sequence roads see it.
std::unique_ptr<seqio::BufferWindow> MainBufferWindow(frmStart& window);

void RegisterSeqFileCommands(CommandTable& table);

// Asks for a sequence file and opens it into the buffer. The File menu of
// this build has no item for it yet (the program reaches the road through the
// recent-file list); a caller that offers it hands over the main window.
void FileOpenSeqFile(frmStart& window);

}  // namespace korvi::app

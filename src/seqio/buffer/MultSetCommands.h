#pragma once
// The File-menu commands of several data sets: open a multi-set file, open a
// batch of files, save the multi-set record in binary and read it back. Each
// fills the record, shows the job chooser and runs the chosen job. The old
// record and the sequence buffer are replaced only once the new sets have
// been read; a cancelled dialog or a refused file leaves both as they were.

#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/DoSeqMult.h"

namespace korvi::seqio {

void FileOpenMultSet_Click(BufferWindow& window, MultSetWindows& windows);
void FileOpenBatch_Click(BufferWindow& window, MultSetWindows& windows);
void FileSaveMultSetBin_Click(BufferWindow& window);
void FileReadMultSetBin_Click(BufferWindow& window, MultSetWindows& windows);

// The filter of the multi-set open dialogs: FASTA, PHYLIP and NEXUS, in the
// file dialog's syntax.
std::string MultSetFilter();

// Offers to save a report: asks for a file and, for an existing one, whether
// to overwrite it; "No" asks for another name. Nothing is written on Cancel.
void OfferToSaveOutput(const std::string& sOut);

}  // namespace korvi::seqio

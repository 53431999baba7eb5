#pragma once
// The roads from a sequence file to the buffer: open by path, the open
// dialog, and the recent-file list. The buffer and its undo copies change only
// once a file was chosen, read and post-processed; a cancelled dialog, a
// failed read or a closed sequence-type window leave the data and the display
// as they were.

#include <cstdint>
#include <string>

#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/PostProcess.h"

namespace korvi::seqio {

// The path of the current input file.
std::string& sSeqFile();

// How much of a file its format is recognised from.
inline constexpr long kDetectBytes = 200000;

// The input-format code of the file from its content (its first
// kDetectBytes bytes): 22 when it is not recognised or cannot be read.
std::int16_t DetectSeqFileFormat(const std::string& sFile);

// Reads the file in the format and puts it into the buffer through the
// post-processing with `sw`; with bAppend the current buffer goes after the
// new sequences; without bAskSeqType the type sSeqType is applied. False
// when nothing changed (the user was told why).
bool LoadSeqFile(BufferWindow& window, const std::string& sFile, std::int16_t iInFmt, PostProcessSwitches sw,
                 const std::string& sSeqType = {});

// Opens a file by its path, the format from its content; true when loaded.
bool OpenSequenceFile(BufferWindow& window, const std::string& sFile);
// Asks for a sequence file (the registry's filters) and opens it.
void FileOpenSeqFile_Click(BufferWindow& window);
// Reopens recent-file entry `Index` with its stored format and type,
// replacing the buffer or adding to it.
void mnuFileList_Click(BufferWindow& window, int Index);

}  // namespace korvi::seqio

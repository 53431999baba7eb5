#pragma once
// The File-menu commands that move the sequence buffer to and from files
// beside opening: concatenate a second file by name, save or convert the
// format, save a subset, and the network open and save.

#include "seqio/buffer/BufferWindow.h"

namespace korvi::seqio {

// Reads a second file and appends each of its sequences to the buffer's
// sequence of the same name. A file whose names differ from the buffer's, or
// that fails to read, leaves the buffer as it was.
void FileAppend_Click(BufferWindow& window);
// Writes the buffer in an output format, T for U in nucleotide data.
void FileConvert_Click(BufferWindow& window);
// Writes chosen sequences of the buffer; the buffer keeps all of them.
void FileSubset_Click(BufferWindow& window);
// The FTP roads belong to the network client, not yet in this build.
void FileOpenUNIX_Click(BufferWindow& window);
void FileSaveUNIX_Click(BufferWindow& window);

// A saved file longer than this (bytes) is shown only after asking how much.
constexpr long kLargeSavedFile = 5000000;

}  // namespace korvi::seqio

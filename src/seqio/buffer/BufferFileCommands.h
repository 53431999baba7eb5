#pragma once
// The File-menu commands that move the sequence buffer to and from files
// beside opening: concatenate a second file by name, save or convert the
// format, save a subset, and the network open and save.

#include <cstdint>
#include <string>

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
// The buffer's half of the FTP open: reads a fetched file (format from its
// content, else the format the user chose) into the buffer, after the held
// buffer when bAppend; `source` names it in the status bar. False when
// nothing changed (the user was told why).
bool OpenFetchedFile(BufferWindow& window, const std::string& localFile, const std::string& source,
                     std::int16_t iChosenFmt, bool bAppend);
// The buffer's half of the FTP save: writes the buffer in an output format,
// T for U in nucleotide data; an alignment-only format for unaligned data is
// refused with its message.
bool WriteBufferForUpload(const std::string& path, std::int16_t iOutFmt);

// A saved file longer than this (bytes) is shown only after asking how much.
constexpr long kLargeSavedFile = 5000000;

}  // namespace korvi::seqio

#pragma once
// File routines built on the temp-file and free-memory helpers: saving a file
// safely and chopping a large text file into pieces at a separator.

#include <string>

#include "foundation/FileUtil.h"

namespace korvi {

class ProgressSink;

// Writes the text followed by CR LF to the file. The new content goes to a
// temporary file beside it that then replaces the old one, so a failed write
// never destroys the old file; no backup copy is left behind, and
// `backupName` is set to "". `existed` tells whether the file was there.
// Returns true when the file was written as asked. When it cannot be written
// and it existed before, the text goes to a new temporary file ("qel...tmp")
// in the same folder, a box says so, `path` is replaced by that file's path
// and the result is false. A new file that cannot be written raises the
// platform's error naming the file.
bool SaveTextSafe(std::string& path, const std::string& text, bool& existed, std::string& backupName);
// The same for a text made piece by piece (it may be asked for twice).
bool SaveTextSafe(std::string& path, const ContentPieces& text, bool& existed, std::string& backupName);

// Cuts the text file into pieces named <outFolder>/<stem><i>.<ext> (i from 1),
// each ending just before the last occurrence of `separator` in a block of
// `pieceSize` bytes; a buffer without a separator (other than at its very
// start) is carried whole into the next piece, so no text is dropped and no
// piece is empty. Asks before going on when the free memory is unknown or smaller
// than a piece, shows the progress and ends with an information box.
// A missing file raises error 53; a piece size below 1 raises error 5.
void ChopTextFile(const std::string& path, long pieceSize, const std::string& outFolder, long long fileLength,
                  const std::string& separator, ProgressSink& progress);

}  // namespace korvi

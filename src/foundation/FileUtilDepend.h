#pragma once
// Saving a file safely, and chopping a large text file into pieces at a
// separator (which needs the free-memory helper).

#include <string>

#include "foundation/FileUtil.h"

namespace korvi {

class ProgressSink;

// Writes the text followed by CR LF to the file, whole or not at all
// (ReplaceTextFile): a failed write leaves an existing file as it was and no
// other file behind, and raises the platform's error naming the file, so
// that the caller's box can offer to write it again. No backup copy is kept:
// `backupName` is set to "". `existed` tells whether the file was there.
// Returns true: the file was written as asked.
bool SaveTextSafe(std::string& path, const std::string& text, bool& existed, std::string& backupName);
// The same for a text made piece by piece (it may be asked for twice).
bool SaveTextSafe(std::string& path, const ContentPieces& text, bool& existed, std::string& backupName);

// Cuts the text file into pieces named <outFolder>/<stem><i>.<ext> (i from 1),
// each ending just before the last occurrence of `separator` in a block of
// `pieceSize` bytes; a buffer without a separator (other than at its very
// start) is carried whole into the next piece, so no text is dropped and no
// piece is empty. Asks before going on when the free memory is unknown or smaller
// than a piece, shows the progress and ends with an information box. A piece
// that cannot be written has its error box, where Retry writes it again;
// given up, it ends the chop with a box naming the pieces saved.
// A missing file raises error 53; a piece size below 1 raises error 5.
void ChopTextFile(const std::string& path, long pieceSize, const std::string& outFolder, long long fileLength,
                  const std::string& separator, ProgressSink& progress);

}  // namespace korvi

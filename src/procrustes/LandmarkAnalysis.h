#pragma once
// The landmark analysis: every pair of landmark files superimposed by the
// Procrustes fit, the square root of each pair's residual as the distance of
// the two files, and the matched configurations as report text.

#include <optional>
#include <string>
#include <vector>

#include "foundation/ExpectedSize.h"
#include "numeric/DistMatrix.h"
#include "procrustes/FaceToolParam.h"

namespace korvi::procrustes {

struct LandmarkAnalysis {
    // The distances of the files taken into the analysis, named in selection
    // order by the file name cut before its first "." (characters Newick
    // reserves replaced by "_"), with a numbered suffix where two files would
    // share a name.
    numeric::DistMatrix MatArray;
    // The matched configurations; empty unless bOutMatrix.
    std::string matchedText;
    // What the report must say before the matrices, CR LF lines ending in a
    // blank line: files left out and why, names made unique, files that hold
    // more numeric columns than were read. Empty when there is nothing to say.
    std::string notes;
};

// The name under which a landmark file enters the report and the tree: the
// text after the last "/", before the first ".", with every character that
// Newick reserves replaced by "_".
std::string LandmarkFileName(const std::string& path);

// The names of the files, made unique: every name that two or more files
// share gets "_1", "_2", ... in selection order, skipping suffixed names that
// another file already has.
std::vector<std::string> UniqueNames(const std::vector<std::string>& names);

// Reads each file once (full paths, in selection order) and fits every pair
// in row-wise lower-triangle order. Nothing when the run ended early: fewer
// than two files, a file whose rows do not match the first file's, too few
// landmark rows, an empty line among them, a failed fit (each with a message
// box), a line the layout options misread (a plain box naming the file, the
// line, the field and the setting that may be wrong), fewer than two files
// left, or Abort in the error box. Reading a file and fitting a pair are the
// steps the error box repeats on Retry; Ignore leaves the file (for a pair,
// its later file) out of the names, the matrix and the matched text, and the
// notes say so. Only regular files are read.
// The progress bar runs over the pairs; Stop leaves with the cancel error
// (foundation/CancelRequest.h).
// Before anything is made for the pairs, their expected size in memory (the
// distances, and the matched text when wanted) is checked against the
// machine's `memory` (foundation/ExpectedSize.h): more is refused, naming
// both sizes; a large size asks whether to go on (No: nothing).
std::optional<LandmarkAnalysis> RunLandmarkAnalysis(const FaceToolParam& options,
                                                    const std::vector<std::string>& files,
                                                    double memory = MachineMemory());

}  // namespace korvi::procrustes

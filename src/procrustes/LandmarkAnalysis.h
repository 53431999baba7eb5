#pragma once
// The landmark analysis: every pair of landmark files superimposed by the
// Procrustes fit, the square root of each pair's residual as the distance of
// the two files, and the matched configurations as report text.

#include <optional>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "procrustes/FaceToolParam.h"

namespace korvi::procrustes {

struct LandmarkAnalysis {
    // The distances of the files, named in selection order by the file name
    // cut before its first "." (characters Newick reserves replaced by "_").
    numeric::DistMatrix MatArray;
    // The matched configurations; empty unless bOutMatrix.
    std::string matchedText;
};

// The name under which a landmark file enters the report and the tree: the
// text after the last "/", before the first ".", with every character that
// Newick reserves replaced by "_".
std::string LandmarkFileName(const std::string& path);

// Reads each file once (full paths, in selection order) and fits every pair
// in row-wise lower-triangle order. Nothing when the run ended early: fewer
// than two files, a file whose rows do not match the first file's, an empty
// line among the landmark rows, a failed fit (each with a message box), or
// Abort in the error box. Reading a file and fitting a pair are the steps
// the error box repeats on Retry; Ignore on a file leaves the file's pairs at
// distance 0 without a matched block. The progress bar runs over the pairs;
// Stop leaves with the cancel error (foundation/CancelRequest.h).
std::optional<LandmarkAnalysis> RunLandmarkAnalysis(const FaceToolParam& options,
                                                    const std::vector<std::string>& files);

}  // namespace korvi::procrustes

#pragma once
// Distances between whole proteomes without alignment: each proteome (one
// protein FASTA file) becomes a composition vector over the amino-acid
// 5-mers it holds, minus the frequencies expected from its 4-mers and
// 3-mers (pooled over all proteomes of the run), and two proteomes are at
// (1 - C)/2 for the correlation C of their vectors. The vectors stay in
// memory; nothing is written.

#include <string>
#include <vector>

#include "numeric/DistMatrix.h"

namespace korvi::distance {

// The OTU names are the file names up to their last "."; a name NC_ plus six
// characters gets the first bracketed species name of the file appended.
// Proteins with a letter outside the twenty amino acids are left out of the
// counts (lower case counts as upper case, a final '*' is dropped). A file
// that cannot be read, or one without a protein of five letters, raises an
// error naming it. A pair whose correlation is undefined gets kUndefinedDist.
numeric::DistMatrix CVTreeDist(const std::vector<std::string>& sFiles);

// The OTU name of a proteome file from its path and text.
std::string CVTreeOTUName(const std::string& path, const std::string& text);

}  // namespace korvi::distance

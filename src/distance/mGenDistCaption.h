#pragma once
// The method text and references of a distance model, for the sentence that
// names the model in a report and for its reference list. Each reference
// entry ends with CR LF.

#include <cstdint>
#include <string>

namespace korvi::distance {

// Nuc0AA1Cod2: 0 nucleotide, 1 amino acid, 2 codon; iModel the position in
// that kind's model list. dblWeight is alpha for nucleotide F84 and TN93
// (used when > 0) and the Ka/Ks weight for codon "Li93Weighted". A model
// without an entry leaves sMethod and sRef as passed; bAddOwnRef appends
// the program's own reference.
void GetDistMethodText(std::int32_t iModel, std::int32_t Nuc0AA1Cod2, double dblWeight, std::string& sMethod,
                       std::string& sRef, bool bAddOwnRef);

}  // namespace korvi::distance

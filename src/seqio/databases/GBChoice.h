#pragma once
// What the user chose to extract from a GenBank file: the extraction code
// What2X with the widths, the intergenic switch and the naming choices.

#include <cstdint>
#include <string>

#include "seqio/databases/GBScanners.h"

namespace korvi::seqio {

struct GBChoice {
    std::int32_t What2X = 0;
    std::int64_t NumNuc = 50;
    std::int64_t NumNuc2 = 0;
    bool bBetween = false;
    bool bIncludeLocationID = false;
    IDSource Gene0Product1ProteinID2LocusTag3Note4Any5 = IDSource::Any;
    std::int32_t IncludeLOCUS1SpName2 = 0;  // 0 nothing, 1 LOCUS name, 2 species
};


// The extraction code of an option button of the choice window (its object
// name), with "Complete" ticked or not; -1 for an unknown name.
std::int32_t What2XFor(const std::string& option, bool complete);
// Whether the option offers "Complete" (it has a second code).
bool OptionHasComplete(const std::string& option);

// The junction widths typed as "a,b" (or one number for both): each part
// one whole number of at least 1, blanks around it aside; false otherwise.
bool ParseJunctionWidths(const std::string& text, std::int64_t& NumNuc, std::int64_t& NumNuc2);
// A flank length: a whole number of at least 1, blanks around allowed.
bool ParseFlankLength(const std::string& text, std::int64_t& NumNuc);

}  // namespace korvi::seqio

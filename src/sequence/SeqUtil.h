#pragma once
// Small sequence helpers shared by the loading road and the analyses.

#include <cstdint>
#include <string>

namespace korvi::sequence {

// The type id and genetic-code number of a sequence-type string: "NonProtein"
// 0, "AA" 1 (code number unchanged), a code's short name 2 and its number;
// any other string (compared exactly, "Binary" included) 2 with the code
// number unchanged.
void SeqTypeToIDs(const std::string& sSeqType, std::int16_t& SeqtypeID, std::int16_t& GenCodID);

}  // namespace korvi::sequence

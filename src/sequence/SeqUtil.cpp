#include "sequence/SeqUtil.h"

#include "sequence/GenCode.h"

namespace korvi::sequence {

void SeqTypeToIDs(const std::string& sSeqType, std::int16_t& SeqtypeID, std::int16_t& GenCodID) {
    if (sSeqType == "NonProtein") {
        SeqtypeID = 0;
        return;
    }
    if (sSeqType == "AA") {
        SeqtypeID = 1;
        return;
    }
    SeqtypeID = 2;
    for (std::int16_t id = 1; id <= kNumGenCodes; ++id)
        if (GenCodeShortName(id) == sSeqType) GenCodID = id;
}

}  // namespace korvi::sequence

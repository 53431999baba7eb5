/*
 * Puts a simulated data set into the buffer and sets the type and flags that go with its kind,
 * using the kind numbers that SimulationKindOf gives.
 */
#include "sequence/editing/SimulatedSet.h"

namespace korvi::sequence {

std::int32_t SimulationKindOf(const SeqBuffer& buffer) {
    if (buffer.sSeqType == "AA") return 2;
    if (buffer.sSeqType == "NonProtein") return 1;
    return 3;
}

std::string ShortNameOfCode(const GenCodeTable& code) {
    for (std::int16_t id = 1; id <= 18; ++id) {
        GenCodeTable table;
        std::string shortName;
        GetGenCode(id, table, shortName);
        // Table and name must both match, so built-in codes with equal tables are still told
        // apart.
        if (table.AAByCodon == code.AAByCodon && table.sGenCodeName == code.sGenCodeName) return shortName;
    }
    return "";
}

void StoreSimulatedSet(SeqBuffer& buffer, std::int32_t kind, std::vector<std::string> sSeq,
                       std::vector<std::string> sName, std::int32_t lNumSeq, std::int32_t lSeqLen,
                       const GenCodeTable& code) {
    buffer.sSeq = std::move(sSeq);
    buffer.sSeqName = std::move(sName);
    buffer.lNumSeq = lNumSeq;
    buffer.lSeqLen = lSeqLen;
    buffer.bAligned = true;
    if (kind == 2) {
        buffer.sSeqType = "AA";
        buffer.bIsRNA = false;
        return;
    }
    buffer.bIsRNA = true;
    if (kind == 1) {
        buffer.sSeqType = "NonProtein";
        return;
    }
    buffer.iReadingFrame = 1;
    const std::string shortName = ShortNameOfCode(code);
    // A code that equals none of the built-in ones puts its own full name here.
    buffer.sSeqType = shortName.empty() ? code.sGenCodeName : shortName;
}

}  // namespace korvi::sequence

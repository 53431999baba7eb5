/*
 * Keeps the single multi-set record that the commands share and answers small questions about such
 * a record.
 */
#include "seqio/buffer/MultSetData.h"

namespace korvi::seqio {

MultSetData& tMultSet() {
    static MultSetData record;
    return record;
}

void ClearDataSets(MultSetData& record) {
    record.lNumSeqPerSet = 0;
    record.lNumSet = 0;
    record.vSeqSet.clear();
    record.sSeqName.clear();
    record.lSetSeqLen.clear();
}

const std::vector<std::string>& SetSeqs(const MultSetData& record, std::int32_t k) {
    // This shared empty list lets an empty slot be answered by reference too. A reference to a
    // filled slot lasts only until vSeqSet changes.
    static const std::vector<std::string> none;
    const auto& slot = record.vSeqSet.at(static_cast<std::size_t>(k));
    return slot ? *slot : none;
}

std::int32_t FirstEmptySet(const MultSetData& record) {
    for (std::int32_t k = 0; k < record.lNumSet; ++k) {
        const auto& slot = record.vSeqSet.at(static_cast<std::size_t>(k));
        // A slot with too few sequences counts as empty: with 3 per set, a second set of 2 gives
        // 2.
        if (!slot || static_cast<std::int32_t>(slot->size()) < record.lNumSeqPerSet) return k + 1;
    }
    return 0;
}

std::string BatchSourceText(const std::vector<std::string>& files) {
    if (files.empty()) return {};
    if (files.size() == 1) return files[0];
    if (files.size() == 2) return files[0] + " and " + files[1];
    return files[0] + ", " + files[1] + ", ...";
}

}  // namespace korvi::seqio

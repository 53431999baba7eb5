#pragma once
// A multi-set record of every kind of set: two aligned sets of two sequences
// and a missing set between them.

#include <optional>
#include <string>
#include <vector>

#include "seqio/buffer/MultSetData.h"

namespace korvi::test {

inline seqio::MultSetData SampleRecord() {
    using Strings = std::vector<std::string>;
    seqio::MultSetData r;
    r.sFileName = "/data/sets.fas";
    r.vSeqSet = {Strings{"ACGU", "ACGA"}, std::nullopt, Strings{"", "UUUU"}};
    r.sSeqName = {"a", "b"};
    r.lNumSeqPerSet = 2;
    r.lSetSeqLen = {4, 0, 4};
    r.lNumSet = 3;
    r.bAligned = true;
    r.bIsNuc = false;
    r.Nuc0AA1Cod2 = 3;
    return r;
}

}  // namespace korvi::test

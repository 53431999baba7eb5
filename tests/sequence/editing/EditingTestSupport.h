#pragma once
// Small helpers of the sequence editing tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sequence/SeqBuffer.h"

namespace korvi::sequence::testing {

// An aligned buffer of the sequences, named s1, s2, ..., of the type given.
inline SeqBuffer Buffer(std::vector<std::string> seqs, const std::string& type) {
    SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    b.sSeq = std::move(seqs);
    b.sSeqType = type;
    b.bAligned = true;
    return b;
}

}  // namespace korvi::sequence::testing

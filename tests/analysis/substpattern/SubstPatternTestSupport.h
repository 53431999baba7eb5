#pragma once
// Small helpers of the substitution pattern tests.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/LineBreak.h"
#include "sequence/SeqBuffer.h"

namespace korvi::analysis::substpattern::testing {

// An aligned buffer of the sequences, named s1, s2, ..., in the first frame.
inline sequence::SeqBuffer Buffer(const std::vector<std::string>& seqs, const std::string& type = "Standard") {
    sequence::SeqBuffer b;
    b.sSeq = seqs;
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs.at(0).size());
    b.bAligned = true;
    b.sSeqType = type;
    b.iReadingFrame = 1;
    return b;
}

// The report's lines, each ended by CR LF.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(kCrLf, from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

}  // namespace korvi::analysis::substpattern::testing

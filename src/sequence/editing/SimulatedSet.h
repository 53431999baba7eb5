#pragma once
// One simulated data set taking the buffer's place.

#include <cstdint>
#include <string>
#include <vector>

#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

// The kind the simulation starts from: 2 for "AA", 1 for "NonProtein", 3
// for any other type (a genetic code, "Binary", an empty buffer).
std::int32_t SimulationKindOf(const SeqBuffer& buffer);

// The short name ("Standard", "VertMtDNA", ...) of the built-in code that
// `code` holds, or "" when it holds none of them.
std::string ShortNameOfCode(const GenCodeTable& code);

// The simulated sequences (kind 1 nucleotide, 2 amino acid, 3 codon; U for
// T) become the buffer, aligned; codon data take the reading frame 1 and the
// short name of `code` as their type.
void StoreSimulatedSet(SeqBuffer& buffer, std::int32_t kind, std::vector<std::string> sSeq,
                       std::vector<std::string> sName, std::int32_t lNumSeq, std::int32_t lSeqLen,
                       const GenCodeTable& code);

}  // namespace korvi::sequence

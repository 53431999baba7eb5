#pragma once
// The reverse complement of a nucleotide sequence, always written in upper
// case and with U, and the purine/pyrimidine class of a nucleotide.

#include <cstdint>
#include <string>

namespace korvi::sequence {

// A, C, G, T and U in either case become U, G, C, A and A (upper case),
// read from the end; every other character (gaps, ambiguity codes) is copied
// as it is. An empty sequence gives an empty text. Byte-coded sequences are
// strings too, so this also serves the callers that want ReverseComplementBytes.
std::string ReverseComplementStr(const std::string& sequence);
// The same in place, for long pieces that need no copy.
void ReverseComplementInPlace(std::string& sequence);

// True when both nucleotides are of one class (a transition, for two
// different bases); both are replaced by their class: 1 for "U" and "C", 2 for
// every other code ("A", "G", and also "T", gaps and ambiguity codes).
bool SameRYClass(std::uint8_t& first, std::uint8_t& second);

}  // namespace korvi::sequence

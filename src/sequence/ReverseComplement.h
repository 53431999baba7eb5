#pragma once
// The reverse complement of a nucleotide sequence, always written in upper
// case and with U.

#include <string>

namespace korvi::sequence {

// A, C, G, T and U in either case become U, G, C, A and A (upper case),
// read from the end; every other character (gaps, ambiguity codes) is copied
// as it is. An empty sequence gives an empty text.
std::string ReverseComplementStr(const std::string& sequence);

}  // namespace korvi::sequence

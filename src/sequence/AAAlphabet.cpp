#include "sequence/AAAlphabet.h"

namespace korvi::sequence {

std::array<std::uint8_t, 91> BuildAAIndexTable() { return LetterIndexTable<91>(kAAClassOrder, 21); }

}  // namespace korvi::sequence

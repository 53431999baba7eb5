#include "sequence/AAAlphabet.h"

namespace korvi::sequence {

std::array<std::uint8_t, 91> BuildAAIndexTable() {
    std::array<std::uint8_t, 91> table;
    table.fill(21);
    for (std::uint8_t k = 0; k < 21; ++k) table[static_cast<unsigned char>(kAAClassOrder[k])] = k;
    return table;
}

}  // namespace korvi::sequence

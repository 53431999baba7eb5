#include "sequence/ReverseComplement.h"

#include <algorithm>
#include <array>

namespace korvi::sequence {

namespace {

// Both cases are complemented: a sequence that mixes cases (soft-masked
// regions) must not keep half of its letters uncomplemented.
const std::array<char, 256>& ComplementTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> made;
        for (int c = 0; c < 256; ++c) made[c] = static_cast<char>(c);
        const std::pair<const char*, char> pairs[] = {{"Aa", 'U'}, {"Cc", 'G'}, {"Gg", 'C'}, {"TtUu", 'A'}};
        for (const auto& [letters, complement] : pairs)
            for (const char* p = letters; *p; ++p) made[static_cast<unsigned char>(*p)] = complement;
        return made;
    }();
    return table;
}

}  // namespace

std::string ReverseComplementStr(const std::string& sequence) {
    std::string result = sequence;
    ReverseComplementInPlace(result);
    return result;
}

void ReverseComplementInPlace(std::string& sequence) {
    const auto& table = ComplementTable();
    std::reverse(sequence.begin(), sequence.end());
    for (char& c : sequence) c = table[static_cast<unsigned char>(c)];
}

bool SameRYClass(std::uint8_t& first, std::uint8_t& second) {
    const auto classOf = [](std::uint8_t base) -> std::uint8_t { return base == 'U' || base == 'C' ? 1 : 2; };
    first = classOf(first);
    second = classOf(second);
    return first == second;
}

}  // namespace korvi::sequence

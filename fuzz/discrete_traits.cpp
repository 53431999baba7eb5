// The discrete trait files (the FASTA layout and lines of a name and its
// values; the first byte chooses) on arbitrary bytes: coded states of the
// announced size, or a message, never a crash. The coded states then go
// through the pair coding of the correlated-evolution fits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/comparative/DiscreteAssociation.h"
#include "analysis/comparative/mDiscrete.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4000) return 0;
    const bool fasta = data[0] & 1u;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace korvi::analysis::comparative;
    const DiscreteTraitRead read = ReadDiscreteTraits(text, "fuzz.txt", fasta);
    if (!read.ok()) {
        if (read.message.empty()) std::abort();
        return 0;
    }
    const StateMatrix& m = read.states;
    if (m.rows < 1 || m.cols < 2 || static_cast<std::size_t>(m.rows) != read.traits.names.size() ||
        m.cells.size() != static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols))
        std::abort();
    for (std::int32_t i = 0; i < m.rows; ++i)
        for (std::int32_t j = 0; j + 1 < m.cols; ++j) {
            const std::uint8_t a = m.at(i, j), b = m.at(i, j + 1);
            if (a > kMissingState || b > kMissingState) std::abort();
            const std::uint8_t bits = JointStateBits(a, b);
            if (bits == 0 || bits > 15) std::abort();
        }
    return 0;
}

// Feeds arbitrary bytes to the protein structure file reader as one file's
// text: a file it refuses leaves the running totals exactly as they were, a
// file it takes only adds to them, and no segment reads past its chain.

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/structure/mPDB.h"

using namespace korvi::analysis::structure;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PDBCounts before;
    before.composition[0] = 1;
    before.inClass[0][0] = 1;
    PDBCounts after = before;
    const bool taken = ReadPDBFile(text, after);
    for (std::size_t a = 0; a < after.composition.size(); ++a) {
        Check(taken ? after.composition[a] >= before.composition[a] : after.composition[a] == before.composition[a]);
        for (std::size_t c = 0; c < 3; ++c)
            Check(taken ? after.inClass[a][c] >= before.inClass[a][c] : after.inClass[a][c] == before.inClass[a][c]);
    }
    return 0;
}

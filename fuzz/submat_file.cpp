// Feeds arbitrary bytes to the substitution-matrix record reader as the
// contents of both matrix files: every record it accepts has the full
// number of entries, and a refused record leaves the output alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "align/pairwise/PairwiseAlnParam.h"
#include "align/pairwise/SubMatFiles.h"

using namespace korvi::align;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    struct Kind {
        std::size_t recordSize, entries;
        int side;
    };
    for (const Kind& kind : {Kind{kAARecordSize, kAAEntries, 24}, Kind{kNucRecordSize, kNucEntries, 15}}) {
        const auto [recordSize, entries, side] = kind;
        for (std::int32_t index : {-1, 0, 1, 2, 24, 25}) {
            std::vector<std::int32_t> out{7};
            std::string why;
            if (ReadSubMatRecord(bytes, index, recordSize, entries, out, why)) {
                Check(out.size() == entries && why.empty());
                const ScoreTable table = UnpackTriangle(out, side);
                Check(table.at(side - 1, 0) == table.at(0, side - 1));
            } else {
                Check(out == std::vector<std::int32_t>{7} && !why.empty());
            }
        }
    }
    return 0;
}

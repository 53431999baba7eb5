// A typed motif on arbitrary text: refused with a reason, or translated and
// searched in a few sequences without a crash; every start lies inside its
// sequence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/motifs/Motif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200) return 0;
    const std::string motif(reinterpret_cast<const char*>(data), size);
    if (korvi::motifs::MotifProblem(motif)) return 0;
    const std::vector<std::string> seqs = {"MKVLAAAAC*NGSA#1", "NPSTNGTAKKDEL", "", motif};
    std::vector<std::int32_t> hits;
    std::vector<std::vector<std::int32_t>> positions;
    std::int32_t total = 0, length = 0;
    korvi::motifs::ReportMotifs(seqs, 4, motif, hits, positions, total, length, 5);
    for (std::size_t i = 0; i < seqs.size(); ++i)
        for (const std::int32_t p : positions[i])
            if (p < 1 || static_cast<std::size_t>(p) > seqs[i].size()) std::abort();
    std::vector<bool> has;
    std::int32_t found = 0;
    length = 0;
    korvi::motifs::FindMotifs(seqs, 4, motif, has, found, length);
    return 0;
}

// Feeds arbitrary bytes to the readers of the codon reference files: as a
// binary reference file, as a user codon table and as a tRNA gene table.
// Each either raises a RunError or gives records of the 64 codons; whatever
// reads cleanly encodes back to the same bytes (binary) or weighs without
// a fault (tables).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/CutRecord.h"
#include "foundation/RunError.h"

using namespace korvi::analysis::codonusage;

namespace {

const std::string& ScratchFile() {
    static const std::string path = [] {
        char name[] = "/tmp/qelfuzzcutXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    return path;
}

void Write(const std::uint8_t* data, std::size_t size) {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Weigh(const CutRecord& r) {
    std::array<double, 64> counts{};
    for (std::size_t i = 0; i < 64; ++i) counts[i] = r.counts[i];
    CodonValues w{}, w2{};
    ComputeRefWeights(r.codons, counts, r.letters, w, w2);
    for (std::size_t i = 0; i < 64; ++i)
        if (!(w[i] >= 0 && w[i] <= 1) || !(w2[i] >= -1e-9 && w2[i] <= 1 + 1e-9)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Write(data, size);
    try {
        const std::vector<CutRecord> records = ReadCutFile(ScratchFile());
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        for (std::size_t k = 0; k < records.size(); ++k)
            if (EncodeCutRecord(records[k]) != bytes.substr(k * kCutSlotBytes, kCutRecordBytes)) __builtin_trap();
    } catch (const korvi::RunError&) {
    }
    try {
        CutRecord r;
        ReadCutTextFile(ScratchFile(), 1, 2, 5, r);
        Weigh(r);
    } catch (const korvi::RunError&) {
    }
    try {
        CutRecord r;
        std::string name = ScratchFile();
        ReadTRNACutFile(name, 1, 2, 3, r, false, "", false);
        Weigh(r);
    } catch (const korvi::RunError&) {
    }
    return 0;
}

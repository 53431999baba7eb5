// Feeds arbitrary bytes to the reading back of an aligner's output: as FASTA
// (MAFFT, MUSCLE) and as a Clustal alignment (clustalw), each matched to the
// three sequences that were sent, as nucleotides and as amino acids. Taken
// back only with every sequence once, rows of one length, and each row the
// residues sent in its gap pattern.

#include <cstddef>
#include <cstdint>
#include <string>

#include "align/clustal/AlignedReadBack.h"
#include "foundation/RunError.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"

using namespace korvi;

namespace {

const std::vector<std::string> kSent{"ACGUAC", "ACUAC", "MKVL"};

void Check(const seqio::SeqRecords& records, bool padded, bool aminoAcids) {
    const std::vector<std::string> names = align::PlaceholderNames(kSent.size(), padded);
    align::AlignedBack back;
    std::string error;
    if (!align::TakeAlignmentBack(records, names, kSent, aminoAcids, back, error)) {
        if (error.empty() || !back.aligned.empty()) __builtin_trap();
        return;
    }
    if (back.aligned.size() != kSent.size() || back.order.size() != kSent.size()) __builtin_trap();
    for (std::size_t k = 0; k < kSent.size(); ++k) {
        if (back.aligned[k].size() != back.aligned[0].size()) __builtin_trap();
        if (align::WithoutGaps(back.aligned[k]) != kSent[k]) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const seqio::SeqRecords records = seqio::ParseFASTA(text);
        Check(records, false, false);
        Check(records, false, true);
    } catch (const RunError&) {
    }
    try {
        const seqio::SeqRecords records = seqio::ReadClustal(text);
        Check(records, false, false);
        Check(records, false, true);
    } catch (const RunError&) {
    }
    return 0;
}

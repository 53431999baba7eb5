// Feeds arbitrary bytes, read as a FASTA nucleotide file, to the codon
// alignment under the aligned proteins of a fixed buffer. The result is a
// refusal, an error of the codon placement, or a codon alignment of three
// letters per protein column in the file's order; the proteins are untouched.

#include <cstddef>
#include <cstdint>
#include <string>

#include "align/external/AlignCod2AA.h"
#include "foundation/RunError.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/GenCode.h"

using namespace korvi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sequence::SeqBuffer protein;
    protein.sSeq = {"MK-GFKLVADST", "MKPGFKLVAEST"};
    protein.sSeqName = {"b", "a"};
    protein.lNumSeq = 2;
    protein.lSeqLen = 12;
    protein.bAligned = true;
    protein.sSeqType = "AA";
    const sequence::SeqBuffer before = protein;
    sequence::SeqBuffer nuc;
    try {
        const seqio::SeqRecords r = seqio::ParseFASTA(text);
        nuc.sSeq = r.sSeq;
        nuc.sSeqName = r.sSeqName;
        nuc.lNumSeq = r.lNumSeq;
        nuc.lSeqLen = r.lSeqLen;
        nuc.sSeqType = "Standard";
        const align::Cod2AAResult result =
            align::AlignNucToAlignedAA(protein, nuc, "fuzz.fas", sequence::tGenCode().AAByCodon);
        if (!result.refusal) {
            if (result.buffer.lNumSeq != 2 || result.buffer.lSeqLen != 36) __builtin_trap();
            for (const std::string& s : result.buffer.sSeq)
                if (s.size() != 36) __builtin_trap();
        }
    } catch (const RunError&) {
    }
    if (!(protein == before)) __builtin_trap();
    return 0;
}

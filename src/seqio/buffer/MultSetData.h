#pragma once
// The multi-set record: several data sets of equal size held apart from the
// sequence buffer, read from one multi-set file, from a batch of files or
// from a saved binary multi-set file, and handed to the multi-set jobs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvi::seqio {

struct MultSetData {
    // Where the sets came from: a file's path, or the batch's file names.
    std::string sFileName;
    // One slot per set: the sequences of set k in the order of sSeqName. A
    // slot can be empty (a saved file may hold one); the jobs refuse such a
    // record.
    std::vector<std::optional<std::vector<std::string>>> vSeqSet;
    // Entries 0 .. lNumSeqPerSet - 1 name sequence j of every set (a FASTA
    // multi-set file leaves all the file's names here).
    std::vector<std::string> sSeqName;
    std::int32_t lNumSeqPerSet = 0;
    std::vector<std::int32_t> lSetSeqLen;  // one length per set
    std::int32_t lNumSet = 0;              // 0: no multi-set data
    bool bAligned = false;
    bool bIsNuc = false;                   // nucleotide letters, T written as U
    std::int32_t Nuc0AA1Cod2 = 0;          // 0 nucleotide, 1 amino acid, 2 codon, 3 binary
    bool operator==(const MultSetData&) const = default;
};

// The record of the program.
MultSetData& tMultSet();

// Empties the sets, names and lengths; the source and the three flags stay.
void ClearDataSets(MultSetData& record);

// The sequences of set k, or none when its slot is empty.
const std::vector<std::string>& SetSeqs(const MultSetData& record, std::int32_t k);

// The number of the first set (from 1) that holds no sequences, or 0 when
// every set has its lNumSeqPerSet sequences.
std::int32_t FirstEmptySet(const MultSetData& record);

// "a and b" for two files, "a, b, ..." for more, the one name for one.
std::string BatchSourceText(const std::vector<std::string>& files);

}  // namespace korvi::seqio

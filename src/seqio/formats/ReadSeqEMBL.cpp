/*
 * Builds EMBL-style entries for a set of sequences as one string in memory and saves that string
 * to a file.
 */
#include "seqio/formats/ReadSeqEMBL.h"

#include "foundation/CharFilters.h"
#include "seqio/formats/SeqText.h"
#include "seqio/formats/SeqTextLayouts.h"

namespace korvi::seqio {

// Rows are read without a bounds check, so lNumSeq must not exceed the size of either vector.
std::string EMBLText(const std::vector<std::string>& vSeq, const std::vector<std::string>& vSeqName, long lNumSeq) {
    std::size_t total = 0;
    // An estimate for reserve: 12/10 of the length leaves room for the blanks and breaks between
    // groups, so 600 residues count as 720. An estimate that is too low costs a reallocation, not
    // text.
    for (long i = 0; i < lNumSeq; ++i) total += vSeq[i].size() * 12 / 10 + 3 * vSeqName[i].size() + 200;
    std::string text;
    text.reserve(total);
    for (long i = 0; i < lNumSeq; ++i) {
        const std::string& name = vSeqName[i];
        const std::string length = std::to_string(vSeq[i].size());
        // The ID line in the layout that other EMBL readers require.
        text += "ID   " + name + "; SV 1; linear; unassigned DNA; STD; UNC; " + length + " BP.\r\n";
        text += "DE   " + name + "  " + length + "  bases," + std::to_string(StrCRC16(vSeq[i])) + " checksum.\r\n";
        text += "SQ            " + length + " BP\r\n";
        text += BuildEMBLSeqLines(vSeq[i], 5, static_cast<long>(vSeq[i].size()), 10, 6);
        // A full last line has its break already: no empty line before "//".
        if (vSeq[i].size() % 60 != 0) text += "\r\n";
        text += i + 1 < lNumSeq ? "//\r\n" : "//";
    }
    return text;
}

void WriteEMBL(const std::string& sFile, const std::vector<std::string>& vSeq,
               const std::vector<std::string>& vSeqName, long lNumSeq) {
    SaveSeqText("WriteEMBL", sFile, EMBLText(vSeq, vSeqName, lNumSeq));
}

}  // namespace korvi::seqio

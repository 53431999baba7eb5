#pragma once
// The "FASTA" command's work without its window: the checks of the option
// window, the query and target sets of the three modes, the engine calls and
// the two reports (a pair compared in detail, or a table of best diagonals).

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::align {

struct FastaParam {
    bool bIsNuc = true;
    std::int16_t iWordLen = 1;
    // 0 two typed sequences, 1 a typed query against the buffer, 2 a FASTA
    // file against the buffer.
    std::int16_t iBetweenTwo0OneToN1File2 = 0;
    std::string sSeq1, sSeq2, sFileName;
    double CriticalE = 0.01;
    // Mode 2: a buffer sequence's index, or the buffer's count for "All".
    std::int32_t SeqIndOrAll = 0;
};

// The box of the window a refused entry sends the focus to.
enum class FastaField { None, CriticalE, WordLen, Seq1, Seq2, FileName };

// The checks of "Run" in their order, each refusal told through the Host.
// On None, `p` holds the accepted entries (the sequences and the file name
// trimmed of blanks).
FastaField CheckFastaParam(const std::string& criticalEText, const std::string& wordLenText, bool bIsNuc,
                           std::int16_t mode, const std::string& seq1, const std::string& seq2,
                           const std::string& fileName, std::int32_t listIndex, FastaParam& p);

// A sequence as the engine's callers prepare it: upper case, and T as U for
// nucleotides.
std::string PrepareSearchSeq(const std::string& seq, bool bIsNuc);

// Runs the search of `p` over the buffer's first lNumSeq sequences. True with
// the report; false when nothing is to be shown (the engine found no
// diagonal, or the FASTA file is missing or holds no sequence: the user has
// been told). The progress bar runs over the queries of the table modes.
bool RunFastaSearch(const FastaParam& p, const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    std::int32_t lNumSeq, std::string& report);

}  // namespace korvi::align

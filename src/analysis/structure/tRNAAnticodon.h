#pragma once
// The anticodon of tRNAs: each sequence is folded as a tRNA, its anticodon
// stem-loop is looked for in the fold, in a scan for the loop's motif, in
// folds of the middle of the sequence, in suboptimal folds and finally in the
// sequence alone; the anticodon, the codon that pairs with it and that
// codon's amino acid go into one report row per tRNA.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/structure/SecondaryStruct.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::structure {

// The genetic code the amino acids are read under: the letter of every
// codon in the order AAA, AAC, ..., UUU ("*" for a stop), and the table's
// number and name for the report.
struct tRNAGenCode {
    std::array<char, 64> AAByCodon{};
    std::int32_t lTransTableID = 0;
    std::string sGenCodeName;
};

// What was found of one anticodon arm.
struct AnticodonArm {
    std::string anticodon;
    std::string wcCodon;    // pairs with the anticodon base for base
    std::string aminoAcid;  // one letter
    std::string stemLoop;   // 1-based first position, the bases, 1-based last position
    std::int32_t stemLength = 0;
    std::int32_t stemScore = 0;
};

// Finds the anticodon arm in the dot-bracket structure of the sequence (the
// first `length` characters of each). Stem length and score are set to 0 on
// entry and on failure; the other fields only on success. Loops of nine
// bases count only when `nineBaseLoops`.
bool LocateAnticodonArm(const std::string& structure, const std::string& seq, std::int32_t length,
                        AnticodonArm& arm, bool nineBaseLoops, const tRNAGenCode& code);

// Folds every sequence (one batch) and writes the anticodon table, its amino
// acids read under `code`.
void FindtRNAAnticodon(const FoldSwitchValues& sw, const std::vector<std::string>& names,
                       const std::vector<std::string>& seqs, std::int32_t count, std::string& sOut,
                       ProgressSink* ProgressBar, double FoldT, const tRNAGenCode& code);

}  // namespace korvi::analysis::structure

#pragma once
// Multiple alignment by the outside programs MAFFT and MUSCLE (Debian's
// mafft 7 and muscle 5, found on PATH), of the buffer or of every data set of
// a multi-set file, optionally through the translations of codon sequences;
// and the codons put back under their aligned translations.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvi::align {

enum class ExternalProgram : std::int16_t { MAFFT = 0, MUSCLE = 1, CLUSTAL = 2 };

// "MAFFT" or "MUSCLE", the Debian package and the program's name on PATH.
std::string ExternalProgramName(ExternalProgram program);
std::string ExternalProgramPackage(ExternalProgram program);

// The MAFFT strategies of the window's list, and the options each adds.
const std::vector<std::string>& MafftStrategyList();
std::vector<std::string> MafftStrategyOptions(int strategyIndex);
constexpr int kDefaultMafftStrategy = 4;
// Whether the strategy takes the window's iteration count: the three INS-i
// strategies, and none chosen (-1). FFT-NS-1 and FFT-NS-2 have no refinement,
// and auto chooses its own; a count sent after theirs would override them.
bool MafftStrategyTakesMaxIterate(int strategyIndex);

// The iteration count as sent: the typed text read whole as a whole number
// of at least 0 ("16", " 2 " -> "2"); anything else ("abc", "2.5") is
// refused naming the box "Max Iterate".
std::string MaxIterateText(const std::string& typed);

// What the user chose in the window.
struct ExternalAlignChoice {
    int strategy = kDefaultMafftStrategy;  // -1: none
    std::string maxIterate = "16";
    bool inputOrder = true;  // MAFFT only: false sends --reorder, MAFFT's own order
};

// The arguments after the program. MAFFT writes to its standard output, which
// the caller sends to the output file.
std::vector<std::string> MafftArguments(const ExternalAlignChoice& choice, bool aminoAcids, const std::string& input);
std::vector<std::string> MuscleArguments(const ExternalAlignChoice& choice, const std::string& input,
                                         const std::string& output);

// One set of sequences to align.
struct ExternalAlignJob {
    ExternalProgram program = ExternalProgram::MAFFT;
    std::string programPath;
    ExternalAlignChoice choice;
    bool aminoAcids = false;  // the data are amino acids
    bool asCodons = false;    // codon data aligned through their frame-1 translations
    std::array<char, 64> AAByCodon{};
};

// Aligns the sequences in a private temporary folder under placeholders S0..
// (padded to one width) and takes the output back in input order, checked for
// count, names and residues. True with `seqs` replaced by the aligned rows
// (as codons when asCodons); false with the reason in `error` and `seqs`
// untouched. Codon data must hold whole codons and no stop before the last.
// `order`, when given, receives the program's order of the rows: the input
// index of each sequence as the program wrote it out.
bool AlignSetExternally(const ExternalAlignJob& job, std::vector<std::string>& seqs, std::string& error,
                        std::vector<std::size_t>* order = nullptr);

// The codon sequences that can be aligned through their translations: each,
// gaps removed, of whole codons, with no stop codon before its last. Nothing,
// else the first offender's message.
std::string CodonDataProblem(const std::vector<std::string>& seqs, const std::array<char, 64>& AAByCodon);

// Each codon sequence i becomes the codon alignment of aligned protein i: the
// next codon under every residue, "---" under every gap, 3 x lSeqLenAA
// characters. Codons that run out leave the rest as gaps; nothing past the
// end of a sequence is read.
void AlignCodToAA(std::vector<std::string>& sSeqCod, const std::vector<std::string>& sSeqAA, std::int32_t lNumSeq,
                  std::int32_t lSeqLenAA);

}  // namespace korvi::align

namespace korvi::align {

// Every data set aligned by one job, on copies: true with every set replaced
// and `lengths` set; false with "Data set k: " and the reason, every set and
// length as it was (one failing set fails the whole run, so a record is
// never marked aligned with a set that is not). `progress` gets the set index.
bool AlignDataSets(const ExternalAlignJob& job, std::vector<std::vector<std::string>>& sets,
                   std::vector<std::int32_t>& lengths, std::string& error,
                   const std::function<void(std::size_t)>& progress = {});

// The same through clustalw with the argument list of the options window,
// whose first piece and /OUTFILE= name the files written here for each set
// (sequences as S0, S1, ...). Gaps are removed first when delGap is set.
// aminoAcids: the sets are amino acids (codon data go as their translations).
bool AlignDataSetsWithClustal(const std::vector<std::string>& pieces, const std::string& inputFile,
                              const std::string& alignedFile, bool delGap, bool aminoAcids, bool asCodons,
                              const std::array<char, 64>& AAByCodon, std::vector<std::vector<std::string>>& sets,
                              std::vector<std::int32_t>& lengths, std::string& error,
                              const std::function<void(std::size_t)>& progress = {});

}  // namespace korvi::align

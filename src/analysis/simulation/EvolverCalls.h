#pragma once
// Sequences evolving along a tree, simulated by PAML's evolver (Debian
// package "paml"): the control texts of the three kinds of run, the calls
// that run evolver in a private folder and hand back one simulated sequence
// per line, and the wrappers that turn those lines into data sets.
//
// The control texts keep the layout the simulation has always written; the
// calls adapt them to the evolver installed here (its model numbers, the
// tree's ";", the rate file of amino-acid models, the genetic-code line of
// codon runs) before evolver reads them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "seqio/buffer/MultSetData.h"
#include "sequence/GenCode.h"

namespace korvi::analysis::simulation {

// State frequencies as the simulation window keeps them: nucleotides A, C,
// G, T at 0..3; amino acids A R N D C Q E G H I L K M F P S T W Y V at
// 0..19; codons by 16 x first + 4 x second + third base (A 0, C 1, G 2, T 3).
using StateFreq = std::array<double, 64>;

// The nucleotide models in the order of the window's list; the position is
// the model code of a run.
enum class BaseModel : std::uint8_t { JC69 = 0, K80 = 1, F81 = 2, F84 = 3, HKY85 = 4, TN93 = 5, GTR = 6 };
// The amino-acid models and matrices, by list position.
enum class AAModel : std::int32_t { Poisson = 0, Proportional = 1, Empirical = 2 };
enum class AAMatrix : std::int32_t { Dayhoff = 0, WAG = 1, JTT = 2, mtmam = 3 };

// A seed for one run from the program's random generator: the whole part of
// a draw in [0, 1) times `scale` (1 000 000 for nucleotide and amino-acid
// runs, 1000 for codon runs).
std::int64_t EvolverSeed(std::int64_t scale);

// The control texts (lines end in LF). The tree is the caller's numbered
// Newick text; the nucleotide text holds it without its last ";", the others
// with it. The caller's tree is not changed.
std::string BaseControlText(std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumRep, double dblTreeLen,
                            const std::string& sTree, BaseModel bModel, double dblKappa, double dblAlpha,
                            std::int32_t lNumCat, const StateFreq& dblFreq, std::int64_t seed);
std::string CodonControlText(std::int32_t lNumSeq, std::int32_t lNumCodon, std::int32_t lNumRep, double dblTreeLen,
                             const std::string& sTree, double dblOmega, double dblKappa, const StateFreq& dblFreq,
                             std::int64_t seed);
std::string AAControlText(std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumSet, double dblTreeLen,
                          const std::string& sTree, AAModel lModel, double dblAlpha, std::int32_t lNumCat,
                          const StateFreq& dblFreq, std::int64_t seed);

// The published exchangeability matrix in the layout of PAML's rate files,
// as Debian's paml ships it (dayhoff, wag, jones, mtmam). Raises error 53
// naming the file when it is not installed.
std::string AAMatrixText(AAMatrix lMatrix);

// evolver's own number of the genetic code (0 the standard code, 1 the
// vertebrate mitochondrial, ...), under which its codons evolve and its stop
// codons never appear. A code evolver does not know (the flatworm, the
// chlorophycean and later mitochondrial codes) is refused, naming it.
int EvolverCodeNumber(const sequence::GenCodeTable& code);

// Where evolver is expected.
const std::string& EvolverProgramPath();

// Runs evolver on a control text in a private folder. Non-zero on success,
// with the simulated sequences in sOut, one per LF-ended line, set after
// set, each set's sequences in the order of the tree's leaf numbers. On
// failure sError says why (a missing program names the Debian package; a
// failed run quotes what evolver printed). sMatrix is the rate file of an
// empirical amino-acid model. A number of the control text that is not one
// finite number (a count: not a whole one) raises error 62 naming the control
// file evolver is given (MCbase.dat, MCcodon.dat, MCaa.dat) and the line.
std::int16_t ESimulateBaseSets(const std::string& sCtl, std::string& sOut, std::string& sError);
// Codons evolve under `code`: its stop codons lose their frequency, which
// the sense codons share.
std::int16_t ESimulateCodonSets(const std::string& sCtl, const sequence::GenCodeTable& code, std::string& sOut,
                                std::string& sError);
std::int16_t ESimulateAASets(const std::string& sCtl, const std::string& sMatrix, std::string& sOut,
                             std::string& sError);

// The sequences of evolver's mc.paml, set after set, into sSeqs (with
// bTToU, T written as U). False, with the reason and the line, and sSeqs as
// it was, unless it holds exactly lNumSet blocks of lNumSeq sequences named
// S1, S2, ... in turn, each of lNumSite letters (A to Z, a to z: a digit,
// "*", "#" or a NUL byte is no state).
bool ReadMcPaml(std::string_view text, std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumSet,
                std::vector<std::string>& sSeqs, std::string& why, bool bTToU = false);
// The same, read from the file at `path` in blocks of `blockBytes` (1 or
// more; tests take small ones, so that a small file has its lines cut at
// every place); a file that cannot be read raises the platform's error.
bool ReadMcPamlFile(const std::string& path, std::int32_t lNumSeq, std::int32_t lNumSite, std::int32_t lNumSet,
                    std::vector<std::string>& sSeqs, std::string& why, bool bTToU,
                    std::size_t blockBytes = std::size_t{1} << 20);

// The wrappers of the simulation window: build the control text, run
// evolver, and on success fill sSeq (one set; T turned into U for nucleotide
// and codon data) or the multi-set record. On failure the user is shown the
// reason, nothing is stored, and false comes back. The codon length is
// lSeqLen / 3 codons (remainder dropped), evolved under the genetic code
// `code`.
bool SimulateBaseSets(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                      double dblTreeLen, const std::string& sTree, BaseModel bModel, double dblKappa,
                      double dblAlpha, std::int32_t lNumCat, const StateFreq& dblFreq);
bool SimulateCodonSets(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                       double dblTreeLen, const std::string& sTree, double dblOmega, double dblKappa,
                       double dblAlpha, std::int32_t lNumCat, const StateFreq& dblFreq,
                       const sequence::GenCodeTable& code);
bool SimulateAASets(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, double dblTreeLen,
                    AAModel bModel, const std::string& sTree, double dblAlpha, std::int32_t lNumCat,
                    const StateFreq& dblFreq, AAMatrix lMatrix);
bool SimulateAASetsMulti(seqio::MultSetData& tMultSet, std::int32_t lNumSeq, std::int32_t lSeqLen,
                         std::int32_t lNumSet, double dblTreeLen, AAModel bModel, const std::string& sTree,
                         double dblAlpha, std::int32_t lNumCat, const StateFreq& dblFreq, AAMatrix lMatrix);

}  // namespace korvi::analysis::simulation

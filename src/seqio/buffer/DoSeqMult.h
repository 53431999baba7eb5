#pragma once
// The multi-set jobs: what the job chooser offers and the dispatcher that
// runs the chosen job on every set of the multi-set record.

#include <cstdint>
#include <string>

#include "numeric/Matrix.h"

#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/MultSetData.h"

namespace korvi::seqio {

// The job codes, in the order of the chooser's list for aligned sets.
enum class MultJob : std::int32_t {
    Convert = 0, DistanceTrees = 1, ParsimonyOrAlign = 2, LikelihoodTrees = 3, Saturation = 4, Clock = 5,
    Dating = 6, BestModel = 7, Concatenate = 8, External = 9
};

// The choice the job chooser hands back.
struct MultJobChoice {
    std::int32_t DoWhat = 0;
    bool bTreeOnly = false;
    std::int32_t lOption = 0;
    std::string sOption;
};

// The windows the multi-set jobs show: the job chooser and the windows of
// the analyses they hand the sets to. The executable implements it; tests
// stand in for it.
// The scoring scheme of pairwise alignment as the parameter window gives it.
struct PairwiseScheme {
    std::int32_t lGapOpen = 0;
    std::int32_t lGapExtend = 0;
    std::string sCode;
    std::int32_t CodeLen = 0;
    numeric::Matrix SubMat;
    std::string sScoreMatName;
};

class MultSetWindows {
public:
    virtual ~MultSetWindows() = default;
    // The job chooser: false when it was closed without "Run". Fields the
    // chosen job does not set keep the caller's values.
    virtual bool MultDoWhat(bool bAligned, std::int32_t Nuc0AA1Cod2, std::int32_t NumSet, MultJobChoice& choice) = 0;
    // The distance-method window on the record's aligned sets: true when the
    // trees were built (report in sOut), false with the reason in sError, or
    // with none when the window was closed without a run.
    virtual bool RunDistAlignMult(std::int16_t Nuc0AA1Cod2, bool bTreeOnly, std::string& sOut,
                                  std::string& sError) = 0;
    // The pairwise-alignment parameter window for the kind: true with the
    // scoring scheme after "Go", false when it was cancelled.
    virtual bool GetAlnParam(std::int16_t Nuc0AA1Cod2, PairwiseScheme& scheme) = 0;
    // The distance-method window on the record's unaligned sets, every pair
    // aligned with the scheme: true when the trees were built (report in
    // sOut), false with the reason in sError, or with none when the window
    // was closed without a run.
    virtual bool RunDistUnalignMult(std::int16_t Nuc0AA1Cod2, const PairwiseScheme& scheme, std::string& sOut,
                                    std::string& sError) = 0;
    // The parsimony window on the record's aligned sets: true when a run left
    // its report in sOut, false when the window was closed without a run.
    virtual bool DoMPTreeMult(std::string& sOut) = 0;
    // The likelihood search window on the record's nucleotide sets: true
    // when a run left its report in sOut, false when the window was closed
    // without a run.
    virtual bool DoDNAMLMult(std::string& sOut) = 0;
    // The saturation test window on the record's sets: true when a run left
    // its report in sOut, false when the window was closed without a run.
    virtual bool DoSubSaturMult(bool bHasGap, bool bIsAA, std::string& sOut) = 0;
    // The launcher of the external programs: false only when it failed;
    // sOut receives the text a program handed back, else stays as it was.
    virtual bool RunExternal(std::string& sOut) = 0;
    // The external-aligner window on the record's sets: program "MAFFT",
    // "MUSCLE" or "CLUSTAL"; codon sets through their translations when
    // asCodons. True when every set was aligned (the record then marked
    // aligned); false with the reason in sError (empty after a cancel).
    virtual bool ExternalAlignProg(std::int32_t Nuc0AA1Cod2, const std::string& program, bool asCodons,
                                   std::string& sError) = 0;
};

// The question asked before unaligned codon sequences are aligned codon by
// codon (Yes) or as nucleotides (No).
std::string UnalignedCodonQuestion();

// Runs the job on every set of the record. True when it ran to its end (also
// for the jobs with nothing to do); false when it was refused, cancelled or
// failed, with the reason in sError where there is one (none when the user
// cancelled a file dialog). The concatenation replaces the sequence buffer
// and empties the record.
bool DoSeqMult(BufferWindow& window, MultSetWindows& windows, MultSetData& record, const MultJobChoice& choice,
               std::string& sOut, std::string& sError);

}  // namespace korvi::seqio

#pragma once
// The records of the distance-method window: what one use of the window
// holds (its data, the user trees and the results handed back), and the
// three option records its Run button builds for the run procedures. Model
// and method choices travel as list indices, so the order of the window's
// lists is part of this interface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/structure/SecondaryStruct.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"

namespace korvi::align {
struct BlastAnchors;
}

namespace korvi::tree {

// Outcome handed back by the window's public methods.
enum class Done0Cancel1Error2 : short { Done = 0, Cancel = 1, Error = 2 };

// What the window was given (iInputKind).
enum class DistInputKind : short { Nucleotide = 0, AminoAcid = 1, Codon = 2, Matrix = 4, Structure = 5 };

// Tree-building methods (iMethod), in the order of the method buttons.
enum class DistTreeMethod : short { NJ = 0, FastME = 1, Fitch = 2, UPGMA = 3 };

struct NJOpt {
    bool bJumble = false;
};

struct FastMEOpt {
    int lInitialTree = 0;  // 0 user tree, 1 GME, 2 BME
    int lBranchSwap = 0;   // 0 or 1
    int lTreeEval = 0;     // 0 OLS, 1 balanced
};

struct FitchOpt {
    bool bJumble = false;
    short iNumJumble = 0;
    bool bGlobal = false;
    bool bUserTree = false;
};

struct UPGMAOpt {
    bool bJumble = false;
};

struct TreeMethodOpt {
    NJOpt tNJ;
    FastMEOpt tFastME;
    FitchOpt tFitch;
    UPGMAOpt tUPGMA;
    int lOutgroup = 0;  // index in the input order
    short iMethod = 0;  // DistTreeMethod
    std::string sMethod;

    DistTreeMethod method() const { return static_cast<DistTreeMethod>(iMethod); }
};

struct DistModelOpt {
    short iModel = 0;
    double dblAlpha = 0.0;
    double dblKsKaWeight = 0.0;
    std::string sModel;
};

struct ResampleOpt {
    short iBoot1Jack2 = 0;  // 0 none, 1 bootstrap, 2 jackknife
    bool bOutDist = false;
    int lNumSet = 0;
};

// The sequences and names of one data set, or the names of a user matrix.
struct OTUSeqSet {
    std::vector<std::string> SeqBytes;  // one byte per site
    std::vector<std::string> sOTUName;
    int lNumOTU = 0;
    int lSeqLen = 0;  // 0 for unaligned input and for a matrix
};

// How unaligned sequences are aligned pair by pair: the gap penalties, the
// letters that index the score table and the table (codon indices for codon
// data), and the BLAST+ anchors of every pair when the caller collected them
// (approximate alignment of long sequences).
struct PairwiseScoring {
    std::int32_t lGapOpen = 0;
    std::int32_t lGapExtend = 0;
    std::string sCode;
    numeric::Matrix SubMat;
    std::shared_ptr<const align::BlastAnchors> anchors;
};

struct UserTreeList {
    std::vector<std::string> sTree;
    int lNumTree = 0;
};

// The window's state: set by its public methods, read by the Run button and
// the run procedures, and kept from one use of the window to the next.
struct DistOptState {
    DistInputKind iInputKind = DistInputKind::Nucleotide;
    std::string sOutText;
    std::string sErrText;
    Done0Cancel1Error2 iDoneCancelError = Done0Cancel1Error2::Done;
    bool bGetTreeOnly = false;
    std::string sNHTreeOut;
    bool bUnalignedInput = false;
    bool bMultSetInput = false;
    bool bBlastAnchored = false;
    std::shared_ptr<const align::BlastAnchors> tAnchors;
    OTUSeqSet tOTU;
    // The user's distance matrices over the names of tOTU: one, or one per
    // resampled data set.
    std::vector<numeric::DistMatrix> MatArrayIn;
    // The folding switches ("No GU pair", "No GU closing", "No longly pair";
    // 1 forbids) and temperature of structure input, as Run reads them.
    analysis::structure::FoldSwitchValues tFoldSwitches;
    double dblFoldT = 37.0;
    std::vector<std::string> sStructSeq;
    std::vector<std::string> sStructName;
    int lNumStructOTU = 0;
    UserTreeList tUserTree;
    bool bTreeRooted = false;
    int lGapOpen = 0;
    int lGapExtend = 0;
    numeric::Matrix SubMatIn;
    std::string sCodeIn;
    int lCodeLen = 0;
    // The two output choices of several data sets ("Output dist. mat.",
    // "Output tree length"), as the Run button reads them.
    bool bOutDistMat = false;
    bool bOutTreeLen = false;

    bool isSequenceInput() const { return static_cast<short>(iInputKind) <= 2; }
    // The pairwise scoring of unaligned input, or null for aligned input.
    std::unique_ptr<PairwiseScoring> pairwiseScoring() const {
        if (!bUnalignedInput) return nullptr;
        return std::make_unique<PairwiseScoring>(
            PairwiseScoring{lGapOpen, lGapExtend, sCodeIn, SubMatIn, bBlastAnchored ? tAnchors : nullptr});
    }
    // What every public method but the matrix-only quick tree does before it
    // returns: the copied data and the user trees go.
    void CleanUp();
};

}  // namespace korvi::tree

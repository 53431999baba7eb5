#pragma once
// The perceptron workspace and its training data: the positive and negative
// groups read from FASTA files (or the negatives made by reshuffling the
// positives column by column, or drawn at random with their residue
// frequencies), every sequence coded as symbol indices, and every window
// position coded as a feature (one residue, or a pair of residues a step
// apart).
//
// Every routine takes the workspace (or the part it changes) explicitly, so
// that the whole tool runs without its window. A read fills a temporary set
// and replaces the caller's only when it has succeeded: a failed read never
// leaves new positives beside old negatives.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::motifs {

// Each sequence as symbol indices (0-based positions in the alphabet).
using SymbolCodes = std::vector<std::vector<std::uint8_t>>;

// (sequence, site) feature indices. Pairs of amino acids make up to 441
// features, more than a byte holds.
struct FeatureMatrix {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<std::uint16_t> cells;  // row-major

    void reset(std::int32_t r, std::int32_t c);
    std::uint16_t operator()(std::int32_t r, std::int32_t c) const { return cells[std::size_t(r) * cols + c]; }
    std::uint16_t& operator()(std::int32_t r, std::int32_t c) { return cells[std::size_t(r) * cols + c]; }
    bool operator==(const FeatureMatrix&) const = default;
};

struct PerceptronTrainSet {
    std::vector<std::string> sPosSeq;
    std::vector<std::string> sPosName;
    std::int32_t lNumPosSeq = 0;
    std::vector<std::string> sNegSeq;
    std::vector<std::string> sNegName;
    std::int32_t lNumNegSeq = 0;
    std::int32_t lSeqLen = 0;
    bool bIsNuc = true;
    std::string sAlphabet;
    std::int32_t lNumSymbol = 0;
    SymbolCodes PosCode;
    SymbolCodes NegCode;
    bool operator==(const PerceptronTrainSet&) const = default;
};

struct PerceptronSiteCoding {
    std::int32_t lSiteDependOrder = 0;
    std::int32_t lMaxIteration = 0;
    FeatureMatrix PosSiteFeature;
    FeatureMatrix NegSiteFeature;
    bool operator==(const PerceptronSiteCoding&) const = default;
};

struct PerceptronTargetSet {
    SymbolCodes TargetCode;
    std::vector<std::string> sTargetName;
    std::vector<std::int32_t> lTargetLen;
    std::int32_t lNumTarget = 0;
    // The alphabet the targets were coded with (not part of a saved
    // workspace, which takes the training set's): a scan refuses targets
    // coded under another alphabet than the model's.
    std::string sCodedWith;
    bool operator==(const PerceptronTargetSet&) const = default;
};

struct PerceptronModel {
    std::vector<std::string> sFeature;
    std::vector<std::string> sSiteLabel;
    numeric::Matrix dWeight;  // (feature, site)
    std::int32_t lNumFeature = 0;
    std::int32_t lNumSite = 0;
    std::vector<std::int32_t> lPosScore;
    std::vector<std::int32_t> lNegScore;
    std::int32_t lNumIter = 0;
    double dCutoff = 0;
    bool operator==(const PerceptronModel&) const = default;
};

struct PerceptronWorkspace {
    PerceptronTrainSet train;
    PerceptronSiteCoding coding;
    PerceptronTargetSet target;
    PerceptronModel model;
    std::string sTrainReport;
    std::string sFeatureIDReport;
    bool operator==(const PerceptronWorkspace&) const = default;
};

// The coding alphabets: with reshuffled negatives the gap is no symbol of
// its own (it is coded as the first symbol, as every other stranger is).
std::string PerceptronAlphabet(bool bIsNuc, bool reshuffled);

// Every character replaced by its position in the alphabet; characters not
// in it are coded 0, the first symbol.
SymbolCodes CodeWithAlphabet(const std::vector<std::string>& sequences, const std::string& alphabet);

// Positives from sFileYes; the negatives are the positives with the residues
// of every site permuted at random among the sequences. False (with the
// user told why, and `set` as it was) when the read fails. The caller has set
// set.bIsNuc.
bool ReadTrainingReshuffle(const std::string& sFileYes, PerceptronTrainSet& set, bool bRemovePosFromNeg,
                           ProgressSink& progress);

// Positives from sFileYes; negatives from sFileNo, or, when it is empty,
// lNumNeg random sequences (0: as many as the positives) with the residue
// frequencies of the positives.
bool ReadTrainingFileOrRandom(const std::string& sFileYes, const std::string& sFileNo, std::int32_t lNumNeg,
                              PerceptronTrainSet& set, bool bRemovePosFromNeg, ProgressSink& progress);

// Drops every negative sequence (with its name) equal to a positive one;
// the others keep their order.
void RemoveSharedNeg(const std::vector<std::string>& sPosSeq, std::vector<std::string>& sNegSeq,
                     std::vector<std::string>& sNegName, std::int32_t lNumPosSeq, std::int32_t& lNumNegSeq);

// The features (the symbols, or with a step e > 0 every ordered pair a·d + b)
// and each sequence's feature at each site: lSeqLen sites, or lSeqLen − e
// with pairs of positions j and j + e. e must be below lSeqLen.
void EncodeSites(const PerceptronTrainSet& set, std::int32_t lSiteDependOrder, std::vector<std::string>& sFeature,
                 std::int32_t& lNumFeature, std::int32_t& lNumSite, FeatureMatrix& PosSiteFeature,
                 FeatureMatrix& NegSiteFeature);

}  // namespace korvi::motifs

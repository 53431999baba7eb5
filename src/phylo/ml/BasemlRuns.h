#pragma once
// Nucleotide models fitted by baseml (tree/build/BASEMLDLL.h): the evaluation
// of given trees under one model, and the fits of eight models to one tree.
// Each run works in a fresh private folder that is removed with everything
// baseml leaves there. Sequences arrive under their placeholder names
// (xzxz0, xzxz1, ...) and trees in placeholder form.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi::phylo::ml {

struct BasemlTreeOpt {
    std::int32_t iModel = 0;  // baseml's model number
    double dKappa = 2;        // initial kappa
    bool bUseBranch = false;  // keep the trees' branch lengths fixed
    bool bClock = false;
    bool bGetAnc = false;     // reconstruct ancestral sequences instead of evaluating the trees
    bool bGetSE = false;
    bool bFixAlpha = true;
    double dAlpha = 0;        // gamma shape; 0: one rate for all sites
};

struct BasemlTreeFit {
    std::vector<double> dLnL;          // per tree: sum of count x pattern log-likelihood
    std::vector<double> dSiteLnL;      // pattern log-likelihoods, tree after tree
    std::vector<double> dPatternCount;
    std::int32_t lNumPattern = 0;
    std::vector<std::string> sPattern;  // one character per sequence
    std::int32_t lBestTree = 0;         // the first tree of the highest log-likelihood
    // The parameter table, and with several trees baseml's tree comparisons;
    // the table goes in front of what the caller left here.
    std::string sParamText;
    double dAlpha = 0;  // the gamma shape estimated, else the one given
};

// Fits model iModel to the nTree trees of sTrees (placeholder form, one per
// line). On success sTrees holds the trees with baseml's branch lengths, one
// per line, joined by CR LF. With bGetAnc the trees are only the frame of the
// reconstruction: the sequence buffer is replaced by the observed and
// reconstructed rows of baseml's report, sSeqName gets their names, and
// sTrees and the fit stay as they were. False, with the user told why, when
// baseml failed or its output could not be read (fit and buffer unchanged).
bool RunBasemlOnTrees(const std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName,
                      std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t nTree, std::string& sTrees,
                      const BasemlTreeOpt& opt, BasemlTreeFit& fit);

// The readers of the evaluation's outputs (exposed for their tests). The
// per-site file gives the patterns and every tree's log-likelihoods; the main
// output the estimated trees and the parameter table. A file that does not
// hold what they look for raises error 62 naming what is missing.
void ReadBasemlLnf(const std::string& lnfText, std::int32_t nTree, BasemlTreeFit& fit);
std::string ReadBasemlTrees(const std::string& outText, std::int32_t nTree, bool bFixAlpha, BasemlTreeFit& fit);

// The ancestral rows of baseml's rst report replace the sequence buffer: the
// buffer keeps the names of its first lNumSeq rows, the reconstructed nodes
// take theirs from the report, and sSeqName gets the report's names. A
// report that cannot be read raises error 62 and changes nothing.
void ReadAncestors(const std::string& rstPath, std::vector<std::string>& sSeqName, std::int32_t lNumSeq);

// The eight models, in the order of their fits.
inline constexpr std::array<const char*, 8> kEightModelNames{"GTR", "TN93", "T92", "HKY85", "F84", "F81", "K80", "JC69"};

struct EightModelFits {
    std::array<double, 8> lnL{};
    // GTR's five rates, TN93's two kappas, the others' kappa, each right-aligned
    // in 10 characters; none for F81 and JC69.
    std::array<std::string, 8> paramText;
    std::array<std::string, 4> freqText;  // GTR's base frequencies, T C A G, as printed
};

struct EightModelOpt {
    double dKappa = 2;
    bool bFixAlpha = true;
    double dAlpha = 0;
    bool bTreeLengths = false;  // the tree's branch lengths serve as initial values
};

// Fits the eight models to the one tree sTree (placeholder form). False, with
// the user told why, when baseml failed.
bool RunBasemlEightModels(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                          std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& sTree,
                          const EightModelOpt& opt, EightModelFits& fits);

// The reader of the eight fits' joined output (exposed for its tests).
EightModelFits ReadEightModelFits(const std::string& outText);

}  // namespace korvi::phylo::ml

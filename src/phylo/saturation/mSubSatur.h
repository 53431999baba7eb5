#pragma once
// The index of substitution saturation: Iss = mean site entropy / the entropy
// a site has at full saturation (Hmax), tested against the critical values
// Iss.c of a symmetrical and an extreme asymmetrical tree. Nucleotide data of
// up to 32 sequences are tested at once; larger sets on random subsets of 4,
// 8, 16 and 32 sequences; amino-acid data get the measure without a test.
//
// Sequences are upper-case bytes, U for T; "-" is a gap, "?" a missing base,
// the IUB codes are shared among their bases by the base frequencies.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// Which sites take part, chosen in the window; the report says which.
enum class SiteOption : std::uint8_t { All = 0, FullyResolved = 1, Gapless = 2, GapAsUnknown = 3 };

// The grids and tables behind the critical values: the OTU and length nodes,
// the coefficients and tabulated values per tree, and the critical-value
// tables made from them (OTU node by length node).
using IssTable = std::array<std::array<double, 10>, 4>;
void FillCriticalIssTables(std::array<double, 4>& dblCoefSym, std::array<double, 4>& dblCoefAsym,
                           IssTable& dblRawSym, IssTable& dblRawAsym, std::array<double, 10>& dblLenGrid,
                           std::array<double, 4>& dblOTUGrid, IssTable& dblIssCSymTab, IssTable& dblIssCAsymTab);

// Iss.c for a symmetrical and an extreme asymmetrical tree of vNumOTU OTUs
// and vSeqLen sites, interpolated in the number of OTUs and ln(ln(length));
// numbers of OTUs off the grid nodes are lowered by 1 %. Fewer than 2 sites
// have no doubled logarithm: error 5.
bool GetCriticalHP(std::int32_t vNumOTU, std::int32_t vSeqLen, double& dblIssCSym, double& dblIssCAsym);

// One test of the observed Iss against a critical value.
struct IssTest {
    double issC = 0, SE = 0, T = 0, P = 0, lower = 0, upper = 0;
    int DF = 0;
};
// The figures of the saturation test of one data set: mean and standard
// deviation of the site entropies taking part, Hmax, Iss, the number of sites
// taking part (nn) and the tests for the symmetrical and the asymmetrical tree.
struct IssFigures {
    double meanH = 0, sdH = 0, hMax = 0, iss = 0;
    int nn = 0;
    IssTest sym, asym;
};
IssFigures SubSaturFigures(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           double dblPropInv);

// The saturation test of one nucleotide data set of 4 to 32 sequences; sOut
// is replaced by the report. The sites of lowest entropy, a proportion
// dblPropInv of them, are set aside as invariant. The site option is only
// reported (the caller has applied it). Errors: fewer than 4 sequences or 2
// sites, a proportion outside [0, 1), sites that all have one entropy.
bool SubSatur(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sOut,
              double dblPropInv, SiteOption bytSiteOption, bool bShowInterpretation);

// The same for more than 32 sequences: lNumRep random subsets of each of 4, 8,
// 16 and 32 sequences, their Iss averaged and tested per subset size.
// lblCount receives each subset size as it starts. Replicates below 1 raise
// error 5. Polls Stop between replicates.
bool HugeSubSatur(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                  std::string& sOut, double dblPropInv, std::int32_t lNumRep, ProgressSink& ProgressBar,
                  std::string& lblCount, SiteOption bytSiteOption, bool bShowInterpretation);

// The measure of saturation of amino-acid data: mean and variance of the
// entropies of the sites holding at least lMinCount amino acids, Hmax by
// simulation from the amino-acid frequencies, and Iss. No test.
bool SubSaturAA(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                std::string& sOut, SiteOption bytSiteOption, ProgressSink& ProgressBar, std::int32_t lMinCount);

// The window's options of one run.
struct SubSaturOptions {
    double dblPropInv = 0.0;
    SiteOption bytSiteOption = SiteOption::All;
    std::int32_t lMinNumResolved = 4;  // option GapAsUnknown: resolved entries a site keeps
    std::int32_t lNumRep = 60;         // random subsets per size for more than 32 sequences
};

// Removes the sites the option leaves out from the sequences (a copy the
// caller owns) and lowers lSeqLen. False, with the message to show, when no
// site is left.
bool ApplySiteOption(std::vector<std::string>& seqs, std::int32_t lNumSeq, std::int32_t& lSeqLen, bool bIsAA,
                     const SubSaturOptions& options, std::string& message);

// One data set through the test that fits it: SubSaturAA for amino acids,
// HugeSubSatur above 32 sequences, SubSatur otherwise. The site option is
// applied here, to a copy; no site left raises error 5 with its message.
std::string SubSaturDataSet(const std::vector<std::string>& seqs, std::int32_t lNumSeq, std::int32_t lSeqLen,
                            bool bIsAA, const SubSaturOptions& options, bool bShowInterpretation,
                            ProgressSink& progress, std::string& lblCount);

// Several data sets (the sets of a multi-set record): each set is tested on
// its own, headed by its number and length; a set that cannot be tested gets
// a line saying why and the others go on. The interpretation follows the last
// set only.
std::string SubSaturDataSets(const std::vector<std::vector<std::string>>& sets,
                             const std::vector<std::int32_t>& lengths, std::int32_t lNumSeqPerSet, bool bIsAA,
                             const SubSaturOptions& options, ProgressSink& progress, std::string& lblCount);

// One file of a run over files on disk: what was read, or why nothing was.
struct SubSaturFile {
    std::string sFileName;
    bool bRead = false;
    std::vector<std::string> sSeq;
    std::int32_t lNumSeq = 0;
    std::int32_t lSeqLen = 0;
};
// The nucleotide test on each file in turn, headed by its name and length.
std::string SubSaturFiles(const std::vector<SubSaturFile>& files, const SubSaturOptions& options,
                          ProgressSink& progress, std::string& lblCount);

}  // namespace korvi::phylo

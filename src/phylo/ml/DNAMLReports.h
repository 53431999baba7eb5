#pragma once
// The reports of the likelihood search window: a figure caption for a
// manuscript that restates data, model and every setting (wrapped at 80),
// then the trees and tables of the run. Six layouts: resampling, search on
// several data sets, search, user trees, user trees on several data sets,
// partial tree. Line breaks are CR LF.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvi::phylo {

// The values a report restates.
struct DNAMLReportSettings {
    std::string model = "F84";
    std::int32_t n = 0;  // sequences (per set)
    std::int32_t L = 0;  // sites
    bool bQuickAdd = true;
    bool bGlobal = false;
    std::int32_t lNumCrossGlobal = 1;
    std::int32_t lNumCrossLocal = 1;
    bool bJumble = false;
    std::int32_t lNumTree2Keep = 1;
    bool bEstimateTTR = true;
    double dblTTR = 2.0;
    std::string txtUserTTR = "2";
    std::string outgroup;
    bool bUseBranchLen = false;
};

// The references of the two tree tests, or "" when one tree was compared.
std::string TreeTestReferences(bool severalTrees);

std::string ResamplingReport(const DNAMLReportSettings& s, std::int32_t lNumResample, bool bBootstrap,
                             const std::string& sConsTree, bool bOutTree, const std::string& sRawTrees,
                             const std::string& failedNote);
std::string MultSetSearchReport(const DNAMLReportSettings& s, std::int32_t numSets, const std::string& sConsTree,
                                const std::string& sRawTrees, const std::string& sSetTable);
// trees: the returned trees with names; table: the RELL table (several
// trees) or the site-pattern table (one).
std::string SearchReport(const DNAMLReportSettings& s, const std::string& trees, const std::string& table,
                         std::span<const double> dblTreeLnL);
std::string UserTreeReport(const DNAMLReportSettings& s, std::int32_t lNumUserTree, const std::string& trees,
                           const std::string& table, std::span<const double> dblTreeLnL);
std::string MultSetUserTreeReport(const DNAMLReportSettings& s, std::int32_t numSets, const std::string& trees,
                                  const std::string& sSetTable);
std::string PartialTreeReport(const DNAMLReportSettings& s, const std::string& trees, const std::string& table);

// ---- the model-based window -------------------------------------------------

struct DNAMLPlusReportSettings : DNAMLReportSettings {
    bool bClock = false;
    bool bVarRate = false;
    std::int32_t lNumUserTree = 0;
    bool bRootsChosen = false;  // unrooted user trees were rooted at their best rooting under the clock
};

std::string PlusResamplingReport(const DNAMLPlusReportSettings& s, std::int32_t lNumResample, bool bBootstrap,
                                 const std::string& sConsTree, const std::string& failedNote);
// Search and partial-tree runs: the evaluated trees with their names, the
// parameter table and, when given, the site-pattern table.
std::string PlusSearchReport(const DNAMLPlusReportSettings& s, bool partialTree, const std::string& trees,
                             const std::string& sParamText, const std::string& siteTable,
                             const std::vector<std::string>& names);
std::string PlusUserTreeReport(const DNAMLPlusReportSettings& s, const std::string& trees,
                               const std::string& sParamText, const std::string& siteTable);

}  // namespace korvi::phylo

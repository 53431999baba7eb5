#pragma once
// The model-based likelihood window's runs without the window: the search
// library proposes candidate trees under F84, baseml fits the chosen model
// (JC69 to GTR, gamma rates, a clock) to every candidate or to the user's
// trees, and, for one user tree, reconstructs the ancestral sequences into
// the buffer. Resampling uses the search library alone.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "phylo/ml/DNAMLRun.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// The search window's state with what the model-based window adds.
struct DNAMLPlusState : DNAMLOptState {
    double dAlpha = 0.0;
    bool bGetAnc = false;
    numeric::DistMatrix dDistMat;
    bool bVarRateAvailable = false;
};

// What "Run" reads from the controls.
struct DNAMLPlusChoice {
    std::array<std::string, 4> freqCells;
    std::int32_t modelIndex = 3;  // position in the model list: JC69, K80, F81/TN84, F84, HKY85, TN93, GTR
    bool bVarRate = false;
    bool bFixAlpha = true;
    std::string txtAlpha = "0";
    bool bClock = false;
    std::int32_t iOutgroup = 0;
    std::string outgroupName;
    bool bDetailed = false;
    std::string txtNumResample = "100";
    bool bGetAnc = false;
    bool bUseBranch = false;
};

// The texts of the model list.
extern const std::array<const char*, 7> kSubModelNames;
// baseml's model number of a list position (5 is never passed).
std::int32_t SubModelNumber(std::int32_t position);

// The copy DoDNAMLPlus makes: unresolved sites removed, frequencies counted,
// names kept, placeholders in the copy. The composite estimate of the ratio
// and the distances runs for more than 50 sites.
void PrepareDNAMLPlusData(DNAMLPlusState& s, const std::vector<std::string>& seqs,
                          const std::vector<std::string>& names, std::int32_t lNumSeq, std::int32_t lSeqLen,
                          bool aligned);

// The run of "Run". Refusals are shown through the Host; a failed search or
// fit ends with its message and no report (Refused).
DNAMLRunEnd RunDNAMLPlus(DNAMLPlusState& s, const DNAMLPlusChoice& choice, ProgressSink* bar);

// The report and the credit line DoDNAMLPlus hands back.
std::string DNAMLPlusOutput(const DNAMLPlusState& s);
extern const char kDNAMLPlusCredit[];

}  // namespace korvi::phylo

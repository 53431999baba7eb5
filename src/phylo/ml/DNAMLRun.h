#pragma once
// The likelihood search window's runs without the window: what its single
// instance keeps between showings, the preparation done by its three public
// methods (nucleotides, amino acids recoded into four groups, several data
// sets), and the run behind "Run" with its checks, one road per run mode.
// The window fills the record and the choices; every run works without it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "phylo/ml/DNAMLInput.h"
#include "phylo/ml/MLResampling.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// The search window's state: the settings its handlers keep, the data its
// public methods copied in (names replaced by placeholders) and the outcome.
struct DNAMLOptState {
    DNAMLWindowState w;  // what the library header reads
    std::int16_t iRunMode = 0;
    bool bJumble = false;
    std::int32_t lNumTree2Keep = 1;
    bool bResample = false;
    bool bBootstrap = true;
    std::int32_t lNumResample = 0;
    std::int32_t lNumUserTree = 0;
    std::string sUserTree;
    std::vector<std::string> sUserTreeList;
    std::string sStartTree;

    MLDataSet tSeqCopy;
    std::array<double, 4> dblFreqAll{};
    std::array<double, 4> dblFreqVar{};
    std::vector<std::string> sOTUName;
    MLDataSets multSets;  // several data sets (bMult)

    bool bProt = false;
    bool bMult = false;
    bool bDone = false;
    std::string sReport;
    std::vector<double> dblSetTTR;
};

// What "Run" reads from the controls.
struct DNAMLRunChoice {
    bool bEstimateTTR = true;
    std::string txtUserTTR = "2";
    std::array<std::string, 4> freqCells;  // column 1 of the frequency grid, rows 0..3
    std::int32_t iOutgroup = 0;
    std::string outgroupName;
    std::string txtNumResample = "10";
    bool bOutTree = false;
};

// How a run ended: a report, a refusal told to the user (the window stays
// open with its settings), or the count of resamples refused (the focus goes
// to its box).
enum class DNAMLRunEnd { Done, Refused, BadResampleCount };

// The most resamples a run takes.
inline constexpr std::int32_t kMaxResamples = 100000;

// "" when every letter has its four-group code, else a message naming the
// first letter without one, its site and its sequence.
std::string TetraGroupProblem(const std::vector<std::string>& seqs, std::int32_t lNumSeq, std::int32_t lSeqLen);

// The groups SCTND, QEKRHY, PAGV and ILMFW become A, G, C and U; "*", "-",
// "B", "X", "Z" and "?" become "-" (lower case as upper). The first lSeqLen letters of the first lNumSeq
// sequences are recoded in place. A letter outside the table raises error 13
// naming it, its sequence and its site.
void RecodeAATetraGroup(std::vector<std::string>& vSeqByte, std::int32_t lNumSeq, std::int32_t lSeqLen);

// The preparation of DoDNAML / DoProtML: a copy of the sequences (recoded
// and most divergent pair first for proteins), the two sets of base
// frequencies, the names with "_" for parentheses, placeholders in the copy.
void PrepareDNAMLData(DNAMLOptState& s, const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                      std::int32_t lNumSeq, std::int32_t lSeqLen, bool bProt);
// The preparation of DoDNAMLMult: the names of the sets only.
void PrepareDNAMLMultData(DNAMLOptState& s, MLDataSets sets);

// The four frequencies of the grid's cells, or false after the message
// (a cell that is not a number above 0, a sum off 1 by more than 0.001).
bool ReadGridFrequencies(const std::array<std::string, 4>& cells, std::array<double, 4>& freq);

// The run of "Run". Refusals are shown through the Host; a failed library
// call raises its error; a Stop raises the cancel error.
DNAMLRunEnd RunDNAMLOpt(DNAMLOptState& s, const DNAMLRunChoice& choice, ProgressSink* bar1, ProgressSink* bar2);

// What the public methods hand back: the report, then (nucleotides) a blank
// line and the credit line.
std::string DNAMLOutput(const DNAMLOptState& s);

// The credit line of the nucleotide reports.
extern const char kDNAMLCredit[];

}  // namespace korvi::phylo

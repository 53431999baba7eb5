#pragma once
// The runs of maximum-parsimony tree building for nucleotide sequences: the
// search on one data set (report, saved trees, consensus of many equally
// short trees), on resampled or several data sets (majority-rule consensus
// of all), the scores of user trees with the Templeton or the
// Student-Newman-Keuls test, and the scores of one tree for the tree editor.
// They take the options window's choices as plain values, so that they run
// with or without the window; prompts and trees go through the Host.

#include <cstdint>
#include <string>
#include <vector>

#include "seqio/formats/SeqText.h"


namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

// Aligned sequences and their names (lSeqLen the alignment length), as the runs read them.
using MPSequences = seqio::SeqRecords;

// What a run hands back to the options window.
struct MPRunState {
    bool bRunDone = false;
    std::string sReportText;
    bool bMultTreeOut = false;
};

// Several data sets of the same sequences (names shared by all sets).
struct MPDataSets {
    std::vector<std::vector<std::string>> sets;  // per set, one sequence per name
    std::vector<std::string> names;
    std::vector<std::int32_t> lengths;           // alignment length of each set
};

// The default number of jumbles for n OTUs, as the window shows it.
std::int16_t DefaultNumJumble(std::int32_t n);

void RunMPOneSet(const MPSequences& SeqIn, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum,
                 std::int16_t iJumble, std::int16_t iNumJumble, bool bTreeOnly, std::string& sTree,
                 MPRunState& state);

// Bootstrap (iBoot1Jack2 1) or delete-half jackknife (any other value) replicates.
void RunMPResampled(const MPSequences& SeqIn, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum,
                    std::int16_t iJumble, std::int16_t iNumJumble, std::int16_t iBoot1Jack2,
                    std::int16_t iNumDataSet, MPRunState& state, ProgressSink* ProgressBar1);

void RunMPMultSet(const MPDataSets& sets, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum, std::int16_t iJumble,
                  std::int16_t iNumJumble, MPRunState& state, ProgressSink* ProgressBar1);

// Scores the lNumUserTree trees of the file (count line, then rooted trees
// with placeholder names) and deletes the file.
void RunMPUserTrees(const MPSequences& SeqIn, std::int16_t iOutGroupOpt, std::int16_t iOutGroupNum,
                    const std::string& sUserTreeFile, std::int32_t lNumUserTree, MPRunState& state);

// The two tree tests; both sort the arrays they are given by tree length.
void TempletonTest(std::vector<double>& TreeSteps, std::vector<double>& StepDiff, std::vector<double>& StepDiffSE,
                   std::vector<double>& StepDiffZ, std::int32_t lNumTree, std::string& sText);
void SNKTest(std::vector<double>& TreeSteps, std::vector<double>& StepDiffSE, std::int32_t lNumTree,
             std::string& sText);

// User trees chosen in the window: the trees of a file, or every rooted
// tree of the sequences, written with placeholder names into a file for
// RunMPUserTrees. False (the user told why) when nothing was written; the
// file is read by ReadTreeFileText, which raises its refusals.
bool PrepareUserTreeFile(const std::string& path, const MPSequences& SeqIn, std::string& sUserTreeFile,
                         std::int32_t& lNumUserTree);
// The file goes beside the data file (its name with ".nhm" for its
// extension), or to the temp folder when there is none.
bool PrepareAllTreesFile(const MPSequences& SeqIn, const std::string& sDataFile, std::string& sUserTreeFile,
                         std::int32_t& lNumUserTree);

// Length, CI, RI and RC of one tree (Newick with the names of sName; left as
// it is). False, with the user told why, when the tree does not hold every
// sequence exactly once or no site is informative.
bool EvalOne(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName, std::int32_t lNumSeq,
             std::int32_t lSeqLen, std::int32_t OutGroupOpt, std::int32_t OutGroupNum, const std::string& sTree,
             double& NumStep, double& CI, double& RI, double& RC);

}  // namespace korvi::tree

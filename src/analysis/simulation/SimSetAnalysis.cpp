/*
 * Asks the user whether the trees built from simulated data sets should also be compared with the
 * tree they were simulated on, and puts the report together. RunSeqMult does the tree building and
 * hands back a text report; for a comparison the trees are read out of that text, matched against
 * the input tree by leaf number, and the numbers in the report are then turned into names. The
 * names must be set in the record before RunSeqMult runs, and the choice decides which ones.
 */
#include "analysis/simulation/SimSetAnalysis.h"

#include <cmath>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "tree/build/mEvolverTree.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::simulation {

namespace {

// Cancel, like 1, keeps to the trees and their consensus.
bool WantsComparison(std::int32_t lNumSet) {
    InputBoxRequest request;
    request.prompt = SimSetChoicePrompt(lNumSet);
    request.title = "Input";
    request.defaultText = "2";
    const auto answer = host().inputBox(request);
    if (!answer) return false;
    // The range 1 to 2 must agree with the choices that SimSetChoicePrompt numbers.
    return RequireTypedWhole(*answer, "Input", 1, 2) == 2;
}

// Counts from 1: "S" gives S1, S2, ..., and an empty prefix gives the bare leaf numbers.
std::vector<std::string> Numbered(const char* prefix, std::int32_t n) {
    std::vector<std::string> names;
    for (std::int32_t k = 1; k <= n; ++k) names.push_back(prefix + std::to_string(k));
    return names;
}

// The trees of the report, one per line: from the first "(" after "Trees" to
// the last ";" before "Majority".
bool TreeBlock(const std::string& report, std::size_t& p1, std::vector<std::string>& trees) {
    // The first "Trees" and the last "Majority" bound the search. p1 goes back to the caller,
    // which replaces leaf numbers only from there on and so leaves the options above alone.
    const std::size_t heading = report.find("Trees");
    const std::size_t majority = report.rfind("Majority");
    if (heading == std::string::npos || majority == std::string::npos) return false;
    p1 = report.find('(', heading);
    const std::size_t p2 = report.rfind(';', majority);
    if (p1 == std::string::npos || p2 == std::string::npos || p2 < p1) return false;
    std::string block = report.substr(p1, p2 - p1 + 1);
    const std::string lineBreak = DetectLineBreak(block);
    // A single tree holds no line break to detect; "\n" then serves as separator and the block
    // stays whole.
    trees = SplitAt(block, lineBreak.empty() ? "\n" : lineBreak);
    return true;
}

std::string Fixed4(double value) { return tree::FormatFixed(value, 4); }

}  // namespace

std::string SimSetChoicePrompt(std::int32_t lNumSet) {
    const std::string n = std::to_string(lNumSet);
    return "You have simulated " + n + " sets of sequences. you may" + kCrLf + kCrLf +
           "1. compute a phylogenetic tree from each set to generate a consensus tree." + kCrLf +
           "2. in addition, compute bipartition distance between the input tree and the " + n +
           " trees from the simulated sequences." + kCrLf +
           "If the simulated sequences based on your input tree do poorly in resolving the tree," + kCrLf +
           "  then your sequences are either too similar to each other (i.e., little divergence)," + kCrLf +
           "  or too different from each other (i.e., substitution saturation)." + kCrLf + kCrLf +
           "You may re-simulate the sequences with longer or shorter tree lengths to" + kCrLf +
           "  diagnose the problem. For example, if longer input trees leads to simulated sequences" + kCrLf +
           "  with better resolving power, then your sequences are too similar to each other." + kCrLf;
}

// The test for more than 0 guards the division and keeps 0 of 0 from counting as a full match.
// With 7 partitions in the input tree, 5 shared gives N and 71.4286, and 7 shared gives Y and
// 100.0000.
std::string SharedPartitionLine(std::int32_t i, double shared, std::int32_t lNumPartTrue) {
    const bool all = lNumPartTrue > 0 && shared == lNumPartTrue;
    return FormatNumFixed(i, 4, 0) + FormatNumFixed(shared, 10, 0) + PadFixed(all ? "      Y " : "      N ", 8, true) +
           (lNumPartTrue > 0 ? FormatNumFixed(shared * 100 / lNumPartTrue, 10, 4) : PadFixed("NA", 10, false)) + kCrLf;
}

std::string AnalyseSimulatedSets(seqio::MultSetData& record, std::int16_t Nuc0AA1Cod2, std::int32_t lNumSeq,
                                 std::int32_t lNumSet, bool bNoInputData, const std::string& sTree,
                                 const std::vector<std::string>& sTreeOTU, const RunSeqMultCall& RunSeqMult) {
    record.sSeqName.assign(static_cast<std::size_t>(lNumSeq), "");
    std::string sOutText, sError;
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Done;
    if (!WantsComparison(lNumSet)) {
        // sTreeOTU must hold at least lNumSeq names, here and in the comparison below.
        record.sSeqName = bNoInputData ? Numbered("S", lNumSeq)
                                       : std::vector<std::string>(sTreeOTU.begin(), sTreeOTU.begin() + lNumSeq);
        const bool ran = RunSeqMult(Nuc0AA1Cod2, outcome, sOutText, sError);
        // The condition groups as (ran || sError.empty()), so a failed run without a reason still
        // returns whatever report there is.
        return ran || sError.empty() ? sOutText : sError;
    }
    // Bare numbers as names give the report's trees the same leaf labels as sTree; with real names
    // the bipartitions could not be matched.
    record.sSeqName = Numbered("", lNumSeq);
    if (!RunSeqMult(Nuc0AA1Cod2, outcome, sOutText, sError)) return sError.empty() ? sOutText : sError;

    std::size_t p1 = 0;
    std::vector<std::string> trees;
    if (!TreeBlock(sOutText, p1, trees))
        return sOutText + kCrLf + kCrLf + "The trees could not be read back from the report; no comparison was made.";
    // The input tree goes in front as the reference, and the simulated trees follow from index 1.
    // They were copied out before the renaming below, so they keep their numbers.
    trees.insert(trees.begin(), sTree);

    // Leaf numbers back to names as whole tip labels (12 never read as 1 and 2).
    std::string rest = sOutText.substr(p1);
    std::vector<std::string> names(sTreeOTU.begin(), sTreeOTU.begin() + lNumSeq);
    tree::ReplaceIndexByOTUName(lNumSeq, rest, names, false, -1, "");
    sOutText = sOutText.substr(0, p1) + rest;

    std::vector<double> dblShared;
    std::int32_t lNumPartTrue = 0;
    std::string unused, lines;
    double sum = 0;
    const std::int32_t compared = static_cast<std::int32_t>(trees.size()) - 1;
    if (tree::GetBiPartitionDist(compared + 1, trees, 1, false, dblShared, lNumPartTrue, unused)) {
        // dblShared has no entry for the reference, so tree i is found at i - 1.
        for (std::int32_t i = 1; i <= compared && i <= static_cast<std::int32_t>(dblShared.size()); ++i) {
            lines += SharedPartitionLine(i, dblShared[i - 1], lNumPartTrue);
            sum += dblShared[i - 1];
        }
    } else {
        // Clears whatever the failed call may have left, so the report shows 0 partitions and a
        // recovery of 0.0000 instead of a stray count.
        lNumPartTrue = 0;
    }
    // Shared counts of 3, 2 and 4 give a mean of 3.0000, and with 4 partitions in the input tree
    // 75.0000% recovered. "NA" appears when trees were compared but the input tree has no
    // non-trivial partition.
    const double mean = compared > 0 && !lines.empty() ? sum / compared : 0;
    sOutText += kCrLf + kCrLf + "Part 2. Bipartitions shared with input tree which has " + std::to_string(lNumPartTrue) +
                " non-trivial bi-partitions)" + kCrLf + "Tree NumShared InTree? PartTrue%" + kCrLf + lines +
                "Mean of recovered bipartitions = " + Fixed4(mean) + kCrLf + "Partition% Recovered = " +
                (lNumPartTrue > 0 ? Fixed4(mean * 100 / lNumPartTrue) : std::string(lines.empty() ? "0.0000" : "NA")) +
                "%";
    return sOutText;
}

}  // namespace korvi::analysis::simulation

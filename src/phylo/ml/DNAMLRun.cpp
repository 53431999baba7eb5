/*
 * Runs the likelihood search for one data set or several. A Prepare function first fills the state
 * with sequences, shown names and placeholder names; RunDNAMLOpt then checks the typed choices,
 * picks one run and leaves its report in the state, from which DNAMLOutput reads it. The runs on
 * one set share a path: settle the ratio, write the input text, call the library, put the names
 * back, build the table, build the report. Runs also write to the state, above all the ratio in
 * s.w, so settings for a report must be collected after the library call.
 */
#include "phylo/ml/DNAMLRun.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "distance/ReorderSeqByDivergence.h"
#include "foundation/AsciiCase.h"
#include "foundation/CharFilters.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "phylo/ml/DNAMLReports.h"
#include "phylo/ml/MLTables.h"
#include "sequence/composition/NucFreq.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

const char kDNAMLCredit[] =
    "The likelihood search follows the methods of the fastDNAml distribution by Gary J. Olsen.";

namespace {


// Letter to its four-group code: 0 for a letter the table does not hold.
char TetraGroupOf(char letter) {
    // Each code sits at the index of its group, and the codes are nucleotide letters, so recoded
    // proteins can go through the nucleotide search. A lower-case k is raised to K, found in the
    // second group and becomes G; gaps and ambiguous letters become '-'.
    static const std::string groups[] = {"SCTND", "QEKRHY", "PAGV", "ILMFW", "*-BXZ?"};
    static const char codes[] = {'A', 'G', 'C', 'U', '-'};
    const char up = UpperAscii(letter);
    for (int g = 0; g < 5; ++g)
        if (groups[g].find(up) != std::string::npos) return codes[g];
    return 0;
}

std::string Tail(const std::string& text) {
    std::string out;
    // The library input built here uses LF alone, while tree text in the state may carry CR LF.
    for (const char c : text)
        if (c != '\r') out += c;
    return out;
}

// Reads the state as it is at the moment of the call. Call it after EstimateBeforeRun and after
// Search has adjusted the number of trees, or the caption would state values the run did not use.
DNAMLReportSettings ReportSettings(const DNAMLOptState& s, const DNAMLRunChoice& c, std::int32_t n, std::int32_t L) {
    DNAMLReportSettings r;
    r.model = s.bProt ? "tetra-group AA" : "F84";
    r.n = n;
    r.L = L;
    r.bQuickAdd = s.w.bQuickAdd;
    r.bGlobal = s.w.bGlobal;
    r.lNumCrossGlobal = s.w.lNumCrossGlobal;
    r.lNumCrossLocal = s.w.lNumCrossLocal;
    r.bJumble = s.bJumble;
    r.lNumTree2Keep = s.lNumTree2Keep;
    r.bEstimateTTR = s.w.bEstimateTTR;
    r.dblTTR = s.w.dblTTR;
    r.txtUserTTR = c.txtUserTTR;
    r.outgroup = c.outgroupName;
    r.bUseBranchLen = s.w.bUseBranchLen;
    return r;
}

// Settles the ratio in s.w before the option header and the report read it. A typed ratio is left
// alone. A result of 0 counts as no estimate, and the ratio falls back to 2. The tree that comes
// with the estimate is dropped.
void EstimateBeforeRun(DNAMLOptState& s, ProgressSink* bar) {
    if (!s.w.bEstimateTTR) return;
    std::string tree;
    if (EstimateTTR(s.w.dblTTR, s.tSeqCopy.sSeq, s.tSeqCopy.lNumSeq, s.tSeqCopy.lSeqLen, false, bar, 100, 0.000001,
                    tree) == 0.0)
        s.w.dblTTR = 2.0;
}

// Joins option header, sequence block and tail in that order. The tail depends on the run: empty
// for a search, a count line and trees for user trees, a lone tree for a partial tree. Sequences
// go in under their placeholder names.
std::string OneSetInput(const DNAMLOptState& s, std::int32_t iOutgroup, const std::string& tail) {
    const MLDataSet& d = s.tSeqCopy;
    return BuildOptionHeader(s.w, d.lNumSeq, d.lSeqLen, s.w.bQuickAdd, iOutgroup, s.bJumble,
                             static_cast<std::int16_t>(s.lNumTree2Keep), true) +
           BuildSeqBlock(d.sSeq, d.sSeqName, d.lSeqLen, d.lNumSeq, 10) + Tail(tail);
}

// The names back into the trees, then the tree test of several trees or the
// site patterns of one, whose tree the tree window shows.
std::string TablesAfterCall(const DNAMLOptState& s, MLCallResult& call, std::int32_t numTrees) {
    // Must come first: the names are written into call.trees itself, which the tree window below
    // and the caller's report both use.
    PutNamesBack(call.trees, s.sOTUName, s.tSeqCopy.lNumSeq);
    if (numTrees > 1) {
        std::string table;
        tree::RunRell(10000, call.siteLnL, call.patWt, call.numPat, s.tSeqCopy.lSeqLen, numTrees, table);
        return table;
    }
    const std::string table = SitePatternTable(call.siteLnL, call.patWt, call.numPat);
    host().showTree(TreeShowRequest{call.trees, "Maximum likelihood tree", 0, true, true});
    return table;
}

void Search(DNAMLOptState& s, const DNAMLRunChoice& c, ProgressSink* bar1) {
    const std::int32_t n = s.tSeqCopy.lNumSeq, L = s.tSeqCopy.lSeqLen;
    EstimateBeforeRun(s, bar1);
    std::string tail;
    // Three sequences have only one unrooted tree, so there is nothing to search. That tree is
    // handed over as a single user tree. The state must be changed before OneSetInput is called,
    // because the option header is built from it.
    if (n == 3) {
        s.lNumTree2Keep = 1;
        s.sUserTree = "(" + s.tSeqCopy.sSeqName[0] + "," + s.tSeqCopy.sSeqName[1] + "," + s.tSeqCopy.sSeqName[2] + ");";
        s.w.bUserTree = true;
        tail = "1\n" + s.sUserTree + "\n";
    }
    MLCallResult call = CallMLLibrary(OneSetInput(s, c.iOutgroup, tail), s.lNumTree2Keep, MLTreeLen(n), L, true);
    const std::string table = TablesAfterCall(s, call, s.lNumTree2Keep);
    // Only as many log-likelihoods as trees were asked for are passed on; treeLnL may hold more.
    s.sReport = SearchReport(ReportSettings(s, c, n, L), call.trees, table,
                             std::span<const double>(call.treeLnL).first(static_cast<std::size_t>(s.lNumTree2Keep)));
}

void UserTrees(DNAMLOptState& s, const DNAMLRunChoice& c, ProgressSink* bar1) {
    const std::int32_t n = s.tSeqCopy.lNumSeq, L = s.tSeqCopy.lSeqLen, k = s.lNumUserTree;
    EstimateBeforeRun(s, bar1);
    // The tail starts with the number of trees on its own line, so lNumUserTree has to match the
    // trees in sUserTree.
    MLCallResult call =
        CallMLLibrary(OneSetInput(s, c.iOutgroup, std::to_string(k) + "\n" + s.sUserTree), k, MLTreeLen(n), L, true);
    const std::string table = TablesAfterCall(s, call, k);
    // treeLnL is passed whole, since for several trees UserTreeReport also reads the second half
    // with the values in input order.
    s.sReport = UserTreeReport(ReportSettings(s, c, n, L), k, call.trees, table, call.treeLnL);
}

void PartialTree(DNAMLOptState& s, const DNAMLRunChoice& c, ProgressSink* bar1) {
    const std::int32_t n = s.tSeqCopy.lNumSeq, L = s.tSeqCopy.lSeqLen;
    EstimateBeforeRun(s, bar1);
    // Unlike user trees, the partial tree goes in without a count line before it.
    MLCallResult call =
        CallMLLibrary(OneSetInput(s, c.iOutgroup, s.sUserTree + "\n"), s.lNumTree2Keep, MLTreeLen(n) + 2, L, true);
    const std::string table = TablesAfterCall(s, call, s.lNumTree2Keep);
    s.sReport = PartialTreeReport(ReportSettings(s, c, n, L), call.trees, table);
}

// Returning false makes the run end without a report. The user has been told why in both cases:
// here when no tree was made, by the consensus step when the consensus is empty.
bool ShowConsensus(const ResampledMLResult& result, std::int32_t total, const char* items) {
    if (result.made == 0) {
        Inform("None of the " + std::to_string(total) + " " + items + " gave a tree, so there is no consensus tree.");
        return false;
    }
    // An empty consensus: the consensus step has told the user why.
    if (result.sConsTree.empty()) return false;
    host().showTree(TreeShowRequest{result.sConsTree, "Consensus tree", 2, true, false});
    return true;
}

// The estimate is made once on the full data before resampling, and it is this ratio that the
// caption states. A missing consensus ends the run before the report is written.
bool Resampled(DNAMLOptState& s, const DNAMLRunChoice& c, ProgressSink* bar1, ProgressSink* bar2) {
    const std::int32_t n = s.tSeqCopy.lNumSeq, L = s.tSeqCopy.lSeqLen;
    EstimateBeforeRun(s, bar1);
    const ResampledMLOptions options{s.bBootstrap, s.w.bEstimateTTR, s.bJumble};
    const ResampledMLResult result = RunResampledML(s.tSeqCopy, s.sOTUName, c.iOutgroup, s.lNumResample, options, s.w,
                                                    bar1, bar2, Random::global());
    if (!ShowConsensus(result, s.lNumResample, "resampled data sets")) return false;
    s.sReport = ResamplingReport(ReportSettings(s, c, n, L), s.lNumResample, s.bBootstrap, result.sConsTree,
                                 c.bOutTree, result.sRawTrees,
                                 FailedTreesNote(result.failed, s.lNumResample, "resampled data sets"));
    return true;
}

// Takes no estimate up front: the flag is passed on and the ratios come back one per set. They are
// stored before the consensus is checked, so they are kept even if the run ends without a report.
bool MultSearch(DNAMLOptState& s, const DNAMLRunChoice& c, ProgressSink* bar1, ProgressSink* bar2) {
    const MLDataSets& sets = s.multSets;
    const MultSetMLResult result =
        RunMultSetML(sets, s.sOTUName, c.iOutgroup, s.w.bEstimateTTR, s.bJumble, s.w, bar1, bar2);
    s.dblSetTTR = result.dblSetTTR;
    const auto S = static_cast<std::int32_t>(sets.sets.size());
    if (!ShowConsensus(result, S, "data sets")) return false;
    s.sReport = MultSetSearchReport(ReportSettings(s, c, sets.lNumSeqPerSet, 0), S, result.sConsTree,
                                    result.sRawTrees, result.sSetTable);
    return true;
}

// Fits the user's trees to each set in turn and collects trees, ratios and log-likelihoods by set
// index. One set of placeholders serves all sets, so the names can be put back in one pass at the
// end.
void MultUserTree(DNAMLOptState& s, const DNAMLRunChoice& c, ProgressSink* bar1, ProgressSink* bar2) {
    const MLDataSets& sets = s.multSets;
    const std::int32_t n = sets.lNumSeqPerSet;
    const auto S = static_cast<std::int32_t>(sets.sets.size());
    const std::vector<std::string> names = MLPlaceholders(n);
    std::vector<double> setLnL(static_cast<std::size_t>(S), 0.0);
    s.dblSetTTR.assign(static_cast<std::size_t>(S), 0.0);
    std::string collected;
    if (bar1) bar1->setRange(0, S);
    for (std::int32_t k = 0; k < S; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::int32_t L = sets.lengths[i];
        if (s.w.bEstimateTTR) {
            // Each set starts from a fresh copy of the first user tree, because the call may
            // change its argument. The list must not be empty when the ratio is estimated, as at()
            // throws.
            std::string tree = s.sUserTreeList.at(0);
            if (EstimateTTR(s.w.dblTTR, sets.sets[i], n, L, true, bar2, 100, 0.000001, tree) == 0.0) s.w.dblTTR = 2.0;
        }
        // Stored after the estimate and its fallback, so the table shows the ratio that this set's
        // option header uses. With a typed ratio each set gets the same value.
        s.dblSetTTR[i] = s.w.dblTTR;
        const std::string input =
            BuildOptionHeader(s.w, n, L, s.w.bQuickAdd, c.iOutgroup, s.bJumble,
                              static_cast<std::int16_t>(s.lNumTree2Keep), false) +
            BuildSeqBlock(sets.sets[i], names, L, n, 10) + std::to_string(s.lNumUserTree) + "\n" + Tail(s.sUserTree);
        const MLCallResult call = CallMLLibrary(input, s.lNumUserTree, MLTreeLen(n), L, true);
        // Cuts off what follows the last semicolon, so the trees of all sets join cleanly. In
        // "(1,2,3);" plus a line break the semicolon is at index 7 and 8 characters are kept.
        // Without a semicolon npos + 1 wraps to 0 and nothing is added.
        collected += call.trees.substr(0, call.trees.rfind(';') + 1);
        // Only the first value of the call goes into the table, one per set.
        setLnL[i] = call.treeLnL[0];
        if (bar1) bar1->setValue(k);
    }
    if (bar1) bar1->setValue(0);
    PutNamesBack(collected, s.sOTUName, n);
    s.sReport = MultSetUserTreeReport(ReportSettings(s, c, n, 0), S, collected,
                                      MultSetTreeTable(collected, sets.lengths, s.dblSetTTR, setLnL));
}

// The count of resamples, or false after the message.
bool ReadResampleCount(DNAMLOptState& s, const DNAMLRunChoice& c) {
    const std::string& text = c.txtNumResample;
    // All checks run on the double, before it is narrowed to 32 bits. "2.5" is refused as not
    // whole, "1" as too small, and "100" is stored. The state changes only when every check has
    // passed.
    const std::optional<double> count = FiniteNumber(text);
    if (!count || *count != std::floor(*count)) {
        Inform("The number of resamples must be a whole number, not \"" + text + "\".");
        return false;
    }
    if (*count < 2) {
        Inform("You have chosen bootstrapping. The number of resamples should be at least 2.");
        return false;
    }
    if (*count > kMaxResamples) {
        Inform("The number of resamples should be at most " + std::to_string(kMaxResamples) + ".");
        return false;
    }
    s.lNumResample = static_cast<std::int32_t>(*count);
    return true;
}

// A typed value above 0, or nothing.
std::optional<double> PositiveNumber(const std::string& text) {
    const std::optional<double> value = FiniteNumber(text);
    if (value && *value > 0.0) return value;
    return std::nullopt;
}

}  // namespace

// The frequencies are collected in a local array and freq is written only at the end, so a refusal
// leaves the earlier values in place.
bool ReadGridFrequencies(const std::array<std::string, 4>& cells, std::array<double, 4>& freq) {
    double sum = 0.0;
    std::array<double, 4> read{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<double> value = PositiveNumber(cells[i]);
        if (!value) {
            Inform("Each nucleotide frequency must be a number above 0, not \"" + cells[i] + "\". Please check.");
            return false;
        }
        read[i] = *value;
        sum += read[i];
    }
    // Allows for rounding in typed values: four times 0.2501 gives 1.0004 and passes, while 0.26
    // with three times 0.25 gives 1.01 and is refused. Accepted values are kept as typed, not
    // rescaled.
    if (std::fabs(sum - 1.0) > 0.001) {
        Inform("The nucleotide frequencies do not sum up to 1. Please check.");
        return false;
    }
    freq = read;
    return true;
}

// Stops at the first letter without a group and describes it with positions counted from 1; an
// empty result means that all can be recoded. Sequences shorter than lSeqLen are checked up to
// their own end.
std::string TetraGroupProblem(const std::vector<std::string>& seqs, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& seq = seqs[static_cast<std::size_t>(i)];
        for (std::int32_t k = 0; k < lSeqLen && k < static_cast<std::int32_t>(seq.size()); ++k)
            if (TetraGroupOf(seq[static_cast<std::size_t>(k)]) == 0)
                return "The letter \"" + std::string(1, seq[static_cast<std::size_t>(k)]) + "\" at site " +
                       std::to_string(k + 1) + " of sequence " + std::to_string(i + 1) +
                       " is not an amino acid of the four groups SCTND, QEKRHY, PAGV and ILMFW (nor *, -, B, X, "
                       "Z or ?), so the sequences cannot be recoded for ProtML.";
    }
    return "";
}

// The whole alignment is checked before the first letter is replaced. Run it once only: codes are
// letters too, so a second pass would turn A into C and C into A, and would refuse U.
void RecodeAATetraGroup(std::vector<std::string>& vSeqByte, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    if (const std::string problem = TetraGroupProblem(vSeqByte, lNumSeq, lSeqLen); !problem.empty())
        Refuse(errnum::TypeMismatch, "RecodeAATetraGroup", problem);
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        std::string& seq = vSeqByte[static_cast<std::size_t>(i)];
        for (std::int32_t k = 0; k < lSeqLen && k < static_cast<std::int32_t>(seq.size()); ++k)
            seq[static_cast<std::size_t>(k)] = TetraGroupOf(seq[static_cast<std::size_t>(k)]);
    }
}

// seqs and names must hold at least lNumSeq entries. Works on copies, so the reordering and
// recoding below do not reach the caller's data.
void PrepareDNAMLData(DNAMLOptState& s, const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                      std::int32_t lNumSeq, std::int32_t lSeqLen, bool bProt) {
    s.bProt = bProt;
    s.bMult = false;
    s.bDone = false;
    MLDataSet& d = s.tSeqCopy;
    d.sSeq.assign(seqs.begin(), seqs.begin() + lNumSeq);
    std::vector<std::string> shown(names.begin(), names.begin() + lNumSeq);
    d.lNumSeq = lNumSeq;
    d.lSeqLen = lSeqLen;
    if (bProt) {
        // Comes before the recoding, so that divergence is judged on the amino acids and not on
        // the four codes. The names go along to stay paired with their sequences.
        distance::ReorderSeqByDivergence(d.sSeq, shown, lNumSeq, lSeqLen);
        RecodeAATetraGroup(d.sSeq, lNumSeq, lSeqLen);
    }
    s.dblFreqAll = {};
    s.dblFreqVar = {};
    // Counted after the recoding, so for proteins these are the frequencies of the four codes.
    sequence::GetBaseFreqAmbig(d.sSeq, lNumSeq, {lSeqLen}, s.dblFreqAll, sequence::BaseOrder::ACGU);
    sequence::GetVarSiteBaseFreq(d.sSeq, lNumSeq, lSeqLen, s.dblFreqVar);
    ReplaceParens(shown, lNumSeq, '_');
    // Taken after any reordering, so the placeholder at a position and the shown name at that
    // position mean the same sequence. PutNamesBack relies on this.
    s.sOTUName = shown;
    d.sSeqName = MLPlaceholders(lNumSeq);
}

// Counts no frequencies, and RunDNAMLOpt accordingly skips the frequency cells for several sets.
void PrepareDNAMLMultData(DNAMLOptState& s, MLDataSets sets) {
    s.bProt = false;
    s.bMult = true;
    s.bDone = false;
    std::vector<std::string> shown(sets.names.begin(), sets.names.begin() + sets.lNumSeqPerSet);
    ReplaceParens(shown, sets.lNumSeqPerSet, '_');
    s.sOTUName = shown;
    // The move comes last, since the names above are still read from sets.
    s.multSets = std::move(sets);
}

// Checks the choices from the cheapest on: ratio, frequencies, then the resample count. Resampling
// takes precedence over iRunMode. The runs that can end without a report return a flag, and bDone
// is set only after one has been written.
DNAMLRunEnd RunDNAMLOpt(DNAMLOptState& s, const DNAMLRunChoice& c, ProgressSink* bar1, ProgressSink* bar2) {
    s.w.bEstimateTTR = c.bEstimateTTR;
    s.w.txtUserTTR = c.txtUserTTR;
    // The typed ratio is checked only when it will be used; with estimation on, any text in that
    // field is accepted.
    if (!c.bEstimateTTR) {
        const std::optional<double> ratio = PositiveNumber(c.txtUserTTR);
        if (!ratio) {
            Inform("The transition/transversion ratio must be a number above 0, not \"" + c.txtUserTTR +
                   "\". Please check.");
            return DNAMLRunEnd::Refused;
        }
        s.w.dblTTR = *ratio;
    }
    if (!s.bMult && !ReadGridFrequencies(c.freqCells, s.w.dblFreq)) return DNAMLRunEnd::Refused;
    bool done = true;
    if (s.bResample) {
        if (!ReadResampleCount(s, c)) return DNAMLRunEnd::BadResampleCount;
        done = Resampled(s, c, bar1, bar2);
    } else if (s.iRunMode == 0) {
        if (s.bMult) done = MultSearch(s, c, bar1, bar2);
        else Search(s, c, bar1);
    } else if (s.iRunMode == 1) {
        if (s.bMult) MultUserTree(s, c, bar1, bar2);
        else UserTrees(s, c, bar1);
    } else if (s.iRunMode == 2) {
        PartialTree(s, c, bar1);
    }
    if (!done) return DNAMLRunEnd::Refused;
    s.sReport += std::string(kCrLf) + kCrLf;
    s.bDone = true;
    return DNAMLRunEnd::Done;
}

// The credit line is added for nucleotide runs only; a protein report is returned as it stands.
std::string DNAMLOutput(const DNAMLOptState& s) {
    if (s.bProt) return s.sReport;
    return s.sReport + kCrLf + kCrLf + kDNAMLCredit;
}

}  // namespace korvi::phylo

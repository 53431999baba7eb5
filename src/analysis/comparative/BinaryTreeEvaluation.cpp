#include "analysis/comparative/BinaryTreeEvaluation.h"

#include <memory>
#include <optional>

#include "foundation/CatchError.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::analysis::comparative {

namespace {

const std::string kPatternHeader = "PatternInd  PatternFreq           lnL";

std::string SixDecimals(double value) { return TrimBlanks(FormatNumFixed(value, 40, 6)); }

std::string PatternTable(const BinaryFit& fit) {
    std::string table = "Number of site pattern = " + std::to_string(fit.patternCount) + kCrLf + kCrLf +
                        kPatternHeader + kCrLf;
    for (std::size_t i = 0; i < fit.patternLnL.size(); ++i) {
        table += PadFixed(std::to_string(i + 1), 10, false) + PadFixed(std::to_string(fit.counts[i]), 13, false);
        AppendNumFixed(table, fit.patternLnL[i], 14, 5);
        table += kCrLf;
    }
    return table;
}

// The two-rate model's rates by the symbols of the states they leave and
// enter, as the data hold them.
std::string AlphaName(const std::string& states) {
    return "Alpha (" + ChangeName(StateSymbol(states, 0), StateSymbol(states, 1)) + ")";
}
std::string BetaName(const std::string& states) {
    return "Beta (" + ChangeName(StateSymbol(states, 1), StateSymbol(states, 0)) + ")";
}

std::string FailedRow(std::size_t tree) { return PadFixed(std::to_string(tree + 1) + "*", 5, true) + kCrLf; }

}  // namespace

std::string BinaryStateSymbols(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                               std::int32_t lNumSeq, std::string& states) {
    states.clear();
    for (std::int32_t i = 0; i < lNumSeq && static_cast<std::size_t>(i) < sSeq.size(); ++i)
        for (std::size_t j = 0; j < sSeq[static_cast<std::size_t>(i)].size(); ++j) {
            const char c = sSeq[static_cast<std::size_t>(i)][j];
            if (c == '-' || c == '?' || states.find(c) != std::string::npos) continue;
            if (states.size() == 2)
                return "Sequence " + sSeqName[static_cast<std::size_t>(i)] + " has \"" + std::string(1, c) +
                       "\" at site " + std::to_string(j + 1) + ", a third symbol besides \"" + states.substr(0, 1) +
                       "\" and \"" + states.substr(1, 1) + "\": binary data have two states (and \"-\" or \"?\" "
                       "for a missing value).";
            states += c;
        }
    if (states.empty()) return "The sequences hold no values besides \"-\" and \"?\".";
    return {};
}

TreeBinaryFits FitBinaryTree(const std::string& newick, const std::vector<std::string>& sSeq,
                             const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::int32_t lSeqLen,
                             const std::string& states, ProgressSink& bar) {
    TreeBinaryFits fits;
    std::unique_ptr<tree::MyNode> root;
    const std::optional<CaughtError> unread = CatchRunError([&] {
        std::string error;
        if (!tree::ReadNHTree(newick, root, false, error, "")) {
            fits.unreadable = true;
            fits.problem = error;
        }
    });
    if (unread) {
        fits.unreadable = true;
        fits.problem = unread->description;
    }
    if (fits.unreadable) return fits;
    const std::optional<CaughtError> failed = CatchRunError([&] {
        FitBinaryTwoParam(sSeq, sSeqName, lNumSeq, lSeqLen, states, *root, bar, fits.two);
        FitBinaryOneParam(sSeq, sSeqName, lNumSeq, lSeqLen, states, *root, bar, fits.one);
    });
    if (failed) {
        if (failed->number == errnum::DialogCancelled) RaiseAgain(*failed);
        fits.problem = failed->description;
    }
    return fits;
}

std::string OneTreeBinaryReport(const BinaryFit& two, const BinaryFit& one, const std::string& states) {
    return "Fitting the two-parameter model:" + kCrLf + AlphaName(states) + " = " + SixDecimals(two.Alpha) + kCrLf +
           BetaName(states) + " = " + SixDecimals(two.Beta) + kCrLf + "lnL = " + SixDecimals(two.lnL) + kCrLf +
           PatternTable(two) +
           kCrLf + kCrLf + "Fitting the one-parameter model:" + kCrLf + "Alpha = " + SixDecimals(one.Alpha) + kCrLf +
           "lnL = " + SixDecimals(one.lnL) + kCrLf + PatternTable(one);
}

std::string SeveralTreesBinaryReport(const std::vector<TreeBinaryFits>& trees, const std::string& states) {
    std::string two = "Fitting the two-parameter model:" + kCrLf + "Tree " + Heading(AlphaName(states), 14) +
                      Heading(BetaName(states), 14) + Heading("lnL", 16) + kCrLf;
    std::string one = "Fitting the one-parameter model:" + kCrLf + "Tree          Alpha             lnL" + kCrLf;
    std::string problems;
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const TreeBinaryFits& t = trees[i];
        if (!t.problem.empty()) {
            two += FailedRow(i);
            one += FailedRow(i);
            problems += "Tree " + std::to_string(i + 1) + ": " + t.problem + kCrLf;
            continue;
        }
        two += PadFixed(std::to_string(i + 1), 5, true);
        AppendNumFixed(two, t.two.Alpha, 14, 5);
        AppendNumFixed(two, t.two.Beta, 14, 5);
        AppendNumFixed(two, t.two.lnL, 16, 5);
        two += kCrLf;
        one += PadFixed(std::to_string(i + 1), 5, true);
        AppendNumFixed(one, t.one.Alpha, 14, 5);
        AppendNumFixed(one, t.one.lnL, 16, 5);
        one += kCrLf;
    }
    std::string report = two + kCrLf + kCrLf + one;
    if (!problems.empty()) report += "* Problem with tree reading." + kCrLf + problems;
    return report;
}

}  // namespace korvi::analysis::comparative

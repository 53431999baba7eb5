/*
 * Turns one input text into likelihood trees and hands the results back through buffers the caller
 * sized. The three entry points pass their arguments to Call, which has Run do the work: read the
 * text, compress the sites, set up the F84 model, then either score the user trees or search. Run
 * gathers everything in a CallResult and touches none of the caller's buffers. Call then checks
 * the room for the trees and arrays as a whole before it copies them. A failure travels as a code
 * and a message, and the message ends up in the output text.
 */
#include "phylo/ml/DllWithDialog.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "foundation/Host.h"
#include "phylo/ml/F84Tree.h"
#include "phylo/ml/MLInputText.h"
#include "phylo/ml/MLSearch.h"

namespace korvi::phylo {

namespace {

// One tree ready to hand back; patternLnL has one entry per site pattern, in the order of
// SitePatterns, not one per site.
struct Returned {
    std::string newick;
    double lnL = 0.0;
    std::vector<double> patternLnL;
};

// Everything Call needs once Run has returned, including the pattern weights and the
// site-to-pattern map, since the tree itself is gone by then.
struct CallResult {
    DNAMLResult code = DNAMLResult::Done;
    std::string message;
    std::vector<Returned> trees;     // in the order written
    // Stays empty after a search; Call tells the two modes apart by that.
    std::vector<double> inputOrder;  // user trees' log-likelihoods as given
    SitePatterns data;
    std::array<double, 4> freq{};
    double ratio = 0.0;
};

std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Reads whatever shape and lengths the tree holds at that moment, so it must run before the next
// tree is built or loaded.
void Evaluate(LikelihoodTree& tree, const MLInput& in, Returned& out) {
    out.lnL = tree.LogLikelihood();
    tree.PatternLogLikelihoods(out.patternLnL);
    out.newick = tree.Newick(in.names, in.outgroup);
}

// Scores the trees one after another in the same LikelihoodTree, which BuildFromNewick empties
// each time. The first bad tree ends the call, and result.trees is still empty then because it is
// filled after the loop.
void RunUserTrees(const MLInput& in, LikelihoodTree& tree, const std::unordered_map<std::string, std::int32_t>& tipOf,
                  CallResult& result) {
    std::vector<Returned> given(in.trees.size());
    for (std::size_t k = 0; k < in.trees.size(); ++k) {
        std::string error;
        if (!tree.BuildFromNewick(in.trees[k], tipOf, in.useLengths, false, error)) {
            result.code = DNAMLResult::BadInput;
            result.message = "User tree " + std::to_string(k + 1) + ": " + error;
            return;
        }
        // Without kept lengths every branch starts from the same default, so all are fitted here:
        // at most 50 rounds, ending once a round gains less than 1e-7.
        if (!in.useLengths) tree.OptimizeAll(50, 1e-7);
        Evaluate(tree, in, given[k]);
        result.inputOrder.push_back(given[k].lnL);
    }
    // Ranks indices rather than the trees, so inputOrder keeps the given order. Log-likelihoods
    // -120, -100, -110 give rank 1, 2, 0 and trees at -100, -110, -120. The stable sort leaves
    // equal trees in input order.
    std::vector<std::size_t> rank(given.size());
    std::iota(rank.begin(), rank.end(), 0);
    std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) { return given[a].lnL > given[b].lnL; });
    for (const std::size_t k : rank) result.trees.push_back(std::move(given[k]));
}

// `mostThreads`: the most threads the search may take from the lease; 0: as many as the lease has.
void RunSearch(const MLInput& in, LikelihoodTree& tree, const std::unordered_map<std::string, std::int32_t>& tipOf,
               std::int32_t keep, ProgressSink* progress, std::int32_t mostThreads, CallResult& result) {
    if (in.partialTree) {
        std::string error;
        // The argument true accepts a tree that lacks some sequences; an unknown or repeated name
        // is still an error.
        if (!tree.BuildFromNewick(in.trees[0], tipOf, in.useLengths, true, error)) {
            result.code = DNAMLResult::BadInput;
            result.message = "The partial tree: " + error;
            return;
        }
    }
    SearchOptions options;
    options.keep = keep;
    options.global = in.global;
    options.crossGlobal = in.crossGlobal;
    // A value of 0 or less becomes 1 here, whereas the global distance above is passed as given
    // because 0 means any distance there.
    options.crossLocal = std::max(1, in.crossLocal);
    options.thoroughAdd = in.thoroughAdd;
    options.jumble = in.jumble;
    options.seed = in.seed;
    options.progress = progress;
    options.threads = mostThreads;
    try {
        for (const auto& found : SearchTrees(tree, options)) {
            // A search result is a stored shape; it has to be loaded back before Evaluate can
            // compute its values and write its text.
            tree.Load(found.shape);
            Returned r;
            Evaluate(tree, in, r);
            result.trees.push_back(std::move(r));
        }
    } catch (const SearchCancelled&) {
        result.code = DNAMLResult::Cancelled;
        result.message = "The search was stopped; no tree is returned.";
    }
}

CallResult Run(const std::string& input, std::int32_t numTrees, ProgressSink* progress, std::int32_t mostThreads) {
    CallResult result;
    MLInput in;
    std::string error;
    if (!ReadMLInput(input, in, error)) {
        result.code = DNAMLResult::BadInput;
        result.message = error;
        return result;
    }
    // Identical columns become one weighted pattern, so the likelihood is worked out once per
    // distinct column.
    result.data = CompressSites(in.seqs);
    result.freq = in.haveFreq ? in.freq : EmpiricalFrequencies(result.data);
    static const char kBase[] = "ACGT";
    // The model divides by the purine and pyrimidine sums, which must not be 0. The negated test
    // also refuses a frequency that is not a number.
    for (std::size_t b = 0; b < 4; ++b)
        if (!(result.freq[b] > 0.0)) {
            result.code = DNAMLResult::BadInput;
            result.message = std::string("The base ") + kBase[b] +
                             " does not occur in the data, so its frequency is 0; give the frequencies (F).";
            return result;
        }
    result.ratio = in.ratio;
    const F84Model model(result.freq, in.ratio);
    LikelihoodTree tree(result.data, model);
    std::unordered_map<std::string, std::int32_t> tipOf;
    // A sequence's position in the input is also its tip number in the tree, which is how names in
    // tree texts find their data.
    for (std::size_t j = 0; j < in.names.size(); ++j) tipOf[in.names[j]] = static_cast<std::int32_t>(j);
    if (in.userTrees) {
        // Refused before any tree is evaluated, so no fitting is spent on a call that cannot
        // return its trees.
        if (static_cast<std::int32_t>(in.trees.size()) > numTrees) {
            result.code = DNAMLResult::NoRoom;
            result.message = "The input holds " + std::to_string(in.trees.size()) +
                             " user trees, more than the " + std::to_string(numTrees) + " asked for.";
            return result;
        }
        RunUserTrees(in, tree, tipOf, result);
    } else {
        // A request for 0 or fewer trees still keeps the best one, so the caller's arrays need
        // room for it.
        RunSearch(in, tree, tipOf, std::max(1, numTrees), progress, mostThreads, result);
    }
    if (result.code == DNAMLResult::Done) {
        result.message = std::to_string(in.numSeq) + " sequences, " + std::to_string(in.numSites) + " sites, " +
                         std::to_string(result.data.numPatterns) + " site patterns\n";
        result.message += "Base frequencies: A " + Fixed(result.freq[0], 5) + "  C " + Fixed(result.freq[1], 5) +
                          "  G " + Fixed(result.freq[2], 5) + "  T " + Fixed(result.freq[3], 5) + "\n";
        result.message += "Expected transition/transversion ratio (F84): " + Fixed(in.ratio, 5) + "\n";
        if (model.ratioRaised())
            result.message += "The ratio is below what these base frequencies give without any transition bias; "
                              "it was raised to that value.\n";
        result.message += "\n";
        for (std::size_t k = 0; k < result.trees.size(); ++k) {
            result.message += "Tree " + std::to_string(k + 1) + "  ln L = " + Fixed(result.trees[k].lnL, 5) + "\n";
            // Affects the printed report alone; the tree buffer receives the texts either way.
            if (!in.noTreeInOutput) result.message += result.trees[k].newick + "\n";
        }
    }
    return result;
}

// Never resizes the buffer: a text of 10 characters in a buffer of 4 leaves its first 4 there and
// sets outLen to 4. Characters past outLen keep their old contents.
void WriteOutput(const std::string& text, std::string& outBuf, std::int32_t& outLen) {
    const std::size_t n = std::min(text.size(), outBuf.size());
    std::copy_n(text.begin(), n, outBuf.begin());
    outLen = static_cast<std::int32_t>(n);
}

// The room every output needs, checked before anything is written.
std::string MissingRoom(const CallResult& r, bool userTrees, std::size_t treeChars, const std::string& treeBuf,
                        std::span<double> treeLnL, std::int32_t sitePatterns, std::span<double> siteLnL,
                        std::span<std::int32_t> patWt, std::span<std::int32_t> siteVal) {
    if (treeChars > treeBuf.size())
        return "The tree buffer holds " + std::to_string(treeBuf.size()) + " characters; the trees need " +
               std::to_string(treeChars) + ".";
    // User trees need two values each, ranked and in input order: 3 trees take 6 entries, against
    // 3 after a search.
    if (treeLnL.size() < r.trees.size() * (userTrees ? 2 : 1)) return "The array of tree log-likelihoods is too short.";
    // Pattern arrays are not checked unless asked for, so callers that pass 0 may hand in empty
    // spans.
    if (sitePatterns != 1) return {};
    const auto np = static_cast<std::size_t>(r.data.numPatterns);
    // With 5 patterns and 2 trees, siteLnL needs 10 entries and patWt 5, while siteVal needs one
    // per site.
    if (siteLnL.size() < np * r.trees.size() || patWt.size() < np ||
        siteVal.size() < r.data.sitePattern.size())
        return "The arrays of site-pattern values are too short.";
    return {};
}

// Both lengths are cleared first, so a failed call reports no trees. numPat is set on success with
// sitePatterns 1 and otherwise keeps the caller's value.
std::int32_t Call(const std::string& input, std::string& treeBuf, std::int32_t& treeLen, std::int32_t numTrees,
                  std::span<double> treeLnL, std::int32_t sitePatterns, std::string& outBuf, std::int32_t& outLen,
                  std::span<double> siteLnL, std::span<std::int32_t> patWt, std::int32_t& numPat,
                  std::span<std::int32_t> siteVal, ProgressSink* progress, std::int32_t mostThreads = 0) {
    treeLen = 0;
    outLen = 0;
    CallResult r = Run(input, numTrees, progress, mostThreads);
    if (r.code != DNAMLResult::Done) {
        WriteOutput("Error: " + r.message + "\n", outBuf, outLen);
        return static_cast<std::int32_t>(r.code);
    }
    std::string trees;
    for (const auto& t : r.trees) trees += t.newick + "\n";
    const bool userTrees = !r.inputOrder.empty();
    const std::string noRoom =
        MissingRoom(r, userTrees, trees.size(), treeBuf, treeLnL, sitePatterns, siteLnL, patWt, siteVal);
    // Nothing but the output text has been written at this point, so a refusal leaves the tree
    // buffer and the arrays untouched.
    if (!noRoom.empty()) {
        WriteOutput("Error: " + noRoom + "\n", outBuf, outLen);
        return static_cast<std::int32_t>(DNAMLResult::NoRoom);
    }
    std::copy(trees.begin(), trees.end(), treeBuf.begin());
    treeLen = static_cast<std::int32_t>(trees.size());
    for (std::size_t k = 0; k < r.trees.size(); ++k) treeLnL[k] = r.trees[k].lnL;
    // The input-order values follow the ranked ones: -100, -110, -120, then -120, -100, -110.
    // After a search this loop has nothing to copy.
    for (std::size_t k = 0; k < r.inputOrder.size(); ++k) treeLnL[r.trees.size() + k] = r.inputOrder[k];
    if (sitePatterns == 1) {
        const auto np = static_cast<std::size_t>(r.data.numPatterns);
        for (std::size_t k = 0; k < r.trees.size(); ++k)
            std::copy(r.trees[k].patternLnL.begin(), r.trees[k].patternLnL.end(), siteLnL.begin() + k * np);
        std::copy(r.data.weights.begin(), r.data.weights.end(), patWt.begin());
        // Pattern indices count from 0 inside and from 1 for the caller: sites with patterns 0, 1,
        // 0 come out as 1, 2, 1.
        for (std::size_t s = 0; s < r.data.sitePattern.size(); ++s) siteVal[s] = r.data.sitePattern[s] + 1;
        numPat = r.data.numPatterns;
    }
    WriteOutput(r.message, outBuf, outLen);
    return static_cast<std::int32_t>(DNAMLResult::Done);
}

}  // namespace

// Runs without a progress sink and leaves the thread limit at 0, which lets a search use what the
// lease has.
std::int32_t DNAMLDLL(const std::string& input, std::string& treeBuf, std::int32_t& treeLen, std::int32_t numTrees,
                      std::int32_t /*reserved*/, std::span<double> treeLnL, std::int32_t sitePatterns,
                      std::string& outBuf, std::int32_t& outLen, std::span<double> siteLnL,
                      std::span<std::int32_t> patWt, std::int32_t& numPat, std::span<std::int32_t> siteVal) {
    return Call(input, treeBuf, treeLen, numTrees, treeLnL, sitePatterns, outBuf, outLen, siteLnL, patWt, numPat,
                siteVal, nullptr);
}

std::int32_t DNAMLDLLWithProgress(const std::string& input, std::string& treeBuf, std::int32_t& treeLen,
                                  std::int32_t numTrees, std::int32_t /*reserved*/, std::span<double> treeLnL,
                                  std::int32_t sitePatterns, std::string& outBuf, std::int32_t& outLen,
                                  std::span<double> siteLnL, std::span<std::int32_t> patWt, std::int32_t& numPat,
                                  std::span<std::int32_t> siteVal) {
    return Call(input, treeBuf, treeLen, numTrees, treeLnL, sitePatterns, outBuf, outLen, siteLnL, patWt, numPat,
                siteVal, &host().progress());
}

std::int32_t DNAMLDLLStoppable(const std::string& input, std::string& treeBuf, std::int32_t& treeLen,
                               std::int32_t numTrees, std::span<double> treeLnL, std::string& outBuf,
                               std::int32_t& outLen, ProgressSink& stop, std::int32_t mostThreads) {
    // Call needs a variable to refer to; with sitePatterns 0 it is never written, and the empty
    // spans are never read.
    std::int32_t numPat = 0;
    return Call(input, treeBuf, treeLen, numTrees, treeLnL, 0, outBuf, outLen, {}, {}, numPat, {}, &stop,
                mostThreads);
}

}  // namespace korvi::phylo

/*
 * Builds the text of the likelihood reports: caption pieces are joined into one paragraph, wrapped
 * at 80 columns, and the trees and tables of the run are set below it. The pieces are joined
 * without separators, so they bring their own leading space or punctuation, and some open with the
 * period that closes the sentence before; their order is therefore part of the wording. The
 * reports of the model-based run reuse these pieces behind an opening of their own. No state is
 * kept and nothing is computed here, so the caller must fill the settings after the run has
 * settled their values.
 */
#include "phylo/ml/DNAMLReports.h"

#include "foundation/StrUtil.h"
#include "foundation/LineBreak.h"
#include "phylo/ml/MLTables.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

namespace {

// The first break ends the current line and the second leaves one empty line below it.
const std::string kBlank = std::string(kCrLf) + kCrLf;

// Opens with its own space and ends without punctuation, because one of the two crossing phrases
// follows and starts with a comma.
std::string QuickAdd(const DNAMLReportSettings& s) {
    return std::string(" with the 'Quick add' option ") + (s.bQuickAdd ? "on" : "off");
}

// The two phrases differ only in the "and". Both stop before the numbers, which CrossCounts adds
// with " set to".
const char kCrossShort[] = ", the number of branches allowed to cross during tree searching";
const char kCrossLong[] = ", and the number of branches allowed to cross during tree searching";

// The global count is named only when global rearrangement is on. With counts 2 and 1 and the
// comma form the result is " set to 2 for global optimization and 1 for local optimization,". The
// period form ends the sentence; the comma form leaves it open for TreesKept.
std::string CrossCounts(const DNAMLReportSettings& s, bool periodForm) {
    std::string text = " set to ";
    if (s.bGlobal) text += std::to_string(s.lNumCrossGlobal) + " for global optimization and ";
    text += std::to_string(s.lNumCrossLocal) + (periodForm ? " for local optimization." : " for local optimization,");
    return text;
}

// Completes the sentence that the comma form of CrossCounts leaves open, so it must follow
// directly after it.
std::string TreesKept(const DNAMLReportSettings& s) {
    return " and with " + std::to_string(s.lNumTree2Keep) + " best trees kept.";
}

// Empty when the order is not randomized; the pieces after it bring their own space, so no gap is
// left.
std::string JumbleSearch(const DNAMLReportSettings& s) {
    return s.bJumble ? " The input order is randomized when adding OTUs to the tree." : "";
}

// An estimate is written with 6 decimals, while a ratio given by the user is repeated exactly as
// typed. The sentence has no closing period: the next piece, Outgroup or kProgramCited, starts
// with one.
std::string Ratio(const DNAMLReportSettings& s) {
    if (s.bEstimateTTR) return " The estimated transition/transversion is " + tree::FormatFixed(s.dblTTR, 6);
    return " The user-specified transition/transversion is " + s.txtUserTTR;
}

// The leading period closes the sentence of Ratio. Captions without a ratio cannot use this piece
// and write the outgroup sentence themselves.
std::string Outgroup(const DNAMLReportSettings& s) {
    return ". " + s.outgroup + " is chosen as the outgroup to root the tree.";
}

// Used only by the user-tree captions, where the input trees can bring branch lengths with them.
std::string FixedLengths(const DNAMLReportSettings& s) {
    return s.bUseBranchLen ? " The branch lengths are fixed as in the input tree." : "";
}

// Stands after Ratio, whose sentence the leading period closes.
const char kProgramCited[] = ". Generated with KORVI (KORVI team 2013).";

// Starts in mid-sentence: the caller writes the number of sequences in front of it. It states the
// number of sites, so it suits only runs on a single data set.
std::string DataAndModel(const DNAMLReportSettings& s) {
    return " aligned sequences of " + std::to_string(s.L) + " sites, based on a maximum likelihood method, with the " +
           s.model + " model.";
}

// Caption, main block, references and ending, as all but the resampling
// report lay them out.
std::string Frame(const std::string& caption, const std::string& main, const std::string& references,
                  const std::string& ending) {
    // Only the caption is wrapped. Trees and tables pass through unchanged, since breaking their
    // lines at 80 would spoil the columns. Empty references still leave the line break after the
    // main block.
    return WordWrap(caption, 80) + kBlank + main + kCrLf + references + ending;
}

// Tree text from the library ends its lines with LF alone.
std::string ReportLines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is added only where the LF has none before it, so "a\nb\r\nc" becomes
        // "a\r\nb\r\nc". Text that already has CR LF stays as it is, and a second pass changes
        // nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Shared by the search and the partial-tree report, which pass in the two phrases where their
// captions differ. The comma form of CrossCounts is needed because TreesKept follows.
std::string SearchCaption(const DNAMLReportSettings& s, const char* generated, const char* crossing) {
    return "Caption for your manuscript: Phylogenetic tree from " + std::to_string(s.n) + DataAndModel(s) + generated +
           QuickAdd(s) + crossing + CrossCounts(s, false) + TreesKept(s) + JumbleSearch(s) + Ratio(s) + Outgroup(s);
}

}  // namespace

// Callers pass the same condition that makes the run compare trees, more than one tree, so the
// references appear together with the table of the tree tests.
std::string TreeTestReferences(bool severalTrees) {
    if (!severalTrees) return "";
    return std::string(
               "Kishino H, Hasegawa M. 1989. Evaluation of the maximum likelihood estimate of the evolutionary tree "
               "topologies from DNA sequence data, and the branching order in Hominoidea. J Mol Evol 29:170-179.") +
           kBlank +
           "Shimodaira H, Hasegawa M. 1999. Multiple comparisons of log-likelihoods with applications to "
           "phylogenetic inference. Mol Biol Evol 16:1114-1116.";
}

// Lays out its own text instead of using Frame: the consensus tree always follows the caption,
// while the note on failed resamples and the raw trees come after it only when there is something
// to show.
std::string ResamplingReport(const DNAMLReportSettings& s, std::int32_t lNumResample, bool bBootstrap,
                             const std::string& sConsTree, bool bOutTree, const std::string& sRawTrees,
                             const std::string& failedNote) {
    // The period form of CrossCounts is used here because no count of kept trees follows. The
    // jumble sentence is also its own, as the order is randomized anew for each resample.
    const std::string caption =
        "Caption for your manuscript: Consensus tree from " + std::to_string(s.n) + " aligned sequences of " +
        std::to_string(s.L) + " sites, based on a maximum likelihood method and the " + s.model + " model, and " +
        std::to_string(lNumResample) + (bBootstrap ? " bootstrap " : " jackknife ") +
        "samples. Generated with KORVI " + QuickAdd(s) + kCrossLong + CrossCounts(s, true) +
        (s.bJumble ? " The input order is randomized for phylogenetic reconstruction of each resample." : "") +
        Ratio(s) + Outgroup(s);
    std::string report = WordWrap(caption, 80) + kBlank + "Consensus tree:" + kCrLf + sConsTree + kBlank;
    if (!failedNote.empty()) report += WordWrap(failedNote, 80) + kBlank;
    if (bOutTree) report += std::string("Trees from resampled data sets:") + kCrLf + ReportLines(sRawTrees);
    return report;
}

// The caption gives neither a site count nor a ratio, since both can differ from set to set.
// Without Ratio there is no sentence for Outgroup to close, so the outgroup sentence is written
// out.
std::string MultSetSearchReport(const DNAMLReportSettings& s, std::int32_t numSets, const std::string& sConsTree,
                                const std::string& sRawTrees, const std::string& sSetTable) {
    const std::string caption = "Caption for your manuscript: Phylogenetic analysis of " + std::to_string(numSets) +
                                " sets of aligned sequences, based on a maximum likelihood method, with the " +
                                s.model + " model." + " Generated with KORVI " + QuickAdd(s) + kCrossShort +
                                CrossCounts(s, false) + TreesKept(s) + JumbleSearch(s) + " " + s.outgroup +
                                " is chosen as the outgroup to root the tree.";
    // Main block and references are empty; the whole body goes into the ending, which starts with
    // its own blank line.
    return Frame(caption, "", "",
                 kBlank + "Consensus tree: " + kCrLf + sConsTree + kBlank + "Raw trees:" + kCrLf +
                     ReportLines(sRawTrees) + kBlank + sSetTable);
}

std::string SearchReport(const DNAMLReportSettings& s, const std::string& trees, const std::string& table,
                         std::span<const double> dblTreeLnL) {
    // The number of trees asked for decides this, so it must agree with the number the library was
    // called with. Search lowers it to 1 for three sequences before it fills the settings.
    const bool several = s.lNumTree2Keep > 1;
    return Frame(SearchCaption(s, " Generated with KORVI ", kCrossShort), ReportLines(trees) + table,
                 TreeTestReferences(several), kBlank + TreeLnLTable(trees, dblTreeLnL));
}

// For several trees dblTreeLnL must hold two runs of lNumUserTree values: first the ranked order,
// then the input order. For a single tree one value is enough.
std::string UserTreeReport(const DNAMLReportSettings& s, std::int32_t lNumUserTree, const std::string& trees,
                           const std::string& table, std::span<const double> dblTreeLnL) {
    const bool several = lNumUserTree > 1;
    const std::string caption = std::string("Caption for your manuscript: ") +
                                (several ? "Evaluation of " + std::to_string(lNumUserTree) + " trees from "
                                         : std::string(" Evaluated tree from ")) +
                                std::to_string(s.n) + DataAndModel(s) + FixedLengths(s) + Ratio(s) + kProgramCited;
    std::string main;
    if (several) {
        main = ReportLines(trees) + table + kCrLf +
               WordWrap("Please note: the trees in the table above have been ranked by their log-likelihood values. "
                        "The original tree input order and their log-likelihood values are:",
                        80) +
               kCrLf;
        // The second half of the span holds the input order. With 3 trees, Tree1 to Tree3 read the
        // entries 3, 4 and 5, while 0 to 2 are the ranked values.
        for (std::int32_t k = 0; k < lNumUserTree; ++k)
            main += PadFixed("Tree" + std::to_string(k + 1), 8, true) +
                    FormatNumFixed(dblTreeLnL[static_cast<std::size_t>(lNumUserTree + k)], 16, 4) + kCrLf;
    } else {
        main = ReportLines(trees) + kCrLf + table;
    }
    // Cuts off the input-order half, so that the closing table pairs the returned trees with the
    // ranked values only.
    const auto ranked = dblTreeLnL.first(static_cast<std::size_t>(lNumUserTree));
    return Frame(caption, main, TreeTestReferences(several), kBlank + TreeLnLTable(trees, ranked));
}

// The site count is left out of the caption, as the sets may differ in length; MultUserTree passes
// 0 for it.
std::string MultSetUserTreeReport(const DNAMLReportSettings& s, std::int32_t numSets, const std::string& trees,
                                  const std::string& sSetTable) {
    const std::string caption = "Results of evaluating a user tree by each of the " + std::to_string(numSets) +
                                " sets of data, each with " + std::to_string(s.n) +
                                " sequences, based on a maximum likelihood method, with the " + s.model + " model." +
                                FixedLengths(s) + Ratio(s) + kProgramCited;
    return Frame(caption, trees, "", kBlank + sSetTable);
}

// Differs from SearchReport in the heading above the trees and in its ending, a plain line break
// where the other has the table of log-likelihoods.
std::string PartialTreeReport(const DNAMLReportSettings& s, const std::string& trees, const std::string& table) {
    const bool several = s.lNumTree2Keep > 1;
    return Frame(SearchCaption(s, " Generated with KORVI", kCrossLong),
                 std::string("Maximum likelihood tree:") + kCrLf + ReportLines(trees) + table,
                 TreeTestReferences(several), kCrLf);
}

namespace {

// Starts with a space and no period, unlike kProgramCited, because the sentence before it is
// already closed.
const char kCited[] = " Generated with KORVI (KORVI team 2013)";

// Covers the text up to the clock, which is always stated, present or not. The caller continues
// with Rates, so there is no closing punctuation.
std::string PlusOpening(const char* what, const DNAMLPlusReportSettings& s) {
    return std::string("Caption for your manuscript: ") + what + " based on a maximum likelihood method, with the " +
           s.model + " substitution model," + (s.bClock ? " a molecular clock" : " no molecular clock");
}

// The caller supplies the joining word and the ending, because the captions go on differently: "
// and " with a period closes the sentence, " " with nothing leaves it open.
std::string Rates(const DNAMLPlusReportSettings& s, const char* joint, const char* end) {
    return std::string(joint) +
           (s.bVarRate ? "rate heterogeneity among sites modelled by a gamma distribution" : "no rate heterogeneity among sites") +
           end;
}

}  // namespace

// The caption names no transition/transversion ratio, so the outgroup sentence is written out
// instead of taken from Outgroup.
std::string PlusResamplingReport(const DNAMLPlusReportSettings& s, std::int32_t lNumResample, bool bBootstrap,
                                 const std::string& sConsTree, const std::string& failedNote) {
    const std::string caption = PlusOpening("Consensus tree", s) + Rates(s, " ", "") + ", and " +
                                std::to_string(lNumResample) + (bBootstrap ? " bootstrap " : " jackknife ") +
                                "samples." + kCited + QuickAdd(s) + kCrossLong + CrossCounts(s, true) +
                                (s.bJumble ? " The input order is randomized for phylogenetic reconstruction of "
                                             "each resample."
                                           : "") +
                                " " + s.outgroup + " is chosen as the outgroup to root the tree.";
    std::string report = WordWrap(caption, 80) + kCrLf + "Consensus tree:" + sConsTree + kCrLf;
    if (!failedNote.empty()) report += WordWrap(failedNote, 80) + kCrLf;
    return report;
}

// Serves both kinds of search; partialTree changes only the wording of the crossing phrase.
std::string PlusSearchReport(const DNAMLPlusReportSettings& s, bool partialTree, const std::string& trees,
                             const std::string& sParamText, const std::string& siteTable,
                             const std::vector<std::string>& names) {
    const std::string caption = PlusOpening("Phylogenetic tree", s) + Rates(s, " and ", "") + "." + kCited +
                                QuickAdd(s) + (partialTree ? kCrossLong : kCrossShort) + CrossCounts(s, false) +
                                TreesKept(s) + JumbleSearch(s) + " " + s.outgroup +
                                " is chosen as the outgroup to root the tree.";
    std::string main = ReportLines(trees) + kBlank + sParamText + kBlank + siteTable;
    // Names are put in after trees, parameters and site table have been joined, so one pass covers
    // all three. The caption is added later and stays out of the replacement. The call works on a
    // copy because names is const.
    std::vector<std::string> shown = names;
    tree::ReplaceIndexByOTUName(static_cast<std::int32_t>(shown.size()), main, shown, true, -1,
                                tree::sTmpNamePrefix());
    return WordWrap(caption, 80) + kBlank + main + kCrLf + kCrLf;
}

std::string PlusUserTreeReport(const DNAMLPlusReportSettings& s, const std::string& trees,
                               const std::string& sParamText, const std::string& siteTable) {
    // Here the number of trees comes from the settings, not from a parameter, so the caller has to
    // set lNumUserTree.
    const bool several = s.lNumUserTree > 1;
    const std::string opening =
        several ? "Caption for your manuscript: Evaluation of " + std::to_string(s.lNumUserTree) +
                      " trees based on a maximum likelihood method, with the " + s.model + " substitution model,"
                : "Caption for your manuscript: Evaluated tree based on a maximum likelihood method, with the " +
                      s.model + " substitution model,";
    const std::string caption = opening + (s.bClock ? " a molecular clock" : " no molecular clock") +
                                Rates(s, " and ", ".") + FixedLengths(s) +
                                (s.bRootsChosen ? " Each unrooted tree was rooted in turn on the three branches of its "
                                                  "root, and the rooting of the highest likelihood was kept."
                                                : "") +
                                kCited;
    // The site table belongs to one tree and is dropped for several, where the references of the
    // tree tests are printed instead.
    return WordWrap(caption, 80) + kBlank + ReportLines(trees) + kBlank + sParamText + (several ? "" : siteTable) +
           kCrLf + TreeTestReferences(several) + kCrLf;
}

}  // namespace korvi::phylo

/*
 * Runs the maximum likelihood tree program for one request and assembles the text report.
 * RunContML is the driver: it refuses option combinations that cannot work, then calls the program
 * once on the data as given, or once per resampled copy built by Replicate. The trees gather in
 * one vector, while the numeric values pass through a second vector that goes in as data and, for
 * user trees, comes back as log likelihoods. Depending on the mode, the end of the report is a set
 * of user tree tables, the tree itself, or a consensus. The header is written after the runs, from
 * the original data and options and not from a replicate.
 */
#include "analysis/comparative/CntMLRun.h"

#include <map>

#include "analysis/comparative/Contml.h"
#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::comparative {

namespace {

// What one run of the program gets.
struct ProgramInput {
    // A copy, because Replicate changes the numbers of loci and columns in it while the caller's
    // options must stay as they were for the next replicate and for the header.
    ContMLParam param;
    numeric::Matrix matrix;
    std::vector<std::int16_t> counts;
};

// Goes row by row, so the value of species r in column c lands at r * cols + c, the layout that
// x_contml indexes. In a 2 x 3 matrix, element (1, 0) comes to index 3.
std::vector<double> Flattened(const numeric::Matrix& matrix) {
    std::vector<double> data;
    data.reserve(matrix.rows() * matrix.cols());
    for (std::size_t r = 0; r < matrix.rows(); ++r)
        for (std::size_t c = 0; c < matrix.cols(); ++c) data.push_back(matrix(r, c));
    return data;
}

// Starts from the caller's options and changes just the sizes that the resampling alters; they
// must agree with the new matrix, since x_contml checks them against it. For continuous characters
// the allele counts stay at zero, because the program call does not read them in that mode.
ProgramInput Replicate(const CntMLData& data, const ContMLParam& param, bool bootstrap, std::int32_t replicate,
                       const UnitDraw& draw) {
    ProgramInput in{param, {}, std::vector<std::int16_t>(static_cast<std::size_t>(param.lNumLoci), 0)};
    const bool continuous = param.iContChar == 1;
    const std::int32_t S = param.lNumSpecies, L = param.lNumLoci;
    if (bootstrap && continuous) {
        in.matrix = BootstrapCharacters(S, L, data.matrix, draw);
    } else if (bootstrap) {
        // The loci drawn may have other allele numbers than the originals, so the column total is
        // taken anew, while the number of loci stays L. Three drawn loci with 2, 2 and 3 alleles
        // give 7 columns in total and 7 - 3 = 4 free ones.
        std::int32_t total = 0;
        in.matrix = BootstrapLoci(S, L, data.matrix, total, data.alleleCounts, in.counts, nullptr, draw);
        in.param.lNumTotalCol = total;
        in.param.lNumFreeCol = total - L;
    } else {
        const std::int32_t q = JackknifeKept(L, replicate);
        if (continuous) {
            in.matrix = JackknifeCharacters(S, L, q, data.matrix, draw);
            // A continuous character is one column, so the three sizes are the same number.
            in.param.lNumFreeCol = in.param.lNumTotalCol = in.param.lNumLoci = q;
        } else {
            in.matrix = JackknifeLoci(S, L, q, data.matrix, data.alleleCounts, in.counts, nullptr, draw);
            // Sums the first q entries alone: counts was sized for all L loci, and the entries
            // after q belong to no kept locus. Kept loci with 3 and 2 alleles give 5 columns, 3 of
            // them free.
            std::int32_t kept = 0;
            for (std::int32_t i = 0; i < q; ++i) kept += in.counts[static_cast<std::size_t>(i)];
            in.param.lNumTotalCol = kept;
            in.param.lNumLoci = q;
            in.param.lNumFreeCol = kept - q;
        }
    }
    return in;
}

// values is filled afresh from the matrix at each call, so one vector can serve all replicates.
// With user trees x_contml then overwrites its front with log likelihoods, the one for tree t and
// locus l at t * lNumLoci + l.
std::int16_t CallProgram(const ProgramInput& in, const std::vector<std::string>& names, const std::string& userTrees,
                         std::vector<double>& values, std::string& output) {
    values = Flattened(in.matrix);
    return x_contml(in.param, values, names, userTrees, in.counts, output);
}

void ShowTree(const std::string& newick, int treeType, bool lengths) {
    TreeShowRequest request;
    request.newick = newick;
    request.treeType = treeType;
    request.drawBranchLengths = lengths;
    host().showTree(request);
}

// Consense gets the trees with short tip labels ("S" + species) in a
// private folder; the names come back in the consensus.
std::string Consensus(const std::vector<std::string>& trees, const std::vector<std::string>& names,
                      std::int32_t outgroup) {
    std::vector<std::string> safe;
    std::map<std::string, std::string, std::less<>> labelOf;
    for (std::size_t i = 0; i < names.size(); ++i) {
        safe.push_back(tree::NewickName(names[i]));
        // The label carries the 0-based position in names, so the third name becomes "S2".
        labelOf.emplace(safe.back(), "S" + std::to_string(i));
    }
    std::string text;
    for (const std::string& treeText : trees)
        text += tree::RewriteTipLabels(treeText, [&](std::string_view tip) -> std::optional<std::string> {
                    const auto found = labelOf.find(tip);
                    return found == labelOf.end() ? std::nullopt : std::optional<std::string>(found->second);
                }) + kCrLf;
    tree::PrivateFolder folder;
    const std::string path = folder / "intrees";
    WriteFileContent(path, text);
    const std::int32_t ordinal = tree::GetOutgroupOrdinal(outgroup, trees.front(), safe,
                                                          static_cast<std::int32_t>(safe.size()));
    // An ordinal below 1 is raised to 1, so the consensus call does not get a zero or negative
    // outgroup number.
    return tree::ConsenseTreeFile(path, std::max(ordinal, 1), true, static_cast<std::int32_t>(trees.size()), &safe,
                                  static_cast<std::int32_t>(safe.size()));
}

std::string Resampled(const CntMLData& data, const ContMLParam& param, const CntMLResampling& resampling,
                      const std::vector<std::string>& trees) {
    const auto n = std::to_string(trees.size());
    std::string report = std::string("Resampling method: ") + (resampling.bootstrap ? "Bootstrap. " : "Jackknife. ") +
                         n + " sets of data generated." + kCrLf + kCrLf + kCrLf + "Please be patient ......" + kCrLf +
                         kCrLf;
    // lOutgroup counts from 1; Consensus is handed the position counted from 0.
    std::string consensus = Consensus(trees, data.names, param.lOutgroup - 1);
    if (consensus.empty()) return report;  // consense has said why
    // Comes before the tree is shown and quoted, so the display and the report both get the marked
    // text.
    tree::MarkCladeSupport(consensus);
    ShowTree(consensus, 2, false);
    return report + kCrLf + kCrLf + "Majority-rule consensus tree from " + n +
           " data sets. Branch lengths not evaluated." + kCrLf + kCrLf + consensus;
}

// The best tree has to be found first, because the site table and the Student-Newman-Keuls test
// both take it as an argument.
std::string UserTreeTables(const std::vector<double>& values, const ContMLParam& param, ProgressSink* progress) {
    const std::int32_t best = BestUserTree(values, param.lNumUserTree, param.lNumLoci);
    const TreeTotals totals = SiteTableAndStats(values, param.lNumLoci, param.lNumUserTree, best, progress);
    return totals.siteTable + StudentNewmanKeulsTable(totals, param.lNumUserTree, best, param.lNumLoci);
}

}  // namespace

// Two successive replicates together keep as many loci as the data hold: of 7 loci, replicate 0
// keeps 3 and replicate 1 keeps 4.
std::int32_t JackknifeKept(std::int32_t loci, std::int32_t replicate) {
    return replicate % 2 == 0 ? loci / 2 : loci - loci / 2;
}

std::string CntMLReportHeader(const CntMLData& data, const ContMLParam& param) {
    std::string text = kCrLf + kCrLf;
    const bool continuous = param.iContChar == 1;
    if (continuous) {
        text += "Number of continuous characters: " + std::to_string(param.lNumLoci) + kCrLf + kCrLf;
    } else {
        text += "Number of Loci: " + std::to_string(param.lNumLoci) + kCrLf + "Distribution of Alleles: ";
        for (const std::int16_t n : data.alleleCounts) text += " " + std::to_string(n);
        text += kCrLf + kCrLf + "Alleles frequency data (all alleles) after arcsin transformation:" + kCrLf;
        for (std::size_t r = 0; r < data.matrix.rows(); ++r) {
            for (std::size_t c = 0; c < data.matrix.cols(); ++c) text += "  " + tree::FormatFixed(data.matrix(r, c), 4);
            text += kCrLf;
        }
    }
    text += kCrLf + kCrLf + "Phylogenetic analysis using the maximum likelihood method" + kCrLf +
            (continuous ? "    on continuous character data." : "    on allele frequency data.") + kCrLf;
    text += "Input order randomized: " +
            (param.iJumble == 1 ? "Yes. Randomized for " + std::to_string(param.lJumbleTimes) + " times." : "No.") +
            kCrLf;
    // The outgroup is raised to at least 1 before it becomes an index, so 0 names the first
    // species just as 1 does. An index past the names leaves the entry blank.
    const auto outgroup = static_cast<std::size_t>(std::max(param.lOutgroup, 1) - 1);
    text += "Outgroup: " + (outgroup < data.names.size() ? data.names[outgroup] : std::string()) + kCrLf;
    text += std::string("Global optimization: ") + (param.iGlobal == 1 ? "Yes." : "No.") + kCrLf;
    return text;
}

std::optional<std::string> RunContML(const CntMLData& data, const ContMLParam& param,
                                     const CntMLResampling& resampling, ProgressSink* progress,
                                     const UnitDraw& draw) {
    // A request for resampling with no replicates is treated as a plain run.
    const bool resample = resampling.resample && resampling.replicates >= 1;
    if (resample && param.iUserTree == 1)
        Refuse(errnum::UserDefined, kCntMLCaption, "User trees cannot be combined with resampling.");
    // With one locus, JackknifeKept(1, 0) is 1 / 2 = 0, an empty data set; from two loci on, a
    // replicate keeps at least one.
    if (resample && param.lNumLoci < 2)
        Refuse(errnum::UserDefined, kCntMLCaption,
                   "Resampling needs at least two loci (characters); the data hold " + std::to_string(param.lNumLoci) +
                       ".");
    std::vector<std::string> trees;
    std::vector<double> values;
    if (resample) {
        if (progress) progress->setRange(0, resampling.replicates);
        for (std::int32_t i = 0; i < resampling.replicates; ++i) {
            // Asked before each replicate, so a cancel takes effect between program runs and the
            // trees gathered so far are dropped.
            ThrowIfCancelled("RunContML");
            const ProgramInput in = Replicate(data, param, resampling.bootstrap, i, draw);
            std::string output;
            const std::int16_t code = CallProgram(in, data.names, data.userTrees, values, output);
            // The first failure ends the whole run, and the trees of earlier replicates are
            // discarded. On failure output holds the reason in place of a tree.
            if (code != 0) {
                MessageBoxRequest box;
                box.text = "Continuous Maximum Likelihood Internal error:" + std::to_string(code) + kCrLf + output;
                box.icon = MsgIcon::Critical;
                box.title = "KORVI";
                host().messageBox(box);
                if (progress) progress->setValue(0);
                return std::nullopt;
            }
            trees.push_back(output);
            if (progress) progress->setValue(i);
        }
        if (progress) progress->setValue(0);
    } else {
        const ProgramInput in{param, data.matrix, data.alleleCounts};
        std::string output;
        const std::int16_t code = CallProgram(in, data.names, data.userTrees, values, output);
        // Data the program cannot take are the user's to mend; anything else
        // is the program's failure, passed through as it said it.
        if (code == static_cast<std::int16_t>(ContmlResult::BadInput)) Refuse(errnum::UserDefined, kCntMLCaption, output);
        if (code != 0) RaiseError(errnum::UserDefined, kCntMLCaption, output);
        trees.push_back(output);
    }

    std::string report = CntMLReportHeader(data, param);
    // This test must come before the count of trees: all user trees come back in one output
    // string, so trees has a single entry however many there are. By now values holds their log
    // likelihoods and no longer the data.
    if (param.iUserTree == 1) return report + UserTreeTables(values, param, progress);
    if (trees.size() == 1) {
        ShowTree(trees.front(), 0, true);
        return report + kCrLf + kCrLf + "The maximum likelihood tree is :" + kCrLf + trees.front();
    }
    return report + Resampled(data, param, resampling, trees);
}

}  // namespace korvi::analysis::comparative

/*
 * Builds the PhyML command line from the window's choices, runs the program in a private folder
 * and keeps its checked results under free names. PhyMLArguments checks the choices and fills the
 * argument list, and RunPhyML reads the number of data sets back out of that same list. A run's
 * files pass a fixed chain: exit status, presence, wholeness, rooting at the outgroup, then the
 * copy out of the private folder, so a failure before the copy leaves no kept file. The file names
 * travel as PhyMLKept, in which an empty name stands for a product that was not asked for.
 */
#include "phylo/external/PhyMLRun.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "foundation/CatchError.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "phylo/external/OptionText.h"
#include "phylo/external/PamlRun.h"
#include "phylo/external/PhylipRun.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::external {

namespace fs = std::filesystem;

namespace {

// Three days, handed to the runner with the command in RunPhyML.
constexpr std::chrono::hours kPhyMLTimeLimit{72};

// PhyML holds a given ratio and alpha within these in silence: a value
// outside them is refused rather than run as another.
constexpr double kLeastRatio = 0.05;
constexpr double kMostRatio = 100;
constexpr double kLeastAlpha = 0.01;
constexpr double kMostAlpha = 1000;
// Counts PhyML takes without a bound of its own.
constexpr std::int32_t kMostCount = std::numeric_limits<std::int32_t>::max();

// The kept files in the order the report gives them.
std::array<const std::string*, 5> InOrder(const PhyMLKept& kept) {
    // RunPhyML pairs two of these arrays by index, so the order must be the same for the made and
    // the kept names. The entries point into `kept`, which must outlive the array.
    return {&kept.stats, &kept.tree, &kept.bootStats, &kept.bootTrees, &kept.siteLnL};
}

// The kept names from base, or with "_2", "_3", ... after it when any of
// them is taken: an earlier result is never overwritten.
PhyMLKept FreeKeptNames(const std::string& base, const PhyMLProducts& products) {
    // All names of a run share one number: when only "x_tree.txt" is there, the statistics go to
    // "x_2_stats.txt" as well, although "x_stats.txt" is free.
    for (int n = 1;; ++n) {
        const PhyMLKept kept = PhyMLKeptNames(n == 1 ? base : base + "_" + std::to_string(n), products);
        bool taken = false;
        // An empty name belongs to a product this run does not have, so an old "_lk.txt" does not
        // push a run without site likelihoods to the next number.
        for (const std::string* name : InOrder(kept)) taken = taken || (!name->empty() && fs::exists(*name));
        if (!taken) return kept;
    }
}

// The leaf of that name, or null.
tree::MyNode* FindLeaf(tree::MyNode& node, const std::string& name) {
    // Only tips are compared, so a support label that reads like the name is not taken for the
    // leaf. The search goes depth first and the first match wins.
    if (node.Tip) return node.Caption == name ? &node : nullptr;
    for (const auto& child : node.Children)
        if (tree::MyNode* found = FindLeaf(*child, name)) return found;
    return nullptr;
}

// A length as written back: the shortest plain decimal that reads as the
// same number, so that PhyML's lengths come back digit for digit.
std::string LengthText(double length) {
    char text[64];
    // The fixed format keeps exponents out of the tree text: 1e-05 is written as 0.00001.
    const auto written = std::to_chars(text, text + sizeof text, length, std::chars_format::fixed);
    return std::string(text, written.ptr);
}

// The subtree below the node with every branch's length and every inner
// node's label.
void AppendLabelledSubtree(const tree::MyNode& node, std::string& text) {
    // A node's length is written by its parent's loop, so the node the call starts from gets none.
    // An inner node labelled 95 with two tips gives "(A:0.1,B:0.2)95".
    if (node.Tip) {
        text += node.Caption;
        return;
    }
    text += '(';
    for (std::size_t k = 0; k < node.Children.size(); ++k) {
        if (k > 0) text += ',';
        AppendLabelledSubtree(*node.Children[k], text);
        text += ':' + LengthText(node.Children[k]->BranchLen);
    }
    text += ')' + node.Caption;
}

// Makes the outgroup's neighbour the root by turning the chain of parents above it, then writes
// the tree anew. In "((O:1,A:2)90:3,B:4,C:5);" with outgroup O, the node holding O and A becomes
// the root, and the old root with B and C hangs below it by the branch of length 3, which still
// carries the label 90.
std::string RootPhyMLTree(const std::string& treeText, const std::string& outgroup) {
    std::unique_ptr<tree::MyNode> root;
    std::string why;
    bool read = false;
    // The tree reader refuses a malformed tree as the user's; here it is PhyML's output.
    if (const auto refused = CatchRunError([&] { read = tree::ParseNHTreeText(treeText, root, why); }))
        why = refused->description;
    // Both ways of failing meet here: a plain false from the reader, with its reason in `why`, and
    // a caught refusal, whose description was put there.
    if (!read) RaiseError(errnum::InputPastEnd, "RootPhyMLTrees", "PhyML's tree cannot be read. " + why);
    tree::MyNode* leaf = FindLeaf(*root, outgroup);
    if (!leaf)
        RaiseError(errnum::InputPastEnd, "RootPhyMLTrees",
                   "PhyML's tree has no leaf " + tree::QuotedValue(outgroup) + ".");
    tree::MyNode& neighbour = *leaf->Parent;
    // A label belongs to the branch above its node: as the path from the
    // neighbour to the root turns, each label moves down with its branch.
    std::vector<tree::MyNode*> path;
    // The labels are copied while the Parent links still lead from the neighbour up to the old
    // root; the call below turns these links round.
    std::vector<std::string> labels;
    for (tree::MyNode* x = &neighbour; x; x = x->Parent) {
        path.push_back(x);
        labels.push_back(x->Caption);
    }
    tree::ReverseParentChain(root, neighbour);
    // Each node on the path takes the label of the node that was below it. Labels 90, 80 and ""
    // from the neighbour up become "", 90 and 80, so the old root's own label is dropped and the
    // new root has none.
    for (std::size_t k = 0; k + 1 < path.size(); ++k) path[k + 1]->Caption = labels[k];
    neighbour.Caption.clear();
    auto& children = neighbour.Children;
    // Brings the outgroup to the front and keeps the others in cyclic order: A, O, B becomes O, B,
    // A.
    std::rotate(children.begin(),
                std::find_if(children.begin(), children.end(), [leaf](const auto& child) { return child.get() == leaf; }),
                children.end());
    std::string text;
    AppendLabelledSubtree(neighbour, text);
    return text + ";";
}

// The last line of a text that is not blank, trimmed.
std::string LastLine(const std::string& text) {
    // The newline is sought backwards from the last visible character, so blank lines at the end
    // do not count: "x\nooo\n\n" gives "ooo". The substring runs to the end of the text, and the
    // trim takes off the blank rest.
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (last == std::string::npos) return "";
    const std::size_t start = text.rfind('\n', last);
    return TrimWhiteSpace(text.substr(start == std::string::npos ? 0 : start + 1));
}

// The data sets of a run: the count after "-n", else one.
std::size_t DataSetsOf(const std::vector<std::string>& args) {
    // PhyMLArguments writes "-n" only for more than one set, so a missing option means one. A
    // value that is no number or is below 1 also counts as one.
    const auto n = std::find(args.begin(), args.end(), "-n");
    if (n == args.end() || n + 1 == args.end()) return 1;
    const std::optional<double> sets = FiniteNumber(*(n + 1));
    return sets && *sets >= 1 ? static_cast<std::size_t>(*sets) : 1;
}

}  // namespace

const std::string& PhyMLDefaultPath() {
    static const std::string path = "/usr/lib/phyml/bin/phyml";
    return path;
}

std::optional<std::string> LocatePhyMLProgram(std::string& remembered, const std::string& startFolder,
                                              const std::string& standardPath) {
    // access() also grants X_OK on a folder that may be entered, hence the separate folder check.
    const auto usable = [](const std::string& path) {
        return !path.empty() && access(path.c_str(), X_OK) == 0 && !FolderExists(path);
    };
    if (usable(standardPath)) return standardPath;
    if (usable(remembered)) return remembered;
    // The pick replaces the remembered path at once. If it cannot be used, the path is cleared
    // below, so the next call goes on to the dialog again unless the standard place has the
    // program by then.
    remembered = TrimWhiteSpace(FileDialogPick("Locate phyml.exe", "", 1, startFolder, ""));
    if (usable(remembered)) return remembered;
    remembered.clear();
    MessageBoxRequest box;
    box.text = "PhyML was not found at " + standardPath + ". It comes with the Debian package \"phyml\".";
    box.icon = MsgIcon::Information;
    box.title = "Error";
    host().messageBox(box);
    return std::nullopt;
}

// PhyMLOptions::model is a position in this list, and PhyMLModelHasRatio tests positions 1, 3, 4
// and 5: a change of order must be made in both. The leading blanks are trimmed before an entry
// becomes an argument.
const std::vector<std::string>& PhyMLNucModels() {
    static const std::vector<std::string> models{" JC69", " K80", " F81", " F84", " HKY85", " TN93", " GTR"};
    return models;
}

const std::vector<std::string>& PhyMLAAModels() {
    static const std::vector<std::string> models{" LG",    " WAG",   " JTT", " MtREV",    " Dayhoff", " DCMut", " RtREV",
                                                 " CpREV", " VT",    " Blosum62", " MtMam", " MtArt", " HIVw", " HIVb"};
    return models;
}

// The first five characters of an entry hold the value for "-o": " tlr " becomes "tlr" and " n   "
// becomes "n". A new entry must keep its code within these columns.
const std::vector<std::string>& PhyMLOptimizations() {
    static const std::vector<std::string> entries{" tlr - tree topology, branch length and rates",
                                                  " tl  - tree topology and branch length",
                                                  " lr  - branch length and rates",
                                                  " l   - branch length",
                                                  " r   - rates",
                                                  " n   - no parameter optimization"};
    return entries;
}

bool PhyMLModelHasRatio(const PhyMLOptions& o) {
    return !o.protein && (o.model == 1 || o.model == 3 || o.model == 4 || o.model == 5);
}

// The checks are made while the list is being built. After a false return or a raised error `args`
// is only partly filled and must not be run.
bool PhyMLArguments(const PhyMLOptions& o, long seed, const std::string& dataFile, const std::string& treeFile,
                    std::size_t userTrees, std::vector<std::string>& args, std::string& focus) {
    args = {"-i", dataFile};
    if (o.sets <= 1) {
        // The bootstrap choice counts for a single set only. PhyMLProducts::bootstrap must follow
        // the same rule, since RunPhyML takes missing bootstrap files for a failed run.
        if (o.bootstrap) {
            const std::int32_t samples = RequireTypedWhole(o.numResample, "Num. samples", 2, kMostCount);
            args.insert(args.end(), {"-b", std::to_string(samples)});
        }
    } else {
        args.insert(args.end(), {"-n", std::to_string(o.sets)});
    }
    // The ratio is checked at its place in the window's order but held back here until "-m" has
    // been written.
    std::vector<std::string> ratio;
    if (PhyMLModelHasRatio(o)) {
        if (o.estimateT) {
            ratio = {"-t", "e"};
        } else {
            RequireTypedNumberIn(o.t, "Transition/transversion ratio", kLeastRatio, kMostRatio);
            const std::optional<double> t = RatioOption(o.t, focus);
            if (!t) return false;
            ratio = {"-t", KeyNumber(*t)};
        }
    }
    args.insert(args.end(), {"-d", o.protein ? "aa" : "nt"});
    const std::vector<std::string>& models = o.protein ? PhyMLAAModels() : PhyMLNucModels();
    // A negative position turns into a huge unsigned number, so -1 falls back to the first model
    // just as a position past the end does.
    const std::size_t model = static_cast<std::size_t>(o.model) < models.size() ? o.model : 0;
    args.insert(args.end(), {"-m", TrimWhiteSpace(models[model])});
    args.insert(args.end(), ratio.begin(), ratio.end());
    args.insert(args.end(), {"-f", "e"});
    if (o.gamma) {
        if (o.estimateAlpha) {
            args.insert(args.end(), {"-a", "e"});
        } else {
            RequireTypedNumberIn(o.alpha, "Alpha parameter", kLeastAlpha, kMostAlpha);
            const std::optional<double> alpha = AlphaOption(o.alpha, focus);
            if (!alpha) return false;
            args.insert(args.end(), {"-a", KeyNumber(*alpha)});
        }
        const std::int32_t k = RequireTypedWhole(o.numCat, "Number of categories", 2, kMostCount);
        args.insert(args.end(), {"-c", std::to_string(k)});
    } else {
        // One category means equal rates over the sites. It is said outright, so that PhyML's own
        // default number of categories does not apply.
        args.insert(args.end(), {"-c", "1"});
    }
    if (o.userTree) {
        if (userTrees == 0) return RefuseOption("Please open a user tree file, or choose 'Search for best tree'.",
                                          "optUserTree", focus);
        args.insert(args.end(), {"-u", treeFile});
    } else {
        args.insert(args.end(), {"-s", TrimWhiteSpace(o.search)});
    }
    const std::vector<std::string>& optimizations = PhyMLOptimizations();
    const std::size_t opt = static_cast<std::size_t>(o.optimization) < optimizations.size() ? o.optimization : 0;
    args.insert(args.end(), {"-o", TrimWhiteSpace(optimizations[opt].substr(0, 5))});
    if (o.printSiteLnL) args.push_back("--print_site_lnl");
    args.insert(args.end(), {"--r_seed", std::to_string(seed), "--no_memory_check", "--quiet"});
    // This comes last, so the question is put only when all other choices have passed. For three
    // sets, one user tree passes unasked, two are refused and three lead to the question whether
    // they go in pairs.
    if (o.sets > 1 && userTrees > 1) {
        const auto sets = static_cast<std::size_t>(o.sets);
        if (userTrees != sets) return RefuseOption(UnpairedTreesMessage(sets, userTrees), "optUserTree", focus);
        if (!ConfirmOption(PairedTreesQuestion(sets, userTrees))) {
            focus = "optUserTree";
            return false;
        }
    }
    return true;
}

std::string PhyMLTimeStamp(const std::tm& when) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    // The double remainder keeps the index within the table for any month number: 11 gives "Dec",
    // 12 gives "Jan" and -1 gives "Dec". tm_year counts from 1900, so 126 is written as 2026.
    std::snprintf(text, sizeof text, "%s_%02d_%04d_%02d_%02d_%02d", months[(when.tm_mon % 12 + 12) % 12],
                  when.tm_mday, when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

PhyMLKept PhyMLKeptNames(const std::string& base, const PhyMLProducts& products) {
    PhyMLKept kept{base + "_stats.txt", base + "_tree.txt", "", "", ""};
    if (products.bootstrap) kept.bootStats = base + "_boot_stats.txt", kept.bootTrees = base + "_boot_tree.txt";
    if (products.siteLnL) kept.siteLnL = base + "_lk.txt";
    return kept;
}

std::string RootPhyMLTrees(const std::string& treeText, const std::string& outgroup) {
    std::string rooted;
    for (const std::string& line : SplitAt(treeText, "\n")) {
        // Lines without a parenthesis, such as the empty one after the last newline, are left out.
        // Any other line must hold one whole tree.
        if (line.find('(') == std::string::npos) continue;
        rooted += RootPhyMLTree(TrimWhiteSpace(line), outgroup) + "\n";
    }
    return rooted;
}

void RequireWholePhyMLResults(const std::string& statsFile, const std::string& statsText,
                              const std::string& treeFile, const std::string& treeText, std::size_t sets) {
    static const std::string kLabel = ". Log-likelihood:";
    const std::string closing = LastLine(statsText);
    // The closing line must consist of the letter "o" alone and end in a newline, so a text cut
    // off within that row is caught too. The test for an empty text must come first, as back()
    // needs a character.
    if (statsText.empty() || statsText.back() != '\n' || closing.empty() ||
        closing.find_first_not_of('o') != std::string::npos)
        RaiseUnreadableOutput("PhyML", statsFile, "it does not end with its closing line");
    std::size_t likelihoods = 0;
    long line = 1;
    for (const std::string& text : SplitAt(statsText, "\n")) {
        // The label counts only at the very start of a line. ProgramOutputNumber is called for its
        // check of the number; its result is not used.
        if (text.rfind(kLabel, 0) == 0) {
            ProgramOutputNumber("PhyML", std::string_view(text).substr(kLabel.size()), statsFile, line);
            ++likelihoods;
        }
        ++line;
    }
    // A run over three sets that stopped after the second has two likelihoods and is refused here.
    if (likelihoods != sets)
        RaiseUnreadableOutput("PhyML", statsFile,
                              "it holds " + std::to_string(likelihoods) + " log-likelihoods for " +
                                  std::to_string(sets) + " data sets");
    RequireWholeTrees("PhyML", treeFile, treeText, {});
}

// Failures come back in two ways: a run that did not go through gives `ran` false with the reason
// in `error`, while output that cannot be read raises an error.
PhyMLRunResult RunPhyML(const std::string& programPath, const std::vector<std::string>& args,
                        const PhyMLProducts& products, const std::string& dataText, const std::string& userTreeText,
                        const std::string& keptBase, DOSOutput& runner) {
    PhyMLRunResult result;
    tree::PrivateFolder folder;
    WriteFileContent(folder / kPhyMLDataFile, dataText);
    if (!userTreeText.empty()) WriteFileContent(folder / kPhyMLTreeFile, userTreeText);
    // The arguments name the data and tree files without a folder, so the program must start in
    // the private one.
    ConsoleCommand command{{programPath}, folder.path(), kPhyMLTimeLimit};
    command.arguments.insert(command.arguments.end(), args.begin(), args.end());
    std::string printed;
    if (!runner.ExecuteCommand(command, result.error, false, printed)) return result;
    // PhyML names its output after its input, here "data.phy_phyml_stats.txt" and so on. "-i" in
    // the arguments must therefore be kPhyMLDataFile.
    const std::string produced = folder / (kPhyMLDataFile + "_phyml_");
    const PhyMLKept made{produced + "stats.txt", produced + "tree.txt",
                         products.bootstrap ? produced + "boot_stats.txt" : "",
                         products.bootstrap ? produced + "boot_trees.txt" : "", products.siteLnL ? produced + "lk.txt" : ""};
    // The status is looked at first, as a failed run may leave half-written files that the
    // wholeness check would raise an error on.
    if (runner.lastRun().exitCode != 0)
        result.error = "PhyML ended with status " + std::to_string(runner.lastRun().exitCode);
    else if (!FileExists(made.stats) || !FileExists(made.tree))
        result.error =
            "PhyML wrote no " + fs::path(FileExists(made.stats) ? made.tree : made.stats).filename().string();
    else
        RequireWholePhyMLResults(made.stats, GetFileText(made.stats), made.tree, GetFileText(made.tree),
                                 DataSetsOf(args));
    // Looks only for products that were asked for, and keeps the first reason found.
    for (const std::string* name : {&made.bootStats, &made.bootTrees, &made.siteLnL})
        if (result.error.empty() && !name->empty() && !FileExists(*name))
            result.error = "PhyML wrote no " + fs::path(*name).filename().string();
    if (!result.error.empty()) {
        const std::string said = LastWords(runner.output());
        if (!said.empty()) result.error += ": " + said;
        return result;
    }
    // The private copies are rewritten before they are copied, so the kept files and the report
    // both show the rooted trees.
    if (!products.outgroup.empty())
        for (const std::string* trees : {&made.tree, &made.bootTrees})
            if (!trees->empty()) WriteFileContent(*trees, RootPhyMLTrees(GetFileText(*trees), products.outgroup));
    result.kept = FreeKeptNames(keptBase, products);
    const std::array<const std::string*, 5> from = InOrder(made), to = InOrder(result.kept);
    for (std::size_t k = 0; k < from.size(); ++k) {
        // Both name sets come from the same products, so an empty name here has an empty partner
        // in `to`.
        if (from[k]->empty()) continue;
        std::error_code failed;
        // Without an overwrite option copy_file fails on an existing target, so even a file that
        // appeared after the names were chosen is left alone.
        fs::copy_file(*from[k], *to[k], failed);
        if (failed) {
            result.error = "Cannot write " + *to[k] + ": " + failed.message();
            return result;
        }
        if (!result.report.empty()) result.report += kCrLf;
        result.report += *to[k] + kCrLf + GetFileText(*to[k]);
    }
    result.ran = true;
    return result;
}

std::string PhyMLSavedMessage(const PhyMLKept& kept) {
    // Statistics and tree are always listed, so the count runs from 2 to 5 and the index from 0 to
    // 3. A further product needs a further word here.
    static const char* const counts[] = {"two", "three", "four", "five"};
    std::vector<const std::string*> files{&kept.stats, &kept.tree};
    if (!kept.bootTrees.empty()) files.insert(files.end(), {&kept.bootTrees, &kept.bootStats});
    if (!kept.siteLnL.empty()) files.push_back(&kept.siteLnL);
    std::string text = std::string("The output has been saved to ") + counts[files.size() - 2] + " files:";
    for (std::size_t k = 0; k < files.size(); ++k) text += kCrLf + std::to_string(k + 1) + ". " + *files[k];
    return text + kCrLf + kCrLf + "The output will also be shown in the display.";
}

}  // namespace korvi::phylo::external

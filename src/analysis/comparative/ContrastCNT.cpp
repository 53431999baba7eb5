/*
 * Computes Felsenstein's independent contrasts for a table of species traits over one or more
 * trees and writes a text report with regressions through the origin. DoWeightedContrasts drives
 * it: the trait file is parsed once into a ContrastTraits that the later steps only read, then
 * each tree goes through TreeContrasts, which parses it, checks its tips against the table and has
 * ContrastSubtree walk it from the tips to the root. The walk lengthens branches in the tree
 * itself, so a parsed tree serves for one pass only. Most failures travel as text, an empty string
 * meaning success, and a tree that fails this way is listed at the end of the report while the
 * others go on.
 */
#include "analysis/comparative/ContrastCNT.h"

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "analysis/comparative/TreePruning.h"
#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "stats/MeanTests.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::analysis::comparative {

namespace {

const std::string kContrastCitation = "Felsenstein, J. (1985) Phylogenies and the comparative method. Am. Nat. 125: 1-15.";

// A field read whole: "12x", NaN and infinities are no trait values.
std::optional<double> FieldNumber(const std::string& field) { return FiniteNumber(TrimBlanks(field)); }

// Only trailing blank lines are dropped, because the layouts compare the number of lines with the
// announced counts. A blank line in the middle stays and counts as a line, which also keeps the
// line numbers in messages equal to those in the file.
std::vector<std::string> LinesOf(const std::string& text) {
    std::string normalised = text;
    const std::string lineBreak = DetectLineBreak(normalised);
    std::vector<std::string> lines = lineBreak.empty() ? std::vector<std::string>{normalised} : SplitAt(normalised, lineBreak);
    while (!lines.empty() && TrimBlanks(lines.back()).empty()) lines.pop_back();
    return lines;
}

// n and g from the first line: blank-separated, else tab-separated.
void Counts(const std::string& line, std::int64_t& n, std::int64_t& g) {
    // One blank anywhere in the trimmed line makes blanks the separator. Empty parts are skipped,
    // so "5   3" still gives n = 5 and g = 3.
    const std::string first = TrimBlanks(line);
    const char separator = first.find(' ') != std::string::npos ? ' ' : '\t';
    std::vector<std::string> parts;
    for (const std::string& part : SplitAt(first, std::string(1, separator)))
        if (!TrimBlanks(part).empty()) parts.push_back(part);
    // A count that is not one whole number reads 0, which no layout accepts.
    const auto whole = [&](std::size_t k) -> std::int64_t {
        // A missing second field reads 0 just as a malformed one does.
        const std::optional<double> value = k < parts.size() ? FieldNumber(parts[k]) : std::nullopt;
        // "3.0" passes as 3 and "3.5" becomes 0. The 1e15 bound keeps the cast inside the range of
        // int64_t, where an out-of-range conversion would be undefined. Negative whole numbers
        // come through and are refused by the layouts' tests for n < 1 and g < 1.
        return value && *value == std::floor(*value) && std::fabs(*value) < 1e15 ? static_cast<std::int64_t>(*value)
                                                                                    : 0;
    };
    n = whole(0);
    g = whole(1);
}

std::string NotANumber(const std::string& field, const std::string& where, std::size_t line, const std::string& path) {
    return "Line " + std::to_string(line + 1) + " of " + path + ": the value \"" + field + "\" of " + where +
           " is not a finite number.";
}

// One line per species: the name, then its values. Returns the reason for a refusal or an empty
// string. On a refusal `t` may already hold the species read so far, so the caller must not use it
// then.
std::string ReadPhylipLayout(const std::vector<std::string>& lines, std::int64_t n, std::int64_t g,
                             const std::string& path, ContrastTraits& t) {
    const std::string layout = "The file " + path + " is not in PHYLIP format.";
    // With n = 3 the file must have exactly 4 lines, the counts included.
    if (n < 1 || g < 1 || static_cast<std::int64_t>(lines.size()) - 1 != n) return layout;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitAt(SpacesToTab(TrimBlanks(lines[i])), "\t");
        if (fields.empty() || TrimBlanks(fields[0]).empty()) return layout;
        t.species.push_back(fields[0]);
        // The first field is the name, so g = 3 needs at least 4 fields. Fields after the first g
        // values are ignored.
        if (static_cast<std::int64_t>(fields.size()) - 1 < g)
            return "Species " + fields[0] + " has fewer than " + std::to_string(g) + " values.";
        std::vector<double> row;
        for (std::int64_t v = 1; v <= g; ++v) {
            const std::optional<double> value = FieldNumber(fields[static_cast<std::size_t>(v)]);
            if (!value) return NotANumber(fields[static_cast<std::size_t>(v)], "species " + fields[0], i, path);
            row.push_back(*value);
        }
        t.values.push_back(std::move(row));
    }
    // Named only now: the lines have shown that g values exist, whatever
    // number the first line announced.
    for (std::int64_t v = 0; v < g; ++v) t.variables.push_back("V" + std::to_string(v + 1));
    return {};
}

std::string ReadTabLayout(const std::vector<std::string>& lines, std::int64_t n, std::int64_t g,
                          const std::string& path, ContrastTraits& t) {
    const std::string layout = "The file " + path + " is not in the correct tab-delimited format.";
    if (n < 1 || g < 1 || lines.size() < 2) return layout;
    const std::vector<std::string> header = SplitAt(lines[1], "\t");
    // The header has one cell above the variable names, hence n + 1 cells for n species.
    if (static_cast<std::int64_t>(header.size()) < n + 1) return layout;
    // A tab at the end of the header yields one more cell, which is accepted as long as it is
    // blank.
    if (static_cast<std::int64_t>(header.size()) > n + 1 && !TrimBlanks(header[static_cast<std::size_t>(n + 1)]).empty())
        return layout;
    // Two lines come before the variables, the counts and the species, so g = 4 needs 6 lines.
    if (static_cast<std::int64_t>(lines.size()) - 2 != g) return layout;
    for (std::int64_t i = 1; i <= n; ++i) t.species.push_back(TrimBlanks(header[static_cast<std::size_t>(i)]));
    t.values.assign(static_cast<std::size_t>(n), {});
    for (std::size_t k = 2; k < lines.size(); ++k) {
        const std::vector<std::string> fields = SplitAt(lines[k], "\t");
        if (static_cast<std::int64_t>(fields.size()) < n + 1 || TrimBlanks(fields[0]).empty()) return layout;
        t.variables.push_back(TrimBlanks(fields[0]));
        for (std::int64_t i = 1; i <= n; ++i) {
            const std::string& field = fields[static_cast<std::size_t>(i)];
            const std::optional<double> value = FieldNumber(field);
            if (!value) return NotANumber(field, "variable " + t.variables.back(), k, path);
            // Each line adds one value to every species, so position k in a species' row belongs
            // to variable k.
            t.values[static_cast<std::size_t>(i - 1)].push_back(*value);
        }
    }
    return {};
}

// A recursive walk that visits both children before their parent and gathers one contrast row per
// inner node. Use a new object for each tree, since rows and problem are never cleared.
class Contraster {
public:
    Contraster(const ContrastTraits& traits, std::int32_t treeNumber) : traits_(traits), treeNumber_(treeNumber) {
        // Names are folded to lower case here and at the lookup, so tips match whatever their
        // case. ReadContrastTraits has already refused names that would fold to the same key.
        for (std::size_t i = 0; i < traits.species.size(); ++i) bySpecies_.emplace(LowerAscii(traits.species[i]), i);
    }

    // The node's trait vector, its subtree's contrasts appended on the way.
    std::optional<std::vector<double>> at(tree::MyNode& node) {
        if (node.Tip || node.Children.empty()) {
            const auto hit = bySpecies_.find(LowerAscii(node.Caption));
            if (hit == bySpecies_.end()) return fail("Tree tip " + node.Caption + " is not in the trait table.");
            return traits_.values[hit->second];
        }
        // A node with a single child ends here too. An unrooted tree with three branches at its
        // root cannot pass either, which is why DoWeightedContrasts roots such trees first.
        if (node.Children.size() != 2)
            return fail("Tree " + std::to_string(treeNumber_) + " has a polytomy; contrasts need a binary tree.");
        tree::MyNode& c1 = *node.Children[0];
        tree::MyNode& c2 = *node.Children[1];
        const std::optional<std::vector<double>> x1 = at(c1);
        if (!x1) return std::nullopt;
        const std::optional<std::vector<double>> x2 = at(c2);
        if (!x2) return std::nullopt;
        // Read only after both recursive calls, because at() lengthens the branch of an inner
        // child. Taking the lengths earlier would leave out that correction.
        const double t1 = c1.BranchLen, t2 = c2.BranchLen;
        // The sum is a divisor below, so it must be positive; written this way the test also
        // catches NaN. One branch of length 0 is fine: with t1 = 0 the node simply takes the
        // values of the first child.
        if (!(t1 + t2 > 0.0))
            return fail("Tree " + std::to_string(treeNumber_) + ": the sister branches of " + Name(c1) + " and " +
                        Name(c2) + " have a total length of 0.");
        // The node's values are estimates, and their uncertainty is carried upwards as extra
        // branch length: t1 = 1 and t2 = 3 add 3 / 4 = 0.75. This changes the tree, so a second
        // walk over it would start from lengthened branches.
        node.BranchLen += t1 * t2 / (t1 + t2);
        std::vector<double> x(x1->size()), contrast(x1->size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Each child is weighted by the other's branch, so the nearer child counts more. With
            // t1 = 1, t2 = 3 and values 10 and 20, the node gets (1 × 20 + 3 × 10) / 4 = 12.5 and
            // the contrast is (10 − 20) / √4 = −5.
            x[i] = (t1 * (*x2)[i] + t2 * (*x1)[i]) / (t1 + t2);
            contrast[i] = ((*x1)[i] - (*x2)[i]) / std::sqrt(t1 + t2);
        }
        rows.push_back(std::move(contrast));
        return x;
    }

    // Children come before their parent, so the root's contrast is the last row; a binary tree of
    // n tips gives n − 1 rows. After a failure the rows of finished subtrees may remain, so they
    // count only when at() returned a value.
    std::vector<std::vector<double>> rows;
    std::string problem;

private:
    // Returning nullopt lets at() record the reason and leave in one statement. Each caller up the
    // recursion returns at once, so the first reason is the one kept.
    std::nullopt_t fail(std::string why) {
        problem = std::move(why);
        return std::nullopt;
    }
    // An inner node is named after the first tip reached through its first children, so the parent
    // of A and B appears as "the clade of A".
    static std::string Name(const tree::MyNode& node) {
        const tree::MyNode* n = &node;
        while (!n->Children.empty()) n = n->Children.front().get();
        return node.Children.empty() ? node.Caption : "the clade of " + n->Caption;
    }

    // Held by reference: the table must outlive the walk.
    const ContrastTraits& traits_;
    std::int32_t treeNumber_;
    std::unordered_map<std::string, std::size_t> bySpecies_;
};

// The table follows the layout of the input: in PHYLIP form a row is a contrast and a column a
// variable, otherwise a row is a variable.
std::string ContrastTable(const numeric::Matrix& c, const ContrastTraits& t, bool phylip) {
    std::string table;
    if (phylip) {
        for (const std::string& name : t.variables) table += PadFixed(name, 12, false);
        table += kCrLf;
        for (std::size_t r = 0; r < c.rows(); ++r) {
            for (std::size_t v = 0; v < c.cols(); ++v) AppendNumFixed(table, c(r, v), 12, 4);
            table += kCrLf;
        }
        return table;
    }
    // Names get at least 10 characters, and more when one is longer, so that the number columns
    // stay aligned.
    std::size_t width = 10;
    for (const std::string& name : t.variables) width = std::max(width, TextWidth(name));
    for (std::size_t v = 0; v < c.cols(); ++v) {
        table += PadFixed(t.variables[v], static_cast<int>(width), true);
        for (std::size_t r = 0; r < c.rows(); ++r) AppendNumFixed(table, c(r, v), 12, 4);
        table += kCrLf;
    }
    return table;
}

// The regressions have no intercept because the sign of a contrast depends only on which child
// comes first, so its mean carries no meaning.
std::string RegressionStatistics(const numeric::Matrix& c, const ContrastTraits& t, bool notes) {
    const int g = c.cols();
    numeric::Matrix slope(g, g), probability(g, g), correlation(g, g);
    stats::OriginRegressionMatrix(c, c.rows(), g, slope, probability, correlation);
    std::string text = kCrLf + kCrLf + "Matrix of regression coefficients:" + kCrLf + kCrLf +
                       FormatCountTable(t.variables, t.variables, g, g, slope, {}, 4) + kCrLf + kCrLf;
    if (notes)
        text += "1. Regression is done between each two columns of independent contrasts with regression line "
                "passing (0,0)." +
                kCrLf +
                "2. Each value above indexed by (I,J) is a regression slopes of VarJ (Y) on VarI (X). You should "
                "ignore the diagonals." +
                kCrLf + kCrLf;
    text += "Matrix of correlation coefficients from the regressions:" + kCrLf +
            FormatDistMatrix(correlation, g, t.variables, 4) + kCrLf + kCrLf +
            "Matrix of p values for pairwise relationships:" + kCrLf + FormatDistMatrix(probability, g, t.variables, 4) +
            kCrLf;
    return text;
}

// Uses the same leaf test as Contraster::at, so the names checked beforehand include those the
// walk will look up.
void CollectTips(const tree::MyNode& node, std::vector<std::string>& tips) {
    if (node.Tip || node.Children.empty()) tips.push_back(node.Caption);
    for (const auto& child : node.Children) CollectTips(*child, tips);
}

// A tree whose tips are not all species of the table is refused, naming
// every tip missing from the data file.
void RequireTipsInTable(const tree::MyNode& root, const ContrastTraits& t, std::int32_t number,
                        const std::string& dataPath) {
    // Only tips missing from the table matter; species of the table that the tree lacks are
    // accepted.
    std::unordered_set<std::string> species;
    for (const std::string& name : t.species) species.insert(LowerAscii(name));
    std::vector<std::string> tips, missing;
    CollectTips(root, tips);
    for (const std::string& tip : tips)
        if (!species.contains(LowerAscii(tip))) missing.push_back(tip);
    if (missing.empty()) return;
    std::string list;
    for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
    Refuse(errnum::UserDefined, "KORVI",
           "Tree " + std::to_string(number) + " has " + std::to_string(tips.size()) + " tips, and " +
               std::to_string(missing.size()) + " of them are not species of the data file: " + list +
               ". Please give a tree of the data's species only.",
           "File: " + dataPath);
}

// Parses and computes one tree; the reason in `problem` when it cannot.
std::optional<numeric::Matrix> TreeContrasts(const std::string& newick, const ContrastTraits& t,
                                             std::int32_t number, const std::string& dataPath,
                                             std::string& problem) {
    std::unique_ptr<tree::MyNode> root;
    // The parser can fail by returning false with its reason in `problem` or by raising an error.
    // Both are turned into an empty result with a reason, so that one unreadable tree does not end
    // the run.
    const std::optional<CaughtError> failed = CatchRunError([&] {
        if (!tree::ReadNHTree(newick, root, false, problem, "")) root.reset();
    });
    if (failed) problem = failed->description;
    if (!root) return std::nullopt;
    // Stands outside the CatchRunError block, so this refusal is not turned into a reason for the
    // one tree.
    RequireTipsInTable(*root, t, number, dataPath);
    numeric::Matrix contrasts;
    problem = ContrastSubtree(*root, t, number, contrasts);
    if (!problem.empty()) return std::nullopt;
    return contrasts;
}

}  // namespace

std::string ReadContrastTraits(const std::string& text, const std::string& path, bool phylip,
                               ContrastTraits& traits) {
    traits = {};
    const std::vector<std::string> lines = LinesOf(text);
    std::int64_t n = 0, g = 0;
    // An empty file leaves both counts at 0, which either layout refuses.
    if (!lines.empty()) Counts(lines[0], n, g);
    const std::string problem =
        phylip ? ReadPhylipLayout(lines, n, g, path, traits) : ReadTabLayout(lines, n, g, path, traits);
    if (!problem.empty()) return problem;
    // Maps the folded name to its first spelling, so the message can tell "Homo" given twice from
    // "Homo" beside "homo". Both must be refused, as the walk finds species by folded name alone.
    std::unordered_map<std::string, std::string> folded;
    for (const std::string& name : traits.species)
        if (const auto [it, added] = folded.emplace(LowerAscii(name), name); !added)
            return it->second == name ? "The species name " + name + " is given twice."
                                      : "The species names " + it->second + " and " + name +
                                            " differ only in letter case.";
    return {};
}

// Lengthens branches in the tree under `root`, so pass a freshly parsed one. `contrasts` is
// written only on success.
std::string ContrastSubtree(tree::MyNode& root, const ContrastTraits& traits, std::int32_t treeNumber,
                            numeric::Matrix& contrasts) {
    Contraster walk(traits, treeNumber);
    if (!walk.at(root)) return walk.problem;
    contrasts.reset(static_cast<int>(walk.rows.size()), static_cast<int>(traits.variables.size()));
    for (std::size_t r = 0; r < walk.rows.size(); ++r)
        for (std::size_t v = 0; v < walk.rows[r].size(); ++v)
            contrasts(static_cast<int>(r), static_cast<int>(v)) = walk.rows[r][v];
    return {};
}

// `report` receives either the reason the trait file was refused or the whole finished text. It is
// left untouched when ReadCharacterTrees returns false, since it is assigned only at the end.
void DoWeightedContrasts(const std::string& dataPath, const std::string& treePath, bool outStats, bool phylip,
                         std::string& report) {
    ContrastTraits t;
    if (std::string problem = ReadContrastTraits(GetFileTextOrRaise(dataPath), dataPath, phylip, t); !problem.empty()) {
        report = std::move(problem);
        return;
    }
    std::vector<std::string> trees;
    bool rooted = false;
    if (!ReadCharacterTrees(treePath, trees, rooted)) return;
    const auto treeCount = static_cast<std::int32_t>(trees.size());
    std::string text = "Weighted independent contrasts as illustrated in Felsenstein (1985, Am. Nat. 125: 1-15)." +
                       kCrLf + kCrLf;
    std::string failures;
    // Failures are collected apart from the results and appended after the citation, so a failing
    // tree does not interrupt the report.
    const auto failedTree = [&](std::int32_t k, const std::string& tree, const std::string& why) {
        failures += "Tree " + std::to_string(k) + ": " + tree + kCrLf + "  " + why + kCrLf;
    };
    // The three rooted trees of an unrooted one; none when its root does not
    // have three children (a polytomy makes the count of "," and ")" odd too).
    const auto threeRooted = [&](const std::string& tree) {
        std::string out;
        std::vector<std::string> three;
        if (CatchRunError([&] {
                tree::GetThreeRootedTrees(tree, t.species, static_cast<std::int32_t>(t.species.size()), out);
            }))
            return three;
        for (const std::string& line : SplitAt(out, kCrLf))
            if (!TrimBlanks(line).empty()) three.push_back(line);
        return three;
    };
    if (treeCount == 1) {
        std::vector<std::string> used{trees.front()};
        // A rooted tree is used as it is. So is an unrooted one for which no three rootings came
        // back; if it has a polytomy, the walk then reports it.
        if (std::vector<std::string> three = rooted ? std::vector<std::string>{} : threeRooted(trees.front());
            !three.empty()) {
            used = std::move(three);
            text += "The input tree is not rooted. The root node has three daughter nodes, and each of" + kCrLf +
                    "the three daughter nodes has been used to root the tree, generating three trees for " + kCrLf +
                    "computing independent contrasts." + kCrLf + kCrLf +
                    "The association among the variables should be the same, but the values of independent" +
                    kCrLf + "contrasts are expected to differ near root among the three trees rooted differently." +
                    kCrLf;
        }
        // The rootings should agree on the associations among variables, so the statistics are
        // computed once, from the last rooting that succeeded.
        std::optional<numeric::Matrix> last;
        for (std::size_t k = 0; k < used.size(); ++k) {
            std::string problem;
            std::optional<numeric::Matrix> c = TreeContrasts(used[k], t, static_cast<std::int32_t>(k + 1), dataPath, problem);
            if (!c) {
                failedTree(static_cast<std::int32_t>(k + 1), used[k], problem);
                continue;
            }
            text += kCrLf + "User tree " + std::to_string(k + 1) + kCrLf + used[k] + kCrLf + kCrLf + "Contrasts:" +
                    kCrLf + kCrLf + ContrastTable(*c, t, phylip);
            last = std::move(c);
        }
        if (outStats && last)
            text += RegressionStatistics(*last, t, true);
        else if (!outStats)
            text += kCrLf + kCrLf + "You have chosen not to output regression statistics.";
    } else {
        // With several trees the report gives the regressions of each one but no contrast tables.
        for (std::int32_t k = 0; k < treeCount; ++k) {
            // A copy, because the rooted version may replace it below while the report shows the
            // tree as it was given.
            std::string tree = trees[static_cast<std::size_t>(k)];
            text += kCrLf + "Input tree " + std::to_string(k + 1) + kCrLf + tree + kCrLf + kCrLf;
            if (!rooted) {
                // One rooting is enough here, as only the regressions are reported.
                const std::vector<std::string> three = threeRooted(tree);
                if (!three.empty()) tree = three.front();
            }
            std::string problem;
            const std::optional<numeric::Matrix> c = TreeContrasts(tree, t, k + 1, dataPath, problem);
            if (c)
                text += RegressionStatistics(*c, t, false);
            else
                failedTree(k + 1, tree, problem);
        }
    }
    text += kCrLf + kCrLf + kContrastCitation;
    if (!failures.empty()) text += kCrLf + "Problem with reading the following trees:" + kCrLf + failures;
    report = std::move(text);
}

}  // namespace korvi::analysis::comparative

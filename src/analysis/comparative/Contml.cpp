/*
 * Runs PHYLIP's contml as an external program and turns its files back into trees and log
 * likelihoods. x_contml is the entry point: it calls RunContml and converts what that throws into
 * a result code, with the reason in output. RunContml checks the input, puts numbered placeholders
 * in place of the species names, writes the infile and the menu replies, and restores the names in
 * the trees that come back. For user trees it also needs a log likelihood per tree and locus:
 * continuous characters are computed here by pruning the fitted tree, gene frequencies by one more
 * contml run per locus. Those values replace the front of the caller's data array.
 */
#include "analysis/comparative/Contml.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/RunError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "phylo/external/PhylipRun.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::comparative {

namespace {

// PHYLIP reads the species name from a field of fixed width at the start of the row, so names are
// padded to it.
constexpr int kContmlNameWidth = 10;

// The number is the 0-based row of the species. NamesBack and ContinuousLocusLnL parse it back
// into an index, so the form of prefix plus digits must stay the same in all three places.
std::string Placeholder(std::size_t i) { return tree::sTmpNamePrefix() + std::to_string(i); }

// Twelve digits: the user's own numbers come back as typed, and a frequency
// squared back from its root loses only the rounding of the root.
std::string NumberText(double value) {
    // Twelve significant digits with sign, point and exponent need about 20 characters, so the
    // buffer cannot run out and the error code is not looked at.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12);
    return std::string(text, written.ptr);
}

// Values below 0.001 were never square-rooted (frequencies up to 1e-6 stay as
// read), so only the larger ones are squared back.
double RawFrequency(double stored) { return stored >= 0.001 ? stored * stored : stored; }

// Carries a result code and its message straight up to x_contml. It does not derive from
// std::exception, so it needs the handler of its own there.
struct Failure {
    ContmlResult code;
    std::string reason;
};

// Names are compared in their Newick form, because that is how they stand in the trees: two names
// that differ as typed but agree in that form are refused.
std::vector<std::string> NamesOf(const ContMLParam& param, const std::vector<std::string>& species) {
    if (param.lNumSpecies < 0 || species.size() < static_cast<std::size_t>(param.lNumSpecies))
        throw Failure{ContmlResult::BadInput, "The names are fewer than the species."};
    std::vector<std::string> names;
    // Holds views into the strings of names, so the vector is completed before the first view is
    // taken; growing it later could leave them dangling.
    std::set<std::string_view> seen;
    names.reserve(static_cast<std::size_t>(param.lNumSpecies));
    for (std::int32_t i = 0; i < param.lNumSpecies; ++i) names.push_back(tree::NewickName(species[static_cast<std::size_t>(i)]));
    for (const std::string& name : names)
        if (!seen.insert(name).second)
            throw Failure{ContmlResult::BadInput,
                          "Two species have the name " + tree::QuotedValue(name) + " in tree text; names must differ."};
    return names;
}

void CheckData(const ContMLParam& param, const std::vector<double>& data,
               const std::vector<std::int16_t>& alleleCounts) {
    // contml writes an empty tree file for three species.
    if (param.lNumSpecies < 4) throw Failure{ContmlResult::BadInput, "contml needs at least four species."};
    if (param.lNumLoci < 1 || param.lNumTotalCol < param.lNumLoci)
        throw Failure{ContmlResult::BadInput, "The data hold no characters."};
    // The tests above have ruled out negative sizes, which would turn into huge numbers in these
    // casts. A longer array is accepted.
    if (data.size() < static_cast<std::size_t>(param.lNumSpecies) * static_cast<std::size_t>(param.lNumTotalCol))
        throw Failure{ContmlResult::BadInput, "The data array is shorter than the species and columns need."};
    // Allele counts have no meaning for continuous characters, so they may be empty or zero there.
    if (param.iContChar == 1) return;
    if (alleleCounts.size() < static_cast<std::size_t>(param.lNumLoci))
        throw Failure{ContmlResult::BadInput, "An allele count is missing."};
    std::int64_t total = 0;
    for (std::int32_t l = 0; l < param.lNumLoci; ++l) {
        if (alleleCounts[static_cast<std::size_t>(l)] < 1)
            throw Failure{ContmlResult::BadInput, "Locus " + std::to_string(l + 1) + " has no allele."};
        total += alleleCounts[static_cast<std::size_t>(l)];
    }
    // The columns are walked locus by locus with these counts, so a different sum would shift
    // values into the wrong locus or read past a row.
    if (total != param.lNumTotalCol)
        throw Failure{ContmlResult::BadInput, "The allele counts do not add up to the columns of the data."};
}

// The user trees over placeholders; every tree must hold each species once
// and split in two below every node but the root (contml drops the extra
// branches of a polytomy).
std::string UserTreesOverPlaceholders(const std::string& userTrees, const std::vector<std::string>& names) {
    std::map<std::string, std::size_t, std::less<>> rowOf;
    for (std::size_t i = 0; i < names.size(); ++i) rowOf.emplace(names[i], i);
    std::string out;
    std::size_t t = 0;
    for (const std::string& line : SplitAt(userTrees, "\n")) {
        // Blank lines, and a line that is a single NUL character, are not counted, so the number
        // in a message is that of the actual tree.
        if (TrimBlanks(line).empty() || line == std::string(1, '\0')) continue;
        ++t;
        const std::string which = "User tree " + std::to_string(t);
        std::vector<int> seen(names.size(), 0);
        std::string unknown;
        const std::string rewritten = tree::RewriteTipLabels(line, [&](std::string_view tip) -> std::optional<std::string> {
            // The tip goes through NewickName just as the names did, so both sides of the lookup
            // have the same form.
            const auto found = rowOf.find(tree::NewickName(tip));
            if (found == rowOf.end()) {
                if (unknown.empty()) unknown = std::string(tip);
                return std::nullopt;
            }
            ++seen[found->second];
            return Placeholder(found->second);
        });
        if (!unknown.empty())
            throw Failure{ContmlResult::BadInput, which + " names \"" + unknown + "\", which is not a species of the data."};
        // A count of 0 is a missing species and a count of 2 or more a repeated one.
        for (const int count : seen)
            if (count != 1) throw Failure{ContmlResult::BadInput, which + " does not hold every species exactly once."};
        std::unique_ptr<tree::MyNode> root;
        std::string error;
        if (!tree::ParseNHTreeText(rewritten, root, error) || !root)
            throw Failure{ContmlResult::BadInput, which + " cannot be read: " + error};
        const std::function<bool(const tree::MyNode&, bool)> bifurcating = [&](const tree::MyNode& node, bool top) {
            const std::size_t n = node.Children.size();
            // Three branches are allowed at the root alone, the usual way to write an unrooted
            // tree: ((a,b),c,d) passes, (a,b,c,d) does not.
            if (n != 0 && n != 2 && !(top && n == 3)) return false;
            for (const auto& child : node.Children)
                if (!bifurcating(*child, false)) return false;
            return true;
        };
        if (!bifurcating(*root, true))
            throw Failure{ContmlResult::BadInput,
                          which + " has a node with more than two branches below it; contml needs bifurcating trees."};
        std::string text = TrimBlanks(rewritten);
        // SplitTreeFile recognises a tree by its semicolon, and RunContml counts the trees that
        // way, so a missing one is supplied.
        if (text.empty() || text.back() != ';') text += ';';
        out += text + "\n";
    }
    if (t == 0) throw Failure{ContmlResult::BadInput, "No usertree data."};
    return out;
}

std::string NamesBack(std::string treeText, const std::vector<std::string>& names) {
    tree::RemoveChars(treeText, "\r\n");
    return tree::RewriteTipLabels(treeText, [&](std::string_view tip) -> std::optional<std::string> {
        const std::string& prefix = tree::sTmpNamePrefix();
        if (tip.substr(0, prefix.size()) != prefix) return std::nullopt;
        std::size_t row = 0;
        const auto digits = tip.substr(prefix.size());
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), row);
        // The whole rest of the label must be a number below the number of names. After the
        // prefix, "2" stands for the third name, while "2x" or a number too large gives no
        // replacement.
        if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || row >= names.size())
            return std::nullopt;
        return names[row];
    });
}

// Keeps one working folder for a whole series of runs; each run writes its infile over the
// previous one. A run that did not take place is thrown as a Failure, so callers get results of
// completed runs.
class ContmlSession {
public:
    explicit ContmlSession(const std::string& program) : session_(program, dos_) {}

    phylo::external::PhylipRunResult run(const std::string& infile, const std::string* intree,
                                         const std::vector<std::string>& keys) {
        WriteFileContent(session_.folder() + "/infile", infile);
        if (intree) session_.writeIntree(*intree);
        phylo::external::PhylipRunResult result = session_.run(keys);
        if (!result.ran) throw Failure{ContmlResult::ProgramFailed, "contml failed: " + result.error};
        return result;
    }

private:
    // Must be declared before session_, which receives it in the constructor: members are built in
    // order of declaration and destroyed in reverse.
    DOSOutput dos_;
    phylo::external::PhylipSession session_;
};

// contml's lnL of each user tree, one locus at a time, at the lengths of the
// whole-data fit.
std::vector<double> GeneFrequencyLocusLnL(ContmlSession& session, const ContMLParam& param,
                                          const std::vector<double>& data,
                                          const std::vector<std::int16_t>& alleleCounts,
                                          const std::vector<std::string>& placeholders, const std::string& fitted,
                                          std::size_t trees) {
    std::vector<double> values(trees * static_cast<std::size_t>(param.lNumLoci));
    ContMLParam one = param;
    one.lNumLoci = 1;
    // Makes ContmlKeys send "L", so that contml takes the branch lengths from the trees and does
    // not fit them again to the single locus.
    one.iUseLengths = 1;
    one.lOutgroup = 1;
    std::size_t start = 0;
    const auto columns = static_cast<std::size_t>(param.lNumTotalCol);
    for (std::int32_t k = 0; k < param.lNumLoci; ++k) {
        const std::int16_t n = alleleCounts[static_cast<std::size_t>(k)];
        one.lNumTotalCol = n;
        one.lNumFreeCol = n - 1;
        std::vector<double> locus;
        // Cuts the columns of locus k out of every species row; start is its first column. With
        // allele counts 2 and 3, the second locus takes columns 2 to 4.
        for (std::int32_t s = 0; s < param.lNumSpecies; ++s)
            for (std::int16_t a = 0; a < n; ++a) locus.push_back(data[static_cast<std::size_t>(s) * columns + start + a]);
        start += static_cast<std::size_t>(n);
        const auto result = session.run(ContmlInfile(one, locus, placeholders, {n}), &fitted, ContmlKeys(one, ContmlSeed()));
        const std::vector<double> lnL = ContmlLnLikelihoods(result.outfile);
        // ContmlLnLikelihoods leaves out values it cannot read, so a shorter list could no longer
        // be matched to the trees by position.
        if (lnL.size() != trees)
            throw Failure{ContmlResult::ProgramFailed,
                          "contml gave no likelihood of every user tree at locus " + std::to_string(k + 1) + "."};
        for (std::size_t t = 0; t < trees; ++t) values[t * static_cast<std::size_t>(param.lNumLoci) + k] = lnL[t];
    }
    return values;
}

std::string RunContml(const ContMLParam& param, std::vector<double>& data, const std::vector<std::string>& species,
                      const std::string& userTrees, const std::vector<std::int16_t>& alleleCounts) {
    CheckData(param, data, alleleCounts);
    const std::vector<std::string> names = NamesOf(param, species);
    if (param.lOutgroup < 1 || param.lOutgroup > param.lNumSpecies)
        throw Failure{ContmlResult::BadInput, "The outgroup is not one of the species."};
    // Comes after the checks of data and names, so mistakes in the input are reported even where
    // the program is not installed.
    if (access(ContmlProgramPath().c_str(), X_OK) != 0)
        throw Failure{ContmlResult::NoProgram, "The program " + ContmlProgramPath() +
                                                   " was not found. It comes with the Debian package \"phylip\"."};
    // contml sees placeholders alone, so names longer than its field, or with characters that mean
    // something in tree text, are neither cut nor misread.
    std::vector<std::string> placeholders;
    for (std::size_t i = 0; i < names.size(); ++i) placeholders.push_back(Placeholder(i));
    const bool user = param.iUserTree == 1;
    const std::string intree = user ? UserTreesOverPlaceholders(userTrees, names) : std::string();

    ContmlSession session(ContmlProgramPath());
    const auto result = session.run(ContmlInfile(param, data, placeholders, alleleCounts), user ? &intree : nullptr,
                                    ContmlKeys(param, ContmlSeed()));
    const std::vector<std::string> trees = SplitTreeFile(result.outtree);
    if (trees.empty()) throw Failure{ContmlResult::ProgramFailed, "contml wrote no tree."};
    std::string output;
    for (const std::string& tree : trees) output += (output.empty() ? "" : "\n") + NamesBack(tree, names);
    // Without user trees the work ends here and the data array keeps its contents.
    if (!user) return output;

    if (trees.size() != SplitTreeFile(intree).size() || ContmlLnLikelihoods(result.outfile).size() != trees.size())
        throw Failure{ContmlResult::ProgramFailed, "contml did not evaluate every user tree."};
    std::vector<double> values;
    // Both branches take the trees as contml wrote them, still with placeholders:
    // ContinuousLocusLnL finds the data rows by the numbers in the tips, and the runs per locus
    // use the same placeholders in their infile.
    if (param.iContChar == 1) {
        for (const std::string& tree : trees) {
            const std::vector<double> perLocus =
                ContinuousLocusLnL(tree, data, param.lNumSpecies, param.lNumTotalCol, names);
            values.insert(values.end(), perLocus.begin(), perLocus.end());
        }
    } else {
        std::string fitted;
        for (const std::string& tree : trees) fitted += tree + "\n";
        values = GeneFrequencyLocusLnL(session, param, data, alleleCounts, placeholders, fitted, trees.size());
    }
    // The array grows when needed but does not shrink. With 4 species and 3 characters it has 12
    // values: five trees need 15 and enlarge it, while two trees replace the first 6 and leave the
    // rest as data. Nothing is written before this point, so a failure leaves the data intact.
    if (data.size() < values.size()) data.resize(values.size());
    std::copy(values.begin(), values.end(), data.begin());
    return output;
}

}  // namespace

// Returns a reference to the stored path, so assigning to it changes the program that later runs
// use.
std::string& ContmlProgramPath() {
    static std::string path = phylo::external::PhylipDefaultFolder() + "contml";
    return path;
}

// PHYLIP asks for an odd seed, which 2n + 1 ensures; the largest value, about 2^30, still fits in
// a signed 32-bit integer.
std::uint32_t ContmlSeed() { return static_cast<std::uint32_t>(2 * Random::global().between(0, 1 << 29) + 1); }

std::string ContmlInfile(const ContMLParam& param, const std::vector<double>& data,
                         const std::vector<std::string>& names, const std::vector<std::int16_t>& alleleCounts) {
    const bool continuous = param.iContChar == 1;
    std::string text = std::to_string(param.lNumSpecies) + " " + std::to_string(param.lNumLoci) + "\n";
    if (!continuous) {
        for (std::int32_t l = 0; l < param.lNumLoci; ++l)
            text += (l ? " " : "") + std::to_string(alleleCounts[static_cast<std::size_t>(l)]);
        text += "\n";
    }
    const auto columns = static_cast<std::size_t>(param.lNumTotalCol);
    for (std::int32_t s = 0; s < param.lNumSpecies; ++s) {
        const std::size_t row = static_cast<std::size_t>(s) * columns;
        text += PadFixed(names[static_cast<std::size_t>(s)], kContmlNameWidth, true);
        std::size_t c = 0;
        for (std::int32_t l = 0; l < param.lNumLoci; ++l) {
            const std::int32_t n = continuous ? 1 : alleleCounts[static_cast<std::size_t>(l)];
            // Unless all alleles are announced, contml expects the last one of each locus to be
            // left out, since the frequencies add up to 1. Of 3 alleles 2 are written.
            const std::int32_t given = continuous || param.iAllAlleles == 1 ? n : n - 1;
            for (std::int32_t a = 0; a < n; ++a, ++c) {
                // A skipped allele still advances c, which keeps the next locus at its proper
                // column.
                if (a >= given) continue;
                const double v = data[row + c];
                text += " " + NumberText(continuous ? v : RawFrequency(v));
            }
        }
        text += "\n";
    }
    return text;
}

// The replies are typed into contml's menu in this order. "L" has to follow "U", because the menu
// offers the use of given lengths for user trees; global search and jumbling belong to the tree
// search and are not sent with user trees.
std::vector<std::string> ContmlKeys(const ContMLParam& param, std::uint32_t seed) {
    std::vector<std::string> keys;
    const bool user = param.iUserTree == 1;
    if (param.iContChar == 1) keys.emplace_back("C");
    else if (param.iAllAlleles == 1) keys.emplace_back("A");
    if (user) {
        keys.emplace_back("U");
        if (param.iUseLengths == 1) keys.emplace_back("L");
    } else {
        if (param.iGlobal == 1) keys.emplace_back("G");
        if (param.iJumble == 1) {
            // "J" is answered at once by two prompts, the seed and the number of repeats, so the
            // three must stay together. A repeat count below 1 is sent as 1.
            keys.insert(keys.end(), {"J", std::to_string(seed), std::to_string(std::max(param.lJumbleTimes, 1))});
        }
    }
    // Species 1 is contml's own default, so the option is sent for other outgroups alone.
    if (param.lOutgroup > 1) keys.insert(keys.end(), {"O", std::to_string(param.lOutgroup)});
    keys.emplace_back("Y");
    // Three user trees or more are compared with resampling, whose seed
    // contml asks for after the menu.
    if (user) keys.push_back(std::to_string(seed));
    return keys;
}

std::vector<double> ContmlLnLikelihoods(const std::string& outfile) {
    std::vector<double> values;
    const std::string label = "Ln Likelihood =";
    for (std::size_t at = outfile.find(label); at != std::string::npos; at = outfile.find(label, at + 1)) {
        // std::from_chars does not skip leading blanks, so they are stepped over first.
        std::size_t from = at + label.size();
        while (from < outfile.size() && outfile[from] == ' ') ++from;
        double value = 0;
        const auto parsed = std::from_chars(outfile.data() + from, outfile.data() + outfile.size(), value);
        // Text that is no number, and "nan" or "inf", add no value; callers notice by comparing
        // the count with the number of trees.
        if (parsed.ec == std::errc() && std::isfinite(value)) values.push_back(value);
    }
    return values;
}

// A tree ends at its semicolon, not at the line end, since PHYLIP breaks long trees over several
// lines. Text after the last semicolon is dropped.
std::vector<std::string> SplitTreeFile(const std::string& text) {
    std::vector<std::string> trees;
    std::string current;
    for (const char c : text) {
        if (c == '\r' || c == '\n') continue;
        current += c;
        if (c == ';') {
            trees.push_back(TrimBlanks(current));
            current.clear();
        }
    }
    return trees;
}

// Felsenstein's pruning for Brownian motion: each join of two subtrees adds one independent
// contrast per character. The constant term with 2 pi is left out, so the values serve to compare
// trees on the same data and are not full log likelihoods.
std::vector<double> ContinuousLocusLnL(const std::string& treeText, const std::vector<double>& data,
                                       std::int32_t rows, std::int32_t columns, const std::vector<std::string>& names) {
    std::unique_ptr<tree::MyNode> root;
    std::string error;
    if (!tree::ParseNHTreeText(treeText, root, error) || !root)
        RaiseError(errnum::InvalidCall, "ContinuousLocusLnL", "The tree cannot be read: " + error);
    const auto width = static_cast<std::size_t>(columns);
    std::vector<double> lnL(width, 0.0);
    std::vector<int> seen(static_cast<std::size_t>(std::max(rows, 0)), 0);
    // Each subtree comes back as its value, the extra variance its pruning
    // adds to the branch above it, a tip of it (for messages) and (through
    // lnL) its contrasts.
    struct Pruned {
        std::vector<double> x;
        double extra = 0;
        std::size_t row = 0;
    };
    const auto nameOf = [&](std::size_t row) {
        return tree::QuotedValue(row < names.size() ? names[row] : tree::sTmpNamePrefix() + std::to_string(row));
    };
    const std::function<Pruned(const tree::MyNode&)> prune = [&](const tree::MyNode& node) -> Pruned {
        if (node.Children.empty()) {
            const std::string& prefix = tree::sTmpNamePrefix();
            std::size_t row = 0;
            const std::string& tip = node.Caption;
            // The start is limited to the length of the tip, so a label shorter than the prefix
            // does not send the pointer past its end; the prefix itself is compared below.
            const auto parsed = std::from_chars(tip.data() + std::min(prefix.size(), tip.size()),
                                                tip.data() + tip.size(), row);
            // The order matters: seen[row] is touched after row is known to be in range, and its
            // increment makes a second tip with the same row fail.
            if (tip.compare(0, prefix.size(), prefix) != 0 || parsed.ec != std::errc() ||
                row >= seen.size() || seen[row]++)
                RaiseError(errnum::InvalidCall, "ContinuousLocusLnL", "The tree's tip \"" + tip + "\" is not a row.");
            return {std::vector<double>(data.begin() + static_cast<std::ptrdiff_t>(row * width),
                                        data.begin() + static_cast<std::ptrdiff_t>((row + 1) * width)),
                    0.0, row};
        }
        // joined holds the first child and takes in the others one after the other, so a root with
        // three branches counts as two successive joins.
        Pruned joined = prune(*node.Children[0]);
        double v = node.Children[0]->BranchLen + joined.extra;
        for (std::size_t i = 1; i < node.Children.size(); ++i) {
            const Pruned other = prune(*node.Children[i]);
            const double v2 = node.Children[i]->BranchLen + other.extra;
            const double V = v + v2;
            // Written as a negation so that a NaN length is caught as well as a sum of zero or
            // less; V is a divisor and goes into a logarithm below.
            if (!(V > 0))
                Refuse(errnum::DivisionByZero, "ContinuousLocusLnL",
                       "Species " + nameOf(joined.row) + " and " + nameOf(other.row) +
                           " hang on sister branches of length 0 in the tree (the same values, or user-tree lengths "
                           "of 0), so the likelihood of each character cannot be computed. Please leave one of them "
                           "out or give the branches a length.");
            // Values 2 and 6 on branches of length 1 and 3 give V = 4 and c = -4, so lnL gains
            // -0.5 * ln 4 - 16 / 8, about -2.69. The joined value is (2 * 3 + 6 * 1) / 4 = 3,
            // nearer to the shorter branch.
            for (std::size_t k = 0; k < width; ++k) {
                const double c = joined.x[k] - other.x[k];
                lnL[k] += -0.5 * std::log(V) - c * c / (2 * V);
                joined.x[k] = (joined.x[k] * v2 + other.x[k] * v) / V;
            }
            // Follows the loop because the weights above need the old v. In the example it becomes
            // 1 * 3 / 4 = 0.75.
            v = v * v2 / V;
        }
        joined.extra = v;
        return joined;
    };
    // The result for the root is not needed; the sums have built up in lnL during the recursion.
    prune(*root);
    for (std::size_t row = 0; row < seen.size(); ++row)
        if (!seen[row]) RaiseError(errnum::InvalidCall, "ContinuousLocusLnL", "The tree lacks row " + std::to_string(row) + ".");
    return lnL;
}

// On any result but Done, output holds the reason in place of trees, so the code must be looked at
// before output is used.
std::int16_t x_contml(const ContMLParam& param, std::vector<double>& data, const std::vector<std::string>& names,
                      const std::string& userTrees, const std::vector<std::int16_t>& alleleCounts,
                      std::string& output, std::int32_t /*reserved*/) {
    try {
        output = RunContml(param, data, names, userTrees, alleleCounts);
        return static_cast<std::int16_t>(ContmlResult::Done);
    } catch (const Failure& failure) {
        output = failure.reason;
        return static_cast<std::int16_t>(failure.code);
    } catch (const RunError& error) {
        // A cancel by the user is passed on, so that it does not turn into an error message about
        // the program.
        if (error.number() == errnum::DialogCancelled) throw;
        output = error.description();
        // A refusal, such as the one for sister branches of length 0, counts as bad input, so a
        // plain run in RunContML refuses in turn instead of reporting a program failure.
        return static_cast<std::int16_t>(error.isRefusal() ? ContmlResult::BadInput : ContmlResult::ProgramFailed);
    } catch (const std::exception& error) {
        output = error.what();
        return static_cast<std::int16_t>(ContmlResult::ProgramFailed);
    }
}

}  // namespace korvi::analysis::comparative

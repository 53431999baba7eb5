/*
 * Turns a file of two-state characters and a file of trees into one text report on whether pairs
 * of characters change together. The trait text is first laid out as names and strings, then coded
 * to states 0, 1 or missing; the first refusal ends the run before a tree is fitted. The pair
 * matrix and its labels depend on the data alone, so they are built once and shared by the fits of
 * all trees. Each tree gives a result holding its fits or a problem text, and the report is
 * formatted from those results after the last tree. Pair order, (1,2), (1,3) and so on, is the
 * link between matrix columns, fits and labels, so it must stay the same wherever pairs are
 * listed.
 */
#include "analysis/comparative/DiscreteAssociation.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "analysis/comparative/TreePruning.h"
#include "foundation/CatchError.h"
#include "foundation/LineBreak.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SeqUtil.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::analysis::comparative {

namespace {

const std::string kShortCitation = "Pagel (1994, Proc. R. Soc. Lond. B 255: 37-45).";
const std::string kCitation =
    "Pagel, M. (1994) Detecting correlated evolution on phylogenies: a general method for the comparative "
    "analysis of discrete characters. Proc. R. Soc. Lond. B 255: 37-45.";

// The headers name every rate by the change it stands for, in the symbols
// of the data: a character's "Alpha (0→1)", a pair's joint states as the
// first character's symbol followed by the second's ("Alpha1 00→01"), and
// "*" for the character that does not change in the four-rate model.
std::string CharacterHeader(const std::string& symbols) {
    // When the data hold a single symbol, StateSymbol gives "?" for state 1, so the headings stay
    // complete. Heading counts characters rather than bytes, so the multi-byte arrow takes up one
    // column of the width.
    const std::string s0 = StateSymbol(symbols, 0), s1 = StateSymbol(symbols, 1);
    return "Tree Variable" + Heading("Alpha (" + ChangeName(s0, s1) + ")", 14) +
           Heading("Beta (" + ChangeName(s1, s0) + ")", 14) + Heading("lnL", 16) + Heading("Freq(" + s0 + ")", 12) +
           Heading("Freq(" + s1 + ")", 12);
}

std::string PairHeader(const std::string& symbols) {
    const std::string s[2] = {StateSymbol(symbols, 0), StateSymbol(symbols, 1)};
    // A joint state packs two binary states as 2 * first + second: state 2 gives s[1] followed by
    // s[0], which is "10" for the symbols 0 and 1.
    auto joint = [&s](int state) { return s[state / 2] + s[state % 2]; };
    // Rates 1..8 of the dependent model: their names and joint states.
    const struct {
        const char* name;
        int from, to;
    } eight[] = {{"Alpha1", 0, 1}, {"Beta1", 0, 2}, {"Delta1", 1, 0}, {"Gamma1", 2, 0},
                 {"Alpha2", 2, 3}, {"Beta2", 1, 3}, {"Delta2", 3, 2}, {"Gamma2", 3, 1}};
    std::string header = "Tree Variable";
    for (const auto& r : eight) header += Heading(std::string(r.name) + " " + ChangeName(joint(r.from), joint(r.to)), 14);
    header += Heading("lnL8", 16);
    header += Heading("Alpha " + ChangeName("*" + s[0], "*" + s[1]), 14);
    header += Heading("Beta " + ChangeName(s[0] + "*", s[1] + "*"), 14);
    header += Heading("Delta " + ChangeName("*" + s[1], "*" + s[0]), 14);
    header += Heading("Gamma " + ChangeName(s[1] + "*", s[0] + "*"), 14);
    header += Heading("lnL4", 16);
    // Widths and order here must agree with the AppendNumFixed calls of the report, which print
    // the four joint frequencies from state 0 to state 3 in 12 columns each.
    for (int state = 0; state < 4; ++state) header += Heading("Freq(" + joint(state) + ")", 12);
    return header + Heading("D_lnL", 12) + Heading("p", 8);
}

bool IsMissing(char c) { return c == '-' || c == '?'; }

// Indices count from 0 and labels from 1, so the indices 0 and 1 give "(1,2)".
std::string PairLabel(std::int32_t i, std::int32_t j) {
    return "(" + std::to_string(i + 1) + "," + std::to_string(j + 1) + ")";
}

// The first column of a row: the tree number on the tree's first row.
std::string RowLead(std::int32_t tree, std::int32_t row, const std::string& label) {
    // The widths 5 and 8 add up to 13, the length of "Tree Variable" in the header, and the rows
    // without a tree number pad to the same 13.
    if (row == 0) return PadFixed(std::to_string(tree + 1), 5, true) + PadFixed(label, 8, false);
    return PadFixed(label, 13, false);
}

// Reads the layout into names and strings; a refusal's message otherwise.
std::optional<std::string> ReadLayout(const std::string& text, const std::string& path, bool fasta,
                                      DiscreteTraitRead& read) {
    const std::string unequal = "Some OTUs have more character values than others";
    DiscreteTraits& t = read.traits;
    if (fasta) {
        // The empty test comes first because front() must not be called on an empty string.
        if (text.empty() || text.front() != '>') {
            // This is the one refusal that is written into the report; the others leave the flag
            // false and are shown in a message box.
            read.forReport = true;
            return "The input file " + path + " is not in FASTA format (does not start with '>'.";
        }
        // An error raised by the parser is turned into an ordinary refusal here, so the caller
        // gets its description as a message instead of an exception.
        const std::optional<CaughtError> failed = CatchRunError([&] {
            seqio::SeqRecords records = seqio::ParseFASTA(text, path);
            t.names = std::move(records.sSeqName);
            t.values = std::move(records.sSeq);
        });
        if (failed) return failed->description;
    } else {
        std::string lines = text;
        std::int32_t count = 0, length = 0;
        bool equal = false;
        sequence::ParseNameSeqLines(lines, t.values, t.names, count, length, equal);
    }
    // This check must precede the next ones, which take the first string as the measure for the
    // rest.
    if (t.names.empty()) return "The file " + path + " holds no species.";
    for (const std::string& v : t.values)
        if (v.size() != t.values.front().size()) return unequal;
    if (t.values.front().size() < 2)
        return "The file " + path + " holds fewer than two characters: there is no pair to test.";
    // Species are matched to the tree by name, so a repeated name would leave two rows for one
    // tip. The comparison is exact: names that differ only in letter case count as different here.
    std::unordered_set<std::string> seen;
    for (const std::string& name : t.names)
        if (!seen.insert(name).second) return "The name " + name + " is given to more than one species.";
    return std::nullopt;
}

// The two state symbols (the first value of the file, then the first other
// one) and the coded states; a message for a third symbol or for no value.
std::optional<std::string> Code(DiscreteTraitRead& read) {
    const DiscreteTraits& t = read.traits;
    std::string symbols;
    // The scan goes species by species and stops adding at two symbols. The strings "1-0" and
    // "011" give "10", so the symbol 1 becomes state 0 and the symbol 0 becomes state 1. A third
    // symbol is passed over here and refused in the coding pass below, where its species and
    // position are known.
    for (const std::string& v : t.values)
        for (char c : v)
            if (!IsMissing(c) && symbols.find(c) == std::string::npos && symbols.size() < 2) symbols += c;
    if (symbols.empty()) return "The data hold no character values besides \"-\" and \"?\".";
    read.symbols = symbols;
    StateMatrix& m = read.states;
    m.rows = static_cast<std::int32_t>(t.names.size());
    m.cols = static_cast<std::int32_t>(t.values.front().size());
    m.cells.reserve(static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols));
    for (std::size_t i = 0; i < t.values.size(); ++i)
        for (std::size_t j = 0; j < t.values[i].size(); ++j) {
            const char c = t.values[i][j];
            if (IsMissing(c)) {
                m.cells.push_back(kMissingState);
            } else if (const std::size_t s = symbols.find(c); s != std::string::npos) {
                // The position of the symbol in `symbols` is the state itself, 0 or 1.
                m.cells.push_back(static_cast<std::uint8_t>(s));
            } else {
                // Reached only when two symbols are already known, since a lone symbol would have
                // been joined by this one; both substr calls therefore yield a symbol.
                return "Species " + t.names[i] + " has \"" + std::string(1, c) + "\" at character " +
                       std::to_string(j + 1) + ": binary characters have two states (here \"" + symbols.substr(0, 1) +
                       "\" and \"" + symbols.substr(1, 1) + "\"), and \"-\" or \"?\" for a missing value.";
            }
        }
    return std::nullopt;
}

// Every pair of characters, (1,2), (1,3), ..., in the joint states.
PairMatrix PairsOf(const StateMatrix& states, std::vector<std::string>& labels) {
    PairMatrix pairs;
    pairs.rows = states.rows;
    std::vector<std::pair<std::int32_t, std::int32_t>> order;
    for (std::int32_t i = 0; i < states.cols; ++i)
        for (std::int32_t j = i + 1; j < states.cols; ++j) {
            // The order and the labels grow together, so position p means the same pair in both.
            // Labels are appended, so the caller must pass an empty vector. Four characters give 4
            // * 3 / 2 = 6 pairs.
            order.emplace_back(i, j);
            labels.push_back(PairLabel(i, j));
        }
    pairs.cols = static_cast<std::int32_t>(order.size());
    pairs.cells.reserve(static_cast<std::size_t>(pairs.rows) * order.size());
    // Cells are filled species by species, each row running through the pairs in the same order,
    // so that a column holds one pair.
    for (std::int32_t r = 0; r < states.rows; ++r)
        for (const auto& [i, j] : order) pairs.cells.push_back(JointStateBits(states.at(r, i), states.at(r, j)));
    return pairs;
}

// The fits of one tree, or why it has none. A Stop travels on.
TreeAssociation FitTree(const std::string& newick, const DiscreteTraitRead& read, const PairMatrix& pairs,
                        const std::vector<std::string>& labels, ProgressSink& bar) {
    TreeAssociation result;
    const std::optional<CaughtError> failed = CatchRunError([&] {
        std::unique_ptr<tree::MyNode> root;
        std::string error;
        if (!tree::ReadNHTree(newick, root, false, error, "")) {
            result.problem = error;
            return;
        }
        // The tree is checked against the species names before the fits, so a mismatch is reported
        // as this tree's problem and no fitting time is spent on it.
        result.problem = TreeFitProblem(*root, read.traits.names, "species");
        if (!result.problem.empty()) return;
        GetLnL2ParamBySite(read.states, read.traits.names, *root, bar, result.characters);
        GetLnL8And4ParamByPair(pairs, read.traits.names, *root, bar, result.pairs, labels);
    });
    if (failed) {
        // A cancellation must end the whole run; recorded as a problem it would only mark this
        // tree and let the loop go on to the next. Other errors cost just this tree its rows.
        // Character fits made before a failure may remain in the result, but the report looks at
        // the problem first.
        if (failed->number == errnum::DialogCancelled) RaiseAgain(*failed);
        result.problem = failed->description;
    }
    return result;
}

}  // namespace

DiscreteTraitRead ReadDiscreteTraits(const std::string& text, const std::string& path, bool fasta) {
    DiscreteTraitRead read;
    // Coding runs only after the layout was accepted, because it relies on at least one species
    // and on strings of equal length.
    if (std::optional<std::string> refusal = ReadLayout(text, path, fasta, read)) {
        read.message = std::move(*refusal);
    } else if (std::optional<std::string> symbolProblem = Code(read)) {
        read.message = std::move(*symbolProblem);
    }
    return read;
}

std::string DiscreteAssociationReport(const std::vector<TreeAssociation>& trees, std::int32_t characters,
                                      const std::string& symbols) {
    std::string first = "Fitting the two-parameter model:" + kCrLf + CharacterHeader(symbols) + kCrLf;
    std::string second =
        "Fitting the eight-parameter and four-parameter models:" + kCrLf + PairHeader(symbols) + kCrLf;
    std::string problems, clamped;
    std::vector<std::string> labels;
    // The labels are rebuilt in the nested order that PairsOf uses, so labels[p] belongs to
    // pairs[p] of each tree. Three characters give (1,2), (1,3), (2,3).
    for (std::int32_t i = 0; i < characters; ++i)
        for (std::int32_t j = i + 1; j < characters; ++j) labels.push_back(PairLabel(i, j));
    for (std::size_t k = 0; k < trees.size(); ++k) {
        const auto t = static_cast<std::int32_t>(k);
        const TreeAssociation& tree = trees[k];
        if (!tree.problem.empty()) {
            // The tree gets a starred row in both tables, so its number is not missing from
            // either, while the reason is kept for the end of the report.
            const std::string mark = PadFixed("*" + std::to_string(t + 1), 5, true) + kCrLf;
            first += mark;
            second += mark;
            problems += "Tree " + std::to_string(t + 1) + ": " + tree.problem + kCrLf;
            continue;
        }
        for (std::size_t c = 0; c < tree.characters.size(); ++c) {
            const CharacterFit& f = tree.characters[c];
            first += RowLead(t, static_cast<std::int32_t>(c), std::to_string(c + 1));
            AppendNumFixed(first, f.Alpha, 14, 5);
            AppendNumFixed(first, f.Beta, 14, 5);
            AppendNumFixed(first, f.lnL, 16, 5);
            AppendNumFixed(first, f.Freq[0], 12, 5);
            AppendNumFixed(first, f.Freq[1], 12, 5);
            first += kCrLf;
        }
        for (std::size_t p = 0; p < tree.pairs.size(); ++p) {
            const PairFit& f = tree.pairs[p];
            second += RowLead(t, static_cast<std::int32_t>(p), labels[p]);
            // The rates are held from index 1, matching their numbers 1 to 8 and 1 to 4, so index
            // 0 is not printed.
            for (std::size_t r = 1; r <= 8; ++r) AppendNumFixed(second, f.eight[r], 14, 5);
            AppendNumFixed(second, f.lnL8, 16, 5);
            for (std::size_t r = 1; r <= 4; ++r) AppendNumFixed(second, f.four[r], 14, 5);
            AppendNumFixed(second, f.lnL4, 16, 5);
            for (double freq : f.Freq) AppendNumFixed(second, freq, 12, 5);
            // The dependent model holds the independent one, so D below 0 is
            // the optimiser's shortfall, not evidence: taken as 0.
            double d = 2.0 * (f.lnL8 - f.lnL4);
            // The tree and pair are noted before the value is replaced; tree 2 with pair (1,3)
            // adds " 2(1,3)" to the closing note.
            if (d < 0.0) {
                clamped += " " + std::to_string(t + 1) + labels[p];
                d = 0.0;
            }
            AppendNumFixed(second, d, 12, 3);
            // The models differ by 8 - 4 = 4 rates, hence 4 degrees of freedom. With lnL8 = -20.5
            // and lnL4 = -24.0, D is 2 * 3.5 = 7 and p is about 0.136.
            AppendNumFixed(second, 1.0 - numeric::ChiSqd(4, d), 8, 5);
            second += kCrLf;
        }
    }
    if (!clamped.empty())
        second += "D_lnL below 0 (the eight-parameter fit short of the four-parameter fit) was taken as 0, with p = 1, "
                  "for tree and pair:" +
                  clamped + kCrLf;
    std::string report = "Phylogeny-based detection of association between discrete binary characters as illustrated in " +
                         kShortCitation + kCrLf + kCrLf + first + kCrLf + kCrLf + second + kCrLf + kCrLf + kCitation;
    if (!problems.empty()) report += kCrLf + "* Problem with tree reading." + kCrLf + problems;
    return report;
}

void DoDiscreteAssociation(const std::string& dataPath, const std::string& treePath, bool /*outStat*/, bool fasta,
                           std::string& report, ProgressSink& bar,
                           const std::function<void(std::int32_t)>& showTreeNumber) {
    const DiscreteTraitRead read = ReadDiscreteTraits(GetFileTextOrRaise(dataPath), dataPath, fasta);
    if (!read.ok()) {
        if (read.forReport)
            report = read.message;
        else
            host().message(read.message, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    std::vector<std::string> trees;
    bool rooted = false;
    // When the trees cannot be read the run ends here, with the report still holding its earlier
    // text.
    if (!ReadCharacterTrees(treePath, trees, rooted)) return;
    const auto treeCount = static_cast<std::int32_t>(trees.size());
    std::vector<std::string> labels;
    const PairMatrix pairs = PairsOf(read.states, labels);
    std::vector<TreeAssociation> results;
    for (std::int32_t t = 0; t < treeCount; ++t) {
        // The callback is optional and defaults to an empty function, which would throw if called.
        if (showTreeNumber) showTreeNumber(t + 1);
        results.push_back(FitTree(trees[static_cast<std::size_t>(t)], read, pairs, labels, bar));
    }
    // The report is assigned only once all trees are done, so a cancelled run leaves the previous
    // text in place.
    report = DiscreteAssociationReport(results, read.states.cols, read.symbols);
}

}  // namespace korvi::analysis::comparative

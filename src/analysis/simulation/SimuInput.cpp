/*
 * Turns what the user or the data supply into values a simulation run can use, and refuses
 * unusable input before the run. Frequencies take one path: they are counted from sequences,
 * written out as labelled lines, and read back from that text after editing, so the writer and the
 * reader must agree on column positions. A tree takes another: it is cut out of surrounding text,
 * checked, and then has its leaves renumbered. Failures come back as an empty optional or a reason
 * text, and no state is kept between calls.
 */
#include "analysis/simulation/SimuInput.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string_view>

#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/AASeqUtil.h"
#include "sequence/CodonCount.h"
#include "sequence/composition/NucFreq.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::simulation {

namespace {

// The position of a label is the index of its state in StateFreq, so reordering these would attach
// frequencies to the wrong bases.
const char* const kNucLabels[] = {"A", "C", "G", "T"};
// This one string both labels the amino acids and tells CountResidueCodes which slot each letter
// is counted in, which keeps counts and labels in step.
const char* const kAALetterOrder = "ARNDCQEGHILKMFPSTWYV";

std::string StateLabel(SimuType type, int i, const std::array<std::string, 64>& codonLabels) {
    switch (type) {
        case SimuType::Nucleotide: return kNucLabels[i];
        case SimuType::AminoAcid: return std::string(1, kAALetterOrder[i]);
        default: return codonLabels[i];
    }
}

// The position after the quoted name that opens at `open` ('' stands for
// one quote inside it); the end of the text when it is not closed.
std::size_t AfterQuoted(std::string_view text, std::size_t open) {
    // For 'a''b' opening at 0, the quotes at 2 and 3 are a pair and are skipped together, the
    // quote at 5 closes the name, and 6 is returned.
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '\'') continue;
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

// The position after the comment that opens at `open`; the end of the text
// when it is not closed.
std::size_t AfterComment(std::string_view text, std::size_t open) {
    const std::size_t close = text.find(']', open);
    return close == std::string_view::npos ? text.size() : close + 1;
}

// Why a branch length written in the tree cannot be simulated on: one that
// is not one finite number or is negative; "" when every length can.
// Quoted names are passed over whole, whatever they hold.
std::string BranchLengthProblem(std::string_view tree) {
    for (std::size_t i = 0; i < tree.size();) {
        if (tree[i] == '\'') {
            i = AfterQuoted(tree, i);
            continue;
        }
        // The index moves on whether or not this is a colon, so after a match it already stands on
        // the first character of the length.
        if (tree[i++] != ':') continue;
        // A length that runs to the end of the text has no delimiter; find_first_of then gives
        // npos, and min brings it back to the text size.
        const std::size_t end = std::min(tree.find_first_of(",);[", i), tree.size());
        const std::string_view length = tree.substr(i, end - i);
        const std::optional<double> value = tree::ReadFiniteNumber(length);
        if (!value) return "The branch length " + tree::QuotedValue(length) + " is not a finite number.";
        if (*value < 0) return "The branch length " + tree::QuotedValue(length) + " is negative.";
        // Resumes on the delimiter itself, not after it, so the loop sees it like any other
        // character.
        i = end;
    }
    return "";
}

void Normalise(StateFreq& freq, int count, double total) {
    // With nothing counted the frequencies stay all zero instead of becoming NaN through a
    // division by zero.
    if (total <= 0) return;
    for (int i = 0; i < count; ++i) freq[i] /= total;
}

}  // namespace

// None has no states, so FreqText gives an empty text for it, and ReadFreqText refuses it because
// its sum of 0 is too far from 1.
int StateCount(SimuType type) {
    switch (type) {
        case SimuType::Nucleotide: return 4;
        case SimuType::AminoAcid: return 20;
        case SimuType::Codon: return 64;
        default: return 0;
    }
}

StateFreq FreqOfSeqs(SimuType type, const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                     std::int32_t lSeqLen) {
    // Starts at zero in all slots, so an unhandled type, or bases that could not be counted, come
    // back as zeros.
    StateFreq freq{};
    if (type == SimuType::Nucleotide) {
        std::array<double, 4> base{};
        if (sequence::GetBaseFreqAmbig(sSeq, lNumSeq, {lSeqLen}, base, sequence::BaseOrder::ACGU))
            std::copy(base.begin(), base.end(), freq.begin());
    } else if (type == SimuType::AminoAcid) {
        std::vector<std::int32_t> counts(20, 0);
        for (std::int32_t i = 0; i < lNumSeq; ++i) sequence::CountResidueCodes(sSeq[i], counts, kAALetterOrder, true);
        double total = 0;
        // Stores each count and adds it to the total in one step; the division by the total has to
        // wait until the loop is done.
        for (int i = 0; i < 20; ++i) total += freq[i] = counts[i];
        Normalise(freq, 20, total);
    } else if (type == SimuType::Codon) {
        std::array<std::int64_t, 64> counts{};
        sequence::CountCodons(sSeq, lNumSeq, counts);
        double total = 0;
        for (int i = 0; i < 64; ++i) total += freq[i] = static_cast<double>(counts[i]);
        Normalise(freq, 64, total);
    }
    return freq;
}

std::string FreqText(SimuType type, bool observed, const StateFreq& freq,
                     const std::array<std::string, 64>& codonLabels) {
    const int count = StateCount(type);
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string value;
        // The value column must fit the 10 characters ReadFreqText takes from each line. Rounding
        // is harmless there: 64 codons at 0.01563 add up to 1.00032, well inside its tolerance of
        // 0.01.
        if (observed) value = tree::FormatFixed(freq[i], 5);
        else if (type == SimuType::Nucleotide) value = "0.25";
        else value = tree::FormatFixed(1.0 / count, 5);
        text += StateLabel(type, i, codonLabels) + " " + value + kCrLf;
    }
    return text;
}

std::optional<StateFreq> ReadFreqText(SimuType type, const std::string& text, std::string& why) {
    const int count = StateCount(type);
    // Skips the label and its blank: three letters and a blank for a codon, one letter and a blank
    // otherwise. From "A 0.25" the field starts at position 2 and reads "0.25".
    const std::size_t start = type == SimuType::Codon ? 4 : 2;
    std::string copy = text;
    const std::string lineBreak = DetectLineBreak(copy);
    const std::vector<std::string> lines = SplitAt(copy, lineBreak.empty() ? "\n" : lineBreak);
    StateFreq freq{};
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        // A line that is missing or no longer than its label gives an empty field, so substr is
        // not asked to start beyond the end and the error below can name the line.
        const std::string field =
            i < static_cast<int>(lines.size()) && lines[i].size() > start ? TrimWhiteSpace(lines[i].substr(start, 10)) : "";
        const std::optional<double> value = FiniteNumber(field);
        if (!value) {
            why = "The frequency in line " + std::to_string(i + 1) + " of the frequency box, " + QuotedValue(field) +
                  ", is not a number.";
            return std::nullopt;
        }
        freq[i] = *value;
        if (freq[i] < 0) {
            why = "The frequency in line " + std::to_string(i + 1) + " of the frequency box is negative.";
            return std::nullopt;
        }
        sum += freq[i];
    }
    if (std::fabs(sum - 1) > 0.01) {
        why = "The frequencies add up to " + FormatNumFixed(sum, 6, 4) + " which is different from 1";
        return std::nullopt;
    }
    return freq;
}

std::optional<std::string> TreeOfFileText(const std::string& text) {
    // A "(" or ";" inside a comment, or a ";" inside a quoted name, neither
    // starts nor ends the tree.
    std::size_t open = std::string::npos, end = std::string::npos;
    // Comments are skipped in both phases, but quotes count only once the tree has opened. An
    // apostrophe in a heading before the tree would otherwise swallow the opening bracket as part
    // of a name.
    for (std::size_t i = 0; i < text.size() && end == std::string::npos;) {
        const char c = text[i];
        if (c == '[') {
            i = AfterComment(text, i);
        } else if (open == std::string::npos) {
            if (c == '(') open = i;
            ++i;
        } else if (c == '\'') {
            i = AfterQuoted(text, i);
        } else {
            // With the bracket at 0, a semicolon at 3 as in "(a);" is passed over, while the one
            // at 5 in "(a,b);" ends the tree.
            if (c == ';' && i >= open + 4) end = i;
            ++i;
        }
    }
    if (end == std::string::npos) return std::nullopt;
    std::string tree = text.substr(open, end - open + 1);
    if (const std::size_t bracket = tree.find('['); bracket != std::string::npos)
        tree = tree::StripTreeComments(tree, bracket);
    tree::RemoveChars(tree, " \t\r\n");
    return tree;
}

std::optional<NumberedTree> NumberTreeLeaves(const std::string& tree, std::string& why) {
    why = tree::ControlCharacterProblem(tree);
    // Runs only if the first check found nothing, so `why` keeps the first problem and is empty
    // when both pass.
    if (why.empty()) why = BranchLengthProblem(tree);
    if (!why.empty()) return std::nullopt;
    std::unique_ptr<tree::MyNode> root;
    std::string error;
    // The parse serves as a check of the syntax. The node tree is freed on return, and the names,
    // the length and the numbered text below are all taken from the text itself.
    if (!tree::ParseNHTreeText(tree, root, error)) {
        why = "The tree cannot be read: " + error;
        return std::nullopt;
    }
    NumberedTree numbered;
    std::int32_t counted = 0;
    bool rooted = false;
    tree::GetTreeOTUNames(tree, numbered.sTreeOTU, counted, rooted);
    const auto leaves = static_cast<std::int32_t>(numbered.sTreeOTU.size());
    if (leaves < 2) {
        why = "A simulation tree needs at least two leaves.";
        return std::nullopt;
    }
    // Leaves are replaced by number through their names, so an empty or repeated name would leave
    // no clear leaf for a number.
    std::set<std::string> seen;
    for (const auto& name : numbered.sTreeOTU)
        if (name.empty() || !seen.insert(name).second) {
            why = name.empty() ? "A leaf of the tree has no name." : "The name " + name + " is on two leaves of the tree.";
            return std::nullopt;
        }
    numbered.length = tree::SumBranchLen(tree);
    // Lengths that are finite one by one can still overflow together: two of 1e308 exceed the
    // largest double, about 1.8e308, and add up to infinity.
    if (!std::isfinite(numbered.length)) {
        why = "The branch lengths of the tree add up to more than the largest number a double holds, so the tree "
              "has no length to simulate along. Please scale the lengths down.";
        return std::nullopt;
    }
    // Ends the text at its last semicolon and adds one if there is none, so "(a,b)" becomes
    // "(a,b);" before the names are replaced.
    const std::size_t last = tree.rfind(';');
    numbered.sTree = last == std::string::npos ? tree + ";" : tree.substr(0, last + 1);
    tree::ReplaceOTUNameByIndex(numbered.sTree, numbered.sTreeOTU, leaves, false, "");
    return numbered;
}

// Checks in a fixed order and reports only the first problem. A codon run needs 3 sites because
// the length is divided by 3 for the codon count, and 2 sites would give 0 codons.
std::string SimulationSizeProblem(SimuType type, std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t lNumSet,
                                  std::int32_t leaves) {
    if (lNumSeq != leaves)
        return "The tree has " + std::to_string(leaves) + " leaves, but " + std::to_string(lNumSeq) +
               " sequences are to be simulated. Please make the number of sequences equal to the number of leaves.";
    if (lSeqLen < (type == SimuType::Codon ? 3 : 1))
        return type == SimuType::Codon ? "Please type in a sequence length of at least 3 (one codon)."
                                       : "Please type in a sequence length of at least 1.";
    if (lNumSet < 1) return "Please type in at least 1 data set.";
    return "";
}

}  // namespace korvi::analysis::simulation

#include "tree/model/NarySupport.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "foundation/NexusText.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

[[noreturn]] void BadNexus(const std::string& what) { Refuse(errnum::InvalidCall, "TranslateNexusTree", what); }


// The TRANSLATE entries as their words' texts. NEXUS is free-format:
// blanks, line breaks and comments only part the words. An entry ends at a
// comma, or, in lists written one entry to a line without commas, where a
// line begins with a number after the entry has its name.
std::vector<std::vector<std::string>> TranslateEntries(std::string_view text, const NexusCommand& command) {
    std::vector<std::vector<std::string>> entries(1);
    for (const NexusWord& word : NexusCommandWords(text, command)) {
        if (IsNexusMark(text, word, ',')) {
            entries.emplace_back();
            continue;
        }
        std::string meaning = NexusWordText(text, word);
        if (word.afterLineBreak && word.kind == NexusWordKind::Plain && entries.back().size() >= 2 &&
            IsWholeNumber(meaning))
            entries.emplace_back();
        entries.back().push_back(std::move(meaning));
    }
    return entries;
}

// The text of an entry's words, one blank apart.
std::string EntryText(const std::vector<std::string>& words) {
    std::string text = words.front();
    for (std::size_t k = 1; k < words.size(); ++k)
        text += " " + words[k];
    return text;
}

// An entry read by NEXUS's rules or refused: a number, then a name. A name
// of several unquoted words keeps them, one blank apart; a number among them
// tells entries whose commas are missing, which would make one taxon of all.
void RequireEntryShape(const std::vector<std::string>& words) {
    const std::string entry = EntryText(words);
    if (words.size() == 1)
        BadNexus("A TRANSLATE entry has a number and no name: " + words.front());
    if (const std::string why = ControlCharacterProblem(entry, "in the TRANSLATE table"); !why.empty())
        BadNexus(why);
    if (std::any_of(words.begin() + 2, words.end(), [](const std::string& word) { return IsWholeNumber(word); }))
        BadNexus("The TRANSLATE entry " + QuotedValue(entry) +
                 " holds more than a number and a name. Entries are parted by commas, as in \"1 Alpha, 2 Beta\".");
}

// The TRANSLATE entries "number name". Names enter the tree text in their
// Newick form. An empty entry (",," or a comma before the ";") stands for
// nothing; a number given twice is refused, as it would name two taxa.
std::unordered_map<std::string, std::string> TranslateTable(std::string_view text, const NexusCommand& command) {
    std::unordered_map<std::string, std::string> table;
    for (const std::vector<std::string>& words : TranslateEntries(text, command)) {
        if (words.empty())
            continue;
        RequireEntryShape(words);
        const std::vector<std::string> name(words.begin() + 1, words.end());
        if (!table.emplace(words.front(), NewickName(EntryText(name))).second)
            BadNexus("The TRANSLATE table gives the number " + QuotedValue(words.front()) +
                     " twice. Each number stands for one taxon.");
    }
    return table;
}

// One tree statement's Newick text: comments blanked, blanks and line breaks
// removed, numbers of the table replaced by names as whole tip labels.
std::string CleanTree(std::string_view tree, const std::unordered_map<std::string, std::string>& table) {
    const std::string clean = CompactNewick(NexusWithoutComments(tree));
    if (table.empty())
        return clean;
    return RewriteTipLabels(clean, [&](std::string_view tip) -> std::optional<std::string> {
        const auto hit = table.find(std::string(tip));
        if (hit == table.end())
            return std::nullopt;
        return hit->second;
    });
}

// The tree text of a TREE statement: from its "=" (the first outside
// comments and quoted words) to its ";", that included. A statement whose
// last word is END lacks its ";": the block's END is no name of the root.
std::string_view TreeStatementText(std::string_view text, const NexusCommand& command) {
    const std::vector<NexusWord> words = NexusCommandWords(text, command);
    if (!words.empty() &&
        (IsNexusKeyword(text, words.back(), "END") || IsNexusKeyword(text, words.back(), "ENDBLOCK")))
        BadNexus("A TREE statement is not closed by \";\" before the END of its block.");
    if (command.closed)
        for (const NexusWord& word : words)
            if (IsNexusMark(text, word, '='))
                return text.substr(word.end, command.end + 1 - word.end);
    BadNexus("A TREE statement has no \"=\" or no closing \";\".");
}

[[noreturn]] void BadFault(const NexusWord& fault) {
    BadNexus(fault.kind == NexusWordKind::UnclosedComment ? "A comment opened by \"[\" is not closed by \"]\"."
                                                          : "A quoted name opened by \"'\" is not closed.");
}

// The translated trees of the TREES blocks and of commands outside any
// block, each block with its own TRANSLATE table; only the first when
// `firstOnly`. Keywords are whole words, so that a tree named "TRANSLATE"
// or a comment holding "=" are what they are.
std::vector<std::string> ReadNexusTrees(const std::string& text, bool firstOnly) {
    std::unordered_map<std::string, std::string> table;
    std::vector<std::string> trees;
    NexusCommandReader reader(text);
    for (NexusCommand command; reader.next(command);) {
        if (command.fault.kind != NexusWordKind::End)
            BadFault(command.fault);
        if (command.block != "TREES" && !command.block.empty())
            continue;
        const NexusWord& keyword = command.keyword;
        if (IsNexusKeyword(text, keyword, "BEGIN")) {
            table.clear();
        } else if (IsNexusKeyword(text, keyword, "TRANSLATE")) {
            if (!command.closed)
                BadNexus("The TRANSLATE table is not closed by \";\".");
            table = TranslateTable(text, command);
        } else if (IsNexusKeyword(text, keyword, "TREE") || IsNexusKeyword(text, keyword, "UTREE")) {
            trees.push_back(CleanTree(TreeStatementText(text, command), table));
            if (firstOnly)
                break;
        }
    }
    if (trees.empty())
        BadNexus("The NEXUS text holds no TREE statement.");
    return trees;
}

// Numeric labels become percentages: 0.95 gives 95. Once the first label is
// a number, every label is a support value.
std::string PercentText(const std::string& label) {
    const std::optional<double> value = FiniteNumber(label);
    if (!value)
        Refuse(errnum::InvalidCall, "PrepareTreeString",
               "The tree's first node label is a support value, but the label " + QuotedValue(label) +
                   " is not a number. Please correct the tree text.");
    const double percent = std::nearbyint(*value * 100.0);
    if (std::fabs(percent) > 9e15)
        Refuse(errnum::Overflow, "PrepareTreeString",
               "The node label " + QuotedValue(label) +
                   " is too large for a support value. Please correct the tree text.");
    return std::to_string(static_cast<long long>(percent));
}

// Moves the label after every inner ")" that has a length into a comment
// before it: ")lab:" becomes "):[lab]:". The root's label stays. Returns
// whether any label was found and whether the first was a number.
struct LabelRewrite {
    bool found = false;
    bool numeric = false;
};

LabelRewrite MoveLabelsIntoComments(std::string& tree) {
    LabelRewrite result;
    std::size_t rootClose = std::string::npos;
    for (std::size_t close = FindInNewick(tree, ")"); close != std::string::npos;
         close = FindInNewick(tree, ")", close + 1))
        rootClose = close;
    std::string out;
    out.reserve(tree.size() + 16);
    // Quoted names and comments are copied whole: a ")" or ":" in them is theirs.
    for (std::size_t i = 0; i < tree.size();) {
        const std::size_t close = FindInNewick(tree, ")", i);
        out.append(tree, i, close == std::string::npos ? std::string::npos : close + 1 - i);
        if (close == std::string::npos)
            break;
        i = close + 1;
        if (close == rootClose)
            continue;
        const std::size_t end = FindInNewick(tree, ":,();[", i);
        if (end == std::string::npos || tree[end] != ':' || end == i)
            continue;
        const std::string label = tree.substr(i, end - i);
        if (!result.found) {
            result.found = true;
            result.numeric = IsWholeNumber(label);
        }
        out += ":[" + (result.numeric ? PercentText(label) : label) + "]";
        i = end + 1;  // the ":" is written with the comment
    }
    tree.swap(out);
    return result;
}

}  // namespace

bool IsNexusText(const std::string& text) { return StartsNexusText(text); }

void TranslateNexusTree(std::string& text) {
    DetectLineBreak(text);
    text = ReadNexusTrees(text, true).front();
}

std::string NexusTrees(const std::string& text) {
    std::string normal = text;
    DetectLineBreak(normal);
    std::string all;
    for (const std::string& tree : ReadNexusTrees(normal, false))
        all += tree + "\n";
    return all;
}

bool PrepareTreeString(TreeTypeNH0Dated1MRC2& treeType, std::string& source, std::string& prepared,
                       bool& noBranch, std::string& errorText) {
    if (IsNexusText(source)) {
        TranslateNexusTree(source);
        prepared = source;
        return true;
    }
    const std::size_t semicolon = NewickTreeEnd(source);
    if (semicolon == std::string::npos) {
        errorText =
            "A valid tree should end with a \";\". Make sure that you have a valid tree in the clipboard (e.g., "
            "paste it in a word-processing document).";
        return false;
    }
    // A comment may hold any character, ";" and "(" among them; a support
    // value in brackets stays for the clade values read below.
    std::string tree = WithoutNewickComments(std::string_view(source).substr(0, semicolon + 1));
    const std::size_t open = FindInNewick(tree, "(");
    if (open == std::string::npos)
        Refuse(errnum::InvalidCall, "PrepareTreeString", "The tree text holds no \"(\" before its \";\".");
    tree = CompactNewick(std::string_view(tree).substr(open));
    const std::size_t colon = FindInNewick(tree, ":");
    if (colon == std::string::npos)
        noBranch = true;
    if (FindInNewick(tree, "[", colon == std::string::npos ? 0 : colon) != std::string::npos) {
        treeType = TreeTypeNH0Dated1MRC2::MRC;  // clade values already in brackets
        noBranch = true;
    } else {
        const LabelRewrite labels = MoveLabelsIntoComments(tree);
        treeType = labels.numeric ? TreeTypeNH0Dated1MRC2::MRC : TreeTypeNH0Dated1MRC2::NH;
        if (labels.found)
            noBranch = false;
    }
    source = tree;
    prepared = tree;
    return true;
}

}  // namespace korvi::tree

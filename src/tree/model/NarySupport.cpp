#include "tree/model/NarySupport.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

[[noreturn]] void BadNexus(const std::string& what) { Refuse(errnum::InvalidCall, "TranslateNexusTree", what); }


// A NEXUS name without its quotes ('' stands for one quote).
std::string Unquoted(const std::string& name) {
    if (name.size() < 2 || name.front() != '\'' || name.back() != '\'')
        return name;
    std::string out;
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        out += name[i];
        if (name[i] == '\'' && name[i + 1] == '\'')
            ++i;
    }
    return out;
}

// The end of the quoted word opened at `open` ('' stands for one quote
// inside it); the text's end when it is not closed.
std::size_t QuotedWordEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

// The TRANSLATE entries as their words. NEXUS is free-format: blanks, line
// breaks and comments only part the words. An entry ends at a comma, or, in
// lists written one entry to a line without commas, where a line begins with
// a number after the entry has its name.
std::vector<std::vector<std::string>> TranslateEntries(std::string_view body) {
    std::vector<std::vector<std::string>> entries(1);
    bool lineStart = true;
    for (std::size_t i = 0; i < body.size();) {
        const char c = body[i];
        if (c == ',' || c == '[' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (c == ',')
                entries.emplace_back();
            lineStart = lineStart || c == '\r' || c == '\n';
            i = c == '[' ? std::min(body.find(']', i), body.size() - 1) + 1 : i + 1;
            continue;
        }
        const std::size_t end = c == '\'' ? QuotedWordEnd(body, i) : std::min(body.find_first_of(",[ \t\r\n", i), body.size());
        const std::string word(body.substr(i, end - i));
        if (lineStart && entries.back().size() >= 2 && IsWholeNumber(word))
            entries.emplace_back();
        entries.back().push_back(word);
        lineStart = false;
        i = end;
    }
    return entries;
}

// The TRANSLATE entries "number name" from the keyword to its ";". A name of
// several unquoted words keeps them, one blank apart. Names enter the tree
// text in their Newick form.
std::unordered_map<std::string, std::string> TranslateTable(std::string_view body) {
    std::unordered_map<std::string, std::string> table;
    for (const std::vector<std::string>& words : TranslateEntries(body)) {
        if (words.empty())
            continue;  // a stray comma
        if (words.size() == 1)
            BadNexus("A TRANSLATE entry has a number and no name: " + words.front());
        std::string name = words[1];
        for (std::size_t k = 2; k < words.size(); ++k)
            name += " " + words[k];
        table.emplace(words.front(), NewickName(Unquoted(name)));
    }
    return table;
}

// One tree statement's Newick text: comments blanked, blanks and line breaks
// removed, numbers of the table replaced by names as whole tip labels.
std::string CleanTree(std::string tree, const std::unordered_map<std::string, std::string>& table) {
    for (std::size_t open = tree.find('['); open != std::string::npos; open = tree.find('[', open)) {
        const std::size_t close = tree.find(']', open);
        if (close == std::string::npos)
            BadNexus("A comment opened by \"[\" is not closed by \"]\".");
        std::fill(tree.begin() + static_cast<std::ptrdiff_t>(open), tree.begin() + static_cast<std::ptrdiff_t>(close) + 1,
                  ' ');
    }
    RemoveChars(tree, " \t\r\n");
    if (table.empty())
        return tree;
    return RewriteTipLabels(tree, [&](std::string_view tip) -> std::optional<std::string> {
        const auto hit = table.find(std::string(tip));
        if (hit == table.end())
            return std::nullopt;
        return hit->second;
    });
}

// The translated trees of the TREES block; only the first when `firstOnly`.
std::vector<std::string> ReadNexusTrees(const std::string& text, bool firstOnly) {
    // Keywords are found in an upper-cased copy with tabs as blanks, so that
    // "TREE\tname" counts as a tree statement; positions match the text's.
    std::string upper = UpperAscii(text);
    std::replace(upper.begin(), upper.end(), '\t', ' ');
    std::size_t from = upper.find("BEGIN TREES");
    from = from == std::string::npos ? 0 : from;
    std::unordered_map<std::string, std::string> table;
    const std::size_t translate = upper.find("TRANSLATE", from);
    if (translate != std::string::npos) {
        const std::size_t start = translate + 9;
        const std::size_t end = NewickTreeEnd(text, start);
        if (end == std::string::npos)
            BadNexus("The TRANSLATE table is not closed by \";\".");
        table = TranslateTable(std::string_view(text).substr(start, end - start));
        from = end + 1;
    }
    std::vector<std::string> trees;
    for (std::size_t tree = upper.find("TREE ", from); tree != std::string::npos; tree = upper.find("TREE ", from)) {
        const std::size_t equals = text.find('=', tree);
        const std::size_t end = equals == std::string::npos ? std::string::npos : NewickTreeEnd(text, equals);
        if (end == std::string::npos)
            BadNexus("A TREE statement has no \"=\" or no closing \";\".");
        trees.push_back(CleanTree(text.substr(equals + 1, end - equals), table));
        from = end + 1;
        if (firstOnly)
            break;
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
    const std::size_t rootClose = tree.rfind(')');
    std::string out;
    out.reserve(tree.size() + 16);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        out += tree[i];
        if (tree[i] != ')' || i == rootClose)
            continue;
        const std::size_t end = tree.find_first_of(":,();[", i + 1);
        if (end == std::string::npos || tree[end] != ':' || end == i + 1)
            continue;
        const std::string label = tree.substr(i + 1, end - i - 1);
        if (!result.found) {
            result.found = true;
            result.numeric = IsWholeNumber(label);
        }
        out += ":[" + (result.numeric ? PercentText(label) : label) + "]";
        i = end;  // the ":" is written with the comment
    }
    tree.swap(out);
    return result;
}

}  // namespace

bool IsNexusText(const std::string& text) { return UpperAscii(text.substr(0, 6)) == "#NEXUS"; }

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
    const std::size_t open = tree.find('(');
    if (open == std::string::npos)
        Refuse(errnum::InvalidCall, "PrepareTreeString", "The tree text holds no \"(\" before its \";\".");
    tree.erase(0, open);
    RemoveChars(tree, " \t\r\n");
    const std::size_t colon = tree.find(':');
    if (colon == std::string::npos)
        noBranch = true;
    if (tree.find('[', colon == std::string::npos ? 0 : colon) != std::string::npos) {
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

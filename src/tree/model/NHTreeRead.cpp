#include "tree/model/NHTreeRead.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/RaiseError.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

constexpr double kMissingLength = 0.0001;

enum class TreeForm {
    Plain,        // names, lengths, labels after ")", comments
    WithSupport,  // inner nodes carry ":[support]length"
    ForDisplay,   // as WithSupport, inner nodes without Parent link
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsStructural(char c) { return c == '(' || c == ')' || c == ',' || c == ':' || c == ';'; }

[[noreturn]] void Malformed(const char* source, const std::string& what) {
    Refuse(errnum::InvalidCall, source, "Error in input tree: " + what);
}

bool IsAllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// How a message names the node a branch length belongs to.
std::string OwnerOf(const MyNode& node) {
    if (node.Tip)
        return "the leaf " + QuotedValue(node.Caption);
    const MyNode* first = &node;
    while (!first->Children.empty())
        first = first->Children.front().get();
    return "the group holding " + QuotedValue(first->Caption);
}

// A support label in brackets: a number is the support; a name, or a dated
// tree's "age±deviation", carries none.
double SupportOfLabel(std::string_view label) {
    const std::optional<double> support = FiniteNumber(label);
    return support ? std::nearbyint(*support) : 0.0;
}

// What a first look at the tree (up to its first ";") finds, outside comments
// and quotes.
struct TreeCounts {
    std::int32_t open = 0;
    std::int32_t close = 0;
    std::int32_t commas = 0;
    bool lengthsBeforeLastClose = false;  // a ":" anywhere before the last ")"
};

// Positions after a comment or a quoted name; they must be closed.
std::size_t SkipComment(std::string_view text, std::size_t open, const char* source) {
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos)
        Malformed(source, "a comment opened by \"[\" is not closed by \"]\".");
    return close + 1;
}

std::size_t SkipQuoted(std::string_view text, std::size_t open, const char* source) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;  // '' stands for one quote
            continue;
        }
        return i + 1;
    }
    Malformed(source, "a quoted name is not closed.");
}

TreeCounts CountTree(std::string_view text, const char* source) {
    TreeCounts counts;
    std::int32_t colons = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] != ';') {
        const char c = text[i];
        if (c == '[') {
            i = SkipComment(text, i, source);
            continue;
        }
        if (c == '\'') {
            i = SkipQuoted(text, i, source);
            continue;
        }
        if (c == '(')
            ++counts.open;
        else if (c == ')') {
            ++counts.close;
            counts.lengthsBeforeLastClose = colons > 0;
        } else if (c == ',')
            ++counts.commas;
        else if (c == ':')
            ++colons;
        ++i;
    }
    if (const std::string wide = WideTextProblem(text); !wide.empty())
        Malformed(source, wide);
    // A NUL must not pass for the end of the text, nor any control byte for part of a name.
    if (const std::string why = ControlCharacterProblem(text.substr(0, i)); !why.empty())
        Malformed(source, why);
    return counts;
}

// One pass over the tree text with an explicit stack of open groups, so that
// trees of any depth are read without recursion.
class NewickParser {
public:
    NewickParser(std::string_view text, TreeForm form, const char* source)
        : text_(text), form_(form), source_(source) {}

    std::unique_ptr<MyNode> Parse(const TreeCounts& counts) {
        hasLengths_ = counts.lengthsBeforeLastClose;
        const std::int32_t n = counts.commas + 1;
        auto root = std::make_unique<MyNode>();
        root->Index = n;
        innerCounter_ = n;
        leafCounter_ = 0;

        if (Peek() != '(')
            Malformed(source_, "the tree does not begin with \"(\".");
        ++pos_;
        std::vector<MyNode*> open{root.get()};
        while (true) {
            stop_.at(pos_);
            ReadElement(open);
            // Close the groups that end here, up to the "," of the next element.
            for (char c = Peek(); c != ','; c = Peek()) {
                if (c == '(')
                    Malformed(source_, "a \",\" is missing before \"(\".");
                if (c == ':')
                    Malformed(source_, "a branch has two lengths.");
                if (c != ')')
                    Malformed(source_, "the parentheses do not match in order.");
                ++pos_;
                lastLength_.clear();
                MyNode* closed = open.back();
                open.pop_back();
                if (open.empty()) {
                    ReadRootTail(*root);
                    return root;
                }
                ReadInnerNodeEnd(*closed);
            }
            ++pos_;
        }
    }

private:
    // Skips blanks, line breaks and (outside the support brackets) comments.
    char Peek() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (IsSpace(c))
                ++pos_;
            else if (c == '[')
                pos_ = SkipComment(text_, pos_, source_);
            else
                return c;
        }
        return '\0';
    }

    // A name, label or number text: everything up to the next "(", ")", ",",
    // ":" or ";", with blanks and comments left out and quoted parts kept
    // literally (without their quotes).
    std::string ReadText() {
        std::string out;
        for (char c = Peek(); c != '\0' && !IsStructural(c); c = Peek()) {
            if (c == '\'') {
                const std::size_t end = SkipQuoted(text_, pos_, source_);
                for (std::size_t i = pos_ + 1; i + 1 < end; ++i) {
                    out += text_[i];
                    if (text_[i] == '\'')
                        ++i;
                }
                pos_ = end;
            } else {
                out += c;
                ++pos_;
            }
        }
        return out;
    }

    // The length a text gives; `owner` names the node only for the refusal
    // of a text that is no number, since naming an inner node walks down to
    // a leaf, which for every node of a deep tree would take time of the
    // square of its depth.
    template <class OwnerText>
    double LengthOf(const std::string& number, const OwnerText& owner) {
        if (const std::optional<double> value = FiniteNumber(number))
            return *value;
        return RequireBranchLength(number, owner(), source_);
    }

    template <class OwnerText>
    double ReadLengthAfterColon(const OwnerText& owner) {
        ++pos_;  // the ":"
        const std::string number = ReadText();
        if (number.empty())
            Malformed(source_, "a \":\" is not followed by a branch length.");
        lastLength_ = number;
        return LengthOf(number, owner);
    }

    // "a:0,2" makes a leaf "2" without a length beside one that has a length.
    void RefuseDecimalComma(const std::string& before, const std::string& name) {
        Malformed(source_, "the leaf " + QuotedValue(name) +
                               " has no branch length while the one before it has one: \"" + before + "," + name +
                               "\" looks like a length written with a decimal comma. Please write branch lengths "
                               "with a decimal point, as in " + before + "." + name + ".");
    }

    // An element after "(" or ",": the groups it opens, then its first leaf.
    void ReadElement(std::vector<MyNode*>& open) {
        const std::string lengthBefore = std::exchange(lastLength_, std::string());
        bool justOpened = false;
        while (Peek() == '(') {
            auto inner = std::make_unique<MyNode>();
            inner->Index = ++innerCounter_;
            inner->Children.reserve(2);  // most groups are pairs: one allocation, not two
            MyNode& added = open.back()->AppendChild(std::move(inner));
            if (form_ == TreeForm::ForDisplay)
                added.Parent = nullptr;
            open.push_back(&added);
            ++pos_;
            justOpened = true;
        }
        std::string name = ReadText();
        if (name.empty())
            Malformed(source_, justOpened && Peek() == ')' ? "an empty pair of parentheses."
                                                           : "a leaf has no name.");
        if (Peek() == '(')
            Malformed(source_, "a name stands right before \"(\".");
        double length = 0.0;
        const char next = Peek();
        if (next == ':')
            length = ReadLengthAfterColon([&name] { return "the leaf " + QuotedValue(name); });
        else if (!justOpened && !lengthBefore.empty() && IsAllDigits(name))
            RefuseDecimalComma(lengthBefore, name);
        else if (next == ',' && form_ == TreeForm::Plain && hasLengths_)
            length = kMissingLength;
        auto leaf = std::make_unique<MyNode>();
        leaf->Tip = true;
        leaf->Caption = std::move(name);
        leaf->BranchLen = length;
        leaf->Index = leafCounter_++;
        open.back()->AppendChild(std::move(leaf));
    }

    // The label and length after an inner node's ")".
    void ReadInnerNodeEnd(MyNode& node) {
        node.BranchLen = kMissingLength;
        if (form_ == TreeForm::Plain) {
            node.Caption = ReadText();
            if (Peek() == ':') {
                const double length = ReadLengthAfterColon([&node] { return OwnerOf(node); });
                if (hasLengths_)
                    node.BranchLen = length;
            }
            return;
        }
        ReadText();  // the labelled form carries no label here
        if (Peek() != ':')
            return;
        ++pos_;
        while (pos_ < text_.size() && IsSpace(text_[pos_]))
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '[') {
            const std::size_t close = text_.find(']', pos_);
            if (close == std::string_view::npos)
                Malformed(source_, "a support value opened by \"[\" is not closed by \"]\".");
            const std::string_view label = text_.substr(pos_ + 1, close - pos_ - 1);
            // Halves go to the even neighbour, as the support is a whole count.
            node.BootstrapVal = SupportOfLabel(label);
            // A dated tree's label (an age, or an age with its deviation) is shown as written.
            if (form_ == TreeForm::ForDisplay) node.Caption = std::string(label);
            pos_ = close + 1;
        }
        const std::string length = ReadText();
        // Every writer of the labelled form gives the length after the label, as a plain tree does after its ":".
        if (length.empty())
            Malformed(source_, "a \":\" is not followed by a branch length.");
        lastLength_ = length;
        node.BranchLen = LengthOf(length, [&node] { return OwnerOf(node); });
    }

    // Text between the root's ")" and the ";": the root label of plain trees
    // (a root length keeps its colon there); the labelled forms ignore it.
    void ReadRootTail(MyNode& root) {
        std::string tail;
        for (char c = Peek(); c != '\0' && c != ';'; c = Peek()) {
            if (c == '(' || c == ')' || c == ',')
                Malformed(source_, "text follows the tree's closing parenthesis.");
            if (c == ':') {
                tail += c;
                ++pos_;
            } else {
                tail += ReadText();
            }
        }
        if (form_ == TreeForm::Plain)
            root.Caption = tail;
    }

    std::string_view text_;
    TreeForm form_;
    const char* source_;
    std::size_t pos_ = 0;
    TextStopPoll stop_{source_};
    bool hasLengths_ = false;
    std::string lastLength_;  // the length text that ended the element just read, if any
    std::int32_t innerCounter_ = 0;
    std::int32_t leafCounter_ = 0;
};

// False when the parentheses do not balance; the caller words that error.
bool ParseTree(std::string_view text, TreeForm form, std::unique_ptr<MyNode>& root, const char* source) {
    const TreeCounts counts = CountTree(text, source);
    if (counts.open != counts.close)
        return false;
    if (counts.close == 0)
        Malformed(source, "the tree has no \")\".");
    NewickParser parser(text, form, source);
    root = parser.Parse(counts);
    return true;
}

// Roots the tree on the parent of the named leaf, the leaf first among its children.
void RootOnOutgroup(std::unique_ptr<MyNode>& root, const std::string& outgroup, const char* source) {
    MyNode* parent = root->FindNodeParent(outgroup);
    if (!parent) Refuse(errnum::InvalidCall, source, "The outgroup " + outgroup + " is not a leaf of the tree.");
    ReverseParentChain(root, *parent);
    auto& children = root->Children;
    const auto first = std::find_if(children.begin(), children.end(), [&](const auto& child) {
        return child->Caption == outgroup;
    });
    std::rotate(children.begin(), first, children.end());
}

bool ReadLabelledTree(std::string& treeText, TreeForm form, std::unique_ptr<MyNode>& root, bool reRoot,
                      std::string& errorText, const std::string& outgroup, const char* source) {
    const std::string compact = CompactNewick(treeText);
    const std::size_t semicolon = compact.rfind(';');
    const TreeCounts counts = CountTree(compact, source);
    if (counts.open != counts.close) {
        errorText = "Error in input tree: Left and right parentheses do not match.";
        return false;
    }
    if (semicolon == std::string::npos)
        Malformed(source, "the tree does not end with \";\".");
    std::unique_ptr<MyNode> tree;
    ParseTree(compact, form, tree, source);
    if (reRoot)
        RootOnOutgroup(tree, outgroup, source);
    root = std::move(tree);
    treeText = semicolon >= 2 ? compact.substr(1, semicolon - 2) : std::string();
    return true;
}

// Moves the root of the tree to `node`, turning the path from the old root
// down to it; each former ancestor hangs below its former child as that
// child's last child and takes over the length (and support) of the branch.
void TurnPathToRoot(std::unique_ptr<MyNode>& root, MyNode& node, bool withSupport) {
    std::vector<MyNode*> path;  // node, its parent, ..., the old root
    for (MyNode* x = &node; x; x = x->Parent)
        path.push_back(x);
    std::unique_ptr<MyNode> held = std::move(root);  // owns path[i + 1] in the loop
    for (std::size_t i = path.size() - 1; i-- > 0;) {
        MyNode& child = *path[i];
        MyNode& parent = *path[i + 1];
        parent.BranchLen = child.BranchLen;
        if (withSupport)
            parent.BootstrapVal = child.BootstrapVal;
        auto it = std::find_if(parent.Children.begin(), parent.Children.end(),
                               [&](const auto& c) { return c.get() == &child; });
        std::unique_ptr<MyNode> childOwner = std::move(*it);
        parent.Children.erase(it);
        parent.Parent = &child;
        child.Children.push_back(std::move(held));
        held = std::move(childOwner);
    }
    node.Parent = nullptr;
    root = std::move(held);
}

}  // namespace

bool ParseNHTreeText(const std::string& treeText, std::unique_ptr<MyNode>& root, std::string& errorText) {
    if (ParseTree(treeText, TreeForm::Plain, root, "ReadNHTree"))
        return true;
    errorText = "Error in input tree: Left and right parentheses do not match.\r\n" + treeText;
    return false;
}

bool ReadNHTree(const std::string& treeText, std::unique_ptr<MyNode>& root, bool reRoot, std::string& errorText,
                const std::string& outgroup) {
    std::unique_ptr<MyNode> tree;
    if (!ParseNHTreeText(treeText, tree, errorText))
        return false;
    if (reRoot)
        RootOnOutgroup(tree, outgroup, "ReadNHTree");
    root = std::move(tree);
    return true;
}

bool ReadNHTreeWithSupport(std::string& treeText, std::unique_ptr<MyNode>& root, bool reRoot,
                           std::string& errorText, const std::string& outgroup) {
    return ReadLabelledTree(treeText, TreeForm::WithSupport, root, reRoot, errorText, outgroup,
                            "ReadNHTreeWithSupport");
}

bool ReadNHTreeForDisplay(std::string& treeText, std::unique_ptr<MyNode>& root, std::string& errorText,
                          const std::string& /*unused*/) {
    return ReadLabelledTree(treeText, TreeForm::ForDisplay, root, false, errorText, {}, "ReadNHTreeForDisplay");
}

void ReverseParentChain(std::unique_ptr<MyNode>& root, MyNode& node) { TurnPathToRoot(root, node, false); }

void ReRootAtNode(std::unique_ptr<MyNode>& root, MyNode*& node) {
    MyNode* formerRoot = root.get();
    TurnPathToRoot(root, *node, true);
    node = formerRoot;
}

namespace {

// The position of the first character outside comments and quoted names
// that `wanted` takes, from `from` on; npos when there is none.
template <class Wanted>
std::size_t FindOutsideComments(std::string_view text, std::size_t from, const char* source, Wanted wanted) {
    TextStopPoll stop(source, from);
    for (std::size_t i = from; i < text.size();) {
        stop.at(i);
        const char c = text[i];
        if (wanted(c))
            return i;
        i = c == '[' ? SkipComment(text, i, source) : c == '\'' ? SkipQuoted(text, i, source) : i + 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t FindInNewick(std::string_view text, std::string_view anyOf, std::size_t from) {
    return FindOutsideComments(text, from, "FindInNewick",
                               [anyOf](char c) { return anyOf.find(c) != std::string_view::npos; });
}

std::size_t NewickTreeEnd(std::string_view text, std::size_t from) {
    return FindOutsideComments(text, from, "NewickTreeEnd", [](char c) { return c == ';'; });
}

std::size_t NewickTreeStart(std::string_view text) {
    return FindOutsideComments(text, 0, "NewickTreeStart", [](char c) { return c == '('; });
}

bool HoldsNewickTree(std::string_view text) {
    const std::size_t first =
        FindOutsideComments(text, 0, "HoldsNewickTree", [](char c) { return c == '(' || c == ';'; });
    return first != std::string_view::npos && text[first] == '(' &&
           NewickTreeEnd(text, first) != std::string_view::npos;
}

std::string WithoutNewickComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char last = '\0';  // the last character kept that is no blank
    TextStopPoll stop("WithoutNewickComments");
    for (std::size_t i = 0; i < text.size();) {
        stop.at(i);
        const char c = text[i];
        const std::size_t next = c == '[' ? SkipComment(text, i, "WithoutNewickComments")
                                 : c == '\'' ? SkipQuoted(text, i, "WithoutNewickComments")
                                             : i + 1;
        if (c != '[' || last == ':') {
            out.append(text.substr(i, next - i));
            if (!IsSpace(c))
                last = text[next - 1];
        }
        i = next;
    }
    return out;
}

std::string StripTreeComments(std::string& text, std::size_t start) {
    while (start < text.size()) {
        const std::size_t close = text.find(']', start);
        if (close == std::string::npos)
            Refuse(errnum::InvalidCall, "StripTreeComments", "A comment opened by \"[\" is not closed by \"]\".");
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(start),
                  text.begin() + static_cast<std::ptrdiff_t>(close) + 1, ' ');
        start = text.find('[', close);
    }
    std::string out = text;
    RemoveChars(out, " ");
    return out;
}

}  // namespace korvi::tree

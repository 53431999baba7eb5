/*
 * Reads NeXML text into a document of OTU sets, trees and character sets, and converts trees and
 * matrices on request. LoadNEXMLText first looks for characters XML forbids, then parses, checks
 * the root element and fills a fresh document that replaces the caller's at the end. Elements
 * refer to one another by id at that stage; the references of a tree are resolved in GetTree.
 * GetTree and GetData do their work at the first successful call and keep the result in the
 * object, so later calls return the same one. Content that does not fit together is refused with
 * an error naming the tree, edge or row.
 */
#include "seqio/formats/NeXMLModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <pugixml.hpp>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqText.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::seqio {

using tree::QuotedValue;

std::string ByteCode(unsigned char c) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", c);
    return code;
}

void RefuseRepeatedId(const std::string& key) {
    Refuse(457, "NeXML", "The id " + QuotedValue(key) + " is used twice in one list of the document.");
}

namespace {

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// A network drawn as a tree repeats what lies below a node with two parents;
// past this many nodes the drawing is refused rather than built.
constexpr std::size_t kMaxDrawnNodes = 1000000;

// "nex:DnaSeqs" gives "DnaSeqs", and a name without a colon comes back whole. The result is a view
// into the argument, which must outlive it.
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace a prefix stands for at the node, from the nearest declaration.
std::string_view NamespaceOfPrefix(pugi::xml_node node, std::string_view prefix) {
    // The search climbs from the node through its parents, so an inner declaration hides an outer
    // one. An undeclared prefix gives an empty view.
    const std::string attribute = "xmlns:" + std::string(prefix);
    for (; node; node = node.parent())
        if (pugi::xml_attribute a = node.attribute(attribute.c_str())) return a.value();
    return {};
}

// The element's xsi:type, whatever prefix the document gives the namespace.
std::string XsiType(pugi::xml_node node) {
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string_view name = a.name();
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos || name.substr(colon + 1) != "type") continue;
        const std::string_view prefix = name.substr(0, colon);
        // The usual prefix is accepted even when the document does not declare it; another prefix
        // must lead to the schema-instance namespace. A plain "type" attribute without a prefix
        // was skipped above.
        if (prefix == "xsi" || NamespaceOfPrefix(node, prefix) == kXsiNamespace) return a.value();
    }
    return {};
}

// Compares without the prefix, so "nex:otu" and "otu" are both taken as otu. The type test keeps
// out nodes that are not elements.
bool Named(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && LocalName(node.name()) == name;
}

// pugixml gives an empty string for an attribute that is not there, so missing and empty look the
// same to the callers.
std::string Attr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

// The text of the element and everything inside it, in document order.
std::string TextContent(pugi::xml_node node) {
    std::string text;
    // Walks without recursion: down to the first child, else on to the next sibling, else up until
    // an ancestor has one. "AC<x>GT</x>A" gives "ACGTA".
    for (pugi::xml_node n = node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != node && !n.next_sibling()) n = n.parent();
        // Stops on the way back up at the starting element; going on would collect the text of its
        // siblings.
        if (!n || n == node) break;
        n = n.next_sibling();
    }
    return text;
}

std::string OtuLabel(pugi::xml_node otu, const std::string& id) {
    // Blanks become underscores, so "Homo sapiens" stays one word in texts whose fields are parted
    // by blanks.
    const std::string label = ReplaceAll(TrimBlanks(Attr(otu, "label")), " ", "_");
    return label.empty() ? id : label;
}

void ReadOTUSet(pugi::xml_node element, NeXMLDoc& doc) {
    cNEXMLOTUSet set;
    set.sID = Attr(element, "id");
    set.sLabel = Attr(element, "label");
    for (pugi::xml_node otu : element.children()) {
        if (!Named(otu, "otu")) continue;
        const std::string id = Attr(otu, "id");
        set.colOTUS.add(id, OtuLabel(otu, id));
    }
    // The key is copied first because the set, with its sID, is moved away in the same call. The
    // other lists below are filled in the same way.
    const std::string key = set.sID;
    doc.colOTUSets.add(key, std::move(set));
}

void ReadTrees(pugi::xml_node element, NeXMLDoc& doc) {
    // These three belong to the document, not to one tree: with several trees elements the last
    // one sets them, while the trees of all gather in colTrees.
    doc.sTreesID = Attr(element, "id");
    doc.sTreesOTUS = Attr(element, "otus");
    doc.sTreesLabel = Attr(element, "label");
    for (pugi::xml_node t : element.children()) {
        if (!Named(t, "tree") && !Named(t, "network")) continue;
        cNEXMLTree tree;
        tree.sID = Attr(t, "id");
        tree.sLabel = Attr(t, "label");
        tree.sType = XsiType(t);
        for (pugi::xml_node part : t.children()) {
            if (Named(part, "node")) {
                cNEXMLTreeNode node{Attr(part, "id"), Attr(part, "label"), Attr(part, "otu"), Attr(part, "root")};
                // A node without the attribute leaves the flag alone; among nodes that have it,
                // the last one decides.
                if (part.attribute("root")) tree.bRooted = node.sRoot == "true" || node.sRoot == "1";
                const std::string key = node.sID;
                tree.TreeNodes.add(key, std::move(node));
            } else if (Named(part, "edge")) {
                // Source and target stay ids here and are looked up in GetTree, so an edge may
                // stand before the nodes it joins.
                cNEXMLTreeEdge edge{Attr(part, "id"), Attr(part, "source"), Attr(part, "target"), Attr(part, "length")};
                const std::string key = edge.sID;
                tree.TreeEdges.add(key, std::move(edge));
            }
        }
        const std::string key = tree.sID;
        doc.colTrees.add(key, std::move(tree));
    }
}

void ReadRow(pugi::xml_node element, cNEXMLRow& row) {
    for (pugi::xml_node part : element.children()) {
        if (Named(part, "seq")) {
            // Line breaks and TABs inside a sequence part its values as
            // blanks do; the ends are layout.
            std::string text = TextContent(part);
            std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
            // A seq element replaces what the row has gathered so far, whereas cells add to it.
            row.sDataSeq = TrimWhiteSpace(text);
        } else if (Named(part, "cell")) {
            // Each state is followed by a blank: cells with the states s1 and s2 give "s1 s2 ".
            for (pugi::xml_attribute a : part.attributes())
                if (std::string_view(a.name()) == "state") row.sDataSeq += std::string(a.value()) + " ";
        }
    }
}

void ReadCharacters(pugi::xml_node element, NeXMLDoc& doc) {
    cNEXMLDataSet set;
    set.sOTUS = Attr(element, "otus");
    set.sID = Attr(element, "id");
    set.sXsiType = XsiType(element);
    set.sLabel = Attr(element, "label");
    // The rows of all matrix elements go into the one Matrix of the set, in document order.
    for (pugi::xml_node matrix : element.children()) {
        if (!Named(matrix, "matrix")) continue;
        for (pugi::xml_node r : matrix.children()) {
            if (!Named(r, "row")) continue;
            cNEXMLRow row;
            row.sOTU = Attr(r, "otu");
            row.sID = Attr(r, "id");
            ReadRow(r, row);
            const std::string key = row.sID;
            set.Matrix.add(key, std::move(row));
        }
    }
    const std::string key = set.sID;
    doc.colDataSets.add(key, std::move(set));
}

bool IsUrl(const std::string& path) {
    // Besides the "file:" form, a URL needs "://" with nothing but scheme characters before it.
    // After "http" the mark is at 4 and the first other character is also at 4, so the two agree;
    // a path such as C:\data\a.xml has no "://" and is a file.
    const std::size_t scheme = path.find("://");
    return path.rfind("file:", 0) == 0 ||
           (scheme != std::string::npos && scheme > 0 &&
            path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == scheme);
}

// The part of the line around the error that a message shows: a document
// may be one line of any length.
std::string LineExcerpt(std::string_view line, std::size_t column) {
    constexpr std::size_t kAround = 30;
    // The comparison keeps the unsigned subtraction from wrapping near the start of the line.
    // Column 10 shows the line from 0, column 100 of a long line shows 70 to 130 with dots at both
    // ends.
    const std::size_t from = column > kAround ? column - kAround : 0;
    const std::size_t to = std::min(line.size(), column + kAround);
    return (from > 0 ? "..." : "") + std::string(line.substr(from, to - from)) + (to < line.size() ? "..." : "");
}

void ReportParseError(const std::string& text, const std::string& source, std::ptrdiff_t offset,
                      const std::string& description) {
    // Brings the offset into the range from 0 to the text's size, so the searches and the line
    // count below stay inside the text.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text.size());
    // Searching from at - 1 assigns an error on a line break to the line which that break ends. In
    // "ab\ncd" offset 4 finds the break at 2, so the line begins at 3 and the message says
    // character 2.
    const std::size_t lineStart = text.find_last_of("\r\n", at == 0 ? 0 : at - 1);
    const std::size_t begin = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", begin), text.size());
    const std::string_view line = std::string_view(text).substr(begin, lineEnd - begin);
    host().message("Parse Error line " + std::to_string(LineAt(text, at)) + ", character " +
                       std::to_string(at - begin + 1) + "\r\n" + LineExcerpt(line, at - begin) + "\r\n(" +
                       description + " in " + source + ")",
                   MsgButtons::OK, MsgIcon::None);
}

// The code point of a character reference ("&#1;", "&#x1F;") at the start of
// the text; nothing when it is malformed or beyond Unicode.
std::optional<unsigned long> ReferencedCodePoint(std::string_view text) {
    const bool hex = text.size() > 2 && text[2] == 'x';
    const std::size_t first = hex ? 3 : 2;
    const std::size_t end = text.find(';', first);
    // At most eight digits are read, and eight hexadecimal ones still fit in 32 bits, so the sum
    // below cannot overflow. An empty reference such as "&#;" is malformed too.
    if (end == std::string_view::npos || end == first || end - first > 8) return std::nullopt;
    unsigned long value = 0;
    for (std::size_t k = first; k < end; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9'                ? c - '0'
                          : hex && c >= 'a' && c <= 'f'       ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                                              : -1;
        if (digit < 0) return std::nullopt;
        // For "&#x1F;" the value goes from 1 to 1 * 16 + 15 = 31.
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    return value <= 0x10FFFF ? std::optional<unsigned long>(value) : std::nullopt;
}

bool IsXmlChar(unsigned long c) {
    // Left out are the surrogates D800 to DFFF and the values FFFE and FFFF. There is no upper
    // bound here; ReferencedCodePoint has already refused what lies above 10FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           c >= 0x10000;
}

struct ForbiddenChar {
    // A byte offset into the text, which ReportParseError turns into line and character.
    std::size_t at;
    std::string what;
};

// The first character that XML 1.0 forbids: a control byte anywhere, or a
// character reference outside comments, processing instructions and CDATA
// sections (where "&#" is plain text) that names no allowed character. The
// parser takes both without a word, and a NUL would cut the value that
// holds it.
std::optional<ForbiddenChar> FindForbiddenChar(std::string_view text) {
    // Control bytes are sought through the whole text first, so one of them is reported even when
    // a bad reference stands earlier.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (IsXmlControl(static_cast<unsigned char>(text[at])))
            return ForbiddenChar{at, "the control character " + ByteCode(static_cast<unsigned char>(text[at])) +
                                         " is not allowed in XML"};
    // Gives the position just past the end mark. A section that is not closed gives the text's
    // size, which ends the loop and leaves the complaint to the parser.
    const auto skipTo = [&text](std::size_t from, std::string_view end) {
        const std::size_t found = text.find(end, from);
        return found == std::string_view::npos ? text.size() : found + end.size();
    };
    // When nothing more is found the position is npos, which is larger than any size and ends the
    // loop.
    for (std::size_t at = text.find_first_of("&<"); at < text.size(); at = text.find_first_of("&<", at)) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = skipTo(at + 4, "-->");
        } else if (rest.starts_with("<?")) {
            at = skipTo(at + 2, "?>");
        } else if (rest.starts_with("<![CDATA[")) {
            at = skipTo(at + 9, "]]>");
        } else if (rest.starts_with("&#")) {
            const std::optional<unsigned long> code = ReferencedCodePoint(rest);
            if (!code || !IsXmlChar(*code)) {
                // Limits the quoted part to 13 characters when the semicolon is far away or
                // missing.
                const std::size_t end = std::min(rest.find(';'), std::size_t{12});
                return ForbiddenChar{at, "the character reference " + QuotedValue(rest.substr(0, end + 1)) +
                                             " names no character that XML allows"};
            }
            ++at;
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

}  // namespace

bool LoadNEXMLText(const std::string& text, const std::string& source, NeXMLDoc& doc) {
    // Runs before the parser, which would accept these characters without complaint.
    if (const std::optional<ForbiddenChar> forbidden = FindForbiddenChar(text)) {
        ReportParseError(text, source, static_cast<std::ptrdiff_t>(forbidden->at), forbidden->what);
        return false;
    }
    pugi::xml_document xml;
    // pugixml parses a copy of the buffer, so the text is still intact for the excerpt in an error
    // message.
    const pugi::xml_parse_result parsed = xml.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!parsed) {
        ReportParseError(text, source, parsed.offset, parsed.description());
        return false;
    }
    // SeqXML, UniProt XML and the like begin as NeXML does ("<?xml"): their
    // document element tells them apart.
    const pugi::xml_node root = xml.document_element();
    if (!Named(root, "nexml")) {
        host().message("The file " + source + " is XML of another kind: its document element is <" +
                           std::string(root.name()) +
                           ">, where a NeXML document has <nexml>. Only NeXML documents are read as XML.",
                       MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    // Filled apart from doc, so an error raised while the elements are read leaves the caller's
    // document as it was.
    NeXMLDoc fresh;
    for (pugi::xml_node child : root.children()) {
        if (Named(child, "otus")) ReadOTUSet(child, fresh);
        else if (Named(child, "trees")) ReadTrees(child, fresh);
        else if (Named(child, "characters")) ReadCharacters(child, fresh);
    }
    doc = std::move(fresh);
    return true;
}

bool LoadNEXMLDoc(const std::string& sURLorFileName, NeXMLDoc& doc) {
    // Tested before any file access, so that an address gets its own message and is not tried as a
    // file name.
    if (IsUrl(sURLorFileName)) {
        host().message("NeXML documents are read from files only; " + sURLorFileName +
                           " is not fetched from the network. Please download it and open the file.",
                       MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    return LoadNEXMLText(ReadSeqFileText("LoadNEXMLDoc", sURLorFileName), sURLorFileName, doc);
}

// ---- trees -----------------------------------------------------------------------

namespace {

double EdgeLength(const cNEXMLTreeEdge& edge) {
    const std::string text = TrimWhiteSpace(edge.sLength);
    // An edge without a length counts as 0; a length that is present but not a finite number is
    // refused.
    if (text.empty()) return 0.0;
    const std::optional<double> value = FiniteNumber(text);
    if (!value)
        Refuse(errnum::TypeMismatch, "GetTree",
               "The edge " + QuotedValue(edge.sID) + " has the length " + QuotedValue(edge.sLength) +
                   ", which is no number.");
    return *value;
}

[[noreturn]] void FailTree(const cNEXMLTree& tree, const std::string& reason) {
    Refuse(errnum::InvalidCall, "GetTree", "Tree " + QuotedValue(tree.sID) + ": " + reason);
}

struct GraphNode {
    std::int32_t index = 0;
    // Tells a node that has been given its index from one whose index is just the starting 0.
    bool numbered = false;
    bool tip = false;
    std::string caption;
    // (child, branch length) in edge order
    std::vector<std::pair<std::size_t, double>> children;
    bool hasParent = false;
};

// The position of the root: the last node marked root="true"; when none is
// marked, the first node that no edge leads to (a tip must not become the root).
std::size_t RootPosition(const cNEXMLTree& tree, const std::vector<GraphNode>& nodes) {
    // The number of nodes serves as the mark for "none found", since no position can equal it.
    std::size_t root = nodes.size();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::string& mark = tree.TreeNodes.at(i).sRoot;
        if (mark == "true" || mark == "1") root = i;
    }
    if (root < nodes.size()) return root;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].hasParent) return i;
    // Reached only when every node has a parent, which means that the edges hold a cycle
    // somewhere.
    return 0;
}

// Builds the MyNode tree below `start` without recursion; a node with two
// parents is copied under each. A node met again on its own path is a cycle.
std::unique_ptr<tree::MyNode> BuildFrom(const cNEXMLTree& tree, const std::vector<GraphNode>& nodes, std::size_t start) {
    auto make = [&](std::size_t i) {
        auto n = std::make_unique<tree::MyNode>();
        n->Index = nodes[i].index;
        n->Tip = nodes[i].tip;
        n->Caption = nodes[i].caption;
        return n;
    };
    std::unique_ptr<tree::MyNode> root = make(start);
    // One step of the path from the start to the current node. made points into the tree that root
    // owns, and next is the child to visit next.
    struct Frame {
        std::size_t node;
        tree::MyNode* made;
        std::size_t next;
    };
    std::vector<Frame> stack{{start, root.get(), 0}};
    std::vector<bool> onPath(nodes.size(), false);
    onPath[start] = true;
    std::size_t made = 1;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == nodes[top.node].children.size()) {
            // Clearing the mark on leaving tells a shared node from a cycle. With the edges A-B,
            // A-C, B-D and C-D, D is left under B before C reaches it, so it is copied and the
            // tree has five nodes.
            onPath[top.node] = false;
            stack.pop_back();
            continue;
        }
        // Child and length are copied and next is advanced before the push below, because the push
        // may move the frames and leave top dangling.
        const auto [child, length] = nodes[top.node].children[top.next++];
        if (onPath[child])
            FailTree(tree, "its edges form a cycle through node " + QuotedValue(tree.TreeNodes.keyAt(child)) + ".");
        // Each node with two parents can double what lies below it: twenty such steps in a row
        // lead to 2^20 = 1048576 copies of the last node, more than the limit.
        if (++made > kMaxDrawnNodes) FailTree(tree, "the network is too large to draw as a tree.");
        tree::MyNode& appended = top.made->AppendChild(make(child));
        appended.BranchLen = length;
        onPath[child] = true;
        stack.push_back({child, &appended, 0});
    }
    return root;
}

}  // namespace

// Builds the tree and its Newick text once. The arguments for the names count in the call that
// builds; later calls hand out the same tree and text whatever they pass. RootNode points to a
// tree this object owns and must not be used after it is gone.
void cNEXMLTree::GetTree(const tree::MyNode*& RootNode, std::string& sNHTree, bool bReplaceName,
                         const cNEXMLOTUSet* XMLOTU) {
    if (!root_) {
        if (TreeNodes.empty()) FailTree(*this, "it has no nodes.");
        std::vector<GraphNode> nodes(TreeNodes.size());
        std::int32_t k = 0;
        std::unordered_map<std::string, std::size_t> position;
        // Nodes with an OTU are numbered first, in document order, so that the tips take the
        // indexes from 0 on without gaps.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            position.emplace(TreeNodes.keyAt(i), i);
            const std::string otu = TrimBlanks(TreeNodes.at(i).sOTU);
            if (otu.empty()) continue;
            nodes[i] = {k++, true, true, otu, {}, false};
        }
        for (const cNEXMLTreeEdge& edge : TreeEdges) {
            const auto source = position.find(edge.sSource);
            const auto target = position.find(edge.sTarget);
            if (source == position.end() || target == position.end())
                FailTree(*this, "the edge " + QuotedValue(edge.sID) + " joins a node that the tree does not have.");
            GraphNode& parent = nodes[source->second];
            // A node without an OTU gets its number the first time an edge leaves it, after the
            // tips: with three tips the first such node has index 3 and the caption "3". A node
            // with an OTU keeps its number and caption.
            if (!parent.numbered) {
                parent.numbered = true;
                parent.index = k;
                parent.caption = std::to_string(k++);
            }
            parent.children.emplace_back(target->second, EdgeLength(edge));
            nodes[target->second].hasParent = true;
        }
        if (bReplaceName) {
            for (GraphNode& node : nodes) {
                if (!node.tip) continue;
                // Without a set there is no label to find, so asking for names then refuses the
                // tree instead of leaving ids in it.
                const std::string* label = XMLOTU ? XMLOTU->colOTUS.find(node.caption) : nullptr;
                if (!label)
                    FailTree(*this, "the OTU " + QuotedValue(node.caption) + " of a tip is not in the OTU set " +
                                        QuotedValue(XMLOTU ? XMLOTU->sID : std::string()) + ".");
                node.caption = *label;
            }
        }
        std::unique_ptr<tree::MyNode> root = BuildFrom(*this, nodes, RootPosition(*this, nodes));
        std::string text;
        double length = 0.0;
        tree::TreeToNHString(*root, text, length);
        newick_ = text + ";";
        // Stored last: if a step above raises an error, root_ stays empty and the next call builds
        // anew.
        root_ = std::move(root);
    }
    RootNode = root_.get();
    sNHTree = newick_;
}

// ---- character matrices --------------------------------------------------------------

NeXMLDataKind DataKindOf(const std::string& sXsiType) {
    // The prefix is dropped before comparing. A type not listed here, an empty one included,
    // counts as Other and yields no data.
    const std::string_view type = LocalName(sXsiType);
    if (type == "DnaSeqs" || type == "RnaSeqs" || type == "ProteinSeqs") return NeXMLDataKind::Sequences;
    if (type == "StandardCells" || type == "RestrictionSeqs" || type == "ContinuousCells" || type == "StandardSeqs" ||
        type == "ContinuousSeqs")
        return NeXMLDataKind::DataText;
    return NeXMLDataKind::Other;
}

namespace {

// The row's OTU id in a field of 11 characters. A longer id is kept whole and
// followed by one blank, so that the id never runs into the values.
std::string OtuField(const std::string& otu) {
    // An id of ten characters gets one blank of padding and one of two gets nine; from eleven on
    // the padding would vanish, so a blank is added instead.
    return otu.size() < 11 ? PadFixed(otu, 11, true) : otu + " ";
}

std::string CountLine(std::size_t rows, long characters) {
    return std::to_string(rows) + " " + std::to_string(characters) + "\r\n";
}

std::string RowOfSet(const cNEXMLDataSet& set, const cNEXMLRow& row) {
    return "Row " + QuotedValue(row.sID) + " of data set " + QuotedValue(set.sID);
}

std::string RestrictionText(const cNEXMLDataSet& set) {
    // The first row sets the number of characters. Longer rows are cut to it and shorter ones
    // refused, which also keeps the indexing below inside the row.
    const std::size_t m = set.Matrix.empty() ? 0 : set.Matrix.at(0).sDataSeq.size();
    std::string text = CountLine(set.Matrix.size(), static_cast<long>(m));
    for (const cNEXMLRow& row : set.Matrix) {
        if (row.sDataSeq.size() < m)
            Refuse(errnum::SubscriptOutOfRange, "GetData", RowOfSet(set, row) + " is shorter than the first row.");
        std::string spaced;
        // Each character is a value of its own: "0110" becomes "0 1 1 0".
        for (std::size_t i = 0; i < m; ++i) {
            if (i) spaced += ' ';
            spaced += row.sDataSeq[i];
        }
        text += OtuField(row.sOTU) + spaced + "\r\n";
    }
    return text;
}

// Continuous characters are finite numbers, as many in each row as in the
// first, so that the data text is a matrix.
void RequireContinuousMatrix(const cNEXMLDataSet& set) {
    std::size_t m = 0;
    for (std::size_t i = 0; i < set.Matrix.size(); ++i) {
        const cNEXMLRow& row = set.Matrix.at(i);
        const std::vector<std::string> values = tree::BlankSeparatedParts(row.sDataSeq);
        for (const std::string& value : values)
            if (!FiniteNumber(value))
                Refuse(errnum::TypeMismatch, "GetData",
                       RowOfSet(set, row) + " holds the value " + QuotedValue(value) +
                           ", which is no finite number; continuous characters take numbers only.");
        // The first row sets the number the others are compared with, so its own comparison below
        // holds trivially.
        if (i == 0) m = values.size();
        if (values.size() != m)
            Refuse(errnum::SubscriptOutOfRange, "GetData",
                   RowOfSet(set, row) + " holds " + std::to_string(values.size()) +
                       (values.size() == 1 ? " value" : " values") + ", the first row " + std::to_string(m) +
                       "; every row needs one value per character.");
    }
}

std::string ValuesText(const cNEXMLDataSet& set) {
    const std::string_view type = LocalName(set.sXsiType);
    // Must come before the count line is made: it guarantees that the first row's number of values
    // holds for all rows. Rows of standard characters are written as they stand.
    if (type == "ContinuousSeqs" || type == "ContinuousCells") RequireContinuousMatrix(set);
    const long m =
        set.Matrix.empty() ? 0 : static_cast<long>(tree::BlankSeparatedParts(set.Matrix.at(0).sDataSeq).size());
    std::string text = CountLine(set.Matrix.size(), m);
    for (const cNEXMLRow& row : set.Matrix) text += OtuField(row.sOTU) + row.sDataSeq + "\r\n";
    return text;
}

}  // namespace

// Converts once and returns a reference to the stored result, which lasts as long as the set. A
// later change to Matrix does not show in it.
const NeXMLData& cNEXMLDataSet::GetData() {
    if (data_) return *data_;
    auto data = std::make_unique<NeXMLData>();
    data->lNumOTU = static_cast<std::int32_t>(Matrix.size());
    switch (DataKindOf(sXsiType)) {
        case NeXMLDataKind::DataText:
            data->sDataStr = LocalName(sXsiType) == "RestrictionSeqs" ? RestrictionText(*this) : ValuesText(*this);
            break;
        case NeXMLDataKind::Sequences: {
            data->bIsSeq = true;
            const bool dna = LocalName(sXsiType) == "DnaSeqs";
            for (std::size_t i = 0; i < Matrix.size(); ++i) {
                cNEXMLRow& row = Matrix.at(i);
                // The shortened sequence is also written back to the row, so Matrix itself changes
                // here.
                row.sDataSeq = WithoutBlanks(row.sDataSeq, "\t");
                std::string seq = row.sDataSeq;
                // DNA is handed on with U in place of T, "ACGT" as "ACGU". This is done on the
                // copy; the row keeps its T.
                if (dna) seq = ReplaceAll(seq, "T", "U");
                data->SeqArray.push_back(std::move(seq));
                // The names are OTU ids at this point; UseFullNames can replace them by labels.
                data->SeqNameArray.push_back(row.sOTU);
            }
            break;
        }
        // Takes back the row count set above, so that an unsupported type shows as a set without
        // OTUs.
        case NeXMLDataKind::Other: data->lNumOTU = 0; break;
    }
    // Kept only once complete, so a matrix that is refused is converted, and refused, again at the
    // next call.
    data_ = std::move(data);
    return *data_;
}

}  // namespace korvi::seqio

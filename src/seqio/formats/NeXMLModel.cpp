#include "seqio/formats/NeXMLModel.h"

#include <cstdlib>
#include <string_view>
#include <pugixml.hpp>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqText.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::seqio {

namespace {

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// A network drawn as a tree repeats what lies below a node with two parents;
// past this many nodes the drawing is refused rather than built.
constexpr std::size_t kMaxDrawnNodes = 1000000;

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace a prefix stands for at the node, from the nearest declaration.
std::string_view NamespaceOfPrefix(pugi::xml_node node, std::string_view prefix) {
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
        if (prefix == "xsi" || NamespaceOfPrefix(node, prefix) == kXsiNamespace) return a.value();
    }
    return {};
}

bool Named(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && LocalName(node.name()) == name;
}

std::string Attr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

// The text of the element and everything inside it, in document order.
std::string TextContent(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node n = node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != node && !n.next_sibling()) n = n.parent();
        if (!n || n == node) break;
        n = n.next_sibling();
    }
    return text;
}

std::string OtuLabel(pugi::xml_node otu, const std::string& id) {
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
    const std::string key = set.sID;
    doc.colOTUSets.add(key, std::move(set));
}

void ReadTrees(pugi::xml_node element, NeXMLDoc& doc) {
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
                if (part.attribute("root")) tree.bRooted = node.sRoot == "true" || node.sRoot == "1";
                const std::string key = node.sID;
                tree.TreeNodes.add(key, std::move(node));
            } else if (Named(part, "edge")) {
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
            // Line breaks inside a sequence become blanks; the ends are layout.
            row.sDataSeq = TrimWhiteSpace(ReplaceAll(TextContent(part), "\n", " "));
        } else if (Named(part, "cell")) {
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
    const std::size_t scheme = path.find("://");
    return path.rfind("file:", 0) == 0 ||
           (scheme != std::string::npos && scheme > 0 &&
            path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == scheme);
}

void ReportParseError(const std::string& text, const std::string& source, std::ptrdiff_t offset,
                      const char* description) {
    const std::size_t at = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text.size());
    const std::size_t lineStart = text.find_last_of("\r\n", at == 0 ? 0 : at - 1);
    const std::size_t begin = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", begin), text.size());
    host().message("Parse Error line " + std::to_string(LineAt(text, at)) + ", character " +
                       std::to_string(at - begin + 1) + "\r\n" + text.substr(begin, lineEnd - begin) + "\r\n(" +
                       description + " in " + source + ")",
                   MsgButtons::OK, MsgIcon::None);
}

}  // namespace

bool LoadNEXMLText(const std::string& text, const std::string& source, NeXMLDoc& doc) {
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!parsed) {
        ReportParseError(text, source, parsed.offset, parsed.description());
        return false;
    }
    NeXMLDoc fresh;
    for (pugi::xml_node child : xml.document_element().children()) {
        if (Named(child, "otus")) ReadOTUSet(child, fresh);
        else if (Named(child, "trees")) ReadTrees(child, fresh);
        else if (Named(child, "characters")) ReadCharacters(child, fresh);
    }
    doc = std::move(fresh);
    return true;
}

bool LoadNEXMLDoc(const std::string& sURLorFileName, NeXMLDoc& doc) {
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
    if (text.empty()) return 0.0;
    const std::optional<double> value = FiniteNumber(text);
    if (!value)
        RaiseError(errnum::TypeMismatch, "GetTree",
                   "The edge \"" + edge.sID + "\" has the length \"" + edge.sLength + "\", which is no number.");
    return *value;
}

[[noreturn]] void FailTree(const cNEXMLTree& tree, const std::string& reason) {
    RaiseError(errnum::InvalidCall, "GetTree", "Tree \"" + tree.sID + "\": " + reason);
}

struct GraphNode {
    std::int32_t index = 0;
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
    std::size_t root = nodes.size();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::string& mark = tree.TreeNodes.at(i).sRoot;
        if (mark == "true" || mark == "1") root = i;
    }
    if (root < nodes.size()) return root;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].hasParent) return i;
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
            onPath[top.node] = false;
            stack.pop_back();
            continue;
        }
        const auto [child, length] = nodes[top.node].children[top.next++];
        if (onPath[child]) FailTree(tree, "its edges form a cycle through node \"" + tree.TreeNodes.keyAt(child) + "\".");
        if (++made > kMaxDrawnNodes) FailTree(tree, "the network is too large to draw as a tree.");
        tree::MyNode& appended = top.made->AppendChild(make(child));
        appended.BranchLen = length;
        onPath[child] = true;
        stack.push_back({child, &appended, 0});
    }
    return root;
}

}  // namespace

void cNEXMLTree::GetTree(const tree::MyNode*& RootNode, std::string& sNHTree, bool bReplaceName,
                         const cNEXMLOTUSet* XMLOTU) {
    if (!root_) {
        if (TreeNodes.empty()) FailTree(*this, "it has no nodes.");
        std::vector<GraphNode> nodes(TreeNodes.size());
        std::int32_t k = 0;
        std::unordered_map<std::string, std::size_t> position;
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
                FailTree(*this, "the edge \"" + edge.sID + "\" joins a node that the tree does not have.");
            GraphNode& parent = nodes[source->second];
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
                const std::string* label = XMLOTU ? XMLOTU->colOTUS.find(node.caption) : nullptr;
                if (!label)
                    FailTree(*this, "the OTU \"" + node.caption + "\" of a tip is not in the OTU set \"" +
                                        (XMLOTU ? XMLOTU->sID : std::string()) + "\".");
                node.caption = *label;
            }
        }
        std::unique_ptr<tree::MyNode> root = BuildFrom(*this, nodes, RootPosition(*this, nodes));
        std::string text;
        double length = 0.0;
        tree::TreeToNHString(*root, text, length);
        newick_ = text + ";";
        root_ = std::move(root);
    }
    RootNode = root_.get();
    sNHTree = newick_;
}

// ---- character matrices --------------------------------------------------------------

NeXMLDataKind DataKindOf(const std::string& sXsiType) {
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
    return otu.size() < 11 ? PadFixed(otu, 11, true) : otu + " ";
}

std::string CountLine(std::size_t rows, long characters) {
    return std::to_string(rows) + " " + std::to_string(characters) + "\r\n";
}

std::string RestrictionText(const cNEXMLDataSet& set) {
    const std::size_t m = set.Matrix.empty() ? 0 : set.Matrix.at(0).sDataSeq.size();
    std::string text = CountLine(set.Matrix.size(), static_cast<long>(m));
    for (const cNEXMLRow& row : set.Matrix) {
        if (row.sDataSeq.size() < m)
            RaiseError(errnum::SubscriptOutOfRange, "GetData",
                       "Row \"" + row.sID + "\" of data set \"" + set.sID + "\" is shorter than the first row.");
        std::string spaced;
        for (std::size_t i = 0; i < m; ++i) {
            if (i) spaced += ' ';
            spaced += row.sDataSeq[i];
        }
        text += OtuField(row.sOTU) + spaced + "\r\n";
    }
    return text;
}

std::string ValuesText(const cNEXMLDataSet& set) {
    long m = 0;
    if (!set.Matrix.empty()) {
        std::vector<std::string> parts;
        SplitRuns(set.Matrix.at(0).sDataSeq, m, parts, " ");
    }
    std::string text = CountLine(set.Matrix.size(), m);
    for (const cNEXMLRow& row : set.Matrix) text += OtuField(row.sOTU) + row.sDataSeq + "\r\n";
    return text;
}

}  // namespace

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
                row.sDataSeq = WithoutBlanks(row.sDataSeq, "\t");
                std::string seq = row.sDataSeq;
                if (dna) seq = ReplaceAll(seq, "T", "U");
                data->SeqArray.push_back(std::move(seq));
                data->SeqNameArray.push_back(row.sOTU);
            }
            break;
        }
        case NeXMLDataKind::Other: data->lNumOTU = 0; break;
    }
    data_ = std::move(data);
    return *data_;
}

}  // namespace korvi::seqio

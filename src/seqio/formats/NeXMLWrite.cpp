/*
 * Builds a NeXML document in memory with pugixml and writes it out as an ISO-8859-1 file, either
 * from sequence rows or from lines of Newick text. Both routes check their texts for control
 * characters first, then create the document, append the OTU set, append a characters or trees
 * block that refers to the OTUs by id, and end in Save. Strings are handled as UTF-8 until Save
 * turns the finished text into Latin-1 with character references. For trees, the tip names of the
 * lines that could be read are merged into one OTU list before any tree is converted, because the
 * OTU ids are positions in that list.
 */
#include "seqio/formats/NeXMLWrite.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <pugixml.hpp>

#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::seqio {

namespace {

// Bound twice in NewDocument, to the prefix "nex" and as the default namespace, so that unprefixed
// elements such as otus belong to the same namespace as nex:nexml.
constexpr const char* kNeXMLNamespace = "http://www.nexml.org/2009";

// The character of the UTF-8 sequence at `i`, moving `i` past it; nothing
// (and `i` one byte on) for a sequence that is not the shortest form of a
// character XML allows.
std::optional<std::uint32_t> NextUtf8(const std::string& text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Number of continuation bytes the lead byte announces; 9 marks a byte that cannot start a
    // sequence, that is a stray continuation byte (0x80 to 0xBF) or 0xF8 and above.
    const std::size_t extra = lead < 0x80 ? 0 : lead < 0xC0 || lead >= 0xF8 ? 9 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // continuation bytes. For C3 A9 this gives 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (std::size_t k = 1; extra != 9 && k <= extra; ++k) {
        // Past the end of the text 0 stands in, which fails the test for the continuation bits 10,
        // so a sequence cut off at the end is rejected without reading beyond it.
        const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        if ((next >> 6) != 2) {
            ++i;
            return std::nullopt;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    // Smallest code that needs each length; anything below it is an overlong form. The test for 9
    // has to come first in the condition below, as 9 is no index into this table.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (extra == 9 || code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        code == 0xFFFE || code == 0xFFFF) {
        ++i;
        return std::nullopt;
    }
    i += extra + 1;
    return code;
}

bool IsValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();)
        if (!NextUtf8(text, i)) return false;
    return true;
}

// The XML layer takes UTF-8; names read from Latin-1 files are converted.
std::string XmlText(const std::string& bytes) {
    // The choice is made for the text as a whole: a single bad sequence makes all of its bytes
    // count as Latin-1, including those that would form valid UTF-8 by themselves.
    if (IsValidUtf8(bytes)) return bytes;
    std::string utf8;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            utf8 += ch;
        } else {
            // A Latin-1 byte from 0x80 up equals its code point and takes two UTF-8 bytes: 0xE9
            // becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// Line breaks and indentation between tags are text nodes of their own.
void Layout(pugi::xml_node parent, int indent) {
    // Save prints in raw format, where pugixml adds no white space, so the layout of the file
    // comes from these nodes alone. The indent is that of the tag that follows, which is why the
    // last call inside an element uses a smaller one for the closing tag.
    parent.append_child(pugi::node_pcdata).set_value(("\r\n" + std::string(static_cast<std::size_t>(indent), ' ')).c_str());
}

void SetAttr(pugi::xml_node node, const char* name, const std::string& value) {
    // The value passes as a C string, so a NUL in it would cut it short; texts from callers
    // therefore go through RequireXmlText beforehand.
    node.append_attribute(name).set_value(XmlText(value).c_str());
}

struct Document {
    pugi::xml_document xml;
    // A handle into xml, valid only as long as the document it points into.
    pugi::xml_node root;
};

std::unique_ptr<Document> NewDocument() {
    auto doc = std::make_unique<Document>();
    doc->root = doc->xml.append_child("nex:nexml");
    doc->root.append_attribute("version") = "0.9";
    doc->root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    doc->root.append_attribute("xsi:schemaLocation") = "http://www.nexml.org/2009 ../xsd/nexml.xsd";
    doc->root.append_attribute("xmlns:nex") = kNeXMLNamespace;
    doc->root.append_attribute("xmlns") = kNeXMLNamespace;
    return doc;
}

// The id, label and names that make the otus element, which the file can hold.
void RequireOTUTexts(const std::string& id, const std::string& label, const std::vector<std::string>& names) {
    RequireXmlText(id, "The id of the OTU set");
    RequireXmlText(label, "The label of the OTU set");
    // OTUs are counted from 1 in the message, whatever number their ids start with.
    for (std::size_t k = 0; k < names.size(); ++k) RequireXmlText(names[k], "The name of OTU " + std::to_string(k + 1));
}

// The otus element with one otu per name; `ids` gives each otu's id.
void AppendOTUs(pugi::xml_node root, const std::string& id, const std::string& label,
                const std::vector<std::string>& names, const std::vector<std::string>& ids) {
    Layout(root, 2);
    pugi::xml_node otus = root.append_child("otus");
    SetAttr(otus, "id", id);
    SetAttr(otus, "label", label);
    Layout(otus, 4);
    for (std::size_t k = 0; k < names.size(); ++k) {
        pugi::xml_node otu = otus.append_child("otu");
        // Needs at least as many ids as names, as both are read by the same position.
        SetAttr(otu, "id", ids[k]);
        SetAttr(otu, "label", names[k]);
        Layout(otus, k + 1 < names.size() ? 4 : 2);
    }
    Layout(root, 2);
}

// Latin-1 holds U+0000..U+00FF only; every character above is written as a
// character reference, which every XML 1.0 reader resolves whatever the
// declared encoding, so that no name comes back as "?".
std::string Latin1WithReferences(const std::string& utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Every text went through XmlText, so every sequence is whole.
        const std::uint32_t code = NextUtf8(utf8, i).value_or('?');
        // Works on the serialised text, since a reference put into a node value would have its "&"
        // escaped by pugixml. U+00E9 becomes the single byte 0xE9, while U+03B1 becomes "&#945;".
        if (code <= 0xFF)
            latin1 += static_cast<char>(code);
        else
            latin1 += "&#" + std::to_string(code) + ";";
    }
    return latin1;
}

void Save(Document& doc, const std::string& sFile) {
    // Puts the closing tag of the root on a line of its own. It changes the document, so a second
    // Save of the same one would add another break.
    Layout(doc.root, 0);
    std::ostringstream out;
    // The output must be UTF-8 because Latin1WithReferences decodes it as such, and pugixml's own
    // declaration is left out because the line below supplies one naming ISO-8859-1.
    doc.xml.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    ReplaceFileContent(sFile, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + Latin1WithReferences(out.str()));
}

std::vector<std::string> NumberedIds(const char* prefix, std::size_t count, std::size_t first) {
    std::vector<std::string> ids;
    // NumberedIds("t", 3, 1) gives t1, t2, t3; with first = 0 it gives t0, t1, t2.
    for (std::size_t k = 0; k < count; ++k) ids.push_back(prefix + std::to_string(k + first));
    return ids;
}

std::string DnaWithT(std::string seq) {
    // One character replaces one, so the length, and with it the declared column count, stays the
    // same.
    std::replace(seq.begin(), seq.end(), 'U', 'T');
    std::replace(seq.begin(), seq.end(), 'u', 't');
    return seq;
}

const char* DataTypeName(NeXMLDataType type) {
    switch (type) {
        case NeXMLDataType::Protein: return "nex:ProteinSeqs";
        case NeXMLDataType::Rna: return "nex:RnaSeqs";
        case NeXMLDataType::Dna: return "nex:DnaSeqs";
        case NeXMLDataType::Continuous: return "nex:ContinuousSeqs";
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    RaiseError(errnum::InvalidCall, "SeqToNEXML", "Unknown characters type.");
}

// The tips' names in the order of the tree text.
void CollectTipNames(const tree::MyNode& root, std::vector<std::string>& names,
                     std::unordered_map<std::string, std::size_t>& known) {
    // An explicit stack instead of recursion, so a very deep tree cannot exhaust the call stack.
    std::vector<const tree::MyNode*> stack{&root};
    while (!stack.empty()) {
        const tree::MyNode* node = stack.back();
        stack.pop_back();
        if (node->Children.empty()) {
            // The number stored in known is the name's position in names. Both persist across
            // calls, so a name shared by several trees is listed once: (A,B) followed by (B,C)
            // gives A, B, C.
            if (known.emplace(node->Caption, names.size()).second) names.push_back(node->Caption);
            continue;
        }
        // Pushed in reverse so that the first child is popped first, which keeps the tips in
        // left-to-right order.
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) stack.push_back(it->get());
    }
}

// Index must differ between the nodes of one tree, because TreeNodes refuses a repeated id with
// error 457.
std::string NodeId(const tree::MyNode& node) { return "n" + std::to_string(node.Index); }

void AppendTree(pugi::xml_node trees, const cNEXMLTree& tree, NeXMLTreeType type) {
    pugi::xml_node element = trees.append_child("tree");
    SetAttr(element, "id", tree.sID);
    element.append_attribute("xsi:type") = type == NeXMLTreeType::FloatTree ? "nex:FloatTree" : "nex:FloatNetwork";
    SetAttr(element, "label", tree.sLabel);
    Layout(element, 6);
    for (const cNEXMLTreeNode& node : tree.TreeNodes) {
        pugi::xml_node n = element.append_child("node");
        SetAttr(n, "id", node.sID);
        SetAttr(n, "label", node.sLabel);
        // Inner nodes carry no OTU and only the root carries a root mark; the attribute is left
        // out rather than written empty.
        if (!node.sOTU.empty()) SetAttr(n, "otu", node.sOTU);
        if (!node.sRoot.empty()) SetAttr(n, "root", node.sRoot);
        Layout(element, 6);
    }
    for (std::size_t i = 0; i < tree.TreeEdges.size(); ++i) {
        const cNEXMLTreeEdge& edge = tree.TreeEdges.at(i);
        pugi::xml_node e = element.append_child("edge");
        SetAttr(e, "source", edge.sSource);
        SetAttr(e, "target", edge.sTarget);
        SetAttr(e, "id", edge.sID);
        SetAttr(e, "length", edge.sLength);
        Layout(element, i + 1 < tree.TreeEdges.size() ? 6 : 4);
    }
}

// NeXML readers take a row's values only for declared columns: one per
// character of the longest sequence, or per value of the longest row.
std::size_t ColumnCount(const std::vector<std::string>& rows, std::size_t n, NeXMLDataType type) {
    // Rows may differ in length: sequences of 5 and 7 characters declare 7 columns. No rows at all
    // give 0.
    std::size_t most = 0;
    for (std::size_t k = 0; k < n; ++k) {
        long count = static_cast<long>(rows[k].size());
        // Continuous rows are numbers separated by blanks, so their values are counted instead of
        // their characters.
        if (type == NeXMLDataType::Continuous) {
            std::vector<std::string> parts;
            count = 0;
            SplitRuns(rows[k], count, parts, " ");
        }
        most = std::max(most, static_cast<std::size_t>(count));
    }
    return most;
}

void AppendColumns(pugi::xml_node characters, std::size_t count) {
    pugi::xml_node format = characters.append_child("format");
    Layout(format, 6);
    for (std::size_t c = 1; c <= count; ++c) {
        // Column ids count from 1: c1, c2 and so on.
        format.append_child("char").append_attribute("id") = ("c" + std::to_string(c)).c_str();
        Layout(format, c < count ? 6 : 4);
    }
    Layout(characters, 4);
}

}  // namespace

// TAB, LF and CR pass, as do bytes from 0x80 up, whose encoding XmlText settles later. The
// position in the message counts bytes from 1.
void RequireXmlText(const std::string& text, const std::string& what) {
    const auto bad =
        std::find_if(text.begin(), text.end(), [](char c) { return IsXmlControl(static_cast<unsigned char>(c)); });
    if (bad == text.end()) return;
    Refuse(errnum::InvalidCall, "NeXML",
           what + " holds the control character " + ByteCode(static_cast<unsigned char>(*bad)) + " at position " +
               std::to_string(bad - text.begin() + 1) +
               ", which an XML file cannot hold. Please remove it and save again.");
}

bool SeqToNEXML(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                std::int32_t lNumOTU, NeXMLDataType iDataType, const std::string& sOTUSID,
                const std::string& sOTUSLabel, const std::string& sFile) {
    // A negative count is taken as 0 and yields a matrix without rows.
    const auto n = static_cast<std::size_t>(std::max<std::int32_t>(lNumOTU, 0));
    // Longer lists are accepted; entries beyond the first n are neither checked nor written.
    if (sSeq.size() < n || sSeqName.size() < n) RaiseError(errnum::SubscriptOutOfRange, "SeqToNEXML");
    const char* typeName = DataTypeName(iDataType);
    std::unique_ptr<Document> doc = NewDocument();
    const std::vector<std::string> names(sSeqName.begin(), sSeqName.begin() + static_cast<std::ptrdiff_t>(n));
    RequireOTUTexts(sOTUSID, sOTUSLabel, names);
    // All texts are checked before anything is saved, so a refused row does not touch the target
    // file.
    for (std::size_t k = 0; k < n; ++k) RequireXmlText(sSeq[k], "Row " + std::to_string(k + 1));
    // The same ids go to the otu elements and to the otu attribute of the rows, which is what ties
    // row k to name k.
    const std::vector<std::string> otuIds = NumberedIds("t", n, 1);
    AppendOTUs(doc->root, sOTUSID, sOTUSLabel, names, otuIds);

    pugi::xml_node characters = doc->root.append_child("characters");
    SetAttr(characters, "otus", sOTUSID);
    characters.append_attribute("id") = "m1";
    characters.append_attribute("xsi:type") = typeName;
    Layout(characters, 4);
    // The columns are declared ahead of the matrix that uses them.
    AppendColumns(characters, ColumnCount(sSeq, n, iDataType));
    pugi::xml_node matrix = characters.append_child("matrix");
    Layout(characters, 2);
    Layout(matrix, 6);
    for (std::size_t k = 0; k < n; ++k) {
        pugi::xml_node row = matrix.append_child("row");
        SetAttr(row, "otu", otuIds[k]);
        row.append_attribute("id") = ("r" + std::to_string(k + 1)).c_str();
        Layout(row, 8);
        pugi::xml_node seq = row.append_child("seq");
        // DNA is written with T, the reverse of GetData, which hands DNA rows back with U. Other
        // types are written as they come.
        const std::string text = iDataType == NeXMLDataType::Dna ? DnaWithT(sSeq[k]) : sSeq[k];
        seq.append_child(pugi::node_pcdata).set_value(XmlText(text).c_str());
        Layout(seq, 8);
        Layout(row, 6);
        Layout(matrix, k + 1 < n ? 6 : 4);
    }
    Save(*doc, sFile);
    return true;
}

cNEXMLTree MyNodeToNEXMLTree(const tree::MyNode& root, const std::vector<std::string>& otuNames) {
    std::unordered_map<std::string, std::size_t> otuOf;
    // A repeated name keeps its first position. The position is the number in the OTU id, so the
    // otus element must be numbered from 0 over this same list.
    for (std::size_t k = 0; k < otuNames.size(); ++k) otuOf.emplace(otuNames[k], k);
    cNEXMLTree tree;
    std::vector<cNEXMLTreeNode> nodes;
    std::size_t edgeCounter = 0;
    auto addNode = [&](const tree::MyNode& node) {
        cNEXMLTreeNode entry{NodeId(node), NodeId(node), {}, {}};
        // The name of each tip must be in otuNames, otherwise at() throws std::out_of_range;
        // MultNHTreeToNEXML ensures this by collecting the names from the same trees first.
        if (node.Children.empty()) entry.sOTU = "t" + std::to_string(otuOf.at(node.Caption));
        nodes.push_back(std::move(entry));
    };
    auto addEdge = [&](const tree::MyNode& child) {
        const std::string id = "e" + std::to_string(edgeCounter++);
        // Reads the parent through child.Parent, so it must never be called for the root. Edge ids
        // count from 0 in the order the edges are added.
        tree.TreeEdges.add(id, {id, NodeId(*child.Parent), NodeId(child), PlainNumberText(child.BranchLen)});
    };
    // Post-order without recursion: a child's subtree, then its edge, then its node.
    struct Frame {
        const tree::MyNode* node;
        std::size_t next;
    };
    // For ((A,B)X,C)R the edges come out as those to A, B, X, C, and the node list as R, A, B, X,
    // C.
    std::vector<Frame> stack{{&root, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->Children.size()) {
            // Copied out before the pop, which ends the life of the frame that top refers to.
            const tree::MyNode* done = top.node;
            stack.pop_back();
            // An empty stack means the root has just finished; it has no edge, and its node is
            // added after the loop.
            if (!stack.empty()) {
                addEdge(*done);
                addNode(*done);
            }
            continue;
        }
        // The position moves on before the push below, because push_back may relocate the frames
        // and leave top dangling.
        const tree::MyNode& child = *top.node->Children[top.next++];
        if (child.Children.empty()) {
            addEdge(child);
            addNode(child);
        } else {
            stack.push_back({&child, 0});
        }
    }
    // The root is entered ahead of the collected nodes and is the only one marked "true".
    cNEXMLTreeNode rootEntry{NodeId(root), NodeId(root), {}, "true"};
    // A tree of a single node is root and tip at once, so it needs its OTU here.
    if (root.Children.empty()) rootEntry.sOTU = "t" + std::to_string(otuOf.at(root.Caption));
    tree.TreeNodes.add(rootEntry.sID, rootEntry);
    for (cNEXMLTreeNode& node : nodes) {
        // A copy is needed: add takes the key by reference and the entry by value, so the move
        // would empty node.sID before it is used as the key.
        const std::string key = node.sID;
        tree.TreeNodes.add(key, std::move(node));
    }
    return tree;
}

bool MultNHTreeToNEXML(std::string& sTree, const std::string& sOTUSID, const std::string& sOTUSLabel,
                       NeXMLTreeType iTreeType, const std::string& sFile, std::string& sErr) {
    const std::string lineBreak = DetectLineBreak(sTree);
    // Each line is one tree; text without a line break is taken as a single line. The loop below
    // drops lines at the end that hold no ";", such as the empty piece after a final break.
    std::vector<std::string> lines = lineBreak.empty() ? std::vector<std::string>{sTree} : SplitAt(sTree, lineBreak);
    while (!lines.empty() && lines.back().find(';') == std::string::npos) lines.pop_back();

    struct ReadTree {
        // Position among all lines, counting those that fail, so that the ids in the file match
        // the numbers in the messages.
        std::size_t line;
        std::unique_ptr<tree::MyNode> root;
    };
    std::vector<ReadTree> read;
    std::vector<std::string> otuNames;
    std::unordered_map<std::string, std::size_t> known;
    bool all = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::unique_ptr<tree::MyNode> root;
        std::string message;
        bool ok = false;
        // A RunError is caught per line, so one unreadable tree does not stop the others from
        // being read.
        if (const auto failed = CatchRunError([&] { ok = tree::ReadNHTree(lines[i], root, false, message, ""); }))
            message = failed->description;
        if (!ok || !root) {
            // Messages are appended to what sErr already holds, and trees are numbered from 0.
            sErr += message + "\r\nError in ReadNHTree within MultNHTreeToNEXML: Tree " + std::to_string(i) + "\r\n";
            all = false;
            continue;
        }
        CollectTipNames(*root, otuNames, known);
        read.push_back({i, std::move(root)});
    }

    // Has to wait until all lines are read, since the trees share one OTU set that is complete
    // only now.
    RequireOTUTexts(sOTUSID, sOTUSLabel, otuNames);
    std::unique_ptr<Document> doc = NewDocument();
    // Starts at 0 because MyNodeToNEXMLTree builds its OTU references as "t" plus the 0-based
    // position in otuNames.
    AppendOTUs(doc->root, sOTUSID, sOTUSLabel, otuNames, NumberedIds("t", otuNames.size(), 0));
    pugi::xml_node trees = doc->root.append_child("trees");
    SetAttr(trees, "otus", sOTUSID);
    trees.append_attribute("id") = "KORVITree";
    trees.append_attribute("label") = "KORVITree";
    Layout(trees, 4);
    for (const ReadTree& t : read) {
        cNEXMLTree tree = MyNodeToNEXMLTree(*t.root, otuNames);
        tree.sID = tree.sLabel = "KORVITree" + std::to_string(t.line);
        AppendTree(trees, tree, iTreeType);
        Layout(trees, 4);
    }
    Layout(trees, 2);
    Save(*doc, sFile);
    // False means that at least one line failed; the file has still been written with the trees
    // that could be read.
    return all;
}

void WriteNeXML(const std::string& sFile, const std::vector<std::string>& sSeq,
                const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bProtein, bool bIsRNA) {
    const NeXMLDataType type = bProtein ? NeXMLDataType::Protein : bIsRNA ? NeXMLDataType::Dna : NeXMLDataType::Rna;
    // SeqToNEXML returns nothing but true, so its result is not looked at here. One text serves as
    // both id and label of the OTU set.
    SeqToNEXML(sSeq, sSeqName, lNumSeq, type, "FromKORVI", "FromKORVI", sFile);
}

}  // namespace korvi::seqio

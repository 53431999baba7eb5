#pragma once
// One NeXML document in memory: its OTU sets, its trees and networks, and its
// character matrices, each in document order and addressable by id; the
// reading of a document from a file; and the two conversions the NeXML
// window asks for, a tree to a MyNode tree and Newick text, and a matrix to
// sequences or to a PHYLIP-like data text.
//
// Reading never touches the network and never loads an external entity: the
// parser expands only the five predefined entities and character references.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tree/model/MyNode.h"

namespace korvi::seqio {

// Refuses the document whose list holds the id twice (error 457).
[[noreturn]] void RefuseRepeatedId(const std::string& key);

// Entries in the order they were added, found by key or by position. A key
// added twice refuses the document with error 457, as the ids of one list
// must be unique.
template <class T>
class KeyedList {
public:
    T& add(const std::string& key, T value) {
        if (!index_.emplace(key, items_.size()).second) RefuseRepeatedId(key);
        keys_.push_back(key);
        items_.push_back(std::move(value));
        return items_.back();
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // 0-based position.
    T& at(std::size_t i) { return items_.at(i); }
    const T& at(std::size_t i) const { return items_.at(i); }
    const std::string& keyAt(std::size_t i) const { return keys_.at(i); }
    const T* find(const std::string& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second];
    }
    T* find(const std::string& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second];
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
    std::vector<std::string> keys_;
    std::unordered_map<std::string, std::size_t> index_;
};

struct cNEXMLOTUSet {
    std::string sID, sLabel;
    // otu id -> label (blanks turned into "_", the id when it has none)
    KeyedList<std::string> colOTUS;
};

struct cNEXMLTreeNode {
    std::string sID, sLabel, sOTU, sRoot;
};

struct cNEXMLTreeEdge {
    std::string sID, sSource, sTarget, sLength;
};

class cNEXMLTree {
public:
    std::string sID, sLabel, sType;
    bool bRooted = false;
    KeyedList<cNEXMLTreeNode> TreeNodes;
    KeyedList<cNEXMLTreeEdge> TreeEdges;

    // Converts the nodes and edges once; later calls hand out the stored
    // result and ignore the arguments. With bReplaceName every tip's OTU id
    // becomes the OTU's label in XMLOTU. A node reached from two parents (a
    // network) appears under both. Edges that name no node, a length that is
    // no number, a cycle or a tip outside the OTU set raise a RunError and
    // leave the tree unconverted. RootNode stays owned by the tree.
    void GetTree(const tree::MyNode*& RootNode, std::string& sNHTree, bool bReplaceName,
                 const cNEXMLOTUSet* XMLOTU);

private:
    std::unique_ptr<tree::MyNode> root_;
    std::string newick_;
};

struct cNEXMLRow {
    std::string sID, sOTU, sDataSeq;
};

// What a matrix converts to: the rows as sequences (bIsSeq) or as data text.
struct NeXMLData {
    bool bIsSeq = false;
    std::int32_t lNumOTU = 0;
    std::vector<std::string> SeqArray;
    std::vector<std::string> SeqNameArray;  // the rows' OTU ids
    std::string sDataStr;
};

// How a characters block is handed on, by its type.
enum class NeXMLDataKind { Sequences, DataText, Other };
NeXMLDataKind DataKindOf(const std::string& sXsiType);

class cNEXMLDataSet {
public:
    std::string sID, sLabel, sOTUS, sXsiType;
    KeyedList<cNEXMLRow> Matrix;

    // Converts once by sXsiType; later calls hand out the stored result.
    // DNA rows come back with U in place of every upper-case T. Continuous
    // rows must hold finite numbers, as many in each row as in the first, and
    // restriction rows be as long as the first: a row that breaks this
    // refuses the data set, naming the row and the value.
    const NeXMLData& GetData();

private:
    std::unique_ptr<NeXMLData> data_;
};

// The model of the document last read.
struct NeXMLDoc {
    KeyedList<cNEXMLOTUSet> colOTUSets;
    KeyedList<cNEXMLTree> colTrees;
    KeyedList<cNEXMLDataSet> colDataSets;
    std::string sTreesID, sTreesOTUS, sTreesLabel;
};

// A byte that XML 1.0 allows nowhere in a document, not even as a character
// reference: a control character other than TAB, LF and CR (NUL among them).
inline bool IsXmlControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }
// How messages name such a byte: "0x01".
std::string ByteCode(unsigned char c);

// Reads the file into `doc` (made anew). False, after a message box, when the
// path is a URL or the file is no XML 1.0 document (a control character,
// written as it is or as a character reference, is refused like any parse
// error); `doc` then keeps what it held. Two entries with one id in a list
// raise error 457.
bool LoadNEXMLDoc(const std::string& sURLorFileName, NeXMLDoc& doc);

// The same from text in memory (`source` names it in messages).
bool LoadNEXMLText(const std::string& text, const std::string& source, NeXMLDoc& doc);

}  // namespace korvi::seqio

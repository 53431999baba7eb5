#pragma once
// NeXML documents written by the program: one OTU set with one characters
// block (sequences, or continuous values as blank-separated text), or one OTU
// set with one trees block of Newick trees. Files are NeXML 2009 in the
// default namespace, Latin-1 (a character beyond it, from names that arrive as
// UTF-8, as a character reference), one tag per line, so that the usual NeXML
// readers and LoadNEXMLDoc read them.

#include <cstdint>
#include <string>
#include <vector>

#include "seqio/formats/NeXMLModel.h"
#include "tree/model/MyNode.h"

namespace korvi::seqio {

// Characters block types by index (iDataType).
enum class NeXMLDataType { Protein = 0, Rna = 1, Dna = 2, Continuous = 3 };
// Tree element types by index (iTreeType).
enum class NeXMLTreeType { FloatTree = 0, FloatNetwork = 1 };

// Refuses a text that no XML 1.0 file can hold: one with a control character
// other than TAB, LF and CR (a NUL among them). `what` names the text in the
// sentence ("The name of row 3").
void RequireXmlText(const std::string& text, const std::string& what);

// Rows 0 .. lNumOTU-1: otu ids t1.., row ids r1.., characters id "m1". DNA
// rows are written with T wherever the buffer holds U. A name, a row or the
// OTU set's id or label that RequireXmlText refuses is refused before
// anything is written. A file that cannot be written raises a RunError; True
// otherwise.
bool SeqToNEXML(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                std::int32_t lNumOTU, NeXMLDataType iDataType, const std::string& sOTUSID,
                const std::string& sOTUSLabel, const std::string& sFile);

// One tree per line of sTree (its line breaks are normalised in place), up
// to the last line holding ";". The OTUs are the tip names of all trees in
// order of first appearance (t0, t1, ...). A line the tree reader refuses is
// left out and reported in sErr; the result is then False, but the file holds
// the other trees. A tip name that RequireXmlText refuses is refused before
// anything is written.
bool MultNHTreeToNEXML(std::string& sTree, const std::string& sOTUSID, const std::string& sOTUSLabel,
                       NeXMLTreeType iTreeType, const std::string& sFile, std::string& sErr);

// The node and edge lists of a tree: the root first (root="true"), then
// nodes and edges in post-order; ids "n" & Index and "e" & a counter; a tip's
// otu is "t" & the position of its name in otuNames.
cNEXMLTree MyNodeToNEXMLTree(const tree::MyNode& root, const std::vector<std::string>& otuNames);

// The writer dispatch's entry: ProteinSeqs for protein, DnaSeqs for
// nucleotides (bIsRNA), RnaSeqs otherwise; OTU set "FromKORVI".
void WriteNeXML(const std::string& sFile, const std::vector<std::string>& sSeq,
                const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bProtein, bool bIsRNA);

}  // namespace korvi::seqio

#pragma once
// The texts that the two NeXML export commands of the File menu accept: a
// table of continuous characters in the PHYLIP style, and Newick trees with
// whatever stands before the first "(" and after the last ";".

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::seqio {

// A table read from PHYLIP-style text: a header "n m", then n rows "name values".
struct NonSeqTable {
    std::vector<std::string> names;
    std::vector<std::string> values;  // each row's values as text
    std::int32_t n = 0;
};

// Unifies the text's line breaks in place and reads the table. False when
// the header's row count or character count is not a whole number above 0
// (the text is then no such table). The table is refused, naming the row and
// what is wrong, when fewer than n rows follow, or a row has no blank after
// its name, a name a control character (which no XML file can hold), a value
// that is no finite number, or another number of values than the header's
// character count: so that every table read makes a consistent NeXML matrix.
bool ReadNonSeqTable(std::string& text, NonSeqTable& table);

// The trees of a text: from its first "(" to its last ";", both outside
// bracketed comments and quoted names, or the trees of a NEXUS file
// translated. Empty, with the refusal the user is shown, when it holds no
// "(" (the first 300 characters follow) or no ";" after it (the last 300
// characters follow).
std::string CutNewickTrees(const std::string& text, std::string& refusal);

}  // namespace korvi::seqio

#pragma once
// PHYLTEST input text: a MEGA-like sequence file in which every sequence
// carries the label of its group, "#name{group}". Lines end with CR LF.

#include <string>

namespace korvi::seqio {

// "#mega" and the title line: the description, " nucleotide" or " protein",
// the number of sequences, " OTUs ", the length and " sites.".
std::string PhyltestHeader(const std::string& description, bool bProtein, long lNumSeq, long lSeqLen);

// One sequence: an empty line, "#name{group}", then the sequence in lines of
// 60 characters, as many lines as lSeqLen needs (a shorter sequence leaves
// its last lines short or empty).
std::string PhyltestRecord(const std::string& name, const std::string& group, const std::string& seq, long lSeqLen);

// A group label the text can carry: one word, without braces.
bool IsOneWordGroupID(const std::string& group);

}  // namespace korvi::seqio

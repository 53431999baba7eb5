#pragma once
// Custom splicing of LOCUS sequences by hand-typed locations: lines of two
// columns, an output name and a GenBank-style location such as
// complement(join(a..b,c..d)).

#include <string>
#include <vector>

#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

// The pieces of `location` cut from `seq`, joined in the written order and
// reverse-complemented (upper-case RNA letters) for complement(...). With
// bExclusion the result is what lies outside every range, read around a
// circular sequence from the base after the last range. False, with the
// message and its title, when a part is not start..end with
// 1 <= start <= end <= the sequence length.
bool SpliceByLocation(const std::string& seq, const std::string& location, bool bExclusion, std::string& out,
                      std::string& message, std::string& title);

// One press of "Splice": every specification line of `specText` cut from the
// selected LOCUS (or, with bEachToEach, line i from LOCUS i). False after a
// message when any line fails; then nothing is added. Otherwise the pieces
// and their names are appended to sSpliced and sSplicedName.
bool SpliceSpecifications(const std::string& specText, const sequence::SeqBuffer& loci, int selected,
                          bool bEachToEach, bool bExclusion, std::vector<std::string>& sSpliced,
                          std::vector<std::string>& sSplicedName);

// The help text shown before anything is typed.
std::string CustomSpliceHelpText();

}  // namespace korvi::seqio

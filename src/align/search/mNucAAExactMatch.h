#pragma once
// Exact matching of short motifs: a motif is letters, where a position may
// offer alternatives between braces ({RK} is R or K). The motif is expanded
// into literal patterns, and each pattern is found in each sequence with the
// linear-time search of foundation/PatternSearch (leftmost occurrences,
// without overlap). Also the motif counts of the Sequences menu: a file of
// literal motifs located in one genomic sequence.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::align {

// The literal patterns of a motif, the first set varying fastest ({AG}{CA}:
// AC, GC, AA, GA); a "{" without a later "}" is dropped, a "}" that closes
// no set stays a literal, the letters of a set are taken as they stand
// (repeats included). All patterns have lPatLen letters. A set without
// letters raises 5; more than a million patterns raise 6.
void ExpandMotifSets(const std::string& sMotif, std::int32_t lLen, std::vector<std::string>& Patterns,
                     std::int32_t& lNumPattern, std::int32_t& lPatLen);

// Why the dialog refuses a motif (trimmed of blanks), or "" when it may be
// searched: a character other than a letter or a brace, an empty motif, a
// set with nothing between its braces, a motif without any position ("{").
std::string ExactMotifProblem(const std::string& sMotif);

// The help box's text of the motif box for amino-acid or nucleotide data.
std::string ExactMatchHelpText(bool bIsAA);

// Searches the motif (prepared by the caller: upper case, U for T in
// nucleotides) in the sequences at least lMinSeqLen long. One line per
// sequence: its name and length, then per occurrence its 0-based start and
// the occurrence with lNumFlank sites on either side (the occurrence alone
// when the flanks run past an end). MatchCount[h] counts the occurrences
// that start at h, over all sequences and patterns. An empty motif or a
// negative flank raise 5.
void SearchExactMotif(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      std::int32_t lNumSeq, const std::string& sMotif, std::int32_t lNumFlank,
                      std::int32_t lMinSeqLen, std::vector<std::int32_t>& MatchCount, std::string& sOut);

// The report of "Motif number/location": each motif (T read as U) located in
// the genome, one line each with the number and 0-based starts of its
// occurrences, or the name alone when there are none.
std::string MotifLocationReport(const std::string& genome, const std::vector<std::string>& motifNames,
                                const std::vector<std::string>& motifs, const std::string& sSeqFile);

}  // namespace korvi::align

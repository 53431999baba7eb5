#pragma once
// Shine-Dalgarno pairing between the 3' end of the small-subunit rRNA and a
// set of mRNA leaders (5'UTRs ending just before their start codon): for
// every leader the longest substrings of the probe (the reverse complement of
// the rRNA 3' end) found in it, where they lie and how far the rRNA 3' end
// then is from the start codon, with summaries over all leaders; and the
// observed and expected triplets of the leaders in three frames.
//
// Positions in the reports are 0-based; "rRNA sites" are probe positions
// (position 0 faces the rRNA's 3'-terminal nucleotide). Lines end with CR LF.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

struct UTRParam {
    std::int32_t lMinMatchL = 4;   // shortest substring searched
    std::int32_t lMaxMatchL = 12;  // longest substring searched
    std::string sRRNA = "GAUCACCUCCUUA";  // 3' end of the ssu rRNA, 5' to 3'
    bool bTripletOE = false;       // add the triplet table (aligned leaders)
};

// What is wrong with the typed entries of the option dialog, and which box
// gets the focus.
struct UTRParamProblem {
    enum class Field { MinMatch, MaxMatch, RRNA } field;
    std::string message;
};

// Checks the three typed entries in the dialog's order and fills `param`
// (lengths, trimmed rRNA) when they pass; the check box is not read here.
std::optional<UTRParamProblem> Check5UTRParam(const std::string& minText, const std::string& maxText,
                                              const std::string& rRNAText, UTRParam& param);

// The match report for leaders of one common length.
std::string MatchRRNA3EndAligned(const std::vector<std::string>& leaders, const std::vector<std::string>& names,
                                 std::int32_t count, std::int32_t length, const std::string& probe,
                                 std::int32_t lMinMatchL, std::int32_t lMaxMatchL, ProgressSink& progress);

// The match report for leaders of their own lengths: without the tables of
// leader sites and distances.
std::string MatchRRNA3EndUnaligned(const std::vector<std::string>& leaders, const std::vector<std::string>& names,
                                   std::int32_t count, const std::vector<std::int32_t>& lengths,
                                   const std::string& probe, std::int32_t lMinMatchL, std::int32_t lMaxMatchL,
                                   ProgressSink& progress);

// Observed triplets of the leaders in frames 1, 2, 3 (first `length` sites),
// their proportions, the proportions expected from the pooled base
// composition, and the AUG positions of every leader.
std::string GetUTRTripletOE(const std::vector<std::string>& leaders, std::int32_t count, std::int32_t length);

// The whole analysis of the buffer's sequences as leaders: the match report
// of aligned or unaligned leaders, for aligned leaders followed by the triplet
// table when asked for. The buffer is only read.
std::string Analyze5UTR(const SeqBuffer& buffer, const UTRParam& param, ProgressSink& progress);

}  // namespace korvi::sequence

#pragma once
// The Clustal alignment library's entry point, served by Debian's clustalw
// 2.1 run as a program, and the runs built on it: the whole alignment of a
// set of sequences under placeholder names (the options window's "Go!"), and
// one quiet run of a ready argument list (each data set of a multi-set file).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "align/clustal/ClustalOptions.h"

namespace korvi::align {

// The full path of a program found on PATH; empty when there is none.
std::string ProgramOnPath(const std::string& name);

// The message for a program that is not installed, naming its package.
std::string MissingProgramText(const std::string& program, const std::string& package);

// Runs clustalw with the option pieces (the input file first, then the
// "/KEY=value" pieces), each passed as one argument however many blanks it
// holds, in a private working folder that is removed afterwards. 0 when the
// program ended with status 0 and wrote the output file named by /OUTFILE=;
// otherwise nonzero and, when asked for, the reason (the program's own last
// words included) in *error.
std::int32_t ClustalDLL(const std::vector<std::string>& pieces, std::string* error = nullptr);

// The guide-tree file clustalw writes beside its input: the input path without
// its last four characters, then ".dnd".
std::string GuideTreePath(const std::string& inputPath);

// One alignment of sequences under the placeholders S0, S1, ...: the whole
// run behind the options window's "Go!".
struct ClustalRequest {
    std::vector<std::string> seqs;
    std::vector<std::string> names;
    bool bIsAA = false;
    ClustalChoices choices;
    bool delGap = false;
    bool keepOrder = true;
    std::string userTree;  // accepted Newick text under the sequence names; empty: none
};

enum class ClustalOutcome { Aligned, Refused, LibraryFailed, ReadFailed };

struct ClustalResult {
    ClustalOutcome outcome = ClustalOutcome::Refused;
    std::vector<std::string> seqs;   // aligned, in the output order
    std::vector<std::string> names;  // the caller's names in that order
    std::int32_t length = 0;
    std::string guideTree;  // the tree clustalw used, under the sequence names
    std::string error;
};

// Writes the input into a private temporary folder, runs clustalw and reads
// the result back (names, count and residues checked). The folder and every
// file in it are gone when this returns, whatever happened. Refused: a
// sequence is empty or holds what no aligner takes for a residue, or the user
// tree does not name every sequence exactly once (error says which).
ClustalResult RunClustalAlignment(const ClustalRequest& request);

// The user tree's tips as placeholders S0, S1, ...: nothing, with the reason,
// when a tip is not a sequence name or a sequence is missing or repeated.
std::optional<std::string> UserTreeWithPlaceholders(const std::string& tree, const std::vector<std::string>& names,
                                                    std::string& error);

// One run of a ready argument list whose input file the caller has written
// under the names it wants back, the rows as AlignerInputs gives them; the
// output is read from `alignedFile`. True with the aligned rows in input
// order, in their own letters (count, names and residues checked); false with
// "Error in ClustalDLL within AlignQuiet" or "Error reading aligned file: "
// and the path (plus the reason) in sErr, rows untouched.
bool AlignQuiet(std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                std::int32_t& lOutSeqLen, const std::vector<std::string>& pieces, const std::string& alignedFile,
                bool aminoAcids, std::string& sErr);

}  // namespace korvi::align

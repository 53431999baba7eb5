#pragma once
// Sequence contexts: the stretches that flank non-initiating AUGs (in
// sequences that begin with AUG) or every occurrence of a motif, cut out and
// written to two FASTA files — the first usable occurrence of each sequence,
// and all later usable ones — with a report that lists the occurrences too
// close to either end.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::motifs {

struct SeqContextJob {
    std::string sFile1, sFile2;
    std::int32_t Left = 5, Right = 5;
    // Motif mode only (empty: AUG mode).
    std::string sMotif;
    // Motif mode: an occurrence at the very start is not searched for.
    bool bSkipFirst = false;
    // The records' titles end in " AA" for amino acids, " bases" otherwise.
    bool bIsAA = false;
};

// Why the flanks are refused, or "": a negative flank, or both 0.
std::string ContextFlankProblem(std::int32_t Left, std::int32_t Right);

// Why the job cannot write its files (a folder that does not exist), or "".
std::string ContextFileProblem(const SeqContextJob& job);

// The extraction of AUG mode (an empty motif in the job) or motif mode. Both
// files are written on every run, empty when they get no record, so no file
// of an earlier run is left behind. Returns the report. The progress bar
// runs over the sequences; Stop ends the run before any file is written.
std::string ExtractAUGContext(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                              std::int32_t lNumSeq, const SeqContextJob& job, ProgressSink& progress);
std::string ExtractMotifContext(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                                std::int32_t lNumSeq, const SeqContextJob& job, ProgressSink& progress);

}  // namespace korvi::motifs

#pragma once
// The nucleotide and dinucleotide frequency report: per sequence the base
// counts with ambiguity codes shared, a test of equal base frequencies, the
// dinucleotides and a test of their random association; the tests of
// heterogeneity among the sequences; a summary pooled over all of them. The
// detailed part is saved to a file the user picks, and GC content can be
// plotted against sequence length.

#include <optional>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::sequence {

struct NucFreqOptions {
    bool bKeepAmbiguous = false;  // "Report frequencies of ambiguous codes"
    bool bDiffNuc = false;        // heterogeneity of base frequencies among sequences
    bool bYatesNuc = false;
    bool bGCSeqLen = false;       // GC against length plot
    bool bDinuc = false;          // dinucleotide frequencies
    bool bDiffDinuc = false;
    bool bYatesDinuc = false;
    bool bSummaryOut = false;     // the summary alone: no file, plot or ambiguity table
    bool bIsRNA = false;          // the data came from DNA: label the fourth base T
    std::string sSeqFile;
    std::string date;             // today in the long form
    std::string saveDir;          // the default output folder for the report file
};

// The report on the named sequences (at least one). Asks for the report file
// and offers the plot through the Host; a cancelled save dialog writes no
// file and says nothing.
std::string NucDinucFreqReport(const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                               const NucFreqOptions& options, ProgressSink& progress);

// Today's date as "Saturday, December 12, 2026".
std::string TodayLongDate();

}  // namespace korvi::sequence

#pragma once
// The amino-acid frequency report: per sequence (on request) and pooled, the
// counts and percentages of the residues with a regression of the counts on
// the number of codons per amino acid; a summary table of all chosen
// sequences; and the tests of heterogeneity of composition among them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::sequence {

// The counted residue codes and their display names, by the same index:
// the 20 amino acids, the stop ("end"), then B, Z, X, '?' and the gap.
inline constexpr char kAAFreqCodes[] = "ARNDCQEGHILKMFPSTWYV*BZX?-";
extern const std::array<const char*, 26> kAAFreqNames;

struct AAFreqInput {
    std::vector<std::string> seqs;       // the whole buffer
    std::vector<std::string> names;      // the whole buffer (the name column fits all of them)
    std::vector<std::int32_t> chosen;    // 0-based buffer indices in report order
    bool bDetail = false;                // a table per sequence
    std::array<std::uint8_t, 20> codonsPerAA{};  // of the current genetic code, ARNDC... order
    std::string sSeqFile;
    std::string date;
};

// The report. Afterwards offers (through the Host) a plot of the pooled
// counts against the codons per amino acid.
std::string AAFreqReport(const AAFreqInput& in, ProgressSink& progress);

}  // namespace korvi::sequence

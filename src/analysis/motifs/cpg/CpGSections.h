#pragma once
// The sections of the CpG report, each over the sequences of the buffer
// (upper case, U for T): relative abundance of CpG, TpG and CpA, the test
// of the bases flanking CpG, and the codon-level traces of CpG methylation.

#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::motifs {

// Karlin's relative abundance of CpG, TpG and CpA and the GC fraction of
// every sequence, of one strand or of both (TpG and CpA then coincide). A
// ratio without a value is "NA".
std::string GetRelAbundance(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                            long lNumSeq, bool bothStrands);

// The counts behind the flanking test: pooled bases (A C G U), the bases
// before and after every CpG and their 16 pairs (4 left + right), the counts
// expected from the composition, and each test's X2 and upper-tail p.
struct FlankingTests {
    std::vector<double> all, leftObs, leftExp, rightObs, rightExp, pairObs, pairExp;
    double leftX2 = 0, rightX2 = 0, pairX2 = 0, leftP = 1, rightP = 1, pairP = 1;
    bool flankSkipped = false, pairSkipped = false;  // a cell with expected count 0 was left out
};
FlankingTests ComputeFlanking(const std::vector<std::string>& sSeq, long lNumSeq);

// Chi-square tests of the bases just before and just after CpG, and of
// their pairs, against the pooled base composition (3, 3 and 15 degrees of
// freedom). A cell whose expected count is 0 is left out of its X2, and the
// report says so.
void GetFlanking(const std::vector<std::string>& sSeq, long lNumSeq, std::string& sOut);

// Whether the genetic code's short name asks for goodness-of-fit tests of
// the stop codons.
bool StopGoFForSeqType(const std::string& sSeqType);

// The codon section: the target codons (DNAMethyNew) and all codons
// (DNAMethyAllCod). True when the analysis of all codons ran, so that the
// section is worth saving.
bool GetMethyEffect(const std::vector<std::string>& sSeq, long lNumSeq, const std::string& sSeqType,
                    std::string& sOut, ProgressSink& progress);

}  // namespace korvi::motifs

#pragma once
// Traces of CpG methylation in codon usage: methylated CpG mutates to TpG
// (or CpA on the other strand), so codons holding CpG should be rarer, and
// the codons they become commoner, than the composition of the three codon
// positions predicts. Sequences are protein-coding, read in frame from their
// first letter; only the letters A, C, G and U are bases.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::motifs {

// The counts behind DNAMethyNew: the nucleotide frequencies by codon
// position (3 x 6: A, C, G, U, A+G, C+U), N = total length / 3 codons and
// J = N - sequences junctions, and per target row the observed and expected
// counts of its CpG-containing codon (from) and of its product (to).
struct TargetCodonCounts {
    numeric::Matrix F;
    double N = 0, J = 0;
    std::array<double, 25> fromObs{}, toObs{}, fromExp{}, toExp{};
};
// Nothing when the sequences hold no letter.
std::optional<TargetCodonCounts> CountTargetCodons(const std::vector<std::string>& sSeq, long lNumSeq,
                                                   ProgressSink& progress);

// The observed and expected counts of 25 CpG-containing codons and codon
// junctions and of the codons one CpG mutation makes of them, with the
// nucleotide frequencies by codon position they are expected from. The
// report replaces sOut. True; false (with a message in sOut) when the
// sequences hold no letter at all.
bool DNAMethyNew(const std::vector<std::string>& sSeq, long lNumSeq, std::string& sOut, ProgressSink& progress);

// Whether the three letters are a start codon of the current genetic code.
bool IsStartCodon(const char* codon);

// Whether the three letters are one of the first n rows of the stop-codon
// table; `index` receives the row of the first match (left alone otherwise).
bool FindStopCodon(const char* codon, const std::vector<std::array<char, 3>>& stops, long n, long& index);

// One row of the all-codon tables: a codon (or junction class), its observed
// and expected counts and its CpG group (-1 holds CpG, +1 a product, 0 neither).
struct MethyCodonRow {
    std::string label;
    double obs = 0, exp = 0;
    int group = 0;
};

// The counts behind DNAMethyAllCod: the sense codons (CpG codons first, then
// neutral, then products, each in codon-index order), the stop codons that
// end sequences and those inside them (in codon-index order), the four
// junction classes C GNN, U GNN, C ANN and Other, the base frequencies by
// codon position of the sense codons (A C G U), and the totals. Nothing when
// no sense codon is counted.
struct AllCodonCounts {
    std::vector<MethyCodonRow> sense, trueStops, embeddedStops, junctions;
    std::array<std::array<double, 4>, 3> p{};
    double N = 0, T = 0, E = 0, J = 0;
};
std::optional<AllCodonCounts> CountAllCodons(const std::vector<std::string>& sSeq, long lNumSeq,
                                             ProgressSink& progress);

// Every sense codon, the stop codons ending the sequences and those inside
// them, and the codon junctions (3,1), observed against the counts expected
// from the composition by codon position, with an analysis of variance of
// Res/Exp among CpG-containing, neutral and product codons. A terminal stop
// codon and a leading start codon are left out of the codon counts. With
// bStopGoF the stop-codon tables get goodness-of-fit tests. False, with
// "No sensense codon in the sequence. Please check." in sOut, when no sense
// codon is counted.
bool DNAMethyAllCod(const std::vector<std::string>& sSeq, long lNumSeq, bool bStopGoF, std::string& sOut,
                    ProgressSink& progress);

}  // namespace korvi::motifs

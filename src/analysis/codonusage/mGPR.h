#pragma once
// Codon-usage computations over the codon sequences of the buffer: the
// effective number of codons (Nc), the Nc expected from third-position
// composition alone (ExpNc), and the index of translation elongation (ITE)
// with the codon weights of its reference files; composition by codon site
// and the di-codon contingency table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/codonusage/CodSeqUtil.h"
#include "numeric/Matrix.h"
#include "sequence/GenCode.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::codonusage {

// One codon family of a genetic code: k synonymous codons (2, 3 or 4), by
// codon index, in the sorted order of the sense codons.
struct NcFamily {
    int k = 0;
    std::array<int, 4> codons{};
};

// The family structure of a genetic code. Amino acids of six codons split
// into a 2- and a 4-codon family, of eight into two 4-codon families. Runs of
// five or seven codons (codes that moved a Leu or Ser codon) split by the
// codon's first letter: each group of 2 to 4 is a family, a lone codon counts
// as a single-codon amino acid (five: 4 + 1, seven: 4 + 3 where the code
// allows it).
struct NcCodeLayout {
    std::vector<int> sortedSense;  // sense codons by amino-acid letter, then codon text
    std::vector<NcFamily> families;
    int K2 = 0, K3 = 0, K4 = 0;  // families of 2, 3 and 4 codons
    int S = 0;                   // single-codon amino acids
    int N = 0;                   // S + K2 + K3 + K4
    int d = 0;                   // sense codons
};

NcCodeLayout GetNcCodeLayout(const sequence::GenCodeTable& code);

struct NcOptions {
    double PseudoCount = 1;
    bool bWeighted = true;  // class mean weighted by the families' codon totals
    bool bNcX = true;       // F as the plain sum of squared frequencies
};

// Results for one sequence. Nc is empty when no family has enough codons,
// ExpNc also when a third-position share it divides by is 0.
// What the summary of the report shows of a sequence.
struct NcSummary {
    long SeqLen = 0;
    std::array<int, 5> familiesIn{};      // by class k (2, 3, 4): families that entered
    std::optional<double> Nc, ExpNc;
};

struct NcSeqResult : NcSummary {
    std::array<double, 64> count{};       // codon counts plus pseudocount (sense codons)
    std::array<double, 64> freq{};        // frequency within the family; 0 where it did not enter
};

NcSeqResult NcOfSequence(std::string_view sequence, const NcCodeLayout& layout, const NcOptions& options);

// The pseudocount of the Nc window's box, with its question about
// pseudocounts above 1 (through the Host). An empty box is 0; what is not a
// number of 0 or more is refused naming the box. Nothing when the question
// is declined and the window stays open.
std::optional<double> CheckNcPseudoCount(const std::string& text);

// Nc and ExpNc of sequences 0..lNumSeq-1 under the current genetic code, the
// report appended to sOut with its citation, note and options in front.
void ComputeNc(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
               bool bDetailed, double PseudoCount, bool bWeighted, bool bNcX, std::string& sOut,
               ProgressSink& progress);

// ---- Index of translation elongation ------------------------------------------

// One data line of an .ITE reference file while its weights are worked out.
struct ITEEntry {
    std::string aa, codon;
    double NHEG = 0, NLEG = 0;
    double weight = 0;
    bool used = false;
};

// The grouping methods, in the order of the window's list.
const std::vector<std::string>& ITEMethodTexts();

// Weights of entries first..last (a pair, or a group taken together): each
// codon's share in highly over its share in lowly expressed genes, over the
// largest such ratio. A pair or group with no count in either set stays
// unused. A codon that the lowly expressed genes of its group lack gets
// weight 1 (its ratio has no bound) and sets `capped`; lacking in both sets
// it gets 0.
void ITEPairWeights(std::vector<ITEEntry>& entries, std::size_t first, std::size_t last, bool& capped);
void ITEFamilyWeights(std::vector<ITEEntry>& entries, std::size_t first, std::size_t last, bool& capped);

// Reads an .ITE file ("#" and the reference name, further "#" lines, then 64
// lines: amino acid, codon, N_HEG, N_LEG) and weighs its codons by the
// method (0 to 3); weights and used flags by codon index. A missing file, a
// line without its four fields, a count that is not a number, or codons that
// are not the 64 codons raise an error naming the file. `capped` tells
// whether a weight was capped at 1.
void ReadITEWeights(const std::string& sFile, std::array<double, 64>& weights, std::string& sRefName, int method,
                    std::array<bool, 64>& bUsed, bool* capped = nullptr);

// The reference sets of the .ITE files of a folder (their first two words),
// sorted, with the file names along; none when the folder holds none.
void ListITEFiles(const std::string& folder, std::vector<std::string>& names, std::vector<std::string>& files);

struct ITERun {
    std::string sRefName, sFile, sMethod;
    long lMinLen = 9;
    bool bExclude1stCodon = false;
    bool capped = false;
};

// Keeps the sequences of at least lMinLen letters (names along, count cut to
// them), drops their first codon when asked, and appends the ITE report of
// what is left to sOut: the geometric mean of the weights of each sequence's
// used codons of positive weight.
void ComputeITE(std::vector<std::string>& sSeq, std::vector<std::string>& sName, long& lNumSeq, const ITERun& run,
                const std::array<double, 64>& weights, const std::array<bool, 64>& bUsed, std::string& sOut,
                std::vector<double>& ITE, ProgressSink& progress);

// Why random coding sequences cannot be drawn from these frequencies, or ""
// when they can. Mode 1: vFreq holds the four nucleotides (A C G U) at each of
// the three codon positions, position first; any other mode: the 64 codons by
// codon index. A negative or non-finite entry, a position without weight, or
// no weight left on a sense codon of AAByCodon is a problem.
std::string RandomCodonFreqProblem(int mode, const std::vector<double>& vFreq, const std::array<char, 64>& AAByCodon);

// lNumSeq random coding sequences of lCodLen[i] codons each, in A C G U,
// drawn from the shared random generator codon by codon: by codon frequency,
// or (mode 1) by nucleotide frequency at each position. The frequencies are
// taken relative to their total (per position in mode 1); stop codons of
// AAByCodon are drawn again, so the sense codons keep their relative
// frequencies. Frequencies that RandomCodonFreqProblem refuses raise error 5.
void RandomCodonSeq(long lNumSeq, const std::vector<long>& lCodLen, int mode, const std::vector<double>& vFreq,
                    const std::array<char, 64>& AAByCodon, std::vector<std::string>& sRandSeq,
                    ProgressSink& progress);

// ---- Composition by codon site ---------------------------------------------------

using CodonSiteCodonCounts = std::array<std::int64_t, 64>;
using CodonSiteBaseCounts = std::array<std::int64_t, 4>;                 // A C G U at one codon site
using CodonSitePairCounts = std::array<std::array<std::int64_t, 16>, 3>;  // sites (1,2), (2,3), (3,1)

// The 16 dinucleotides "AA" ... "UU" in index order (4 x + y).
const std::array<std::string, 16>& DinucleotideNames();

// Counts the whole codons of A, C, G and U from the first letter (`length`
// letters of `sequence`), the bases at each codon site, and the neighbouring
// site pairs (1,2), (2,3) within counted codons and (3,1) across two: a (3,1)
// pair needs a counted codon and the valid first letter of the next one.
// Every output starts from 0.
void CountCodonSiteFreq(std::string_view sequence, long length, CodonSiteCodonCounts& codons,
                        CodonSiteBaseCounts& site1, CodonSiteBaseCounts& site2, CodonSiteBaseCounts& site3,
                        CodonSitePairCounts& dinuc);

// One table: codon counts and proportions sorted by amino-acid letter (names,
// letters and counts sorted together; the caller restores names and letters),
// bases by codon site, and the observed and expected site-pair counts. The
// proportions are over numCodons, the counted codons; a table over none shows
// zeros.
std::string ReportCodonSiteFreq(CodonNames& names, std::array<char, 64>& letters, double numCodons,
                                const std::array<std::string, 16>& dinucNames, CodonSiteCodonCounts& codons,
                                const CodonSiteBaseCounts& site1, const CodonSiteBaseCounts& site2,
                                const CodonSiteBaseCounts& site3, const CodonSitePairCounts& dinuc);

// The composition report of sequences 0..lNumSeq-1 appended to sOut: every
// sequence's table with bDetailed, the single sequence's or the pooled table,
// and the closing note. AAByCodon is left as it was.
void NucFreqByCodonSite(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                        std::array<char, 64>& AAByCodon, std::string& sOut, bool bDetailed);

// ---- Di-codon frequencies ---------------------------------------------------------

// F(c1, c2): how often codon c1 is followed by codon c2 in reading frame 1 of
// sequences 0..lNumSeq-1; a pair needs two neighbouring codons of A, C, G, U.
numeric::Matrix CountDiCodons(const std::vector<std::string>& sSeq, long lNumSeq, ProgressSink& progress);

// Counts the di-codons (CountDiCodons), tests the 64 x 64 table for
// association with 3969 degrees of freedom, and writes the observed and
// expected counts as two matrices (bMatOut) or one column of pairs, then the
// tests (bStatOut). Without any pair sOut says so.
void DiCodonFreq(const std::vector<std::string>& sSeq, long lNumSeq, bool bMatOut, bool bStatOut, std::string& sOut,
                 ProgressSink& progress);

}  // namespace korvi::analysis::codonusage

#pragma once
// Codon-usage indices measured against a reference table: relative synonymous
// codon usage (RSCU), the codon adaptation index (CAI, CAI2 and the form
// weighted by w2) and the signed chi-square adaptation index (CAAI), with the
// weights they take from a reference species' codon counts.
//
// Codon index throughout: 16 a + 4 b + c with A 0, C 1, G 2, U (or T) 3.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::sequence {
struct SeqBuffer;
}

namespace korvi::analysis::codonusage {

using CodonNames = std::array<std::string, 64>;
using CodonLetters = std::array<char, 65>;  // entry 64 is 0 and closes the last family
using CodonValues = std::array<double, 64>;

// Shannon entropy in bits of x[0..k-1] (all positive); 0 for k < 2.
double FamilyEntropy(const double* x, long k);

// The codon index of each entry of a reference record. Raises error 9 saying
// why when the entries are not the 64 codons once each, written with one of T
// and U throughout (the weights and the codon index rely on it).
std::array<int, 64> RecordPlaces(const CodonNames& codons);

// Relative adaptiveness w and the evenness weight w2 of every codon of a
// reference record (codons, counts and letters in record order, each amino
// acid's codons together), returned by codon index. Adds the pseudocount 1 to
// `counts`. A family of more than four codons splits by first base into two
// subfamilies of any size; a subfamily of one codon gets w 1 and w2 0. A
// record whose codons are not the 64 codons, written with one of T and U, or
// that holds a negative count, raises error 9 saying so.
void ComputeRefWeights(const CodonNames& codons, std::array<double, 64>& counts, const CodonLetters& letters,
                       CodonValues& w, CodonValues& w2);

// The codon counts of a record's amino acids, A C D E F G H I K L M N P Q R S T
// V W Y (its non-stop families in record order). More than 20 families raise
// error 9 saying so.
std::array<double, 20> ComputeAATotals(const CodonLetters& letters, const std::array<double, 64>& counts);

// The record's letters and counts moved to codon-index order (names become
// the codon texts in U); letters[64] is 0. Raises like ComputeRefWeights for
// a record that is not the 64 codons.
void RecordByCodonIndex(const CodonNames& codons, const std::array<double, 64>& counts, const CodonLetters& letters,
                        CodonNames& namesOut, CodonLetters& lettersOut, CodonValues& countsOut);

// Sorts names, counts and letters together by letter and fills RSCU in that
// order; with bPrint the single table replaces sOut.
void ComputeRSCU(CodonNames& names, CodonValues& counts, CodonLetters& letters, CodonValues& RSCU, bool bPrint,
                 std::string& sOut);

// The RSCU report of sequences 0..lNumSeq-1: the pooled table, or with
// bDetailedOut the count and RSCU tables of every sequence and the pooled row.
void ReportRSCU(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                const std::array<char, 64>& AAByCodon, bool bDetailedOut, std::string& sOut);

// CAI and CAI2 of every sequence against w (codon-index order) under the
// current genetic code; the report is appended to sOut and CAI[i] filled.
void ReportCAI(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
               const CodonValues& wSortedByCod, bool bDetailedOut, std::string& sOut, std::vector<double>& CAI,
               ProgressSink& progress);

// CAI with every codon weighted by w2.
void ReportCAIBySeq(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                    const CodonValues& wSortedByCod, const CodonValues& w2, bool bDetailedOut, std::string& sOut,
                    std::vector<double>& CAI, ProgressSink& progress);

// The signed chi-square of one class pair, added to S and (its codons) to N.
void FamilyChiSquare(double ObsA, double ObsB, double RefA, double RefB, double& chi, double& S, double& N);

// CAAI of every sequence against the reference values (names, letters and
// values indexed like one another, here by codon index). A sequence without a
// codon in any class pair has no CAAI: NaN in CAAI and "n/a" in the report;
// NewCAAI is "n/a" also when every CAAI is equal.
void ReportCAAI(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                const CodonNames& names, const CodonLetters& letters, const CodonValues& reference,
                bool bDetailedOut, std::string& sOut, std::vector<double>& CAAI, ProgressSink& progress);

// The six residue groups of the grouped site entropy, one line each after a
// heading, every line ended by CR LF.
std::string AAGroupLines();

// Shannon entropy in bits of the residues at every site 0..lSeqLen-1 of the
// aligned sSeq[0..lNumSeq-1], over six physico-chemical groups (bGroupedAA)
// or the 20 amino acids, with the number of residues counted. Gaps, "?", X,
// B, Z, "*", lower case and any other code are not counted, nor are the sites
// past the end of a short sequence. A site with nothing counted keeps its
// Entropy value. Unless bAllSite, only the sites where sequence ChosenSeqInd
// holds neither "-" nor "?" (nor has ended) are kept, moved to the front in
// order, and both vectors and lSeqLen shrink to their number, which is 0 when
// the target has none. The vectors are resized to lSeqLen on entry.
void ComputeSiteEntropy(const std::vector<std::string>& sSeq, long lNumSeq, long& lSeqLen, bool bGroupedAA,
                        bool bAllSite, long ChosenSeqInd, std::vector<double>& Entropy,
                        std::vector<double>& NumAAPerSite);

// The genes that GC content by stop codon uses: the sequences longer than
// lMinLen whose length is a multiple of 3 and whose last three letters are a
// stop codon of the current code (compared case-sensitively). Their GC
// proportions are grouped by that codon, in the order of GetStopCodonStrings.
struct GCStopTally {
    std::vector<std::string> stops;
    std::vector<std::vector<double>> groups;
    std::array<double, 5> sum{}, sumSquares{};  // A, C, G, U and the GC proportion over the used genes
    long incomplete = 0, notEnding = 0, used = 0;
    std::string rows;  // a report row per used gene
};
GCStopTally TallyGCByStopCodon(const sequence::SeqBuffer& buffer, long lMinLen, ProgressSink& progress);

// Groups the sequences longer than lMinLen that end (case-sensitively) with
// a stop codon of the current genetic code by that codon, and reports each
// gene's base counts and GC proportion, the statistics of the GC proportion
// per stop codon and its one-way analysis of variance among them. A
// statistic without a value (one sequence, a group without sequences, a code
// with one stop codon, no error degrees of freedom) is "n/a" or replaced by a
// sentence saying why.
void GCByStopCodon(const sequence::SeqBuffer& buffer, std::string& sOut, long lMinLen, ProgressSink& progress);

// ---- Codon sites -----------------------------------------------------------------
// Codon site s (from 1) covers letters 3s - 2 to 3s of every sequence. Codons
// with a letter other than A, C, G, U are not counted.

// The counts of every codon in two segments side by side: segment 1 is k1
// codons from site s1; segment 2 runs from site s2 over k2 codons, or with
// bToLast to each sequence's last whole codon, or with k2 = -1 to its second
// last. A sequence is used only when it holds the whole of segment 1 and of
// a counted segment 2 (at least one codon for the open ends).
void CodFreq2Seg(const std::vector<std::string>& sSeq, long lNumSeq, long s1, long k1, long s2, long k2, bool bToLast,
                 std::string& sOut);

// The 64 x 64 table of the codons at site i (rows) and site j (columns) over
// the sequences that reach both sites, with row sums.
void CodAssociation2Site(const std::vector<std::string>& sSeq, long lNumSeq, long i, long j, std::string& sOut);

}  // namespace korvi::analysis::codonusage

#pragma once
// Nucleotide skews of a genome in sliding windows: (G-C)/(G+C) and
// (A-U)/(A+U) per window of W bases moved in steps of S, the genome linear
// or circular. Letters are counted from one cumulative table per letter, so
// every window costs the same whatever its size and every count is exact.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::genomics {

// The skews of every window, the window's x position (its first base,
// 0-based, or its mid-point), their number and the report. A linear sequence
// has a window at every multiple of S that leaves W bases; a circular one at
// every multiple of S below its length, running on into its beginning. A
// window without G and C (or A and U) has no value for that skew (NaN, "NA" in
// the report). W below 2, S below 1 or no whole window raise error 9.
void GetSkew(const std::string& seq, std::int32_t lWinSize, std::int32_t lStepSize, std::vector<double>& dblGCSkew,
             std::vector<double>& dblATSkew, std::vector<std::int32_t>& lWinPos, std::int32_t& lNumWin,
             std::string& sOut, bool bCircular, bool bMidWinForX, ProgressSink& ProgressBar1);

// GetSkew with the window size chosen here and returned in lWinSize: of 21
// sizes between 1/200 and 1/3 of the length, then of 21 around the best of
// those, the size whose windows' deviations from the global skew, summed along
// runs of one sign, spread the widest wins (the later size on a tie). The GC
// skew drives the choice, or the AT skew when bOptByAT is set. No size is
// below 2 bases. The report opens with the two global skews. A sequence
// without the driving pair raises error 6, S below 1 error 9.
void GetBestSkew(const std::string& seq, std::int32_t& lWinSize, std::int32_t lStepSize,
                 std::vector<double>& dblGCSkew, std::vector<double>& dblATSkew, std::vector<std::int32_t>& lWinPos,
                 std::int32_t& lNumWin, std::string& sOut, bool bCircular, bool bMidWinForX,
                 ProgressSink& ProgressBar1, bool bOptByAT);

// GetBestSkew over the CDSs of one genome (n = lNumSeq, in genome order)
// instead of its bases: windows of lWinSize CDSs in steps of lStepSize CDSs,
// each CDS counted at codon position CP1234 (1, 2 or 3; 4 for 1 and 2
// together, whole codons only) and, when its name marks the complementary
// strand, as its complement, so that every count is of the direct strand.
// WinSize012 0 keeps lWinSize; 1 and 2 choose it as GetBestSkew does, by the
// GC or the AT skew, between 1/200 and 1/3 of n. A circular genome's windows
// run on into the start of the list. x is the index of a window's first CDS,
// or the length-weighted mean of its CDSs' mid-points (a repeated CDS placed
// right after the previous entry). The report opens with the global skews.
// A window of more than n CDSs, or none at all, raises error 9; choosing a
// size without the driving pair raises error 6.
void GetBestCDSSkew(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    std::int32_t lNumSeq, std::int32_t& lWinSize, std::int32_t lStepSize, int WinSize012,
                    std::int32_t CP1234, std::vector<double>& dblGCSkew, std::vector<double>& dblATSkew,
                    std::vector<std::int32_t>& lWinPos, std::int32_t& lNumWin, std::string& sOut, bool bCircular,
                    bool bMidWinForX, ProgressSink& ProgressBar1);

// Where a CDS named "id|site", "id|Csite" or "id|site_end" lies: "C" right
// after the "|" marks the complementary strand; the site is the whole number
// that follows (0 without one). A name without "|" lies on the direct strand
// at the number it begins with.
struct CDSSite {
    bool complement = false;
    std::int64_t site = 0;
};
CDSSite ReadCDSSite(const std::string& name);

// The fixed-width window table every skew routine writes, after `preface`.
std::string SkewReport(std::int32_t lWinSize, std::int32_t lStepSize, bool bCircular, bool bMidWinForX,
                       const std::vector<double>& dblGCSkew, const std::vector<double>& dblATSkew,
                       const std::vector<std::int32_t>& lWinPos, const std::string& preface = {});

// The TC & AG pair through the GC & AT routines: A becomes U, G becomes A and
// U becomes G, all at once, so that the routines' G counts T, their C counts
// C, their A counts G and their U counts A. Other characters stay.
void RelabelForTCAG(std::string& seq);

// RelabelForTCAG for the CDS of that name: one of the complementary strand
// gets the letters whose complements GetBestCDSSkew counts as the relabelled
// letters of the direct strand (A becomes C, C becomes U, U becomes A).
void RelabelCDSForTCAG(std::string& seq, const std::string& name);

// Renames the GC & AT labels of a skew report made from relabelled letters
// (`WinSize012`: 0 fixed window, 1 or 2 the skew that chose the size).
void RelabelSkewReport(std::string& report, int WinSize012);

}  // namespace korvi::analysis::genomics

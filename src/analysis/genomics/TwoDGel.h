#pragma once
// The in-silico two-dimensional protein gel: a codon-bias expression index
// for the size of each protein's dot, the isoelectric point for its place
// across the gel and the distance migrated (from the molecular mass) for its
// place down the gel; the dot pictures, the placing of the dots on a picture
// and the test of which dots a click falls on; the table of all values.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sequence/GenCode.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::genomics {

// One class of the expression index, split into its two sides A and B: when
// A + B is not 0, chi = (A - B)^2 / (A + B) is added to sumChi and A + B to
// sumN; otherwise chi = 0 and the sums stay.
void AddClassChiSquare(double A, double B, double& chi, double& sumChi, double& sumN);

// Per nucleotide sequence (read in frame 1, whole clean codons only): the
// chi-square of the two-way split of every synonymous codon class over the
// codons counted in classes, 0 (even use) to 1 (one side only). NaN for a
// sequence without any codon counted in a class.
std::vector<double> CodonBiasExpressionIndex(const std::vector<std::string>& sequences, std::int32_t n,
                                             ProgressSink& progress,
                                             const sequence::GenCodeTable& code = sequence::tGenCode());

// The distance a protein of `kDa` kilodaltons migrates.
double MigrationDistance(double kDa);

// The values of each protein of the gel, in buffer order. pI, M and D are NaN
// for a protein without any residue of known mass (a gene shorter than a
// codon), the expression index for a gene without a codon in a class.
struct GelProteins {
    std::vector<std::string> names;
    std::vector<double> pI, M, D, expression;
};

// Translates the genes (frame 1, under `code`) and computes every value.
GelProteins ComputeGelProteins(const std::vector<std::string>& genes, const std::vector<std::string>& names,
                               ProgressSink& progress, const sequence::GenCodeTable& code = sequence::tGenCode());

// The table of all values, lines ending in CR LF; "NA" where a value is NaN.
std::string TwoDGelReport(const GelProteins& proteins);

// The dot class (1 to 10) of an expression index: floor(10 x index) + 1,
// an index of 1 in class 10, a missing index (NaN) in class 1.
int GelDotClass(double index);

// The dot picture of a class: 32 x 32 pixels, true where black. The disc
// lies in the picture's top-left corner, within 15 x 15 pixels.
constexpr int kGelDotSide = 32;
constexpr int kGelHitSide = 15;
using GelDotPicture = std::array<std::array<bool, kGelDotSide>, kGelDotSide>;  // [row][column]
const GelDotPicture& GelDotPixels(int dotClass);

// The gel's data sorted by isoelectric point (ascending), with each
// protein's dot class; proteins without a place (NaN pI or D) are left out.
struct GelData {
    std::vector<double> pI, D, weight, kDa;
    std::vector<std::string> names;
    std::vector<int> dotClass;
};
GelData SortGelByPI(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& weight,
                    const std::vector<std::string>& names, const std::vector<double>& kDa);

// The top-left corner of each dot on a picture W x H pixels that keeps
// w x h pixels free at the right and bottom for a label: the lowest pI at the
// left, the highest at W - w; the shortest distance at the top, the longest
// at H - h. When every dot shares one pI (or one D) they stand in the middle
// of that direction. The room kept is never smaller than the click square.
struct GelDotPlaces {
    std::vector<std::int32_t> x, y;
};
GelDotPlaces PlaceGelDots(const GelData& data, int W, int H, int w, int h);

// The dots (indices in pI order) whose kGelHitSide-pixel square below and to
// the right of their corner holds the click point (X, Y); `x` never decreases.
std::vector<std::size_t> GelDotsHit(const GelDotPlaces& places, std::int32_t X, std::int32_t Y);

// The label of a protein: "name, 6.5, 45.3kDa".
std::string GelLabelCaption(const std::string& name, double pI, double kDa);

}  // namespace korvi::analysis::genomics

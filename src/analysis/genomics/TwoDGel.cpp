/*
 * Computes where the proteins of a set of genes would lie on a two-dimensional gel, and prepares
 * dots, places and click lookup for drawing them. ComputeGelProteins derives a codon-bias index
 * from each gene, and isoelectric point, mass and distance from its translation. Values that
 * cannot be had are NaN; TwoDGelReport prints them as NA. SortGelByPI drops proteins without a
 * position and orders the rest by pI. PlaceGelDots keeps that order, and GelDotsHit needs it to
 * search by bisection.
 */
#include "analysis/genomics/TwoDGel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"
#include "sequence/CodonCount.h"
#include "sequence/ProteinCost.h"
#include "sequence/ProteinIE.h"
#include "sequence/Translate.h"

namespace korvi::analysis::genomics {

namespace {

// Must be tested with std::isnan, since NaN compares unequal even to itself.
constexpr double kNA = std::numeric_limits<double>::quiet_NaN();

// The codons of one sequence in amino-acid order.
struct CodonsByAA {
    // The three arrays are parallel: one position describes one codon in all of them, so they may
    // only be reordered together.
    std::array<char, 64> letter;
    std::array<double, 64> count;
    std::array<std::string, 64> text;
};

bool ThirdIsPyrimidine(const std::string& codon) { return codon[2] == 'U' || codon[2] == 'C'; }

// A class split by the third nucleotide: U or C against A or G.
void AddThirdPositionClass(const CodonsByAA& c, const std::vector<int>& members, double& chi, double& sumChi,
                           double& sumN) {
    // A collects the codons ending in U or C, B those ending in A or G. Which side is which does
    // not matter, because the difference is squared.
    double A = 0, B = 0;
    for (const int p : members) (ThirdIsPyrimidine(c.text[p]) ? A : B) += c.count[p];
    AddClassChiSquare(A, B, chi, sumChi, sumN);
}

// The one or two classes of the family at positions [from, to).
void AddFamilyClasses(const CodonsByAA& c, int from, int to, double& sumChi, double& sumN) {
    // The caller passes families of two or more codons, so the case g == 2 is the smallest.
    const int g = to - from;
    double chi = 0;
    // With two codons the comparison is direct, whatever their third nucleotides are.
    if (g == 2) {
        AddClassChiSquare(c.count[from], c.count[from + 1], chi, sumChi, sumN);
        return;
    }
    std::vector<int> all(static_cast<std::size_t>(g));
    std::iota(all.begin(), all.end(), from);
    // Three or four codons form one class: AUU, AUC and AUA are compared as AUU + AUC against AUA.
    if (g <= 4) {
        AddThirdPositionClass(c, all, chi, sumChi, sumN);
        return;
    }
    // Larger families are split by the first nucleotide of whichever codon the sort put first. For
    // the six leucine codons of the standard code that may be the UU pair or the CU four, so both
    // outcomes are handled below.
    const char F = c.text[from][0];
    std::vector<int> withF, withoutF;
    for (const int p : all) (c.text[p][0] == F ? withF : withoutF).push_back(p);
    if (withF.size() == 2) {
        AddClassChiSquare(c.count[withF[0]], c.count[withF[1]], chi, sumChi, sumN);
        AddThirdPositionClass(c, withoutF, chi, sumChi, sumN);
        return;
    }
    // The first codon without F gives A, the last one B.
    const double A = withoutF.empty() ? 0 : c.count[withoutF.front()];
    // Without a second codon B is 0. If there is no codon without F at all, A is 0 too and the
    // class adds nothing to the sums.
    const double B = withoutF.size() < 2 ? 0 : c.count[withoutF.back()];
    AddClassChiSquare(A, B, chi, sumChi, sumN);
    AddThirdPositionClass(c, withF, chi, sumChi, sumN);
}

double ExpressionIndexOf(const std::string& sequence, const sequence::GenCodeTable& code) {
    // Copies the letters and codons of the table, so the sort below leaves `code` unchanged. The
    // counts start at zero.
    CodonsByAA c{code.AAByCodon, {}, code.SortedCodon};
    sequence::AddCodonCounts(sequence, c.count, false);
    // Counting has to be finished before this, because the sort moves the counts away from their
    // original codon positions. Afterwards the codons of one amino acid stand side by side, and
    // each run of equal letters is one family.
    QuickSortKeyed2(c.letter, c.count, c.text, 0, 63);
    double sumChi = 0, sumN = 0;
    for (int from = 0; from < 64;) {
        int to = from + 1;
        while (to < 64 && c.letter[to] == c.letter[from]) ++to;
        // Stop codons and amino acids with a single codon are left out: with no synonym to choose
        // from, they show no bias.
        if (c.letter[from] != '*' && to - from > 1) AddFamilyClasses(c, from, to, sumChi, sumN);
        from = to;
    }
    // The index lies between 0 and 1, since no class adds more to sumChi than to sumN. Equal use
    // within every class gives 0, and use of one side only gives 1. A sequence without any counted
    // codon has no index.
    return sumN == 0 ? kNA : sumChi / sumN;
}

bool HasWeighedResidue(const std::string& protein) {
    return protein.find_first_of(sequence::kAAIndexOrder) != std::string::npos;
}

std::string NumberOrNA(double value, int width, int decimals) {
    return std::isnan(value) ? PadFixed("NA", width, false) : FormatNumFixed(value, width, decimals);
}

// The disc of a class: the pixels of its box nearest the box's centre
// (measured in the box's own proportions), as many as the class has.
GelDotPicture MakeDot(int left, int right, int top, int bottom, int black) {
    // The centre and half-widths are taken from pixel edges, and half a pixel is added to each
    // column and row below. For columns 0 to 3 the centre is 2 and the pixel centres run from 0.5
    // to 3.5, evenly around it.
    const double cx = (left + right + 1) / 2.0, cy = (top + bottom + 1) / 2.0;
    const double rx = (right - left + 1) / 2.0, ry = (bottom - top + 1) / 2.0;
    std::vector<std::pair<double, std::pair<int, int>>> pixels;
    for (int r = top; r <= bottom; ++r)
        for (int col = left; col <= right; ++col) {
            const double dx = (col + 0.5 - cx) / rx, dy = (r + 0.5 - cy) / ry;
            pixels.push_back({dx * dx + dy * dy, {r, col}});
        }
    // Pixels at equal distance keep their row-by-row order, so the choice among them is the same
    // on every run.
    std::stable_sort(pixels.begin(), pixels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    GelDotPicture dot{};
    // `black` must not exceed the number of pixels in the box, or this would read past the list.
    for (int k = 0; k < black; ++k) dot[pixels[k].second.first][pixels[k].second.second] = true;
    return dot;
}

// Spread over [0, room] by value, or all in the middle when the values do not differ.
std::vector<std::int32_t> Spread(const std::vector<double>& values, int room) {
    std::vector<std::int32_t> out(values.size(), static_cast<std::int32_t>(std::lround(room / 2.0)));
    if (values.empty()) return out;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double span = *high - *low;
    // Equal values, or a single one, would mean dividing by zero below; they stay in the middle.
    if (span <= 0) return out;
    // The values 4, 6 and 9 in a room of 100 get the scale 20 and land at 0, 40 and 100. Larger
    // values never land before smaller ones, so ascending input gives ascending places.
    const double scale = room / span;
    for (std::size_t k = 0; k < values.size(); ++k)
        out[k] = static_cast<std::int32_t>(std::nearbyint(scale * (values[k] - *low)));
    return out;
}

}  // namespace

// Chi-square of two counts against an even split: 8 and 2 give 36 / 10 = 3.6. With this class
// alone the index would be 3.6 / 10 = 0.36. An empty class sets chi to 0 and leaves both sums
// alone.
void AddClassChiSquare(double A, double B, double& chi, double& sumChi, double& sumN) {
    if (A + B == 0) {
        chi = 0;
        return;
    }
    chi = (A - B) * (A - B) / (A + B);
    sumChi += chi;
    sumN += A + B;
}

// `n` may be smaller than the number of sequences; a larger one makes at() throw, and a negative
// one gives an empty result.
std::vector<double> CodonBiasExpressionIndex(const std::vector<std::string>& sequences, std::int32_t n,
                                             ProgressSink& progress, const sequence::GenCodeTable& code) {
    progress.setRange(0, n);
    std::vector<double> index(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t e = 0; e < n; ++e) {
        index[e] = ExpressionIndexOf(sequences.at(static_cast<std::size_t>(e)), code);
        progress.setValue(e);
    }
    progress.setValue(0);
    return index;
}

// Falls exponentially with mass: 16.573 at 0 kDa and about 4.03 at 50 kDa.
double MigrationDistance(double kDa) { return 16.573 * std::exp(-0.0283 * kDa); }

GelProteins ComputeGelProteins(const std::vector<std::string>& genes, const std::vector<std::string>& names,
                               ProgressSink& progress, const sequence::GenCodeTable& code) {
    const auto n = static_cast<std::int32_t>(genes.size());
    GelProteins out;
    out.names = names;
    out.expression = CodonBiasExpressionIndex(genes, n, progress, code);
    // A gene too short for one codon still gets an entry, an empty protein, so that all lists keep
    // the index of the gene.
    std::vector<std::string> proteins;
    for (const std::string& gene : genes)
        proteins.push_back(gene.size() < 3 ? std::string() : sequence::TranslateSeq(gene, 1, code.AAByCodon));
    out.pI = sequence::IsoelectricPointArray(proteins, n, progress);
    out.M = sequence::MolecularMassArray(proteins, n, progress);
    for (std::int32_t k = 0; k < n; ++k) {
        // Point and mass mean nothing for a protein without a known residue, so both are replaced
        // after the bulk calculation. The expression index comes from the codons and is kept.
        if (!HasWeighedResidue(proteins[k])) out.pI[k] = out.M[k] = kNA;
        out.D.push_back(std::isnan(out.M[k]) ? kNA : MigrationDistance(out.M[k]));
    }
    return out;
}

std::string TwoDGelReport(const GelProteins& p) {
    int maxName = 0;
    for (const std::string& name : p.names) maxName = std::max(maxName, static_cast<int>(TextWidth(name)));
    const std::size_t w = static_cast<std::size_t>(maxName) + 47;
    std::string out = "In silico 2D-SDS-PAGE. pI, isoelectric point; M, molecular mass; D, distance migrated; "
                      "Expression, an index of gene expression based on codon usage bias." +
                      kCrLf + kCrLf;
    // Room for the rows, the three rules and the heading, each with its two line-break characters.
    out.reserve(out.size() + (p.names.size() + 4) * (w + 2));
    out += std::string(w, '=') + kCrLf;
    out += PadFixed("SeqName", maxName, true) + "       pI           M           D  Expression" + kCrLf;
    out += std::string(w, '-') + kCrLf;
    // All columns are read with the index of the name, so every list must be at least as long as
    // `names`.
    for (std::size_t k = 0; k < p.names.size(); ++k)
        out += PadFixed(p.names[k], maxName, true) + NumberOrNA(p.pI[k], 9, 4) + NumberOrNA(p.M[k], 12, 3) +
               NumberOrNA(p.D[k], 12, 4) + NumberOrNA(p.expression[k], 12, 4) + kCrLf;
    out += std::string(w, '=') + kCrLf;
    return out;
}

// Ten classes of width 0.1: 0.36 falls in class 4, and 1.0 would give 11 but is held at 10. NaN is
// caught first, because converting it to an integer is undefined.
int GelDotClass(double index) {
    if (std::isnan(index)) return 1;
    return std::clamp(static_cast<int>(std::floor(10 * index)) + 1, 1, 10);
}

const GelDotPicture& GelDotPixels(int dotClass) {
    struct Box {
        int left, right, top, bottom, black;
    };
    // The bounds are inclusive: the first box has 4 columns and 3 rows, 12 pixels, of which 8 are
    // set.
    static const std::array<Box, 10> boxes{{{0, 3, 0, 2, 8},
                                            {0, 4, 0, 3, 16},
                                            {0, 5, 0, 5, 26},
                                            {1, 7, 1, 7, 37},
                                            {1, 9, 1, 9, 63},
                                            {1, 10, 1, 10, 73},
                                            {1, 11, 1, 11, 94},
                                            {1, 12, 1, 12, 111},
                                            {1, 13, 1, 13, 133},
                                            {1, 14, 1, 14, 161}}};
    // Drawn once, on the first call, and then shared by reference. `boxes` must be declared before
    // it, since the drawing reads it.
    static const std::array<GelDotPicture, 10> dots = [] {
        std::array<GelDotPicture, 10> made{};
        for (std::size_t k = 0; k < boxes.size(); ++k)
            made[k] = MakeDot(boxes[k].left, boxes[k].right, boxes[k].top, boxes[k].bottom, boxes[k].black);
        return made;
    }();
    return dots.at(static_cast<std::size_t>(std::clamp(dotClass, 1, 10) - 1));
}

GelData SortGelByPI(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& weight,
                    const std::vector<std::string>& names, const std::vector<double>& kDa) {
    GelData d;
    for (std::size_t k = 0; k < x.size(); ++k) {
        // A NaN has no place in an ordering and would upset both the sort and the minimum and
        // maximum taken in Spread. A missing weight does not drop the protein.
        if (std::isnan(x[k]) || std::isnan(y[k])) continue;
        d.pI.push_back(x[k]);
        d.D.push_back(y[k]);
        d.weight.push_back(weight[k]);
        d.names.push_back(names[k]);
        d.kDa.push_back(kDa[k]);
    }
    if (!d.pI.empty())
        QuickSortKeyed4(d.pI, d.D, d.kDa, d.names, d.weight, 0, static_cast<long>(d.pI.size()) - 1);
    // Classes are derived after the sort, so they line up with the reordered weights.
    for (const double index : d.weight) d.dotClass.push_back(GelDotClass(index));
    return d;
}

// The places are the upper left corners of the labels. The room is the picture's side less the
// larger of label and click square, so the dot with the highest value still fits. A picture
// smaller than that leaves a room of 0 and puts all dots at 0.
GelDotPlaces PlaceGelDots(const GelData& data, int W, int H, int w, int h) {
    // A label smaller than the click square would leave the last dots cut.
    return {Spread(data.pI, std::max(W - std::max(w, kGelHitSide), 0)),
            Spread(data.D, std::max(H - std::max(h, kGelHitSide), 0))};
}

std::vector<std::size_t> GelDotsHit(const GelDotPlaces& places, std::int32_t X, std::int32_t Y) {
    // The dots whose corner lies less than the square's side to the left of X
    // form one run of the pI order: find its start by bisection.
    const auto first = std::upper_bound(places.x.begin(), places.x.end(), X - kGelHitSide);
    std::vector<std::size_t> hit;
    // The start already ensures that X lies less than a side beyond the corner, and `*it < X` ends
    // the run. A click exactly on a dot's left or top edge does not hit it.
    for (auto it = first; it != places.x.end() && *it < X; ++it) {
        const auto k = static_cast<std::size_t>(it - places.x.begin());
        // Overlapping dots are all returned, in pI order, as positions in the lists of the GelData
        // they were placed from.
        if (Y > places.y[k] && Y - places.y[k] < kGelHitSide) hit.push_back(k);
    }
    return hit;
}

std::string GelLabelCaption(const std::string& name, double pI, double kDa) {
    return name + ", " + TrimBlanks(FormatNumFixed(pI, 30, 1)) + ", " + TrimBlanks(FormatNumFixed(kDa, 30, 1)) +
           "kDa";
}

}  // namespace korvi::analysis::genomics

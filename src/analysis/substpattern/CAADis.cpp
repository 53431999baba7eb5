/*
 * Turns two letters, or two letter indices, into a distance read from a 24 by 24 matrix. A
 * composite table or a property first fills the 20 amino-acid rows, then the ambiguity and "*"
 * rows are derived from them, so that second step has to follow every rebuild of the first. Two
 * stores result: the current matrix, replaced by each build, and four optional copies that stay
 * empty until all composite matrices are built. Getters with G, M or MyD outputs read the copies;
 * the others read the current matrix. Values sit in the lower triangle, so reads go through one
 * lookup that orders the indices.
 */
#include "analysis/substpattern/CAADis.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "distance/mAAProperty.h"
#include "foundation/RaiseError.h"

namespace korvi::analysis::substpattern {

namespace {

// The position of a letter is its matrix index, so this order must agree with the composite tables
// and with rows 20 to 23, which are derived later.
constexpr char kLetters[] = "ARNDCQEGHILKMFPSTWYVBZX*";
constexpr int kStar = 23;

// The composite tables hold the 190 pairs in the order (R,A), (N,A), (N,R),
// (D,A), ..., (V,Y): for i = 1..19, j = 0..i-1.
// Grantham's distance (code 0); it differs from the published table by one
// unit in many pairs, and is kept as the program always had it.
constexpr double kGrantham[190] = {
    111, 110, 85, 126, 96, 23, 195, 180, 139, 154, 91, 43,
    46, 61, 154, 107, 54, 41, 45, 169, 29, 60, 125, 79,
    94, 158, 87, 98, 85, 29, 68, 81, 174, 24, 41, 98,
    94, 98, 149, 168, 197, 109, 134, 135, 94, 96, 102, 152,
    172, 197, 112, 138, 138, 99, 5, 106, 26, 94, 101, 202,
    53, 57, 126, 32, 102, 106, 84, 92, 141, 160, 196, 101,
    126, 127, 86, 10, 14, 94, 113, 97, 158, 177, 204, 116,
    140, 153, 100, 21, 22, 102, 29, 27, 103, 90, 108, 169,
    75, 94, 42, 76, 95, 98, 103, 87, 114, 99, 109, 46,
    65, 112, 68, 80, 56, 89, 142, 144, 121, 135, 155, 73,
    58, 71, 65, 85, 149, 41, 66, 59, 47, 89, 92, 78,
    81, 103, 38, 58, 148, 101, 174, 191, 214, 130, 152, 184,
    115, 61, 61, 109, 67, 40, 147, 177, 128, 112, 77, 142,
    160, 194, 99, 123, 147, 83, 33, 36, 85, 35, 22, 110,
    143, 92, 37, 64, 96, 133, 152, 191, 96, 121, 109, 84,
    30, 32, 97, 22, 50, 68, 123, 69, 88, 55,
};
// Miyata's distance (code 1), with four decimals.
constexpr double kMiyata[190] = {
    2.9152, 1.7729, 2.0357, 2.3613, 2.3352, 0.6498, 1.3888, 3.0567, 2.8202, 3.4674, 1.9186, 1.1305,
    0.9825, 1.464, 2.4697, 2.4581, 1.4508, 0.8469, 0.9008, 3.2467, 0.8342, 0.9121, 3.5753, 1.9506,
    2.3675, 2.2114, 2.476, 2.7758, 2.1635, 0.813, 1.2854, 1.7108, 2.5581, 0.3222, 0.9558, 2.7724,
    2.6786, 2.479, 3.3609, 3.9665, 1.6292, 2.5635, 3.3812, 3.5898, 2.443, 2.7507, 2.6162, 3.4836,
    4.093, 1.6468, 2.6964, 3.516, 3.6597, 2.5796, 0.1387, 2.9488, 0.3972, 1.8314, 2.0415, 3.2606,
    1.0527, 1.1414, 3.5266, 0.7859, 2.8296, 2.9678, 2.415, 2.2864, 3.0752, 3.6844, 1.4523, 2.2935,
    3.1171, 3.3271, 2.1884, 0.2893, 0.4087, 2.6205, 3.2201, 2.4611, 3.6888, 4.2562, 2.2363, 2.8035,
    3.5765, 4.1314, 2.6207, 0.6087, 0.6243, 2.8451, 0.8161, 0.0635, 2.8932, 1.7983, 2.394, 1.3271,
    1.9109, 2.4687, 0.9721, 2.1492, 2.6179, 2.6892, 2.935, 2.3552, 3.1614, 0.5094, 2.7337, 1.3096,
    1.8689, 1.8358, 1.6497, 2.059, 0.8457, 1.9363, 2.9434, 3.0324, 2.7023, 2.6638, 3.4383, 0.5549,
    0.8998, 2.0264, 1.3945, 2.0442, 1.4436, 1.1205, 1.8255, 1.6914, 1.3122, 2.138, 2.242, 2.0939,
    1.8504, 2.5897, 0.8715, 0.8852, 4.2181, 2.7087, 4.3744, 4.8632, 3.3338, 3.4102, 4.0663, 5.1189,
    3.1534, 1.7127, 1.7258, 3.1024, 1.8893, 1.1054, 4.163, 4.369, 3.4888, 3.1678, 2.0181, 3.4073,
    3.9411, 2.3701, 2.4773, 3.2114, 4.0668, 2.2615, 0.8596, 0.9415, 2.4087, 0.9279, 0.4766, 3.1134,
    3.3184, 2.4408, 1.0527, 1.8425, 2.4221, 2.7573, 3.3956, 0.8607, 2.1268, 2.9589, 2.7508, 2.1092,
    0.8469, 0.909, 2.6947, 0.6157, 1.4285, 1.7807, 2.1446, 1.4151, 2.5036, 1.5137,
};
// The program's neighbour-based index (code 2, the "MyD" of the reports).
constexpr double kNeighbourBased[190] = {
    67.1, 67.1, 76.6, 72.3, 104.4, 34, 111.4, 138.3, 94, 97.5, 147.9, 87.9,
    207, 230.5, 238.3, 54.9, 49.7, 57.5, 68.8, 141.8, 89.7, 62.7, 87.1, 39.3,
    33.2, 90.5, 204.4, 77.5, 116.6, 61.9, 88.8, 112.3, 83.6, 90.5, 75.8, 96.6,
    74.9, 125.3, 54, 32.3, 89.7, 226.1, 74.9, 34, 124.4, 48.8, 87.1, 114.9,
    92.3, 134, 114.9, 62.7, 77.5, 94.9, 81.8, 58.4, 70.5, 46.2, 70.5, 148.8,
    145.3, 26.2, 77.5, 121.8, 67.1, 94.9, 34.9, 106.2, 99.2, 99.2, 133.1, 148.8,
    64.5, 76.6, 139.2, 81, 32.3, 65.3, 107.9, 144.4, 81.8, 61, 55.8, 256.5,
    126.2, 48, 94, 45.3, 87.1, 145.3, 113.1, 56.6, 61, 99.2, 129.7, 162.7,
    178.3, 107.1, 98.4, 134.9, 137.5, 90.5, 102.7, 88.8, 160.9, 41, 78.4, 54,
    70.5, 47.1, 195.7, 93.1, 48, 88.8, 75.8, 74, 93.1, 57.5, 58.4, 67.9,
    41, 101.8, 71.4, 92.3, 88.8, 211.4, 101.8, 81, 117.5, 107.9, 72.3, 103.6,
    54, 97.5, 55.8, 23.6, 120.1, 88.8, 160.9, 217.4, 138.3, 105.3, 126.2, 179.2,
    70.5, 213.1, 120.1, 177.5, 139.2, 170.5, 120.1, 97.5, 112.3, 160.9, 107.9, 87.9,
    126.2, 88.8, 186.1, 107.1, 112, 45.3, 114, 153.1, 138.3, 184.4, 78.4, 184.4,
    106.2, 155.7, 99.2, 53.2, 112.3, 54, 36.7, 105.3, 204.4, 61.9, 34, 118.4,
    33.2, 50.6, 65.3, 45.3, 56.6, 94, 54, 57.5, 183.5, 136.6,
};
// The structure-based index (code 3).
constexpr double kStructureBased[190] = {
    2.36, 1.64, 2.01, 2.18, 2.11, 0.8, 1.81, 2.68, 2, 2.95, 1.84, 1.41,
    1.41, 2.11, 2.36, 2.05, 1.46, 1.48, 1.62, 3.3, 1.04, 1.24, 2.55, 1.93,
    1.72, 2.47, 2.73, 2.41, 2.34, 1.27, 1.24, 2.01, 1.82, 1.25, 2, 2.74,
    2.39, 2.86, 2.19, 2.65, 1.92, 2.75, 3.25, 3.06, 2.49, 1.9, 2.53, 2.29,
    2.98, 1.95, 2.16, 2.82, 3.02, 2.31, 0.47, 2.3, 1.33, 1.46, 1.9, 2.87,
    1.31, 1.12, 3.1, 1.73, 2.24, 2, 1.85, 2.68, 2.38, 3.22, 2.1, 2.05,
    2.65, 3.2, 2.55, 1.12, 0.47, 1.77, 2.95, 3.03, 2.79, 3.2, 2.23, 3.22,
    3.73, 3.3, 2.62, 0.71, 1.23, 2.9, 1.89, 0.85, 2.39, 2.01, 2.51, 1.74,
    2.23, 2.64, 1.77, 2.58, 2.9, 2.69, 2.68, 2.48, 3.6, 0.6, 2.23, 1.09,
    1.96, 1.21, 1.54, 2.18, 1.4, 1.77, 2.41, 2.1, 2.18, 2.04, 2.78, 0.99,
    1.23, 2.45, 1.58, 2.62, 1.67, 1.52, 2.59, 2.57, 1.8, 2.45, 1.79, 2.09,
    1.46, 2.93, 1.46, 0.82, 4.01, 3, 4.58, 5.38, 3.99, 2.94, 3.79, 5.05,
    3.49, 3.9, 3.05, 3.89, 3.05, 3.69, 4.33, 4.07, 3.6, 2.41, 1.84, 2.38,
    3.35, 1.7, 1.99, 2.79, 3.43, 1.36, 1.53, 1.17, 2.26, 1.43, 1.47, 2.88,
    2.06, 2.06, 2.04, 1.39, 2.47, 1.99, 2.26, 1.78, 2.32, 2.58, 2.06, 2.4,
    0.82, 0.75, 1.99, 0.94, 1.47, 2.21, 1.88, 1.87, 3.92, 1.95,
};
// The position in this array is both the index code taken by BuildCompDistMat and the slot in
// AllCompDistMat.
constexpr const double* kCompositeTables[4] = {kGrantham, kMiyata, kNeighbourBased, kStructureBased};

// The letters whose distances rows 20, 21 and 22 average; "*" (row 23) is
// apart from everything at the largest distance.
constexpr const char* kAmbigGroups[3] = {"DN", "EQ", "ARNDCQEGHILKMFPSTWYV"};

}  // namespace

CAADis::CAADis() {
    // The count of 24 leaves out the terminating null of kLetters.
    std::copy(kLetters, kLetters + 24, AALetters.begin());
    // Filling comes before the 24 letters are entered, so codes such as 'J', 'O' or 'U' resolve to
    // row 23 with no test at lookup time.
    LetterIndex.fill(kStar);
    for (int i = 0; i < 24; ++i) LetterIndex[static_cast<unsigned char>(AALetters[i])] = static_cast<std::uint8_t>(i);
}

// One selector is used and the other ignored, depending on bCompDist. The derived rows come last
// because they average entries that the build step has just written.
bool CAADis::Initialize(bool bCompDist, std::uint8_t G0M1My2Struct3, std::int32_t WhatProp) {
    if (bCompDist)
        BuildCompDistMat(G0M1My2Struct3);
    else
        BuildPropDistMat(WhatProp);
    FillAmbigRows();
    return true;
}

bool CAADis::InitializeAllCompDistMat() {
    for (int code = 0; code < 4; ++code) {
        BuildCompDistMat(code);
        FillAmbigRows();
        // The copy is taken once the derived rows are in place, so each kept matrix is complete,
        // and later builds of DistMat do not alter it.
        AllCompDistMat[code] = DistMat;
    }
    return true;
}

void CAADis::BuildCompDistMat(int code) {
    // The range test precedes any write, so a refused code leaves DistMat unchanged.
    if (code < 0 || code > 3)
        RaiseError(errnum::SubscriptOutOfRange, "CAADis",
                   "There is no amino-acid dissimilarity index number " + std::to_string(code) +
                       " (0 Grantham, 1 Miyata, 2 neighbour-based, 3 structure-based).");
    const double* values = kCompositeTables[code];
    // k walks the table row by row, which puts pair (i, j) at i * (i - 1) / 2 + j. For Asp and
    // Arg, i = 3 and j = 1 give 4, and kGrantham[4] is 96. The diagonal is not written and keeps
    // its initial 0.
    int k = 0;
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j) DistMat[i][j] = values[k++];
}

void CAADis::BuildPropDistMat(std::int32_t WhatProp) {
    // The values are fetched before the first write, so a property number that raises an error
    // here leaves DistMat as it was. Of the 22 values the first 20 are used.
    const std::array<double, 22> p = distance::GetAAPropTable(WhatProp);
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j) DistMat[i][j] = std::fabs(p[i] - p[j]);
}

// Needs rows 0 to 19 to be up to date. Each average is taken over single amino acids, not over
// rows derived earlier, so no rounding or weighting carries over from one group to the next.
void CAADis::FillAmbigRows() {
    const auto d = [this](int a, int b) { return Lookup(DistMat, a, b); };
    // The maximum is taken over pairs of amino acids. No average of such distances can exceed it,
    // so "*" is at least as far from B, Z and X as anything else is.
    double maxD = 0.0;
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j) maxD = std::max(maxD, DistMat[i][j]);
    std::array<std::string, 3> groups;
    for (int g = 0; g < 3; ++g) groups[g] = kAmbigGroups[g];
    for (int g = 0; g < 3; ++g) {
        const int r = 20 + g;
        const std::string& c = groups[g];
        const double L = static_cast<double>(c.size());
        for (int j = 0; j < 20; ++j) {
            // With Grantham's table the entry for B and A is the mean of 126 (Asp) and 110 (Asn),
            // which is 118.
            double sum = 0.0;
            for (char letter : c) sum += d(LetterIndex[static_cast<unsigned char>(letter)], j);
            DistMat[r][j] = sum / L;
        }
        // Entries between two ambiguity letters average all cross pairs of their members. For Z
        // and B under Grantham, 46 (Q, N), 61 (Q, D), 41 (E, N) and 45 (E, D) give 193 / 4 =
        // 48.25.
        for (int h = 0; h < g; ++h) {
            const std::string& e = groups[h];
            double sum = 0.0;
            for (char x : c)
                for (char y : e) sum += d(LetterIndex[static_cast<unsigned char>(x)], LetterIndex[static_cast<unsigned char>(y)]);
            DistMat[r][20 + h] = sum / (L * static_cast<double>(e.size()));
        }
        // The diagonal is the mean over all ordered pairs of members: a residue with itself adds 0
        // and each other pair counts twice. For B under Grantham that is 2 * 23 / 4 = 11.5, so an
        // ambiguity letter is not at 0 from itself.
        double within = 0.0;
        for (std::size_t k = 0; k < c.size(); ++k)
            for (std::size_t l = k + 1; l < c.size(); ++l)
                within += d(LetterIndex[static_cast<unsigned char>(c[k])], LetterIndex[static_cast<unsigned char>(c[l])]);
        DistMat[r][r] = 2.0 * within / (L * L);
    }
    // The loop stops before column 23, so "*" against "*" keeps 0.
    for (int j = 0; j < kStar; ++j) DistMat[kStar][j] = maxD;
}

// Entries above the diagonal are never filled, so reading m[i][j] directly with i < j would give
// 0.
double CAADis::Lookup(const Mat24& m, int i, int j) { return i >= j ? m[i][j] : m[j][i]; }

std::int16_t CAADis::Index(std::int16_t letter) const {
    // The limit 90 is 'Z' and the last entry of LetterIndex. Lower-case letters begin at 97 and
    // are refused, not folded.
    if (letter < 0 || letter > 90)
        RaiseError(errnum::SubscriptOutOfRange, "CAADis",
                   "The character code " + std::to_string(letter) + " is not an upper-case amino-acid letter.");
    return LetterIndex[static_cast<std::size_t>(letter)];
}

// The reference points into this object, and a later InitializeAllCompDistMat overwrites the
// matrix behind it.
const CAADis::Mat24& CAADis::Stored(int slot) const {
    if (!AllCompDistMat[slot])
        RaiseError(errnum::InvalidCall, "CAADis", "The dissimilarity indices have not been built.");
    return *AllCompDistMat[slot];
}

double CAADis::GetDist(std::int16_t AA1, std::int16_t AA2) const { return Lookup(DistMat, Index(AA1), Index(AA2)); }

double CAADis::GetDistI(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2) const {
    // The indices go back in argument order, not sorted, so a caller that counts unordered pairs
    // has to order them itself.
    Index1 = Index(AA1);
    Index2 = Index(AA2);
    return Lookup(DistMat, Index1, Index2);
}

void CAADis::GetDistAllInd(std::int16_t AAInd1, std::int16_t AAInd2, double& G, double& M, double& MyD) const {
    // These are indices, not letter codes, and they are tested here because the matrix reads below
    // are unchecked. The structure-based matrix in slot 3 is not among the outputs.
    if (AAInd1 < 0 || AAInd1 > 23 || AAInd2 < 0 || AAInd2 > 23) RaiseError(errnum::SubscriptOutOfRange, "CAADis");
    G = Lookup(Stored(0), AAInd1, AAInd2);
    M = Lookup(Stored(1), AAInd1, AAInd2);
    MyD = Lookup(Stored(2), AAInd1, AAInd2);
}

void CAADis::GetDistAll(std::int16_t AA1, std::int16_t AA2, double& G, double& M, double& MyD) const {
    GetDistAllInd(Index(AA1), Index(AA2), G, M, MyD);
}

void CAADis::GetDistIAll(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2, double& G,
                         double& M, double& MyD) const {
    // The indices are set before the kept matrices are read, so they are filled in even when that
    // read raises an error.
    Index1 = Index(AA1);
    Index2 = Index(AA2);
    GetDistAllInd(Index1, Index2, G, M, MyD);
}

// The values come from slots 0 and 1 whatever index Initialize last chose.
void CAADis::GetDistGM(std::int16_t AA1, std::int16_t AA2, double& G, double& M) const {
    const int i = Index(AA1), j = Index(AA2);
    G = Lookup(Stored(0), i, j);
    M = Lookup(Stored(1), i, j);
}

void CAADis::GetDistIGM(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2, double& G,
                        double& M) const {
    Index1 = Index(AA1);
    Index2 = Index(AA2);
    // The letters are passed on, not the indices just found, because GetDistGM converts them
    // itself. An index such as 4 would be taken as a character code there and end up at "*".
    GetDistGM(AA1, AA2, G, M);
}

void CAADis::GetDistGMyD(std::int16_t AA1, std::int16_t AA2, double& G, double& MyD) const {
    const int i = Index(AA1), j = Index(AA2);
    G = Lookup(Stored(0), i, j);
    MyD = Lookup(Stored(2), i, j);
}

void CAADis::GetDistIGMyD(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2, double& G,
                          double& MyD) const {
    Index1 = Index(AA1);
    Index2 = Index(AA2);
    // As in GetDistIGM, the second conversion needs the letters and not the indices.
    GetDistGMyD(AA1, AA2, G, MyD);
}

}  // namespace korvi::analysis::substpattern

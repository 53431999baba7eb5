#pragma once
// Dissimilarity of two amino acids under one of four composite indices
// (Grantham's distance, Miyata's distance, the program's neighbour-based
// index and a structure-based index) or as the difference of one of the 17
// amino-acid properties. Rows for B, Z, X and the stop "*" are derived from
// the 20 amino acids, so any letter of a translated sequence has a distance.
//
// Index order: A R N D C Q E G H I L K M F P S T W Y V B Z X * (0..23).
// Letters are upper-case character codes 0..90; any code in that range that
// is not one of the 24 letters counts as "*"; a code outside it raises
// error 9. Lookups read entry (larger index, smaller index), so distances
// are symmetric and an amino acid is at 0 from itself.
//
//     CAADis dis;
//     dis.Initialize(true, 0, 0);     // Grantham's distance
//     double d = dis.GetDist('W', 'C');  // 214

#include <array>
#include <cstdint>
#include <optional>

namespace korvi::analysis::substpattern {

class CAADis {
public:
    CAADis();

    // The current matrix from composite index G0M1My2Struct3 (bCompDist) or
    // from property WhatProp (0..16), with its B, Z, X and "*" rows. A number
    // without a table raises error 9 and leaves the matrix as it was.
    bool Initialize(bool bCompDist, std::uint8_t G0M1My2Struct3, std::int32_t WhatProp);
    // Builds the four composite matrices and keeps a copy of each; the current
    // matrix is then the structure-based index.
    bool InitializeAllCompDistMat();

    // From the current matrix.
    double GetDist(std::int16_t AA1, std::int16_t AA2) const;
    double GetDistI(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2) const;

    // From the kept matrices (Grantham G, Miyata M, neighbour-based MyD);
    // before InitializeAllCompDistMat they raise error 5.
    void GetDistAll(std::int16_t AA1, std::int16_t AA2, double& G, double& M, double& MyD) const;
    void GetDistAllInd(std::int16_t AAInd1, std::int16_t AAInd2, double& G, double& M, double& MyD) const;
    void GetDistIAll(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2, double& G,
                     double& M, double& MyD) const;
    void GetDistGM(std::int16_t AA1, std::int16_t AA2, double& G, double& M) const;
    void GetDistIGM(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2, double& G,
                    double& M) const;
    void GetDistGMyD(std::int16_t AA1, std::int16_t AA2, double& G, double& MyD) const;
    void GetDistIGMyD(std::int16_t AA1, std::int16_t AA2, std::int16_t& Index1, std::int16_t& Index2, double& G,
                      double& MyD) const;

private:
    using Mat24 = std::array<std::array<double, 24>, 24>;

    std::int16_t Index(std::int16_t letter) const;
    const Mat24& Stored(int slot) const;
    static double Lookup(const Mat24& m, int i, int j);
    void BuildCompDistMat(int code);
    void BuildPropDistMat(std::int32_t WhatProp);
    void FillAmbigRows();

    std::array<char, 24> AALetters{};
    std::array<std::uint8_t, 91> LetterIndex{};
    Mat24 DistMat{};
    std::array<std::optional<Mat24>, 4> AllCompDistMat;
};

}  // namespace korvi::analysis::substpattern

#include "distance/mAAProperty.h"

#include <cstring>
#include <utility>

#include "foundation/RaiseError.h"

namespace korvi::distance {
namespace {

constexpr char kAALetters[] = "ARNDCQEGHILKMFPSTWYV";

// One row per property, one column per amino acid in kAALetters order.
constexpr double kValues[kNumAAProps][20] = {
    // 0 ChemCompSideChain
    {0, 0.65, 1.33, 1.38, 2.75, 0.89, 0.92, 0.74, 0.58, 0, 0, 0.33, 0, 0, 0.39, 1.42, 0.71, 0.13, 0.2, 0},
    // 1 PolarityG74
    {8.1, 10.5, 11.6, 13, 5.5, 10.5, 12.3, 9, 10.4, 5.2, 4.9, 11.3, 5.7, 5.2, 8, 9.2, 8.6, 5.4, 6.2, 5.9},
    // 2 VolumeG74
    {31, 124, 56, 54, 55, 85, 83, 3, 96, 111, 111, 119, 105, 132, 32.5, 32, 61, 170, 136, 84},
    // 3 SneathI66
    {0.239, 0.211, 0.249, 0.171, 0.22, 0.26, 0.187, 0.16, 0.205, 0.273, 0.281, 0.228, 0.253, 0.234, 0.165, 0.236,
     0.213, 0.183, 0.193, 0.255},
    // 4 SneathII66
    {0.33, -0.176, -0.233, -0.371, 0.074, -0.254, -0.409, 0.37, -0.078, 0.149, 0.129, -0.075, -0.092, -0.011, 0.37,
     0.022, 0.136, -0.011, -0.138, 0.245},
    // 5 AromaticitySneath66
    {-0.11, 0.079, -0.136, -0.285, -0.184, -0.067, -0.246, -0.073, 0.32, 0.001, -0.008, 0.049, -0.041, 0.438, -0.016,
     -0.153, -0.208, 0.493, 0.381, -0.155},
    // 6 SneathIV66
    {-0.062, -0.167, 0.166, -0.079, 0.38, -0.025, -0.184, -0.017, 0.056, -0.309, -0.264, -0.371, 0.077, 0.074,
     -0.036, 0.47, 0.348, 0.05, 0.22, -0.212},
    // 7 PolarRequirementWoese66
    {7, 9.1, 10, 13, 4.8, 8.6, 12.5, 7.9, 8.4, 4.9, 4.9, 10.1, 5.3, 5, 6.6, 7.5, 6.6, 5.2, 5.4, 5.6},
    // 8 HydrophobicityKyte82
    {1.8, -4.5, -3.5, -3.5, 2.5, -3.5, -3.5, -0.4, -3.2, 4.5, 3.8, -3.9, 1.9, 2.8, -1.6, -0.8, -0.7, -0.9, -1.3, 4.2},
    // 9 IsoelectricPoint69
    {6, 11.15, 5.41, 2.77, 5.07, 5.65, 3.22, 5.97, 7.59, 6.02, 5.98, 9.74, 5.74, 5.48, 6.3, 5.68, 6.16, 5.89, 5.66,
     5.96},
    // 10 MolecularWeight
    {89.1, 174.2, 132.1, 133.1, 121.2, 146.15, 147.1, 75.07, 155.16, 131.17, 131.18, 146.19, 149.21, 165.19, 115.13,
     105.1, 119.12, 204.23, 181.19, 117.15},
    // 11 NumberDG
    {2, 3, 2, 3, 3, 2, 3, 2, 3, 2, 2, 3, 2, 2, 2, 2, 2, 2, 3, 2},
    // 12 pK1
    {2.34, 2.17, 2.02, 1.88, 1.96, 2.17, 2.19, 2.34, 1.82, 2.36, 2.36, 2.18, 2.28, 1.83, 1.99, 2.21, 2.71, 2.38, 2.2,
     2.32},
    // 13 pK2
    {9.69, 9.09, 8.8, 9.6, 10.78, 9.13, 9.67, 9.6, 9.17, 9.62, 9.6, 8.95, 9.21, 9.13, 10.6, 9.15, 10.43, 9.39, 9.11,
     9.62},
    // 14 HelixIndex
    {0.104558915, 0.072741655, 0.025733668, 0.053219557, -0.104957407, 0.072743924, 0.098391478, -0.06861815,
     -0.031470137, -0.100580122, 0.037955889, 0.0637, 0.0427, -0.0554, -0.037992945, -0.033043402, -0.08659162,
     -0.050585929, -0.074051639, -0.12279401},
    // 15 SheetIndex
    {-0.100134306, -0.064273788, -0.043868383, -0.06994224, 0.102485284, -0.067486954, -0.094243755, 0.033506587,
     0.031173483, 0.1141791, -0.027205556, -0.0616, -0.038, 0.0668, 0.004146568, 0.022672012, 0.08173992,
     0.05794615, 0.080577489, 0.134257559},
    // 16 TurnIndex
    {-0.004424609, -0.008467867, 0.018134714, 0.016722683, 0.002472123, -0.00525697, -0.004147724, 0.035111563,
     0.000296654, -0.013598978, -0.010750333, -0.0021, -0.0047, -0.0114, 0.033846377, 0.01037139, 0.0048517,
     -0.007360221, -0.00652585, -0.011463549},
};

constexpr std::array<const char*, kNumAAProps> kNames{
    "ChemCompSideChain", "PolarityG74", "VolumeG74",          "SneathI66",         "SneathII66",
    "AromaticitySneath66", "SneathIV66", "PolarRequirementWoese66", "HydrophobicityKyte82", "IsoelectricPoint69",
    "MolecularWeight",   "NumberDG",    "pK1",                "pK2",               "HelixIndex",
    "SheetIndex",        "TurnIndex"};

// The amino-acid index of each byte, or -1.
std::array<int, 256> LetterIndex() {
    std::array<int, 256> index;
    index.fill(-1);
    for (int a = 0; a < 20; ++a) index[static_cast<unsigned char>(kAALetters[a])] = a;
    return index;
}

}  // namespace

const std::array<const char*, kNumAAProps>& AAPropNames() { return kNames; }

std::uint8_t GetAAPropIndex(const std::string& sName) {
    for (int i = 0; i < kNumAAProps; ++i)
        if (sName == kNames[i]) return static_cast<std::uint8_t>(i);
    static const std::pair<const char*, std::uint8_t> shortNames[] = {
        {"ChemComp", 0}, {"Polarity", 1}, {"Volume", 2}, {"Aromaticity", 5},
        {"PolarReq", 7}, {"Hydro", 8},    {"IsoPoint", 9}};
    for (const auto& [name, index] : shortNames)
        if (sName == name) return index;
    return 0;
}

std::array<double, 22> GetAAPropTable(std::int32_t iProp) {
    if (iProp < 0 || iProp >= kNumAAProps)
        RaiseError(errnum::SubscriptOutOfRange, "GetAAPropTable",
                   "There is no amino-acid property number " + std::to_string(iProp) + ".");
    std::array<double, 22> table{};
    for (int a = 0; a < 20; ++a) table[a] = kValues[iProp][a];
    table[20] = (table[3] + table[2]) / 2.0;
    table[21] = (table[6] + table[5]) / 2.0;
    return table;
}

void GetAAPropProfileBytes(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t iProp,
                           numeric::Matrix& dblProp) {
    const auto table = GetAAPropTable(iProp);
    static const auto index = LetterIndex();
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& seq = vSeq.at(i);
        for (std::size_t j = 0; j < seq.size(); ++j) {
            const int a = index[static_cast<unsigned char>(seq[j])];
            if (a >= 0) dblProp.at(j, i) = table[a];
        }
    }
}

void GetAAPropProfile(const std::vector<std::string>& sSeq, std::int32_t lSeqLen, std::int32_t lNumSeq,
                      std::int32_t iProp, numeric::Matrix& dblProp, std::vector<std::int32_t>& lSite) {
    GetAAPropProfileBytes(sSeq, lNumSeq, iProp, dblProp);
    lSite.resize(lSeqLen < 0 ? 0 : static_cast<std::size_t>(lSeqLen));
    for (std::int32_t k = 0; k < lSeqLen; ++k) lSite[k] = k + 1;
}

}  // namespace korvi::distance

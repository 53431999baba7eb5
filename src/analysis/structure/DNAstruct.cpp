#include "analysis/structure/DNAstruct.h"

#include <algorithm>

#include "foundation/RaiseError.h"

namespace korvi::analysis::structure {

namespace {

// Rows: the 5' base of the step; columns: the 3' base (A, C, G, U).
constexpr DinucTable kStackingEnergy{{
    {{-5.37, -10.51, -6.78, -6.57}},
    {{-6.57, -8.26, -9.61, -6.78}},
    {{-9.81, -14.59, -8.26, -10.51}},
    {{-3.82, -9.81, -6.57, -5.37}},
}};
constexpr DinucTable kTwistAngle{{
    {{35.6, 34.4, 27.9, 32.1}},
    {{34.5, 33.7, 29.8, 27.9}},
    {{36.9, 40.0, 33.7, 34.4}},
    {{36.0, 36.9, 34.5, 35.6}},
}};
constexpr DinucTable kBpPerTurn{{
    {{10.1, 10.5, 13.0, 11.4}},
    {{10.4, 10.7, 12.1, 13.0}},
    {{9.8, 9.0, 10.7, 10.5}},
    {{10.0, 9.8, 10.4, 10.1}},
}};

// In the order AAAA, AAAC, ..., UUUU: one row per 5' pair, one column per 3'
// pair.
constexpr std::array<double, 256> kFlexibility{
    23.8, 27.2, 24.5, 21.7, 9.2, 17.3, 14.9, 15.5, 25.3, 14.3, 10.6, 9.6, 14.8, 26.8, 12.7, 26.9,
    9.3, 16.2, 11.2, 13.5, 10.6, 18.3, 15.5, 15.7, 8.0, 11.7, 7.3, 11.5, 18.1, 4.4, 11.9, 9.6,
    17.7, 20.1, 17.9, 14.5, 9.9, 16.0, 9.7, 12.2, 11.7, 15.9, 10.8, 15.7, 8.6, 16.9, 4.8, 15.5,
    6.0, 9.4, 11.4, 8.6, 9.0, 11.4, 19.2, 14.5, 10.7, 8.0, 11.7, 13.5, 14.7, 21.3, 22.3, 21.7,
    24.3, 17.5, 20.2, 22.3, 6.6, 8.7, 4.1, 4.8, 13.5, 17.1, 10.8, 11.9, 3.2, 13.9, 7.7, 12.7,
    13.1, 7.9, 9.1, 11.7, 11.1, 16.4, 11.9, 10.8, 12.1, 11.4, 16.6, 7.3, 7.9, 13.6, 10.8, 10.6,
    18.1, 9.2, 12.6, 19.2, 9.6, 8.6, 10.0, 9.7, 7.9, 14.5, 11.9, 15.5, 6.2, 17.3, 4.1, 14.9,
    5.0, 12.1, 17.8, 11.4, 8.9, 13.3, 12.6, 17.9, 14.5, 7.2, 9.1, 11.2, 19.8, 24.9, 20.2, 24.5,
    19.3, 21.5, 24.9, 21.3, 8.4, 9.1, 17.3, 16.9, 22.7, 11.9, 13.6, 4.4, 10.4, 17.0, 13.9, 26.8,
    8.7, 6.6, 7.2, 8.0, 10.3, 19.6, 14.5, 15.9, 7.2, 3.9, 11.4, 11.7, 11.6, 11.9, 17.1, 14.3,
    10.6, 18.0, 13.3, 11.4, 12.1, 19.1, 8.6, 16.0, 13.8, 19.6, 16.4, 18.3, 8.8, 9.1, 8.7, 17.3,
    10.6, 9.4, 12.1, 9.4, 13.7, 18.0, 9.2, 20.1, 9.9, 6.6, 7.9, 16.2, 20.7, 21.5, 17.5, 27.2,
    18.8, 20.7, 19.8, 14.7, 1.9, 8.8, 6.2, 8.6, 13.1, 11.6, 7.9, 18.1, 3.6, 10.4, 3.2, 14.8,
    11.6, 9.9, 14.5, 10.7, 8.6, 13.8, 7.9, 11.7, 10.2, 7.2, 12.1, 8.0, 13.1, 22.7, 13.5, 25.3,
    12.5, 13.7, 8.9, 9.0, 3.8, 12.1, 9.6, 9.9, 8.6, 10.3, 11.1, 10.6, 1.9, 8.4, 6.6, 9.2,
    19.4, 10.6, 5.0, 6.0, 12.5, 10.6, 18.1, 17.7, 11.6, 8.7, 13.1, 9.3, 18.8, 19.3, 24.3, 23.8,
};
constexpr std::array<double, 256> kMinimumEnergy{
    -176.4, -175.1, -175.6, -178.3, -167.9, -165.4, -171.4, -173.3, -170.3, -173.2, -166.8, -173.9, -171.0, -173.5, -171.6, -178.1,
    -168.7, -168.8, -168.8, -171.1, -162.0, -161.2, -164.8, -164.4, -166.1, -170.4, -164.1, -169.0, -168.3, -169.5, -169.9, -173.9,
    -170.6, -170.2, -170.7, -172.3, -167.0, -166.3, -170.4, -171.0, -161.5, -166.1, -164.4, -164.4, -166.8, -169.4, -167.8, -173.3,
    -171.2, -170.8, -170.3, -174.0, -167.2, -164.4, -170.4, -172.3, -166.8, -171.6, -163.1, -171.1, -171.4, -173.5, -172.5, -178.3,
    -171.3, -169.4, -171.2, -172.5, -167.0, -162.1, -169.7, -167.8, -166.9, -168.6, -169.2, -169.9, -164.6, -166.9, -167.8, -171.6,
    -163.0, -163.1, -169.2, -163.1, -163.8, -159.7, -166.1, -164.4, -161.0, -162.7, -166.0, -164.1, -163.0, -162.3, -169.2, -166.8,
    -169.0, -168.5, -169.9, -170.4, -165.8, -161.9, -169.5, -170.4, -161.5, -163.6, -166.1, -164.8, -166.0, -167.6, -169.7, -171.4,
    -169.7, -166.8, -170.7, -170.3, -165.9, -161.8, -169.9, -170.7, -166.2, -167.9, -169.2, -168.8, -169.4, -170.3, -171.2, -175.6,
    -171.4, -170.0, -170.3, -173.5, -163.8, -161.4, -167.6, -169.4, -165.7, -168.7, -162.3, -169.5, -166.5, -169.1, -166.9, -173.5,
    -168.6, -168.8, -167.9, -171.6, -160.5, -165.1, -163.6, -166.1, -166.2, -170.8, -162.7, -170.4, -167.0, -168.7, -168.6, -173.2,
    -168.1, -161.8, -161.8, -164.4, -160.8, -165.3, -161.9, -166.3, -154.5, -165.1, -159.7, -161.2, -158.9, -161.4, -162.1, -165.4,
    -168.1, -170.8, -166.8, -170.8, -164.7, -161.8, -168.5, -170.2, -164.2, -168.8, -163.1, -168.8, -168.2, -170.0, -169.4, -175.1,
    -169.9, -168.2, -169.4, -171.4, -161.9, -158.9, -166.0, -166.8, -165.0, -167.0, -163.0, -168.3, -164.0, -166.5, -164.6, -171.0,
    -165.4, -164.2, -166.2, -166.8, -158.3, -154.5, -161.5, -161.5, -162.9, -166.2, -161.0, -166.1, -165.0, -165.7, -166.9, -170.3,
    -165.7, -164.7, -165.9, -167.2, -162.2, -160.8, -165.8, -167.0, -158.3, -160.5, -163.8, -162.0, -161.9, -163.8, -167.0, -167.9,
    -169.7, -168.1, -169.7, -171.2, -165.7, -168.1, -169.0, -170.6, -165.4, -168.6, -163.0, -168.7, -169.9, -171.4, -171.3, -176.4,
};

int NucCode(char c) {
    switch (c) {
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        default: return 0;  // A, and every other character
    }
}

// The profile of steps `width` bases wide, each valued by `value` of the
// codes at its first base.
template <class Value>
void StepProfile(const std::vector<std::string>& seqs, std::int32_t count, int width, const char* source,
                 numeric::Matrix& dblProp, std::vector<std::int32_t>& lSite, Value value) {
    std::vector<std::vector<std::uint8_t>> bCode;
    std::vector<std::int32_t> lLen;
    std::int32_t lMaxLen = 0;
    EncodeNucSeqs(seqs, count, bCode, lLen, lMaxLen);
    if (count < 1 || lMaxLen < width)
        Refuse(errnum::SubscriptOutOfRange, source, "No sequence is as long as one step of the profile.");
    const auto rows = static_cast<std::size_t>(lMaxLen - width + 1);
    dblProp = numeric::Matrix(rows, static_cast<std::size_t>(count));
    lSite.resize(rows);
    for (std::int32_t i = 0; i < count; ++i)
        for (std::int32_t j = 0; j + width <= lLen[i]; ++j) dblProp(j, i) = value(bCode[i].data() + j);
    for (std::size_t j = 0; j < rows; ++j) lSite[j] = static_cast<std::int32_t>(j + 1);
}

}  // namespace

DinucTable DinucPropTable(std::uint8_t Stacking0TwistAngle1NperTurn2) {
    switch (Stacking0TwistAngle1NperTurn2) {
        case 0: return kStackingEnergy;
        case 1: return kTwistAngle;
        case 2: return kBpPerTurn;
        default: return DinucTable{};
    }
}

TetranucTable TetranucPropTable(std::uint8_t Flex0MinE1) {
    const std::array<double, 256>& list = Flex0MinE1 == 0 ? kFlexibility : kMinimumEnergy;
    TetranucTable table{};
    for (int k = 0; k < 256; ++k) table[k / 64][k / 16 % 4][k / 4 % 4][k % 4] = list[k];
    return table;
}

void EncodeNucSeqs(const std::vector<std::string>& seqs, std::int32_t count,
                   std::vector<std::vector<std::uint8_t>>& bCode, std::vector<std::int32_t>& lLen,
                   std::int32_t& lMaxLen) {
    lMaxLen = 0;
    lLen.assign(std::max(count, 0), 0);
    for (std::int32_t i = 0; i < count; ++i) {
        lLen[i] = static_cast<std::int32_t>(seqs[i].size());
        lMaxLen = std::max(lMaxLen, lLen[i]);
    }
    // Positions past the end of a shorter sequence count as A.
    bCode.assign(std::max(count, 0), std::vector<std::uint8_t>(lMaxLen, 0));
    for (std::int32_t i = 0; i < count; ++i)
        for (std::int32_t j = 0; j < lLen[i]; ++j) bCode[i][j] = static_cast<std::uint8_t>(NucCode(seqs[i][j]));
}

void DinucPropProfile(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t property,
                      numeric::Matrix& dblProp, std::vector<std::int32_t>& lSite) {
    const DinucTable table = DinucPropTable(static_cast<std::uint8_t>(property));
    StepProfile(seqs, count, 2, "DinucPropProfile", dblProp, lSite,
                [&](const std::uint8_t* b) { return table[b[0]][b[1]]; });
}

void TetranucPropProfile(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t property,
                         numeric::Matrix& dblProp, std::vector<std::int32_t>& lSite) {
    const TetranucTable table = TetranucPropTable(static_cast<std::uint8_t>(property));
    StepProfile(seqs, count, 4, "TetranucPropProfile", dblProp, lSite,
                [&](const std::uint8_t* b) { return table[b[0]][b[1]][b[2]][b[3]]; });
}

}  // namespace korvi::analysis::structure

#include "tree/build/MPBlocks.h"

#include <algorithm>
#include <array>

#include "foundation/RaiseError.h"

namespace korvi::tree {

namespace {

constexpr std::size_t kRoom = 1000000;

int NucleotideCode(std::uint8_t c) {
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U': case 'T': return 3;
        default: return -1;
    }
}

}  // namespace

std::string MakeNameBlock(const std::vector<std::string>& sNames, std::int32_t lNum, std::int32_t lWidth) {
    const std::size_t width = static_cast<std::size_t>(std::max(lWidth, 0));
    std::string block;
    block.reserve(static_cast<std::size_t>(std::max(lNum, 0)) * width);
    for (std::int32_t i = 0; i < lNum; ++i) {
        const std::string& name = sNames.at(static_cast<std::size_t>(i));
        block += name.substr(0, width);
        block.append(width - std::min(width, name.size()), ' ');
    }
    return block;
}

std::string MakeSeqBlock(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    const std::size_t L = static_cast<std::size_t>(std::max(lSeqLen, 0));
    std::string block(static_cast<std::size_t>(std::max(lNumSeq, 0)) * L, ' ');
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& row = sSeq.at(static_cast<std::size_t>(i));
        block.replace(static_cast<std::size_t>(i) * L, std::min(L, row.size()), row, 0, std::min(L, row.size()));
    }
    if (L < kRoom) block.append(kRoom, ' ');
    return block;
}

std::string MakeSeqBlockFromBytes(const std::vector<std::string>& SeqRows, std::int32_t lNumSeq,
                                  std::int32_t lSeqLen) {
    const std::size_t L = static_cast<std::size_t>(std::max(lSeqLen, 0));
    std::string block(static_cast<std::size_t>(std::max(lNumSeq, 0)) * L, ' ');
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const auto& row = SeqRows.at(static_cast<std::size_t>(i));
        if (row.size() < L) RaiseError(errnum::SubscriptOutOfRange, "MakeSeqBlockFromBytes");
        std::copy_n(row.begin(), L, block.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * L));
    }
    if (static_cast<std::size_t>(std::max(lNumSeq, 0)) < kRoom) block.append(kRoom, ' ');
    return block;
}

std::vector<std::uint8_t> MakeSiteMatrix(const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                                         std::int32_t lSeqLen) {
    const std::size_t n = static_cast<std::size_t>(lNumSeq);
    std::vector<std::uint8_t> sites(n * static_cast<std::size_t>(lSeqLen), ' ');
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < static_cast<std::size_t>(lSeqLen) && j < sSeq.at(i).size(); ++j)
            sites[j * n + i] = static_cast<std::uint8_t>(sSeq[i][j]);
    return sites;
}

void ComputeSiteIndices(const std::vector<std::uint8_t>& SiteBytes, std::int32_t lNumSeq, std::int32_t lSeqLen,
                        const std::vector<std::int32_t>& SiteSteps, double& CI, double& RI, double& RC,
                        std::int32_t& lNumInformative) {
    const std::size_t n = static_cast<std::size_t>(lNumSeq);
    if (SiteBytes.size() < n * static_cast<std::size_t>(lSeqLen) || SiteSteps.size() < static_cast<std::size_t>(lSeqLen))
        RaiseError(errnum::SubscriptOutOfRange, "ComputeSiteIndices");
    double G = 0, S = 0, M = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(lSeqLen); ++j) {
        std::array<int, 4> count{};
        for (std::size_t i = 0; i < n; ++i) {
            const int code = NucleotideCode(SiteBytes[j * n + i]);
            if (code >= 0) ++count[static_cast<std::size_t>(code)];
        }
        const int kinds = static_cast<int>(std::count_if(count.begin(), count.end(), [](int c) { return c > 0; }));
        const int repeated = static_cast<int>(std::count_if(count.begin(), count.end(), [](int c) { return c > 1; }));
        if (kinds < 2 || repeated < 2) continue;
        G += count[0] + count[1] + count[2] + count[3] - *std::max_element(count.begin(), count.end());
        S += SiteSteps[j];
        M += kinds - 1;
        ++lNumInformative;
    }
    if (S == 0 || G == M) RaiseError(errnum::DivisionByZero, "ComputeSiteIndices");
    CI = M / S;
    RI = (G - S) / (G - M);
    RC = CI * RI;
}

}  // namespace korvi::tree

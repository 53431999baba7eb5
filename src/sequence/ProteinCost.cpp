#include "sequence/ProteinCost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "foundation/RaiseError.h"
#include "sequence/AAAlphabet.h"

namespace korvi::sequence {

namespace {

// Per residue in the order "ARNDCQEGHILKMFPSTWYV".
constexpr std::array<double, 20> kCost = {11.7, 27.3, 14.7, 12.7, 24.7, 16.3, 15.3, 11.7, 38.3, 32.3,
                                          27.3, 30.3, 34.3, 52.0, 20.3, 11.7, 18.7, 74.3, 50.0, 23.3};
constexpr std::array<double, 20> kVolume = {31, 124, 56, 54, 55, 85, 83, 3, 96, 111,
                                            111, 119, 105, 132, 32.5, 32, 61, 170, 136, 84};
constexpr std::array<double, 20> kResidueMass = {71.079,  156.188, 114.104, 115.089, 103.144, 128.131, 129.116,
                                                 57.052,  137.142, 113.160, 113.160, 128.174, 131.198, 147.177,
                                                 97.117,  87.078,  101.105, 186.213, 163.170, 99.133};
constexpr double kWater = 18.0;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The counts of the 20 amino acids in one protein.
std::array<std::int32_t, 20> ResidueCounts(const std::string& protein, const char* source) {
    static const auto table = BuildAAIndexTable();
    std::array<std::int32_t, 20> counts{};
    for (char c : protein) {
        const int k = ClassOfCode(table, c, source);
        if (k < 20) ++counts[k];
    }
    return counts;
}

void RequireProteins(const std::vector<std::string>& proteins, std::int32_t n, const char* source) {
    if (n < 0 || proteins.size() < static_cast<std::size_t>(n)) RaiseError(errnum::SubscriptOutOfRange, source);
}

void ResidueStatistics(const std::vector<std::string>& proteins, std::int32_t n, const std::array<double, 20>& value,
                       std::vector<std::int32_t>& counts, std::vector<double>& means, std::vector<double>& sds,
                       const char* source) {
    RequireProteins(proteins, n, source);
    counts.assign(static_cast<std::size_t>(n), 0);
    means.assign(static_cast<std::size_t>(n), kNoValue);
    sds.assign(static_cast<std::size_t>(n), kNoValue);
    for (std::int32_t j = 0; j < n; ++j) {
        const auto c = ResidueCounts(proteins[j], source);
        double S = 0.0, Q = 0.0, N = 0.0;
        for (int k = 0; k < 20; ++k) {
            S += value[k] * c[k];
            Q += value[k] * (value[k] * c[k]);
            N += c[k];
        }
        counts[j] = static_cast<std::int32_t>(N);
        if (N >= 1) means[j] = S / N;
        if (N >= 2) sds[j] = std::sqrt(std::max(0.0, (N * Q - S * S) / ((N - 1) * N)));
    }
}

std::vector<double> ChainMasses(const std::vector<std::string>& chains, std::int32_t n, double unit,
                                ProgressSink& progress, const char* source) {
    RequireProteins(chains, n, source);
    std::vector<double> masses(static_cast<std::size_t>(n));
    progress.setRange(0, n);
    for (std::int32_t j = 0; j < n; ++j) {
        const auto c = ResidueCounts(chains[j], source);
        double mass = kWater;
        for (int k = 0; k < 20; ++k) mass += c[k] * kResidueMass[k];
        masses[j] = mass / unit;
        progress.setValue(j);
    }
    progress.setValue(0);
    return masses;
}

}  // namespace

void ProteinEnergeticCost(const std::vector<std::string>& proteins, std::int32_t n,
                          std::vector<std::int32_t>& counts, std::vector<double>& means, std::vector<double>& sds) {
    ResidueStatistics(proteins, n, kCost, counts, means, sds, "ProteinEnergeticCost");
}

void MeanAAVolume(const std::vector<std::string>& proteins, std::int32_t n, std::vector<std::int32_t>& counts,
                  std::vector<double>& means, std::vector<double>& sds) {
    ResidueStatistics(proteins, n, kVolume, counts, means, sds, "MeanAAVolume");
}

std::vector<double> MolecularMassArray(const std::vector<std::string>& proteins, std::int32_t n,
                                       ProgressSink& progress) {
    return ChainMasses(proteins, n, 1000.0, progress, "MolecularMassArray");
}

std::vector<double> ComputePeptideMasses(const std::vector<std::string>& peptides, std::int32_t n,
                                         ProgressSink& progress) {
    return ChainMasses(peptides, n, 1.0, progress, "ComputePeptideMasses");
}

}  // namespace korvi::sequence

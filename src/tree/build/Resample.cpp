/*
 * Draws alignment columns for bootstrap and jackknife replicates and copies them into new
 * sequences. Both methods draw units, a unit being one site or one codon of three, and then spread
 * the units into column numbers. One column list serves all rows, which keeps the resampled
 * sequences aligned with each other. The column functions work from a length alone; the site
 * functions add row checks and the copying.
 */
#include "tree/build/Resample.h"

#include <algorithm>
#include <cmath>

#include "foundation/RaiseError.h"
#include "numeric/DataTool.h"

namespace korvi::tree {

namespace {

constexpr char kSource[] = "Resample";

// Each drawn unit becomes its `width` consecutive columns.
std::vector<std::int32_t> UnitsToColumns(const std::vector<std::int32_t>& units, std::int32_t width) {
    // Unit 2 at width 3 becomes columns 6, 7, 8, so a codon is moved whole and its reading order
    // is kept.
    std::vector<std::int32_t> columns;
    columns.reserve(units.size() * static_cast<std::size_t>(width));
    for (const std::int32_t unit : units)
        for (std::int32_t k = 0; k < width; ++k) columns.push_back(unit * width + k);
    return columns;
}

std::int32_t UnitWidth(bool bCodon) { return bCodon ? 3 : 1; }

// The user's sequences are too short for the resampling chosen.
[[noreturn]] void RefuseTooFewUnits(const char* method, std::int32_t least, std::int32_t L, bool bCodon) {
    // `least` counts units while L counts sites: a codon jackknife needs 2 codons, which is 6
    // sites.
    Refuse(errnum::SubscriptOutOfRange, kSource,
           std::string("The ") + method + " needs at least " + std::to_string(least) + (bCodon ? " codons" : " sites") +
               " to draw from, but the sequences have " + std::to_string(L) + " sites.");
}

// The first lNumSeq rows must exist and hold at least `length` columns.
void RequireRows(const std::vector<std::string>& SeqBytes, std::int32_t lNumSeq, std::int64_t length) {
    // The sign is tested first because a negative count cast to size_t would turn into a huge
    // number.
    if (lNumSeq < 0 || static_cast<std::size_t>(lNumSeq) > SeqBytes.size())
        RaiseError(errnum::SubscriptOutOfRange, kSource);
    for (std::int32_t i = 0; i < lNumSeq; ++i)
        if (static_cast<std::int64_t>(SeqBytes[i].size()) < length) RaiseError(errnum::SubscriptOutOfRange, kSource);
}

}  // namespace

std::vector<std::int32_t> BootstrapColumns(std::int32_t L, bool bCodon, Random& random) {
    const std::int32_t width = UnitWidth(bCodon);
    // Division drops an incomplete last codon: with L = 10 there are 3 codons, column 9 is never
    // drawn and the result has 9 columns.
    const std::int32_t units = L / width;
    if (units < 1) RefuseTooFewUnits("bootstrap", 1, L, bCodon);
    std::vector<std::int32_t> drawn(static_cast<std::size_t>(units));
    for (auto& unit : drawn)
        unit = std::min(units - 1, static_cast<std::int32_t>(std::floor(random.uniform() * units)));
    return UnitsToColumns(drawn, width);
}

std::vector<std::int32_t> JackknifeColumns(std::int32_t L, bool bCodon, Random& random) {
    const std::int32_t width = UnitWidth(bCodon);
    const std::int32_t units = L / width;
    // Half the units, rounded down: 7 sites keep 3, and a single unit would keep none, hence the
    // minimum of 2.
    const std::int32_t kept = units / 2;
    if (kept < 1) RefuseTooFewUnits("jackknife", 2, L, bCodon);
    const std::vector<int> order = numeric::RandomPermutation(units - 1, random);
    // Taking the front of one permutation draws without replacement, unlike the bootstrap. The
    // units stay in permutation order and are not sorted back into alignment order.
    const std::vector<std::int32_t> drawn(order.begin(), order.begin() + kept);
    return UnitsToColumns(drawn, width);
}

std::vector<std::int32_t> ResampleColumns(ResampleKind kind, std::int32_t L, bool bCodon, Random& random) {
    switch (kind) {
        case ResampleKind::Bootstrap: return BootstrapColumns(L, bCodon, random);
        case ResampleKind::Jackknife: return JackknifeColumns(L, bCodon, random);
        // None has no column list and ends in the error below, so a caller that may hold it must
        // branch before calling.
        case ResampleKind::None: break;
    }
    RaiseError(errnum::InvalidCall, kSource);
}

void CopyColumns(const std::vector<std::string>& SeqBytes, std::int32_t lNumSeq,
                 const std::vector<std::int32_t>& columns, std::vector<std::string>& OutSeqBytes) {
    // Rows need to reach only the highest column asked for, plus one because columns count from 0;
    // an empty list asks for no length at all.
    RequireRows(SeqBytes, lNumSeq, columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end()) + 1);
    // The output only grows: rows beyond lNumSeq from an earlier use stay as they were.
    if (OutSeqBytes.size() < static_cast<std::size_t>(lNumSeq)) OutSeqBytes.resize(lNumSeq);
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& row = SeqBytes[i];
        std::string& out = OutSeqBytes[i];
        // The row is resized before it is filled, so `OutSeqBytes` must be a different vector from
        // `SeqBytes`.
        out.resize(columns.size());
        for (std::size_t j = 0; j < columns.size(); ++j) out[j] = row[static_cast<std::size_t>(columns[j])];
    }
}

void BootstrapSites(const std::vector<std::string>& SeqBytes, std::int32_t lNumSeq, std::int32_t lSeqLen,
                    std::vector<std::string>& OutSeqBytes, bool bCodon, Random& random) {
    // Checked against the full length before drawing. CopyColumns tests only up to the highest
    // column drawn, so a short row would otherwise be refused or accepted depending on the draw.
    RequireRows(SeqBytes, lNumSeq, lSeqLen);
    CopyColumns(SeqBytes, lNumSeq, BootstrapColumns(lSeqLen, bCodon, random), OutSeqBytes);
}

void JackknifeSites(const std::vector<std::string>& SeqBytes, std::int32_t lNumSeq, std::int32_t& lNewLen,
                    std::vector<std::string>& OutSeqBytes, bool bCodon, Random& random) {
    // The first row sets the length to draw from, so there has to be one.
    if (SeqBytes.empty()) RaiseError(errnum::SubscriptOutOfRange, kSource);
    const auto columns =
        JackknifeColumns(static_cast<std::int32_t>(SeqBytes.front().size()), bCodon, random);
    CopyColumns(SeqBytes, lNumSeq, columns, OutSeqBytes);
    // Set last, so a refusal leaves the caller's value unchanged. In codon mode 10 sites give 3
    // codons, 1 is kept and the new length is 3.
    lNewLen = static_cast<std::int32_t>(columns.size());
}

}  // namespace korvi::tree

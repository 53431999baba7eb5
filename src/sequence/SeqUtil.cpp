#include "sequence/SeqUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"
#include "sequence/SiteFreq.h"

namespace korvi::sequence {

namespace {

// A uniform draw in [0, 1) in single precision.
float SingleUniform() {
    return std::min(static_cast<float>(Random::global().uniform()), std::nextafter(1.0f, 0.0f));
}

// The first letter whose cumulative bound lies above r, else the last letter.
char DrawLetter(const std::vector<float>& bounds, const char* letters) {
    const float r = SingleUniform();
    for (std::size_t k = 0; k < bounds.size(); ++k)
        if (r < bounds[k]) return letters[k];
    return letters[bounds.size()];
}

// The halves of R and Y shared out over A, G and C, U.
std::array<double, 4> BaseWeights(const std::uint32_t* counts) {
    enum { A, C, G, U, R, Y };
    return {counts[A] + counts[R] / 2.0, counts[C] + counts[Y] / 2.0, counts[G] + counts[R] / 2.0,
            counts[U] + counts[Y] / 2.0};
}

std::string IsoformTable(const std::vector<std::vector<std::int32_t>>& cells, const char* empty) {
    std::string text;
    for (const auto& row : cells) {
        for (std::int32_t value : row) text += PadFixed(value == 0 ? empty : std::to_string(value), 12, false);
        text += kCrLf;
    }
    return text;
}

}  // namespace

bool SeqsAreAligned(const SeqBuffer& buffer, std::int32_t n) {
    for (std::int32_t i = 1; i < n; ++i)
        if (buffer.sSeq.at(i).size() != buffer.sSeq.at(0).size()) return false;
    return true;
}

void RandomSeqFromFreq(std::int32_t n, const std::vector<std::int32_t>& lengths, bool nucleotides,
                       const std::vector<double>& freq, std::vector<std::string>& sequences) {
    const char* letters = nucleotides ? "ACGU" : kAAIndexOrder;
    const std::size_t numBounds = nucleotides ? 3 : 19;
    if (n < 0 || lengths.size() < static_cast<std::size_t>(n) || freq.size() < numBounds)
        RaiseError(errnum::SubscriptOutOfRange, "RandomSeqFromFreq");
    std::vector<float> bounds(numBounds);
    double cumulative = 0.0;
    for (std::size_t k = 0; k < numBounds; ++k) bounds[k] = static_cast<float>(cumulative += freq[k]);
    std::vector<std::string> made(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) {
        made[j].resize(static_cast<std::size_t>(std::max(lengths[j], 0)));
        for (char& residue : made[j]) residue = DrawLetter(bounds, letters);
    }
    sequences = std::move(made);
}

std::string ConsensusNucSeq(const std::vector<std::string>& sequences, std::int32_t n, std::int32_t L) {
    const auto counts = CountSiteLetters(sequences, n, L, "ACGURY", 90, "ConsensusNucSeq", nullptr);
    std::array<std::uint32_t, 7> total{};
    for (std::size_t j = 0; j < static_cast<std::size_t>(L); ++j)
        for (int k = 0; k < 7; ++k) total[k] += counts[j * 7 + k];
    const auto global = BaseWeights(total.data());
    std::string consensus(static_cast<std::size_t>(L), 'A');
    for (std::size_t j = 0; j < static_cast<std::size_t>(L); ++j) {
        const auto site = BaseWeights(counts.data() + j * 7);
        int best = 0;
        for (int b = 1; b < 4; ++b)
            if (site[b] > site[best] || (site[b] == site[best] && global[b] > global[best])) best = b;
        consensus[j] = "ACGU"[best];
    }
    return consensus;
}

std::string ConsensusAASeq(const std::vector<std::string>& sequences, std::int32_t n, std::int32_t L) {
    static constexpr char kResidues[] = "ACDEFGHIKLMNPQRSTVWY";
    constexpr int K = 20;
    const auto counts = CountSiteLetters(sequences, n, L, kResidues, 256, "ConsensusAASeq", nullptr);
    std::array<std::uint64_t, K> total{};
    for (std::size_t j = 0; j < static_cast<std::size_t>(L); ++j)
        for (int k = 0; k < K; ++k) total[k] += counts[j * (K + 1) + k];
    std::string consensus(static_cast<std::size_t>(L), 'A');
    for (std::size_t j = 0; j < static_cast<std::size_t>(L); ++j) {
        const std::uint32_t* site = counts.data() + j * (K + 1);
        int best = 0;
        for (int k = 1; k < K; ++k)
            if (site[k] > site[best] || (site[k] == site[best] && total[k] > total[best])) best = k;
        consensus[j] = kResidues[best];
    }
    return consensus;
}

std::vector<std::string> EncodeSeqsByAlphabet(const std::vector<std::string>& sequences, std::int32_t n,
                                              const std::string& alphabet, std::vector<std::int32_t>& lengths) {
    const auto map = LetterIndexTable<91>(alphabet.c_str(), 0);
    std::vector<std::string> coded(static_cast<std::size_t>(n));
    lengths.assign(static_cast<std::size_t>(n), 0);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string& s = sequences.at(i);
        lengths[i] = static_cast<std::int32_t>(s.size());
        coded[i].resize(s.size());
        for (std::size_t p = 0; p < s.size(); ++p)
            coded[i][p] = static_cast<char>(ClassOfCode(map, s[p], "EncodeSeqsByAlphabet"));
    }
    return coded;
}

void ParseNameSeqLines(std::string& text, std::vector<std::string>& sequences, std::vector<std::string>& names,
                       std::int32_t& count, std::int32_t& length, bool& equalLength) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::string normalised = text;
    const std::string lineBreak = DetectLineBreak(normalised);
    std::vector<std::string> seqs, seqNames;
    for (const std::string& raw : SplitAt(normalised, lineBreak)) {
        const std::string line = TrimBlanks(raw);
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        seqNames.push_back(line.substr(0, blank));
        std::string s = line.substr(blank + 1);
        std::erase(s, ' ');
        seqs.push_back(std::move(s));
    }
    count = static_cast<std::int32_t>(seqs.size());
    length = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    equalLength = !seqs.empty() && std::all_of(seqs.begin(), seqs.end(),
                                               [&](const std::string& s) { return s.size() == seqs[0].size(); });
    sequences = std::move(seqs);
    names = std::move(seqNames);
}

void ReportIsoformAlignment(const std::vector<std::string>& names, const std::vector<std::int32_t>& lengths,
                            std::int32_t n, std::string& report) {
    if (n < 1 || names.size() < static_cast<std::size_t>(n) || lengths.size() < static_cast<std::size_t>(n))
        RaiseError(errnum::SubscriptOutOfRange, "ReportIsoformAlignment");
    std::vector<std::int32_t> exon(static_cast<std::size_t>(n)), isoform(static_cast<std::size_t>(n), 0);
    for (std::int32_t i = 0; i < n; ++i) {
        // A name's exon number beyond 32 bits counts as none, like one that is no number.
        const std::optional<double> number = LeadingFiniteNumber(TrimWhiteSpace(TextAfterLast(names[i], "|")));
        exon[i] = number && std::fabs(*number) < 2147483647.0 ? static_cast<std::int32_t>(std::nearbyint(*number)) : 0;
        if (i > 0) isoform[i] = isoform[i - 1] + (exon[i] < exon[i - 1] ? 1 : 0);
    }
    std::vector<std::int32_t> rows = exon;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const std::size_t numIsoforms = static_cast<std::size_t>(isoform[n - 1]) + 1;
    std::vector<std::vector<std::int32_t>> exons(rows.size(), std::vector<std::int32_t>(numIsoforms, 0));
    auto exonLengths = exons;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t row = std::lower_bound(rows.begin(), rows.end(), exon[i]) - rows.begin();
        exons[row][isoform[i]] = exon[i];
        exonLengths[row][isoform[i]] = lengths[i];
    }
    report = "Isoform alignment for gene: " + TextBefore(names[0], "|") + kCrLf + kCrLf +
             IsoformTable(exons, "Skipped") + kCrLf + "Exon length:" + kCrLf + kCrLf +
             IsoformTable(exonLengths, "Null");
}

void MoveUnderscoreNamesLast(std::vector<std::string>& sequences, std::vector<std::string>& names, std::int32_t n) {
    if (n < 0 || sequences.size() < static_cast<std::size_t>(n) || names.size() < static_cast<std::size_t>(n))
        RaiseError(errnum::SubscriptOutOfRange, "MoveUnderscoreNamesLast");
    std::vector<std::string> seqs(static_cast<std::size_t>(n)), seqNames(static_cast<std::size_t>(n));
    std::size_t front = 0, back = static_cast<std::size_t>(n);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t to = names[i].find('_') == std::string::npos ? front++ : --back;
        seqs[to] = std::move(sequences[i]);
        seqNames[to] = std::move(names[i]);
    }
    std::move(seqs.begin(), seqs.end(), sequences.begin());
    std::move(seqNames.begin(), seqNames.end(), names.begin());
}

}  // namespace korvi::sequence

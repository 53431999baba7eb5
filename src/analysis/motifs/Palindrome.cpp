#include "analysis/motifs/Palindrome.h"

#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/DataTool.h"

namespace korvi::motifs {

namespace {

constexpr const char* kPairLetters = "AUGCYRWSKMDVHB";
constexpr const char* kPairComplements = "UACGRYWSMKHBDV";
constexpr const char* kFreqLetters = "ACGUYRWSKMDVHB";

// Complement by character code; 0 for what never pairs.
const std::array<unsigned char, 256>& ComplementTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int k = 0; kPairLetters[k] != '\0'; ++k)
            t[static_cast<unsigned char>(kPairLetters[k])] = static_cast<unsigned char>(kPairComplements[k]);
        return t;
    }();
    return table;
}

bool Pairs(char a, char b) {
    const unsigned char complement = ComplementTable()[static_cast<unsigned char>(b)];
    return complement != 0 && static_cast<unsigned char>(a) == complement;
}

// Hands the window and its symmetric extensions to `found` (start, length).
template <class Found>
void WithExtensions(const std::string& seq, std::int32_t N, std::int32_t s, std::int32_t L, std::int32_t MaxPalinLen,
                    Found&& found) {
    found(s, L);
    for (std::int32_t k = 1;; ++k) {
        const std::int32_t lo = s - k, hi = s + L - 1 + k;
        if (lo < 0 || hi > N - 1 || !Pairs(seq[lo], seq[hi])) return;
        found(lo, L + 2 * k);
        if (L + 2 * k >= MaxPalinLen) return;
    }
}

// Whether the first `pairs` outer pairs of the window pair.
bool OuterPairsPair(const std::string& seq, std::int32_t s, std::int32_t L, std::int32_t pairs) {
    for (std::int32_t j = 0; j < pairs; ++j)
        if (!Pairs(seq[s + j], seq[s + L - 1 - j])) return false;
    return true;
}

template <class Found>
void ScanPalindromes(const std::string& seq, std::int32_t N, std::int32_t MinPalinLen, std::int32_t MaxPalinLen,
                     Found&& found) {
    for (const std::int32_t L : {MinPalinLen, MinPalinLen + 1})
        for (std::int32_t s = 0; L > 0 && s + L <= N; ++s)
            if (OuterPairsPair(seq, s, L, L / 2)) WithExtensions(seq, N, s, L, MaxPalinLen, found);
}

template <class Found>
void ScanStemLoops(const std::string& seq, std::int32_t N, std::int32_t MinStemLen, std::int32_t MaxLoopLen,
                   std::int32_t MaxPalinLen, Found&& found) {
    for (std::int32_t loop = 2; loop <= MaxLoopLen; ++loop) {
        const std::int32_t L = 2 * MinStemLen + loop;
        for (std::int32_t s = 0; s + L <= N; ++s)
            if (OuterPairsPair(seq, s, L, MinStemLen)) WithExtensions(seq, N, s, L, MaxPalinLen, found);
    }
}

std::string PalindromeTable(const std::vector<std::string_view>& texts,
                            const std::vector<std::vector<std::uint32_t>>& hits, std::int32_t n,
                            std::int32_t MaxPalinLen) {
    numeric::Matrix counts(static_cast<std::size_t>(n), texts.size());
    for (std::int32_t i = 0; i < n; ++i)
        for (const std::uint32_t c : hits[i]) counts(i, c) += 1;
    std::string out = "Palindrome      ";
    for (std::int32_t i = 1; i <= n; ++i) out += PadFixed("S" + std::to_string(i), 6, false);
    out += kCrLf;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        out += PadFixed(std::string(texts[c]), MaxPalinLen + 1, true);
        for (std::int32_t i = 0; i < n; ++i) out += FormatIntFixed(static_cast<long>(counts(i, c)), 6);
        out += kCrLf;
    }
    return out;
}

}  // namespace

std::vector<std::string> FindPalindromes(const std::string& seq, std::int32_t N, std::int32_t MinPalinLen,
                                         std::int32_t MaxPalinLen) {
    std::vector<std::string> found;
    ScanPalindromes(seq, N, MinPalinLen, MaxPalinLen, [&](std::int32_t s, std::int32_t L) {
        found.push_back(seq.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(L)));
    });
    return found;
}

std::vector<std::string> FindStemLoops(const std::string& seq, std::int32_t N, std::int32_t MinStemLen,
                                       std::int32_t MaxLoopLen, std::int32_t MaxPalinLen) {
    std::vector<std::string> found;
    ScanStemLoops(seq, N, MinStemLen, MaxLoopLen, MaxPalinLen, [&](std::int32_t s, std::int32_t L) {
        found.push_back(seq.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(L)));
    });
    return found;
}

void ProfileDistance(const numeric::Matrix& P, std::int32_t n, std::int32_t m, std::int32_t MeanAbs0MeanSqr1,
                     numeric::Matrix& MatArray, std::int32_t r) {
    std::size_t pair = 0;
    for (std::int32_t j = 1; j < n; ++j)
        for (std::int32_t k = 0; k < j; ++k, ++pair) {
            const double* a = P.row(j);
            const double* b = P.row(k);
            double sum = 0;
            if (MeanAbs0MeanSqr1 == 0) {
                for (std::int32_t l = 0; l < m; ++l) sum += std::fabs(a[l] - b[l]);
                MatArray(pair, r) = sum / m;
            } else if (MeanAbs0MeanSqr1 == 1) {
                for (std::int32_t l = 0; l < m; ++l) sum += (a[l] - b[l]) * (a[l] - b[l]);
                MatArray(pair, r) = std::sqrt(sum) / m;
            } else {
                MatArray(pair, r) = 0.0;
            }
        }
}

numeric::Matrix PalindromeTree(const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                               const PalindromeOptions& o, ProgressSink& ProgressBar, std::string& sOut) {
    const std::int32_t n = lNumSeq;
    // The texts are views into the sequences, which outlive the call.
    std::unordered_map<std::string_view, std::size_t> column;
    std::vector<std::string_view> texts;
    // Per sequence, the column of every finding: the counts are sparse.
    std::vector<std::vector<std::uint32_t>> hits(static_cast<std::size_t>(n));
    std::vector<std::array<double, 14>> freq(static_cast<std::size_t>(n));
    ProgressBar.setRange(0, n);
    for (std::int32_t i = 0; i < n; ++i) {
        ThrowIfCancelled("PalindromeTree");
        const std::string& s = sSeq[i];
        const auto N = static_cast<std::int32_t>(s.size());
        std::array<double, 4> base{};
        for (const char c : s)
            for (int b = 0; b < 4; ++b)
                if (c == kFreqLetters[b]) base[b] += 1;
        for (int b = 0; b < 4; ++b) freq[i][b] = N > 0 ? base[b] / N : 0.0;
        const auto count = [&](std::int32_t start, std::int32_t L) {
            const std::string_view t(s.data() + start, static_cast<std::size_t>(L));
            const auto [it, added] = column.try_emplace(t, texts.size());
            if (added) texts.push_back(t);
            hits[i].push_back(static_cast<std::uint32_t>(it->second));
        };
        ScanPalindromes(s, N, o.MinPalinLen, o.MaxPalinLen, count);
        ScanStemLoops(s, N, o.MinStemLen, o.MaxLoopLen, o.MaxPalinLen, count);
        ProgressBar.setValue(i);
    }
    const auto C = static_cast<std::int32_t>(texts.size());
    if (C == 0)
        Refuse(errnum::InvalidCall, "PalindromeTree",
               "No palindrome or stem-loop of the chosen lengths was found in any sequence: there is nothing to "
               "compare.");
    if (o.NumResample > 1 && !o.bBoot && C < 2)
        Refuse(errnum::InvalidCall, "PalindromeTree",
               "Only one palindrome was found: a jackknife keeps none of it. Please choose the bootstrap or other "
               "lengths.");
    if (o.bOut) sOut = PalindromeTable(texts, hits, n, o.MaxPalinLen);

    for (auto& f : freq) {
        const double A = f[0], Cc = f[1], G = f[2], U = f[3];
        f[4] = (Cc + U) / 2, f[5] = (A + G) / 2, f[6] = (A + U) / 2, f[7] = (Cc + G) / 2, f[8] = (G + U) / 2,
        f[9] = (A + Cc) / 2, f[10] = (1 - Cc) / 3, f[11] = (1 - U) / 3, f[12] = (1 - G) / 3, f[13] = (1 - A) / 3;
    }
    std::array<int, 256> letterColumn{};
    for (int k = 0; kFreqLetters[k] != '\0'; ++k) letterColumn[static_cast<unsigned char>(kFreqLetters[k])] = k;
    // Observed minus expected: the expected count of a text is the number of
    // windows of its length times the product of its letters' frequencies.
    std::vector<std::vector<std::uint8_t>> letters(texts.size());
    for (std::size_t c = 0; c < texts.size(); ++c)
        for (const char letter : texts[c])
            letters[c].push_back(static_cast<std::uint8_t>(letterColumn[static_cast<unsigned char>(letter)]));
    numeric::Matrix profile(static_cast<std::size_t>(n), static_cast<std::size_t>(C));
    for (std::int32_t i = 0; i < n; ++i) {
        double* row = profile.row(i);
        const auto N = static_cast<double>(sSeq[i].size());
        for (std::int32_t c = 0; c < C; ++c) {
            double expected = N - static_cast<double>(letters[c].size()) + 1;
            for (const std::uint8_t col : letters[c]) expected *= freq[i][col];
            row[c] = -expected;
        }
        for (const std::uint32_t c : hits[i]) row[c] += 1;
    }
    const std::int32_t replicates = o.NumResample > 1 ? o.NumResample : 0;
    numeric::Matrix MatArray(static_cast<std::size_t>(n) * (n - 1) / 2, static_cast<std::size_t>(1 + replicates));
    ProfileDistance(profile, n, C, o.MeanAbs0MeanSqr1, MatArray, 0);
    ProgressBar.setRange(0, std::max(replicates, 1));
    const std::int32_t kept = o.bBoot ? C : C / 2;
    numeric::Matrix resampled(replicates > 0 ? static_cast<std::size_t>(n) : 0, static_cast<std::size_t>(kept));
    for (std::int32_t r = 0; r < replicates; ++r) {
        ThrowIfCancelled("PalindromeTree");
        std::vector<int> chosen;
        if (o.bBoot) {
            for (std::int32_t k = 0; k < C; ++k)
                chosen.push_back(static_cast<int>(Random::global().uniform() * C));
        } else {
            chosen = numeric::RandomPermutation(C - 1);
            chosen.resize(static_cast<std::size_t>(kept));
        }
        for (std::int32_t k = 0; k < kept; ++k)
            for (std::int32_t i = 0; i < n; ++i) resampled(i, k) = profile(i, chosen[k]);
        ProfileDistance(resampled, n, kept, o.MeanAbs0MeanSqr1, MatArray, r + 1);
        ProgressBar.setValue(r);
    }
    ProgressBar.setValue(0);
    return MatArray;
}

}  // namespace korvi::motifs

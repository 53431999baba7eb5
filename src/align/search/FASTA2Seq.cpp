/*
 * Compares letter-coded sequences by counting equal words of K letters per diagonal. The query is
 * indexed once in QueryWords; ForEachWord then walks a target, looks up where its words stand in
 * the query and adds one to the counter of shift j - i, kept at index j - i - low. FastaEValue
 * turns a count into the value held against CriticalE. FastaSearch keeps the target's words and
 * all counts to print them, while FASta1toN uses one index for many targets and keeps the best
 * diagonal of each. Lengths are checked before a sequence is walked, since the inner loops check
 * no bounds.
 */
#include "align/search/FASTA2Seq.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <unordered_map>

#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::align {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Up to this many word indices the query's lists sit in one flat table;
// beyond it only the words the query holds are kept.
constexpr std::int64_t kFlatWordTable = std::int64_t{1} << 22;

// Multiplies up to nLetter to the power K and tests after every step, so n is still within 32 bits
// when the next factor comes and the 64-bit product cannot overflow. FastaSearch relies on this
// limit when it stores a word index in 32 bits.
std::int64_t WordCount(int nLetter, int K, const char* source) {
    if (K < 1) Refuse(errnum::InvalidCall, source, "The word length must be at least 1.");
    std::int64_t n = 1;
    for (int k = 0; k < K; ++k) {
        n *= nLetter;
        if (n > kInt32Max) Refuse(errnum::Overflow, source, "The word length is too long for the alphabet.");
    }
    return n;
}

// Calls f(p, w) for every word that starts at p (increasing) and holds only
// letters of the alphabet; w is its index, the first letter the most
// significant digit.
template <class F>
void ForEachWord(std::string_view s, std::int32_t L, int K, int nLetter, std::int64_t nWord, F&& f) {
    std::int64_t w = 0;
    int run = 0;
    for (std::int32_t p = 0; p < L; ++p) {
        const auto c = static_cast<std::uint8_t>(s[static_cast<std::size_t>(p)]);
        if (c >= nLetter) {
            // No word may span a letter outside the alphabet, so K valid letters must follow
            // before f is called again.
            run = 0;
            w = 0;
            continue;
        }
        // The remainder drops the letter that leaves the window. With 4 letters and K = 2 (nWord
        // 16), the codes 1, 2, 3 give w = 1, then 6 for the word 1 2, then 27 % 16 = 11, which is
        // 2 * 4 + 3 for the word 2 3.
        w = (w * nLetter + c) % nWord;
        if (++run >= K) f(p - K + 1, w);
    }
}

// The query's position lists, one per word index, positions increasing.
class QueryWords {
public:
    // Up to 4,194,304 word indices the lists go into the flat table, which covers 11 nucleotides
    // (4^11 is exactly the limit) and 5 amino acids (3,200,000); longer words go into the map.
    QueryWords(std::string_view q, std::int32_t LQ, int K, int nLetter, std::int64_t nWord)
        : flat_(nWord <= kFlatWordTable) {
        if (flat_) {
            start_.assign(static_cast<std::size_t>(nWord) + 1, 0);
            // A counting sort in two passes: word w is counted one place higher, at w + 1, so that
            // the running sums leave in start_[w] the first slot of w and in start_[w + 1] its
            // end. For K = 1 and the codes 0, 0, 1 the counts 0, 2, 1, 0, 0 become 0, 2, 3, 3, 3.
            ForEachWord(q, LQ, K, nLetter, nWord, [&](std::int32_t, std::int64_t w) { ++start_[w + 1]; });
            for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
            pos_.resize(static_cast<std::size_t>(start_.back()));
            // The second pass advances a copy, because start_ itself must keep the list bounds for
            // positions().
            std::vector<std::int32_t> next(start_.begin(), start_.end() - 1);
            ForEachWord(q, LQ, K, nLetter, nWord,
                        [&](std::int32_t p, std::int64_t w) { pos_[static_cast<std::size_t>(next[w]++)] = p; });
        } else {
            ForEachWord(q, LQ, K, nLetter, nWord, [&](std::int32_t p, std::int64_t w) { sparse_[w].push_back(p); });
        }
    }

    // The span points into this object's own storage, so it must not outlive the object. In the
    // flat table w is not checked and must lie from 0 to nWord - 1, as ForEachWord delivers it; a
    // word missing from the query gives an empty span.
    std::span<const std::int32_t> positions(std::int64_t w) const {
        if (flat_)
            return {pos_.data() + start_[static_cast<std::size_t>(w)],
                    static_cast<std::size_t>(start_[static_cast<std::size_t>(w) + 1] - start_[static_cast<std::size_t>(w)])};
        const auto it = sparse_.find(w);
        return it == sparse_.end() ? std::span<const std::int32_t>{} : std::span<const std::int32_t>{it->second};
    }

private:
    bool flat_;
    std::vector<std::int32_t> start_, pos_;
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> sparse_;
};

// ForEachWord reads s[0] to s[L - 1] unchecked, so L may be smaller than the string but never
// larger.
void CheckLength(std::int32_t L, std::size_t have, const char* source) {
    if (L < 0 || static_cast<std::size_t>(L) > have)
        RaiseError(errnum::SubscriptOutOfRange, source, "A sequence is shorter than the length given with it.");
}

// Counts, per shift from low upwards, the pairs of equal words.
void CountDiagonals(const QueryWords& words, std::string_view t, std::int32_t LT, int K, int nLetter,
                    std::int64_t nWord, std::int32_t low, std::vector<std::int32_t>& freq) {
    ForEachWord(t, LT, K, nLetter, nWord, [&](std::int32_t j, std::int64_t w) {
        // The caller must have sized freq to high - low + 1 zeros. As i is at most LQ - K and j at
        // most LT - K, j - i stays between low and high.
        for (std::int32_t i : words.positions(w)) ++freq[static_cast<std::size_t>(j - i - low)];
    });
}

// Pads on the right to ten characters; a longer value is written whole, never cut. The length
// estimate in FastaSearch counts on this width.
void AppendField(std::string& out, std::int64_t value) {
    const std::string digits = std::to_string(value);
    out += digits;
    if (digits.size() < 10) out.append(10 - digits.size(), ' ');
}

std::string HashHeading(bool bIsNuc, int K) {
    std::string h = "Part I. Hash table of query (the 1st column is ";
    if (K == 1)
        h += bIsNuc ? "0, 1, 2, 3 for A, C, G, U" : "0, 1, ..., 19 for ARNDCQEGHILKMFPSTWYV";
    else if (K == 2)
        h += bIsNuc ? "0, 1, 2, ..., 15 for AA, AC, AG, ..., UU" : "0, 1, ..., 399 for doublets of ARNDCQEGHILKMFPSTWYV";
    else
        h += "0, 1, 2, ..., for " + std::to_string(K) + "mers.";
    return h + ")";
}

std::string FourDecimals(double value) { return TrimBlanks(FormatNumFixed(value, 60, 4)); }

}  // namespace

// Gives one code per character, so positions and lengths in the result equal those in seq. The
// table is indexed through unsigned char because a plain char above 127 may be negative.
std::string EncodeForWordSearch(std::string_view seq, bool bIsNuc) {
    std::uint8_t table[256];
    std::fill(std::begin(table), std::end(table), kNotInAlphabet);
    const std::string_view alphabet = bIsNuc ? kNucWordAlphabet : kAAWordAlphabet;
    for (std::size_t k = 0; k < alphabet.size(); ++k) {
        table[static_cast<unsigned char>(alphabet[k])] = static_cast<std::uint8_t>(k);
        table[static_cast<unsigned char>(alphabet[k] - 'A' + 'a')] = static_cast<std::uint8_t>(k);
    }
    if (bIsNuc) table['T'] = table['t'] = 3;
    std::string codes(seq.size(), '\0');
    for (std::size_t k = 0; k < seq.size(); ++k) codes[k] = static_cast<char>(table[static_cast<unsigned char>(seq[k])]);
    return codes;
}

// These are the last powers within 32 bits: 4^15 = 1,073,741,824 and 20^7 = 1,280,000,000.
// WordCount refuses one letter more, so the two must agree if an alphabet changes.
int MaxWordLen(bool bIsNuc) { return bIsNuc ? 15 : 7; }

// For M = 4, LQ = 10 and LT = 20 the product is 6 * 16 = 96, and 96 / 2^8 gives 0.375. More
// matches shrink both factors and the power of two, so E falls as M grows.
double FastaEValue(std::int32_t M, std::int32_t LQ, std::int32_t LT) {
    const double product = static_cast<double>(static_cast<std::int64_t>(LQ - M) * static_cast<std::int64_t>(LT - M));
    return std::ldexp(product, -2 * M);
}

bool FastaSearch(std::string_view QuerySeq, std::string_view TargetSeq, std::int32_t lQueryLen,
                 std::int32_t lTargetLen, bool bIsNuc, std::int16_t iWordLen, double CriticalE, std::string& sOut,
                 std::int32_t& lNumMatch, std::vector<std::int32_t>& lShift,
                 std::vector<std::int32_t>& lNumMatchedWord) {
    static constexpr char kSource[] = "FastaSearch";
    const int nLetter = bIsNuc ? 4 : 20, K = iWordLen;
    const std::int64_t nWord = WordCount(nLetter, K, kSource);
    CheckLength(lQueryLen, QuerySeq.size(), kSource);
    CheckLength(lTargetLen, TargetSeq.size(), kSource);
    // The extreme shifts at which a whole word fits both sequences: LQ = 5, LT = 8 and K = 2 give
    // -3 to 6, ten diagonals. The range is empty only when LQ + LT is below 2K.
    const std::int32_t LQ = lQueryLen, LT = lTargetLen, low = K - LQ, high = LT - K;
    if (LT < 1 || high < low)
        Refuse(errnum::SubscriptOutOfRange, kSource, "The word length is too long for the two sequences.");
    const QueryWords words(QuerySeq, LQ, K, nLetter, nWord);
    // Part II lists, per target position, the shifts of its word's pairs.
    std::vector<std::int32_t> targetWord(static_cast<std::size_t>(LT), -1);
    std::vector<std::int32_t> freq(static_cast<std::size_t>(high - low + 1), 0);
    std::int64_t pairs = 0;
    ForEachWord(TargetSeq, LT, K, nLetter, nWord, [&](std::int32_t j, std::int64_t w) {
        targetWord[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(w);
        for (std::int32_t i : words.positions(w)) {
            ++freq[static_cast<std::size_t>(j - i - low)];
            ++pairs;
        }
    });

    // Both lists are emptied before the outcome is known, so after a false result they are empty
    // although sOut is unchanged.
    lShift.clear();
    lNumMatchedWord.clear();
    double bestE = std::numeric_limits<double>::infinity();
    for (std::int32_t s = low; s <= high; ++s) {
        const std::int32_t M = freq[static_cast<std::size_t>(s - low)];
        const double E = FastaEValue(M, LQ, LT);
        // The minimum runs over every shift, kept or not, because the message below needs it when
        // none passes.
        bestE = std::min(bestE, E);
        if (E < CriticalE) {
            lShift.push_back(s);
            lNumMatchedWord.push_back(M);
        }
    }
    lNumMatch = static_cast<std::int32_t>(lShift.size());
    if (lNumMatch == 0) {
        host().message("No match meets the critical E value ( = " + FourDecimals(CriticalE) +
                           "). The best E (for the best match) is " + FourDecimals(bestE),
                       MsgButtons::OK, MsgIcon::Information);
        return false;
    }

    // Upper bound of the report's length, used to refuse it before memory is reserved. A row costs
    // 10 characters per field plus 2 for the line end, hence 12 per word and per target position,
    // 22 per shift, and 10 for each listed query position or pair. For 14 nucleotides the word
    // rows alone take 4^14 * 12 = 3,221,225,472 characters, which is too long.
    const std::int64_t size = 200 + nWord * 12 + std::int64_t{LQ} * 10 + std::int64_t{LT} * 12 + pairs * 10 +
                              std::int64_t{high - low + 1} * 22;
    if (size > kInt32Max) Refuse(errnum::Overflow, kSource, "The report of the word tables would be too long.");
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    out += HashHeading(bIsNuc, K) + kCrLf;
    for (std::int64_t w = 0; w < nWord; ++w) {
        AppendField(out, w);
        for (std::int32_t i : words.positions(w)) AppendField(out, i);
        out += kCrLf;
    }
    out += kCrLf + kCrLf + "Part II. Target seq. table" + kCrLf;
    for (std::int32_t j = 0; j < LT; ++j) {
        AppendField(out, j);
        // The -1 remains where no word starts: at the last K - 1 positions or where a letter
        // outside the alphabet falls in the window. Such a row shows its position alone.
        if (const std::int32_t w = targetWord[static_cast<std::size_t>(j)]; w >= 0)
            for (std::int32_t i : words.positions(w)) AppendField(out, j - i);
        out += kCrLf;
    }
    out += kCrLf + kCrLf + "Part III. Frequency table" + kCrLf;
    for (std::int32_t s = low; s <= high; ++s) {
        AppendField(out, s);
        AppendField(out, freq[static_cast<std::size_t>(s - low)]);
        out += kCrLf;
    }
    sOut = std::move(out);
    return true;
}

bool FASta1toN(std::string_view QuerySeq, const std::vector<std::string>& TargetSeqs, const std::string& sQueryName,
               const std::vector<std::string>& sTargetName, std::int32_t lQueryLen,
               const std::vector<std::int32_t>& lTargetLen, std::int32_t lNumTarget, bool bIsNuc,
               std::int16_t iWordLen, double CriticalE, std::string& sOut, std::int32_t lQueryNameWidth,
               std::int32_t lTargetNameWidth, bool bQuiet, std::vector<std::int32_t>* vMaxMatch,
               std::vector<std::int32_t>* vBestShift) {
    static constexpr char kSource[] = "FASta1toN";
    const int nLetter = bIsNuc ? 4 : 20, K = iWordLen;
    const std::int64_t nWord = WordCount(nLetter, K, kSource);
    CheckLength(lQueryLen, QuerySeq.size(), kSource);
    const auto n = static_cast<std::size_t>(std::max(lNumTarget, 0));
    // Target names are needed only for the printed table, so a quiet call may pass fewer.
    if (lNumTarget < 1 || TargetSeqs.size() < n || lTargetLen.size() < n || (!bQuiet && sTargetName.size() < n))
        Refuse(errnum::SubscriptOutOfRange, kSource, "There is no target to compare the query with.");
    const std::int32_t LQ = lQueryLen;
    const QueryWords words(QuerySeq, LQ, K, nLetter, nWord);

    std::vector<std::int32_t> maxMatch(n, 0), bestShift(n, 0), freq;
    for (std::size_t t = 0; t < n; ++t) {
        const std::int32_t LT = lTargetLen[t];
        CheckLength(LT, TargetSeqs[t].size(), kSource);
        // A skipped target keeps count 0 and shift 0, so the results stay aligned with the targets
        // by index.
        if (K >= 2 && LT <= K) continue;
        const std::int32_t low = K - LQ, high = LT - K;
        if (LT < 1 || high < low)
            Refuse(errnum::SubscriptOutOfRange, kSource,
                   "The word length is too long for the query and target " + std::to_string(t + 1) + ".");
        // One vector serves all targets; assign fits it to the new range and clears the previous
        // target's counts.
        freq.assign(static_cast<std::size_t>(high - low + 1), 0);
        CountDiagonals(words, TargetSeqs[t], LT, K, nLetter, nWord, low, freq);
        // Going down from the highest shift with a strict comparison lets the highest one win a
        // tie: equal counts at shifts 5 and 2 give 5.
        for (std::int32_t s = high; s >= low; --s)
            if (const std::int32_t M = freq[static_cast<std::size_t>(s - low)]; M > maxMatch[t]) {
                maxMatch[t] = M;
                bestShift[t] = s;
            }
    }
    if (bQuiet) {
        if (vMaxMatch) *vMaxMatch = std::move(maxMatch);
        if (vBestShift) *vBestShift = std::move(bestShift);
        return true;
    }
    // The minimum widths 10 and 11 match those TableReport uses for its headings; change them
    // together or the columns drift apart.
    const int QW = std::max(lQueryNameWidth, 10), TW = std::max(lTargetNameWidth, 11);
    const std::string query = PadFixed(sQueryName, QW, true);
    std::string out;
    for (std::size_t t = 0; t < n; ++t) {
        // Equality passes here, whereas FastaSearch demands E strictly below CriticalE.
        if (FastaEValue(maxMatch[t], LQ, lTargetLen[t]) > CriticalE) continue;
        out += query;
        out += PadFixed(sTargetName[t], TW, true);
        AppendNumFixed(out, maxMatch[t], 13, 0);
        AppendNumFixed(out, bestShift[t], 10, 0);
        out += kCrLf;
    }
    sOut = std::move(out);
    return true;
}

}  // namespace korvi::align

/*
 * Finds a motif with sets of alternatives in many sequences by expanding it into literal patterns
 * of one length and looking for all of them in each sequence. SearchExactMotif leads the way:
 * ExpandMotifSets makes the patterns, one PatternScanner built from them serves every sequence,
 * and each occurrence is both written to the report and counted by its start. ExactMotifProblem
 * checks a typed motif beforehand and reads braces as the expansion does, so the two have to
 * change together. MotifLocationReport knows no sets and looks for each motif literally.
 */
#include "align/search/mNucAAExactMatch.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "foundation/CancelRequest.h"
#include "foundation/LineBreak.h"
#include "foundation/PatternSearch.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::align {

namespace {

constexpr std::size_t kMostPatterns = 1'000'000;

bool MotifLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '{' || c == '}'; }

// The occurrences of every pattern (all of one length) in a text: per
// pattern leftmost first and without overlap, patterns independent, listed
// pattern by pattern in their order. One pattern is searched by itself;
// several are found in one pass, since every window that fits the letters
// allowed at each position is one of them (a bit per position, shifted
// along the text, marks where such a window may still end).
class PatternScanner {
public:
    explicit PatternScanner(const std::vector<std::string>& patterns) : patterns_(patterns) {
        // With a single pattern the tables stay empty, and occurrences makes the same test before
        // it would use them.
        if (patterns.size() < 2) return;
        length_ = patterns.front().size();
        allowed_.assign(length_, std::array<bool, 256>{});
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            for (std::size_t k = 0; k < length_; ++k) {
                allowed_[k][static_cast<unsigned char>(patterns[p][k])] = true;
                // Bit k of bits_[c] says that letter c may stand at position k. Positions from 64
                // on do not fit in the word; patterns that long are matched through allowed_
                // instead.
                if (k < 64) bits_[static_cast<unsigned char>(patterns[p][k])] |= std::uint64_t{1} << k;
            }
            // A set with a repeated letter, such as {AA}, gives equal patterns, so one text can
            // stand for several indices, each reported on its own.
            indices_[patterns[p]].push_back(p);
        }
    }

    std::vector<std::pair<std::size_t, std::ptrdiff_t>> occurrences(const std::string& text) const {
        std::vector<std::pair<std::size_t, std::ptrdiff_t>> found;
        if (patterns_.size() < 2) {
            for (const std::ptrdiff_t at : KMPFindAll(text, patterns_.front())) found.emplace_back(0, at);
            return found;
        }
        const std::size_t L = length_;
        // For each pattern, the first start that no longer overlaps its last occurrence. AA in
        // AAAA (L = 2) is taken at 0, refused at 1 because 1 < 2, and taken again at 2.
        std::vector<std::size_t> nextFree(patterns_.size(), 0);
        const auto take = [&](std::size_t h) {
            // The lookup finds its key only because the patterns are the full product of their
            // sets, as ExpandMotifSets makes them. With just AC and GT, the window AT would fit
            // position by position and at() would throw.
            for (const std::size_t p : indices_.at(std::string_view(text).substr(h, L)))
                if (h >= nextFree[p]) {
                    found.emplace_back(p, static_cast<std::ptrdiff_t>(h));
                    nextFree[p] = h + L;
                }
        };
        if (L <= 64) {
            const std::uint64_t end = std::uint64_t{1} << (L - 1);
            std::uint64_t state = 0;
            for (std::size_t j = 0; j < text.size(); ++j) {
                // The shift moves each window begun earlier on by one position, the 1 begins a new
                // one, and the mask drops those the letter does not fit. For AC and GC in GAC the
                // state goes 01, 01, 10; the last has the end bit, so the window starts at 2 + 1 -
                // 2 = 1.
                state = ((state << 1) | 1) & bits_[static_cast<unsigned char>(text[j])];
                if (state & end) take(j + 1 - L);
            }
        } else {
            // Comparing the sum h + L avoids text.size() - L, which would wrap for a text shorter
            // than the pattern.
            for (std::size_t h = 0; h + L <= text.size(); ++h) {
                std::size_t k = 0;
                while (k < L && allowed_[k][static_cast<unsigned char>(text[h + k])]) ++k;
                if (k == L) take(h);
            }
        }
        // Hits were gathered by start. A stable sort by pattern alone groups them and keeps the
        // starts rising within each pattern.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return found;
    }

private:
    // Held by reference, and the keys of indices_ are views of its strings, so the caller's vector
    // has to outlive the scanner and stay unchanged.
    const std::vector<std::string>& patterns_;
    std::size_t length_ = 0;
    std::array<std::uint64_t, 256> bits_{};
    std::vector<std::array<bool, 256>> allowed_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> indices_;
};

}  // namespace

void ExpandMotifSets(const std::string& sMotif, std::int32_t lLen, std::vector<std::string>& Patterns,
                     std::int32_t& lNumPattern, std::int32_t& lPatLen) {
    // A negative lLen counts as 0, and one beyond the end is cut to the motif's size.
    const std::string_view motif(sMotif.data(), std::min(sMotif.size(), static_cast<std::size_t>(std::max(lLen, 0))));
    // Starts from one empty pattern for the letters to be added to; a motif without positions
    // therefore gives one pattern of length 0, not none.
    std::vector<std::string> patterns{std::string()};
    for (std::size_t k = 0; k < motif.size(); ++k) {
        const std::size_t close = motif[k] == '{' ? motif.find('}', k + 1) : std::string_view::npos;
        if (motif[k] == '{' && close == std::string_view::npos) continue;
        if (motif[k] != '{') {
            for (std::string& p : patterns) p += motif[k];
            continue;
        }
        const std::string_view set = motif.substr(k + 1, close - k - 1);
        if (set.empty()) Refuse(errnum::InvalidCall, "ExpandMotifSets", "The motif holds a set without letters: {}.");
        // Checked before the list grows, so the limit also bounds the memory: nine sets of four
        // letters give 262,144 patterns and pass, a tenth would give 1,048,576 and is refused.
        if (patterns.size() * set.size() > kMostPatterns)
            Refuse(errnum::Overflow, "ExpandMotifSets", "The motif's sets give more than a million patterns.");
        const std::size_t m = patterns.size();
        patterns.reserve(m * set.size());
        // The copies for the later letters come first, while the first m patterns still lack a
        // letter of this set; those then get set[0] in place. For {AG}{CA}, A and G gain the
        // copies AA and GA, then become AC and GC.
        for (std::size_t c = 1; c < set.size(); ++c)
            for (std::size_t i = 0; i < m; ++i) patterns.push_back(patterns[i] + set[c]);
        for (std::size_t i = 0; i < m; ++i) patterns[i] += set[0];
        k = close;
    }
    // The results are handed over only here, so a refused motif leaves the caller's variables as
    // they were.
    Patterns = std::move(patterns);
    lNumPattern = static_cast<std::int32_t>(Patterns.size());
    lPatLen = static_cast<std::int32_t>(Patterns.front().size());
}

std::string ExactMotifProblem(const std::string& sMotif) {
    for (std::size_t k = 0; k < sMotif.size(); ++k)
        if (!MotifLetter(sMotif[k]))
            return "Valid characters are a-z, A-Z, { and }, but you have entered " + std::string(1, sMotif[k]) +
                   " at position " + std::to_string(k + 1);
    if (sMotif.empty()) return "Please enter a motif to search.";
    // Positions are counted as the expansion reads them: a "{" never closed
    // is dropped, a "{" inside a set is one of its letters.
    std::size_t positions = 0;
    for (std::size_t k = 0; k < sMotif.size(); ++k) {
        // A plain letter is its own end (close == k), so it counts as one position and the loop
        // moves on by one. In "A{RK}{" the letter and the set make 2 positions and the last brace
        // is skipped.
        const std::size_t close = sMotif[k] == '{' ? sMotif.find('}', k + 1) : k;
        if (close == std::string::npos) continue;
        if (close == k + 1) return "The set at position " + std::to_string(k + 1) + " has nothing between its braces.";
        ++positions;
        k = close;
    }
    if (positions == 0) return "The motif holds no letter to search.";
    return {};
}

std::string ExactMatchHelpText(bool bIsAA) {
    const std::string head = "Examples:" + kCrLf + kCrLf;
    if (bIsAA)
        return head + "QPQKKKK" + kCrLf + "QPQ{RK}{RK}{KR}K" + kCrLf + kCrLf +
               "The 4th, 5th and 6th sites can be occupied by either K or R";
    return head + "UACUAAC" + kCrLf + "{CU}U{AG}A{CU}" + kCrLf + kCrLf +
           "The 1st and 5th sites can be occupied by C or U/T, and the 3rd site by either A or G.";
}

void SearchExactMotif(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      std::int32_t lNumSeq, const std::string& sMotif, std::int32_t lNumFlank,
                      std::int32_t lMinSeqLen, std::vector<std::int32_t>& MatchCount, std::string& sOut) {
    static constexpr char kSource[] = "SearchExactMotif";
    if (sMotif.empty()) Refuse(errnum::InvalidCall, kSource, "The motif is empty.");
    if (lNumFlank < 0) Refuse(errnum::InvalidCall, kSource, "The number of flanking sites is negative.");
    const auto n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    // The vectors may hold more than lNumSeq entries, the rest being ignored, but not fewer.
    if (sSeq.size() < n || sSeqName.size() < n) RaiseError(errnum::SubscriptOutOfRange, kSource);
    std::size_t longestName = 0, longestSeq = 0;
    for (std::size_t i = 0; i < n; ++i) {
        longestName = std::max(longestName, TextWidth(sSeqName[i]));
        longestSeq = std::max(longestSeq, sSeq[i].size());
    }
    std::vector<std::string> patterns;
    std::int32_t lNumPattern = 0, lPatLen = 0;
    ExpandMotifSets(sMotif, static_cast<std::int32_t>(sMotif.size()), patterns, lNumPattern, lPatLen);
    const std::size_t patLen = static_cast<std::size_t>(lPatLen), flank = static_cast<std::size_t>(lNumFlank);
    const std::size_t lWin = patLen + 2 * flank;
    const PatternScanner scanner(patterns);
    // Sized by the longest sequence, so a start found in any of them is a valid index.
    std::vector<std::int32_t> counts(longestSeq, 0);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        ThrowIfCancelled(kSource);
        const std::string& seq = sSeq[i];
        out += PadFixed(sSeqName[i], static_cast<int>(longestName), true);
        AppendNumFixed(out, static_cast<double>(seq.size()), 8, 0);
        // A sequence that is too short still gets its line with name and length. The signed
        // comparison keeps a negative minimum from turning into a huge one.
        if (static_cast<std::int64_t>(seq.size()) >= lMinSeqLen)
            for (const auto& [k, at] : scanner.occurrences(seq)) {
                const auto h = static_cast<std::size_t>(at);
                // With a pattern of 3, flanks of 2 and a sequence of 10, starts 2 to 5 get the
                // full window of 7. At 1 or 6 the bare 3 letters are shown after 7 + 1 - 3 = 5
                // blanks, so the column's right edge stays in line.
                const bool flanked = h >= flank && h + patLen + flank <= seq.size();
                const std::string_view window =
                    std::string_view(seq).substr(flanked ? h - flank : h, flanked ? lWin : patLen);
                AppendNumFixed(out, static_cast<double>(h), 10, 0);
                out.append(lWin + 1 - window.size(), ' ');
                out += window;
                ++counts[h];
            }
        out += kCrLf;
    }
    // Both outputs are set at the very end; leaving early by an error or a cancel changes neither.
    MatchCount = std::move(counts);
    sOut = std::move(out);
}

std::string MotifLocationReport(const std::string& genome, const std::vector<std::string>& motifNames,
                                const std::vector<std::string>& motifs, const std::string& sSeqFile) {
    std::string out = "Matching motifs against the genomic sequence in " + sSeqFile + kCrLf + kCrLf;
    const int width =
        static_cast<int>(motifNames.empty() ? 0 : MaxNameLen(motifNames, static_cast<long>(motifNames.size()))) + 1;
    for (std::size_t k = 0; k < motifs.size(); ++k) {
        ThrowIfCancelled("SeqMotif");
        std::string motif = motifs[k];
        // Only the motif is changed, and only capital T: the genome is searched as handed over, so
        // it has to be written with U already.
        std::replace(motif.begin(), motif.end(), 'T', 'U');
        // motifNames is read at the same index without a check, so it needs at least as many
        // entries as motifs.
        out += PadFixed(motifNames[k], width, true);
        const std::vector<std::ptrdiff_t> hits = KMPFindAll(genome, motif);
        if (!hits.empty()) {
            AppendNumFixed(out, static_cast<double>(hits.size()), 10, 0);
            for (const std::ptrdiff_t h : hits) {
                out += ' ';
                out += std::to_string(h);
            }
        }
        out += kCrLf;
    }
    return out;
}

}  // namespace korvi::align

/*
 * Searches 5' leader sequences for stretches that can pair with the 3' end of the ribosomal RNA
 * and reports them as text. Check5UTRParam turns typed settings into a UTRParam; Analyze5UTR makes
 * the probe from the rRNA and takes the aligned or unaligned entry. Both lead to MatchReport,
 * where FindMatches fills one MatchResult that the line builders only read. GetUTRTripletOE is
 * independent of the search and is appended on request for aligned data. Positions are 0-based in
 * the hit lists and frequency tables, while the site-weight table counts from 1.
 */
#include "sequence/UTR5.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <unordered_map>

#include "foundation/CancelRequest.h"
#include "foundation/PatternSearch.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"
#include "sequence/ReverseComplement.h"

namespace korvi::sequence {

namespace {

// Both starts are 0-based. The distance runs from the leader's end back to where probe position 0
// would lie beside the leader, not to the start of the match itself.
struct Hit {
    std::int32_t probeStart, leaderStart, distance;
};

// All hits of a leader have the same length, because its search ends at the longest length that
// matches. hits and strings run in parallel.
struct LeaderHits {
    std::vector<Hit> hits;
    std::vector<std::string> strings;  // the matched string of every hit
    std::int32_t hitLength = 0;
};

// Distinct matched strings of one length in order of first occurrence, with
// the number of (leader, probe start) pairs in which each was found.
struct StringTable {
    std::vector<std::pair<std::string, std::int32_t>> entries;
    // Maps a string to its place in entries, so entries may only grow at the end; sorting or
    // erasing would leave these places wrong.
    std::unordered_map<std::string, std::size_t> index;
    void add(const std::string& s) {
        // The size passed in is the place that emplace_back fills next; for a known string
        // try_emplace changes nothing and returns the stored place.
        const auto [at, isNew] = index.try_emplace(s, entries.size());
        if (isNew)
            entries.emplace_back(s, 1);
        else
            ++entries[at->second].second;
    }
};

struct MatchResult {
    std::vector<LeaderHits> leaders;
    std::vector<double> siteWeights;               // per probe position
    std::vector<std::int32_t> probeStartCounts;    // per probe position 0..P-min
    std::vector<std::int32_t> leaderStartCounts;   // aligned: per leader position 0..L-min
    std::vector<std::int32_t> distanceCounts;      // aligned: per distance 0..L+P-min
    std::vector<StringTable> strings;              // per length min..max
};

// Number of slots for the indices 0..last, so 16 gives 17. A negative last, as when the leaders
// are shorter than the minimum match, gives an empty table.
std::size_t CountSize(std::int64_t last) { return last >= 0 ? static_cast<std::size_t>(last + 1) : 0; }

// The search: longest substrings first; a leader with hits at some length is
// not searched at the shorter ones. `leaderLength(i)` is the number of leading
// characters of leader i that are searched and from whose end distances count.
MatchResult FindMatches(const std::vector<std::string>& leaders, std::int32_t count,
                        const std::vector<std::int32_t>& leaderLength, bool aligned, std::int32_t commonLength,
                        const std::string& probe, std::int32_t minL, std::int32_t maxL, ProgressSink& progress) {
    const auto P = static_cast<std::int32_t>(probe.size());
    MatchResult r;
    r.leaders.resize(count);
    r.siteWeights.assign(P, 0.0);
    r.probeStartCounts.assign(CountSize(P - minL), 0);
    if (aligned) {
        r.leaderStartCounts.assign(CountSize(std::int64_t{commonLength} - minL), 0);
        // The largest distance comes from a shortest match at leader position 0 and the last probe
        // start, hence commonLength + P - minL. The 64-bit sum keeps large lengths from
        // overflowing.
        r.distanceCounts.assign(CountSize(std::int64_t{commonLength} + P - minL), 0);
    }
    // Strings of length L go to table L - minL: with lengths 3 to 10 there are 8 tables, and
    // length 5 is at index 2.
    r.strings.resize(CountSize(std::int64_t{maxL} - minL));

    progress.setRange(minL, maxL);
    for (std::int32_t L = maxL; L >= minL && L >= 1; --L) {  // an empty string matches nothing
        progress.setValue(L);
        // Cancellation is looked at once per length, so a request waits until every leader has
        // been handled at the current one.
        ThrowIfCancelled("UTR5");
        for (std::int32_t i = 0; i < count; ++i) {
            LeaderHits& leader = r.leaders[i];
            // Tested before the probe loop and not inside it, so that after a first hit the
            // remaining probe starts of the same length are still tried and ties are all recorded.
            if (!leader.hits.empty()) continue;
            const auto length = static_cast<std::size_t>(std::max(leaderLength[i], 0));
            // A leader shorter than length is searched to its own end, but its distances still
            // count from length. A negative length leaves an empty text.
            const std::string_view text = std::string_view(leaders.at(i)).substr(0, length);
            for (std::int32_t v = 0; v + L <= P; ++v) {
                const std::string s = probe.substr(v, L);
                const auto found = KMPFindAll(text, s);
                for (const std::ptrdiff_t p : found) {
                    // With length 20, a match at leader position 10 and probe start 2, the
                    // distance is 20 + 2 - 10 = 12. The sum is done in signed numbers because p is
                    // subtracted.
                    const auto d = static_cast<std::int32_t>(static_cast<std::ptrdiff_t>(length) + v - p);
                    leader.hits.push_back({v, static_cast<std::int32_t>(p), d});
                    ++r.probeStartCounts[v];
                    if (aligned) ++r.leaderStartCounts[p], ++r.distanceCounts[d];
                }
                if (found.empty()) continue;
                leader.hitLength = L;
                // One copy per hit keeps strings parallel to hits, while the table below gets a
                // single count for this leader and probe start, however often s was found.
                leader.strings.insert(leader.strings.end(), found.size(), s);
                r.strings[L - minL].add(s);
            }
        }
    }
    // The weights have to wait until the search is over, since they divide by the final number of
    // hits. Two hits of length 4 at probe starts 1 and 3 give 0.5 to positions 1, 2, 5 and 6 and
    // 1.0 to positions 3 and 4, so a leader adds its hit length in total.
    for (const LeaderHits& leader : r.leaders)
        for (const Hit& hit : leader.hits)
            for (std::int32_t k = hit.probeStart; k < hit.probeStart + leader.hitLength; ++k)
                r.siteWeights[k] += 1.0 / static_cast<double>(leader.hits.size());
    progress.setValue(minL);
    return r;
}

// A right-justified list field; a list as wide as its field or wider is
// written whole after one blank, so that no list is cut or runs into the next.
std::string ListField(const std::string& list, int width) {
    return static_cast<int>(list.size()) >= width ? " " + list : PadFixed(list, width, false);
}

// A left-justified number field that widens for numbers longer than the field.
std::string LeftNumber(std::int64_t value, int width) {
    const std::string text = std::to_string(value);
    return static_cast<int>(text.size()) >= width ? text : PadFixed(text, width, true);
}

template <class T, class Show>
std::string Joined(const std::vector<T>& items, Show show) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) text += (k ? "," : "") + show(items[k]);
    return text;
}

std::string LeaderLines(const MatchResult& r, const std::vector<std::string>& names, std::int32_t count) {
    // One more than the longest name, so that a blank separates the name from the count.
    // MaxNameLen is not called for an empty set.
    const int W = static_cast<int>(count > 0 ? MaxNameLen(names, count) : 0) + 1;
    std::string text = PadFixed("SeqName", W, true) +
                       " NumMatch               rRNAMatchAt                   mRNAMatchAt                  "
                       "rRNAEndToAUG MatchStr\r\n";
    for (std::int32_t i = 0; i < count; ++i) {
        const LeaderHits& leader = r.leaders[i];
        text += PadFixed(names.at(i), W, true) + FormatIntFixed(static_cast<long>(leader.hits.size()), 9);
        // A leader without a match ends its line after the count of 0.
        if (!leader.hits.empty()) {
            const auto& h = leader.hits;
            text += ListField(Joined(h, [](const Hit& x) { return std::to_string(x.probeStart); }), 26) +
                    ListField(Joined(h, [](const Hit& x) { return std::to_string(x.leaderStart); }), 30) +
                    ListField(Joined(h, [](const Hit& x) { return std::to_string(x.distance); }), 30) + " " +
                    Joined(leader.strings, [](const std::string& s) { return s; });
        }
        text += kCrLf;
    }
    return text;
}

// The letters shown are those of the probe, so in a run from Analyze5UTR they are the complement
// of the rRNA, read from its 3' end.
std::string SiteWeightLines(const MatchResult& r, const std::string& probe) {
    std::string text = "\r\n\r\nSite constraints on the 3'-end of ssu RNA\r\n\r\nSite Nuc       N\r\n";
    for (std::size_t k = 0; k < probe.size(); ++k)
        text += FormatIntFixed(static_cast<long>(k + 1), 4) + PadFixed(std::string(1, probe[k]), 3, false) +
                FormatNumFixed(r.siteWeights[k], 8, 1) + kCrLf;
    return text + "If a substring in rRNA matches mRNA N times, each get 1/N\r\n";
}

std::string FrequencyLines(const std::string& title, const std::string& header,
                           const std::vector<std::int32_t>& counts) {
    std::string text = title + "\r\n\r\n" + header + "\r\n";
    // The index is printed as it is, as a 0-based position or a distance. Zero counts get a line
    // too, and an empty table leaves only the headings.
    for (std::size_t k = 0; k < counts.size(); ++k)
        text += LeftNumber(static_cast<std::int64_t>(k), 4) + FormatIntFixed(counts[k], 10) + kCrLf;
    return text;
}

std::string StringLines(const MatchResult& r) {
    std::string text = "\r\n\r\nFrequencies of matched strings\r\nMatched         Count\r\n";
    // Tables run from the shortest length to the longest, each in order of discovery. The width of
    // 15 leaves a blank after strings of up to 14 letters, the limit set in Check5UTRParam.
    for (const StringTable& table : r.strings)
        for (const auto& [s, n] : table.entries) text += PadFixed(s, 15, true) + FormatIntFixed(n, 6) + kCrLf;
    return text;
}

std::string MatchReport(const std::vector<std::string>& leaders, const std::vector<std::string>& names,
                        std::int32_t count, const std::vector<std::int32_t>& leaderLength, bool aligned,
                        std::int32_t commonLength, const std::string& probe, std::int32_t minL, std::int32_t maxL,
                        ProgressSink& progress) {
    const MatchResult r =
        FindMatches(leaders, count, leaderLength, aligned, commonLength, probe, minL, maxL, progress);
    std::string report = LeaderLines(r, names, count) + SiteWeightLines(r, probe) +
                         FrequencyLines("\r\nFrequencies of matched rRNA sites", "Site Frequency", r.probeStartCounts);
    // Positions and distances can be pooled over leaders only when these share one length; in an
    // unaligned run both vectors are empty.
    if (aligned)
        report += FrequencyLines("\r\n\r\nFrequencies of matched mRNA sites", "Site Frequency", r.leaderStartCounts) +
                  FrequencyLines("\r\n\r\nFrequencies of distance between rRNA 3'-end to AUG", "Dist Frequency",
                                 r.distanceCounts);
    return report + StringLines(r);
}

std::optional<std::int32_t> WholeNumber(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    std::int32_t value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
    // The test on stop refuses trailing text, as in 3.5 or 7nt, and error covers a leading plus
    // and values beyond 32 bits. A minus sign is accepted, so callers must check the range.
    if (trimmed.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A proportion in a field of 10 with 5 decimals; "NA" when there is nothing to divide by.
std::string ProportionField(double part, double whole) {
    return whole > 0 ? FormatNumFixed(part / whole, 10, 5) : PadFixed("NA", 10, false);
}

}  // namespace

// Returns the first problem found, or nullopt once param is filled. param is written only after
// every test has passed, so a refusal leaves the earlier settings in place; bTripletOE is not set
// here.
std::optional<UTRParamProblem> Check5UTRParam(const std::string& minText, const std::string& maxText,
                                              const std::string& rRNAText, UTRParam& param) {
    using Field = UTRParamProblem::Field;
    const std::optional<std::int32_t> minL = WholeNumber(minText);
    if (!minL) return UTRParamProblem{Field::MinMatch, TypedRefusal(minText, "Min. match length", "a whole number")};
    if (*minL < 3) return UTRParamProblem{Field::MinMatch, "The minimum match length should be 3 or longer"};
    // The rRNA is checked before the maximum, whose upper limit depends on the trimmed length.
    const std::string rRNA = TrimBlanks(rRNAText);
    if (rRNA.size() < 6)
        return UTRParamProblem{
            Field::RRNA, "The 3'-end of the ssu rRNA should be at least 6 nt for the result to make any sense."};
    if (rRNA.find_first_not_of("ACGTUacgtu") != std::string::npos)
        return UTRParamProblem{Field::RRNA, "The 3'-end of the ssu rRNA should hold only the bases A, C, G and U."};
    const std::optional<std::int32_t> typedMax = WholeNumber(maxText);
    if (!typedMax)
        return UTRParamProblem{Field::MaxMatch, TypedRefusal(maxText, "Max. match length", "a whole number")};
    // The three tests below keep the maximum between the minimum and the smaller of 14 and the
    // rRNA length: a minimum of 4 with 8 nt of rRNA allows 4 to 8. A minimum above that upper
    // limit leaves no acceptable maximum, and the problem is then reported on the maximum field.
    const std::int32_t maxL = *typedMax;
    if (maxL > static_cast<std::int32_t>(rRNA.size()))
        return UTRParamProblem{
            Field::MaxMatch, "The maximum match length should not be longer than the length of the 3'-end of rRNA"};
    if (maxL > 14)
        return UTRParamProblem{Field::MaxMatch,
                               "The maximum match length should be no more than 14 because empirical results from "
                               "diverse array of species suggests that the observed match length does not exceed 10."};
    if (maxL < *minL)
        return UTRParamProblem{Field::MaxMatch,
                               "The maximum match length should not be shorter than the minimum match length."};
    param.lMinMatchL = *minL;
    param.lMaxMatchL = maxL;
    // Stored trimmed but otherwise as typed, including T and lower case.
    param.sRRNA = rRNA;
    return std::nullopt;
}

std::string MatchRRNA3EndAligned(const std::vector<std::string>& leaders, const std::vector<std::string>& names,
                                 std::int32_t count, std::int32_t length, const std::string& probe,
                                 std::int32_t lMinMatchL, std::int32_t lMaxMatchL, ProgressSink& progress) {
    // Giving every leader the same length makes all distances count from one common end column.
    const std::vector<std::int32_t> lengths(std::max(count, 0), length);
    return MatchReport(leaders, names, count, lengths, true, length, probe, lMinMatchL, lMaxMatchL, progress);
}

std::string MatchRRNA3EndUnaligned(const std::vector<std::string>& leaders, const std::vector<std::string>& names,
                                   std::int32_t count, const std::vector<std::int32_t>& lengths,
                                   const std::string& probe, std::int32_t lMinMatchL, std::int32_t lMaxMatchL,
                                   ProgressSink& progress) {
    // The common length of 0 is not read when aligned is false. lengths needs an entry for each of
    // the count leaders, since FindMatches indexes it without a check.
    return MatchReport(leaders, names, count, lengths, false, 0, probe, lMinMatchL, lMaxMatchL, progress);
}

std::string GetUTRTripletOE(const std::vector<std::string>& leaders, std::int32_t count, std::int32_t length) {
    std::array<std::array<double, 64>, 3> observed{};
    std::array<double, 4> bases{};
    std::vector<std::string> augLines(std::max(count, 0));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& leader = leaders.at(i);
        const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), leader.size());
        // Base counts are pooled over all leaders. Characters without a base code are skipped, so
        // baseTotal can be smaller than the number of characters read.
        for (std::size_t k = 0; k < n; ++k)
            if (const int b = BaseCode(leader[k]); b >= 0) bases[b] += 1;
        for (int f = 0; f < 3; ++f)
            for (std::size_t k = f; k + 3 <= n; k += 3) {
                const int x = CodonIndex(leader[k], leader[k + 1], leader[k + 2]);
                if (x < 0) continue;
                observed[f][x] += 1;
                // Positions are 0-based and grouped by frame, so an AUG at 6 is listed before one
                // at 1.
                if (x == CodonIndex('A', 'U', 'G')) augLines[i] += " " + std::to_string(k);
            }
    }
    // Only recognised triplets enter these totals, so the 64 proportions of a frame add up to 1
    // before rounding.
    std::array<double, 3> frameTotal{};
    for (int f = 0; f < 3; ++f)
        for (double c : observed[f]) frameTotal[f] += c;
    const double baseTotal = bases[0] + bases[1] + bases[2] + bases[3];

    std::string text = "Triplet   Frame1   Frame2   Frame3    Frame1    Frame2    Frame3  Expected\r\n";
    const auto& triplets = CodonTexts();
    for (int x = 0; x < 64; ++x) {
        text += PadFixed(triplets[x], 7, true);
        for (int f = 0; f < 3; ++f) text += FormatNumFixed(observed[f][x], 9, 0);
        for (int f = 0; f < 3; ++f) text += ProportionField(observed[f][x], frameTotal[f]);
        // x is read as three base-4 digits, the first base highest: 14 gives 0, 3 and 2. This
        // needs BaseCode and CodonIndex to number the bases alike. Dividing by the cube of the
        // total turns counts into frequencies, so equal base counts give 1/64 for each triplet.
        const double expected = bases[x / 16] * bases[(x / 4) % 4] * bases[x % 4];
        text += ProportionField(expected, baseTotal * baseTotal * baseTotal) + kCrLf;
    }
    text += "\r\n\r\nID      AUGat\r\n";
    for (std::int32_t i = 0; i < count; ++i) text += LeftNumber(i, 6) + augLines[i] + kCrLf;
    return text;
}

std::string Analyze5UTR(const SeqBuffer& buffer, const UTRParam& param, ProgressSink& progress) {
    // The search compares equal text, so the rRNA is first turned into the sequence that would
    // pair with it. Probe position 0 then stands for the last rRNA nucleotide.
    const std::string probe = ReverseComplementStr(param.sRRNA);
    const std::int32_t count = buffer.lNumSeq;
    if (!buffer.bAligned) {
        std::vector<std::int32_t> lengths;
        // Each unaligned leader is searched in full, and its distances count from its own last
        // character.
        for (std::int32_t i = 0; i < count; ++i) lengths.push_back(static_cast<std::int32_t>(buffer.sSeq.at(i).size()));
        return MatchRRNA3EndUnaligned(buffer.sSeq, buffer.sSeqName, count, lengths, probe, param.lMinMatchL,
                                      param.lMaxMatchL, progress);
    }
    std::string report = MatchRRNA3EndAligned(buffer.sSeq, buffer.sSeqName, count, buffer.lSeqLen, probe,
                                              param.lMinMatchL, param.lMaxMatchL, progress);
    // Reached only for aligned data; in an unaligned run bTripletOE has no effect.
    if (param.bTripletOE) report += "\r\n\r\n" + GetUTRTripletOE(buffer.sSeq, count, buffer.lSeqLen);
    return report;
}

}  // namespace korvi::sequence

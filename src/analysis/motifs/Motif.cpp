#include "analysis/motifs/Motif.h"

#include <cctype>

#include "foundation/LineBreak.h"
#include "foundation/PatternSearch.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::motifs {

namespace {

// The end of the bracket list that starts at `open`, or npos.
std::size_t MotifListEnd(const std::string& motif, std::size_t open) {
    return motif.find(motif[open] == '[' ? ']' : '}', open + 1);
}

// One bracket list against one character; `list` is what stands between the
// brackets, with a leading "!" for negation.
bool InList(unsigned char c, std::string_view list) {
    bool negate = false;
    if (!list.empty() && list[0] == '!') {
        negate = true;
        list.remove_prefix(1);
    }
    bool found = false;
    for (std::size_t k = 0; k < list.size() && !found; ++k) {
        if (k + 2 < list.size() && list[k + 1] == '-') {
            const auto lo = static_cast<unsigned char>(list[k]), hi = static_cast<unsigned char>(list[k + 2]);
            found = c >= lo && c <= hi;
            k += 2;
        } else {
            found = c == static_cast<unsigned char>(list[k]);
        }
    }
    return found != negate;
}

// Whether one text character matches the pattern element at p; next is
// where the following element starts.
bool MatchOneElement(unsigned char c, const std::string& pattern, std::size_t p, std::size_t& next) {
    const char e = pattern[p];
    next = p + 1;
    if (e == '[') {
        const std::size_t close = pattern.find(']', p + 1);
        if (close == std::string::npos) return false;
        next = close + 1;
        return InList(c, std::string_view(pattern).substr(p + 1, close - p - 1));
    }
    if (e == '?') return true;
    if (e == '#') return std::isdigit(c) != 0;
    return c == static_cast<unsigned char>(e);
}

std::string MotifRule(char c, std::size_t width) { return std::string(width, c) + kCrLf; }

}  // namespace

std::optional<std::string> MotifProblem(const std::string& sMotif) {
    if (sMotif.empty()) return "Please specify a motif";
    for (std::size_t k = 0; k < sMotif.size(); ++k) {
        if (sMotif[k] != '[' && sMotif[k] != '{') continue;
        const std::size_t close = MotifListEnd(sMotif, k);
        if (close == std::string::npos)
            return std::string("The motif has a \"") + sMotif[k] + "\" without its closing bracket.";
        if (close == k + 1) return "The motif has an empty list of residues in brackets.";
        k = close;
    }
    return std::nullopt;
}

MotifPattern TranslateMotif(const std::string& sMotif, bool marks) {
    if (const auto problem = MotifProblem(sMotif)) Refuse(errnum::InvalidCall, "TranslateMotif", *problem);
    MotifPattern m;
    std::string run;
    std::int32_t runStart = 0;
    const auto closeRun = [&] {
        if (run.size() > m.anchor.size()) {
            m.anchor = run;
            m.anchorOffset = runStart;
        }
        run.clear();
    };
    for (std::size_t k = 0; k < sMotif.size(); ++k) {
        const char c = sMotif[k];
        if (marks && (c == '<' || c == '>')) {
            (c == '<' ? m.atStart : m.atEnd) = true;
            continue;
        }
        if (c == '[' || c == '{') {
            const std::size_t close = MotifListEnd(sMotif, k);
            m.pattern += std::string("[") + (c == '{' ? "!" : "") + sMotif.substr(k + 1, close - k - 1) + "]";
            k = close;
            closeRun();
        } else if (c == 'x' || c == '*' || c == '?' || c == '#') {
            // Wildcards end the plain run: only plain characters are searched as such.
            m.pattern += c == 'x' ? '?' : c;
            closeRun();
        } else {
            if (run.empty()) runStart = m.length;
            run += c;
            m.pattern += c;
        }
        ++m.length;
    }
    closeRun();
    return m;
}

bool MatchesPattern(const std::string& text, const std::string& pattern) {
    // A star takes as little as it can; on a mismatch the last star takes one
    // character more. Earlier stars never need to give back what they took.
    std::size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        std::size_t next = 0;
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && MatchOneElement(static_cast<unsigned char>(text[t]), pattern, p, next)) {
            p = next;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void FindMotifs(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const std::string& sMotif,
                std::vector<bool>& bHasMotif, std::int32_t& lNumFound, std::int32_t& lMotifLen) {
    const MotifPattern m = TranslateMotif(sMotif, true);
    bHasMotif.assign(static_cast<std::size_t>(std::max(lNumSeq, 0)), false);
    lMotifLen += m.length;
    lNumFound = 0;
    if (!m.atStart && !m.atEnd) return;
    const auto len = static_cast<std::size_t>(m.length);
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& s = sSeq[i];
        const std::string piece = m.atStart ? s.substr(0, len) : s.substr(s.size() > len ? s.size() - len : 0);
        bHasMotif[i] = MatchesPattern(piece, m.pattern);
        if (bHasMotif[i]) ++lNumFound;
    }
}

void ReportMotifs(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const std::string& sMotif,
                  std::vector<std::int32_t>& lNumHit, std::vector<std::vector<std::int32_t>>& lHitPos,
                  std::int32_t& lNumHitTotal, std::int32_t& lMotifLen, std::int32_t MaxMotif) {
    if (MaxMotif < 1) Refuse(errnum::InvalidCall, "ReportMotifs", "The most motifs per sequence must be at least 1.");
    const MotifPattern m = TranslateMotif(sMotif, false);
    const auto n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    lNumHit.assign(n, 0);
    lHitPos.assign(n, {});
    lMotifLen += m.length;
    lNumHitTotal = 0;
    const auto len = static_cast<std::size_t>(m.length);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& s = sSeq[i];
        std::vector<std::ptrdiff_t> starts;
        if (m.anchor.empty()) {
            for (std::size_t p = 0; p < s.size(); ++p) starts.push_back(static_cast<std::ptrdiff_t>(p));
        } else {
            starts = KMPFindAll(s, m.anchor);
        }
        for (const std::ptrdiff_t p : starts) {
            if (p < m.anchorOffset) continue;
            const auto from = static_cast<std::size_t>(p - m.anchorOffset);
            if (!MatchesPattern(s.substr(from, len), m.pattern)) continue;
            lHitPos[i].push_back(static_cast<std::int32_t>(from + 1));
            if (++lNumHit[i] >= MaxMotif) break;
        }
        lNumHitTotal += lNumHit[i];
    }
}

std::optional<std::string> MotifScanReport(const std::vector<std::string>& sSeq,
                                           const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                                           const std::string& sMotif, std::int32_t MaxMotif) {
    const std::size_t L = sMotif.size();
    const std::string head = "Genes found to have motif " + sMotif + kCrLf;
    if (!sMotif.empty() && (sMotif.front() == '<' || sMotif.back() == '>')) {
        std::vector<bool> has;
        std::int32_t found = 0, m = 0;
        FindMotifs(sSeq, lNumSeq, sMotif, has, found, m);
        if (found == 0) return std::nullopt;
        const bool atStart = sMotif.front() == '<';
        std::string out = head + MotifRule('=', L + 20) + "SeqName             " + PadFixed("Motif", static_cast<int>(L), true) +
                          kCrLf + MotifRule('-', L + 20);
        for (std::int32_t i = 0; i < lNumSeq; ++i) {
            if (!has[i]) continue;
            const std::string& s = sSeq[i];
            const auto len = static_cast<std::size_t>(m);
            const std::string piece = atStart ? s.substr(0, len) : s.substr(s.size() > len ? s.size() - len : 0);
            out += PadFixed(sSeqName[i], 20, true) + PadFixed(piece, static_cast<int>(L), true) + kCrLf;
        }
        return out + MotifRule('=', L + 20);
    }
    std::vector<std::int32_t> hits;
    std::vector<std::vector<std::int32_t>> positions;
    std::int32_t total = 0, m = 0;
    ReportMotifs(sSeq, lNumSeq, sMotif, hits, positions, total, m, MaxMotif);
    if (total == 0) return std::nullopt;
    const std::size_t width = static_cast<std::size_t>(MaxMotif) * 10 + 20;
    std::string out = head + MotifRule('=', width) + "SeqName               Motif at" + kCrLf + MotifRule('-', width);
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        if (hits[i] == 0) continue;
        out += PadFixed(sSeqName[i], 20, true);
        for (const std::int32_t p : positions[i]) out += FormatIntFixed(p, 10);
        out += kCrLf;
    }
    return out + MotifRule('=', width);
}

}  // namespace korvi::motifs

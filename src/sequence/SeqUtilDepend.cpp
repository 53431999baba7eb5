#include "sequence/SeqUtilDepend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "foundation/PatternSearch.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/NucFreq.h"

namespace korvi::sequence {

namespace {

// ---- Reconstruction reports ----

std::vector<std::string> ReportLines(std::string& text) {
    const std::string lineBreak = DetectLineBreak(text);
    return SplitAt(text, lineBreak);
}

[[noreturn]] void ReportIncomplete(const char* source, const std::string& what) {
    Refuse(errnum::InputPastEnd, source, "This is not a complete ancestral reconstruction report: " + what + ".");
}

std::size_t FindLine(const std::vector<std::string>& lines, std::size_t from,
                     const std::function<bool(const std::string&)>& wanted, const char* source,
                     const std::string& what) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (wanted(lines[i])) return i;
    ReportIncomplete(source, "no " + what + " was found");
}

bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

bool StartsWithList(const std::string& line) {
    if (line.size() < 4) return false;
    return UpperAscii(line.substr(0, 4)) == "LIST";
}

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

std::vector<std::string> BranchLabels(std::string line) {
    long count = 0;
    std::vector<std::string> labels;
    SplitCollapsed(line, " ", count, labels);
    return labels;
}

// Where a sequence line's name ends: the first blank, or for an ancestral
// node ("node #7 ...") the first blank after the "#".
std::size_t NameEnd(const std::string& line, const char* source) {
    const std::size_t hash = line.find('#');
    const std::size_t blank = line.find(' ', hash == std::string::npos ? 0 : hash);
    if (blank == std::string::npos)
        ReportIncomplete(source, "the line \"" + line.substr(0, 40) + "\" holds no name followed by a sequence");
    return blank;
}

std::string WithoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

void CommitPairLabels(std::vector<std::string> labels) {
    lNumPair() = static_cast<std::int32_t>(labels.size());
    sPairLabel() = std::move(labels);
}

// ---- Nucleotide codes ----

const std::array<std::uint8_t, 90>& NucCodeTable() {
    static const auto table = LetterIndexTable<90>("ACGU", 4);
    return table;
}

// a / b, or NaN (no value) when b is 0.
double RatioOrNaN(double a, double b) { return b == 0 ? std::numeric_limits<double>::quiet_NaN() : a / b; }

}  // namespace

void ReadPAMLRst(std::string& text, std::vector<std::string>& sequences, std::vector<std::string>& names,
                 std::int32_t& count, std::int32_t& length) {
    static const char* const source = "ReadPAMLRst";
    const auto lines = ReportLines(text);
    const std::size_t tree = FindLine(lines, 0, [](const std::string& l) { return !l.empty() && l[0] == '('; },
                                      source, "tree line");
    const std::size_t branches = FindLine(
        lines, tree + 1, [](const std::string& l) { return Holds(l, ".."); }, source, "list of branches");
    const std::size_t list = FindLine(lines, branches, StartsWithList, source, "list of sequences");
    const std::size_t countLine = FindLine(
        lines, list + 1, [](const std::string& l) { return !IsBlankLine(l); }, source, "count of sequences");
    const std::string counts = TrimBlanks(lines[countLine]);
    const std::size_t blank = counts.find(' ');
    const long n = std::strtol(counts.c_str(), nullptr, 10);
    if (blank == std::string::npos || n < 1 || n > 1000000)
        ReportIncomplete(source, "the line \"" + counts.substr(0, 40) + "\" does not give the number of sequences");
    const long sites = std::strtol(counts.c_str() + blank, nullptr, 10);

    std::vector<std::string> seqs, seqNames;
    for (long i = 0; i < n; ++i) {
        const std::size_t at = countLine + 2 + static_cast<std::size_t>(i);
        if (at >= lines.size())
            ReportIncomplete(source, "it ends after " + std::to_string(i) + " of its " + std::to_string(n) +
                                         " sequences");
        const std::string& line = lines[at];
        const std::size_t end = NameEnd(line, source);
        seqNames.push_back(line.substr(0, end));
        std::string s = WithoutBlanks(line.substr(end));
        std::replace(s.begin(), s.end(), 'T', 'U');
        seqs.push_back(std::move(s));
    }
    sequences = std::move(seqs);
    names = std::move(seqNames);
    count = static_cast<std::int32_t>(n);
    length = static_cast<std::int32_t>(std::clamp<long>(sites, 0, std::numeric_limits<std::int32_t>::max()));
    CommitPairLabels(BranchLabels(lines[branches]));
}

bool IsAncestralFileName(const std::string& path) {
    const std::string ext = UpperAscii(TextAfterLast(path, "."));
    return ext == "RST" || ext == "MP";
}

void ReadRstMP(std::string& text, std::vector<std::string>& sequences, std::vector<std::string>& names,
               std::int32_t& count, std::int32_t& length) {
    static const char* const source = "ReadRstMP";
    const auto lines = ReportLines(text);
    const std::size_t heading = FindLine(
        lines, 0, [](const std::string& l) { return Holds(l, "Branch length"); }, source, "branch-length section");
    const std::size_t branches = FindLine(
        lines, heading + 1, [](const std::string& l) { return Holds(l, ".."); }, source, "list of branches");
    FindLine(lines, branches, StartsWithList, source, "list of sequences");
    // The sequences run to the end of the report: their list is the last one
    // (the reconstructions per site come under a "List" heading of their own).
    std::size_t list = lines.size() - 1;
    while (!StartsWithList(lines[list])) --list;

    std::vector<std::string> seqs, seqNames;
    for (std::size_t i = list + 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsBlankLine(line)) continue;
        const std::size_t end = NameEnd(line, source);
        const bool ancestral = line.find('#') != std::string::npos;
        seqNames.push_back(ancestral ? WithoutBlanks(line.substr(0, end)) : line.substr(0, end + 1));
        seqs.push_back(WithoutBlanks(line.substr(end)));
    }
    if (seqs.empty()) ReportIncomplete(source, "its list of sequences is empty");
    length = static_cast<std::int32_t>(seqs[0].size());
    count = static_cast<std::int32_t>(seqs.size());
    sequences = std::move(seqs);
    names = std::move(seqNames);
    CommitPairLabels(BranchLabels(lines[branches]));
}

void BuildPairLabels(std::int32_t n) {
    if (n < 2) RaiseError(errnum::SubscriptOutOfRange, "BuildPairLabels");
    const std::size_t width = std::to_string(n).size();
    const auto padded = [width](std::int32_t i) {
        const std::string digits = std::to_string(i);
        return std::string(width - digits.size(), '0') + digits;
    };
    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(n) * (n - 1) / 2);
    for (std::int32_t i = 1; i < n; ++i)
        for (std::int32_t j = i + 1; j <= n; ++j) labels.push_back(padded(i) + ".." + padded(j));
    CommitPairLabels(std::move(labels));
}

void DeleteFivePrimeSites(std::int32_t n, std::vector<std::string>& sSeq, bool bAligned,
                          const std::string& sSeqType, std::int16_t& iReadingFrame, std::int32_t lNumSeq,
                          std::int32_t& lSeqLen) {
    if (n < 0 || lNumSeq < 0 || static_cast<std::size_t>(lNumSeq) > sSeq.size())
        RaiseError(errnum::InvalidCall, "DeleteFivePrimeSites");
    for (std::int32_t i = 0; i < lNumSeq; ++i) sSeq[i].erase(0, std::min<std::size_t>(n, sSeq[i].size()));
    const bool codonData = bAligned && sSeqType != "AA" && sSeqType != "NonProtein";
    if (codonData && n % 3 != 0 && iReadingFrame >= 1 && iReadingFrame <= 3)
        iReadingFrame = static_cast<std::int16_t>(((iReadingFrame - 1 - n) % 3 + 3) % 3 + 1);
    // A length below zero would describe no data at all.
    lSeqLen = std::max(0, lSeqLen - n);
}

void DinucOddsRatios(const std::vector<std::string>& sequences, std::int32_t n, bool bothStrands,
                     std::vector<double>& cpg, std::vector<double>& second, std::vector<double>& cpa,
                     std::vector<double>& gc) {
    enum { A, C, G, U };
    cpg.assign(static_cast<std::size_t>(n), 0.0);
    second = cpa = gc = cpg;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string& s = sequences.at(i);
        std::array<double, 4> N{};
        std::array<std::array<double, 4>, 4> D{};
        GetPairFreqIUPAC(s, N, &D);
        const double L = static_cast<double>(s.size());
        if (bothStrands) {
            // Each count merged with that of its reverse complement.
            N[A] = N[U] = N[A] + N[U];
            N[C] = N[G] = N[C] + N[G];
            const int pairsOfComplements[][4] = {{A, A, U, U}, {A, C, G, U}, {A, G, C, U},
                                                 {C, A, U, G}, {C, C, G, G}, {G, A, U, C}};
            for (const auto& p : pairsOfComplements) D[p[0]][p[1]] = D[p[2]][p[3]] = D[p[0]][p[1]] + D[p[2]][p[3]];
            for (const auto& [x, y] : {std::pair{A, U}, std::pair{C, G}, std::pair{G, C}, std::pair{U, A}})
                D[x][y] *= 2;
            cpg[i] = RatioOrNaN(2 * L * D[C][G], N[C] * N[G]);
            second[i] = RatioOrNaN(2 * L * D[C][A], N[C] * N[A]);
        } else {
            cpg[i] = RatioOrNaN(L * D[C][G], N[C] * N[G]);
            second[i] = RatioOrNaN(L * D[U][G], N[U] * N[G]);
            cpa[i] = RatioOrNaN(L * D[C][A], N[C] * N[A]);
        }
        gc[i] = RatioOrNaN(N[C] + N[G], N[A] + N[C] + N[G] + N[U]);
    }
}

bool GetFlankingCount(const std::vector<std::string>& sequences, std::int32_t n,
                      const std::vector<std::int32_t>& lengths, std::string_view motif, std::int32_t motifLength,
                      const std::string& alphabet, std::vector<std::int32_t>& baseCounts,
                      std::vector<std::int32_t>& leftCounts, std::vector<std::int32_t>& rightCounts,
                      std::vector<std::int32_t>& pairCounts) {
    static const char* const source = "GetFlankingCount";
    if (motifLength < 1 || static_cast<std::size_t>(motifLength) > motif.size())
        RaiseError(errnum::InvalidCall, source);
    const std::size_t K = alphabet.size();
    const auto table = LetterIndexTable<91>(alphabet.c_str(), static_cast<std::uint8_t>(K));
    std::vector<std::int32_t> bases(K + 1, 0), left(K, 0), right(K, 0), pairs(K * K, 0);
    const std::string_view pattern = motif.substr(0, motifLength);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t len = lengths.at(i);
        if (len < 0 || sequences.at(i).size() < static_cast<std::size_t>(len)) RaiseError(errnum::SubscriptOutOfRange, source);
        const std::string_view s = std::string_view(sequences[i]).substr(0, len);
        std::vector<std::uint8_t> classes(s.size());
        for (std::size_t p = 0; p < s.size(); ++p) ++bases[classes[p] = ClassOfCode(table, s[p], source)];
        for (const std::ptrdiff_t p : KMPFindAll(s, pattern)) {
            const std::size_t after = static_cast<std::size_t>(p) + pattern.size();
            const std::size_t l = p > 0 ? classes[p - 1] : K;
            const std::size_t r = after < s.size() ? classes[after] : K;
            if (l < K) ++left[l];
            if (r < K) ++right[r];
            if (l < K && r < K) ++pairs[K * l + r];
        }
    }
    baseCounts = std::move(bases);
    leftCounts = std::move(left);
    rightCounts = std::move(right);
    pairCounts = std::move(pairs);
    return true;
}

std::vector<std::vector<std::uint8_t>> EncodeNucMatrix(const std::vector<std::string>& sequences, std::int32_t n,
                                                       std::int32_t m) {
    std::vector<std::vector<std::uint8_t>> codes(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string& s = sequences.at(i);
        if (static_cast<std::int64_t>(s.size()) < m) RaiseError(errnum::SubscriptOutOfRange, "EncodeNucMatrix");
        codes[i].resize(static_cast<std::size_t>(m));
        for (std::int32_t j = 0; j < m; ++j) codes[i][j] = ClassOfCode(NucCodeTable(), s[j], "EncodeNucMatrix");
    }
    return codes;
}

}  // namespace korvi::sequence

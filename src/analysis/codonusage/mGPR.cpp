#include "analysis/codonusage/mGPR.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/structure/RNAMFEOptions.h"
#include "foundation/HugePages.h"
#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "numeric/StatDistr.h"
#include "sequence/CodonCount.h"
#include "stats/StatDescriptive.h"

namespace korvi::analysis::codonusage {

namespace {

void AddFamily(NcCodeLayout& layout, const std::vector<int>& codons, std::size_t first, std::size_t k) {
    if (k == 1) {
        ++layout.S;
        return;
    }
    NcFamily family;
    family.k = static_cast<int>(k);
    for (std::size_t j = 0; j < k; ++j) family.codons[j] = codons[first + j];
    layout.families.push_back(family);
    (k == 2 ? layout.K2 : k == 3 ? layout.K3 : layout.K4) += 1;
}

// Runs that none of the usual shapes fits: groups of one first letter, cut
// into fours should a group ever be longer.
void AddRunByFirstLetter(NcCodeLayout& layout, const std::vector<int>& codons, std::size_t first, std::size_t end,
                         const std::array<std::string, 64>& texts) {
    std::size_t start = first;
    for (std::size_t j = first + 1; j <= end; ++j) {
        if (j < end && texts[codons[j]][0] == texts[codons[start]][0] && j - start < 4) continue;
        AddFamily(layout, codons, start, j - start);
        start = j;
    }
}

void AddRun(NcCodeLayout& layout, const std::vector<int>& codons, std::size_t first, std::size_t end,
            const std::array<std::string, 64>& texts) {
    const std::size_t k = end - first;
    if (k <= 4) {
        AddFamily(layout, codons, first, k);
    } else if (k == 6) {
        const bool twoFirst = texts[codons[first + 1]][0] != texts[codons[first + 2]][0];
        AddFamily(layout, codons, first, twoFirst ? 2 : 4);
        AddFamily(layout, codons, first + (twoFirst ? 2 : 4), twoFirst ? 4 : 2);
    } else if (k == 8) {
        AddFamily(layout, codons, first, 4);
        AddFamily(layout, codons, first + 4, 4);
    } else {
        AddRunByFirstLetter(layout, codons, first, end, texts);
    }
}

struct ClassSums {
    double FSum = 0, W = 0, WFSum = 0;
};

// Homozygosity of one family that entered; stores the codon frequencies.
double FamilyF(const NcFamily& family, double n, const NcOptions& options, NcSeqResult& result) {
    double P = 0;
    for (int j = 0; j < family.k; ++j) {
        const int x = family.codons[j];
        result.freq[x] = result.count[x] / n;
        P += result.freq[x] * result.freq[x];
    }
    if (options.bNcX) return P;
    const double F = (n * P - 1) / (n - 1);
    return F < 1.0 / family.k ? 1.0 / family.k : F;
}

std::optional<double> Ratio(double numerator, double denominator) {
    if (denominator == 0) return std::nullopt;
    return numerator / denominator;
}

}  // namespace

NcCodeLayout GetNcCodeLayout(const sequence::GenCodeTable& code) {
    NcCodeLayout layout;
    std::vector<char> letters;
    std::vector<std::string> texts;
    for (int x = 0; x < 64; ++x) {
        if (code.AAByCodon[x] == '*') continue;
        letters.push_back(code.AAByCodon[x]);
        texts.push_back(code.SortedCodon[x]);
        layout.sortedSense.push_back(x);
    }
    layout.d = static_cast<int>(letters.size());
    SortByTwoKeysCarry1(letters, texts, layout.sortedSense, layout.d);
    std::size_t start = 0;
    for (std::size_t j = 1; j <= letters.size(); ++j) {
        if (j < letters.size() && letters[j] == letters[start]) continue;
        AddRun(layout, layout.sortedSense, start, j, code.SortedCodon);
        start = j;
    }
    layout.N = layout.S + layout.K2 + layout.K3 + layout.K4;
    return layout;
}

NcSeqResult NcOfSequence(std::string_view sequence, const NcCodeLayout& layout, const NcOptions& options) {
    NcSeqResult result;
    result.SeqLen = static_cast<long>(sequence.size());
    std::array<double, 64> counts{};
    sequence::AddCodonCounts(sequence, counts, false);

    std::array<double, 4> third{};  // A, C, G, U
    for (int x = 0; x < 64; ++x) third[x % 4] += counts[x];
    const double codons = static_cast<double>(result.SeqLen) / 3;
    // An empty sequence has no third positions: its shares stay 0, and its
    // expected value is left out below.
    std::array<double, 4> share{};
    if (codons > 0)
        for (std::size_t b = 0; b < share.size(); ++b) share[b] = third[b] / codons;
    const double xA = share[0], xC = share[1], xG = share[2], xU = share[3];

    for (int x : layout.sortedSense) result.count[x] = counts[x] + options.PseudoCount;

    std::array<ClassSums, 5> sums{};
    double Rw = 0;
    for (const NcFamily& family : layout.families) {
        double n = 0;
        for (int j = 0; j < family.k; ++j) n += result.count[family.codons[j]];
        if (!(n > family.k)) continue;
        ++result.familiesIn[family.k];
        const double F = FamilyF(family, n, options, result);
        ClassSums& s = sums[family.k];
        s.FSum += F;
        s.W += n;
        s.WFSum += n * F;
        if (family.k == 2 && sequence::CodonTexts()[family.codons[0]][2] == 'A') Rw = std::nearbyint(Rw + n);
    }

    std::array<double, 5> meanF{};
    const std::array<int, 5> K{0, 0, layout.K2, layout.K3, layout.K4};
    double sum = 0;
    std::optional<double> expected = 0.0;
    int present = 0;
    for (int k = 2; k <= 4; ++k) {
        if (result.familiesIn[k] == 0) continue;
        ++present;
        meanF[k] = options.bWeighted ? sums[k].WFSum / sums[k].W : sums[k].FSum / result.familiesIn[k];
        sum += K[k] / meanF[k];
        std::optional<double> term;
        if (k == 2) {
            const double Yw = std::nearbyint(sums[2].W - Rw);
            const auto FR = Ratio(xA * xA + xG * xG, (xA + xG) * (xA + xG));
            const auto FY = Ratio(xC * xC + xU * xU, (xC + xU) * (xC + xU));
            // A side without families needs no share of its own.
            const double wFR = Rw == 0 ? 0 : FR ? Rw * *FR : NAN;
            const double wFY = Yw == 0 ? 0 : FY ? Yw * *FY : NAN;
            if (!std::isnan(wFR) && !std::isnan(wFY)) term = Ratio(K[2] * sums[2].W, wFY + wFR);
        } else if (k == 3) {
            term = Ratio(K[3] * (xA + xC + xU) * (xA + xC + xU), xA * xA + xC * xC + xU * xU);
        } else {
            term = Ratio(K[4], xA * xA + xC * xC + xG * xG + xU * xU);
        }
        if (expected && term) *expected += *term;
        else expected.reset();
    }
    if (present == 0 || result.SeqLen == 0) expected.reset();
    if (present == 0) return result;
    if (sum > 0) {
        sum += layout.S;
        if (expected) *expected += layout.S;
    }
    result.ExpNc = expected;
    const double dN = layout.d - layout.N;
    auto classNc = [&](int k) { return (dN / meanF[k] + k * layout.N - layout.d) / (k - 1); };
    if (present == 3) {
        result.Nc = sum;
    } else if (present == 1) {
        for (int k = 2; k <= 4; ++k)
            if (result.familiesIn[k] > 0) result.Nc = classNc(k);
    } else {
        double num = 0, den = 0;
        for (int k = 2; k <= 4; ++k)
            if (result.familiesIn[k] > 0) {
                num += classNc(k) * sums[k].W;
                den += sums[k].W;
            }
        result.Nc = num / den;
    }
    return result;
}

namespace {

std::string YesNo(bool value) { return value ? "Yes" : "No"; }

void AppendOptional(std::string& out, const std::optional<double>& value, int width, int decimals) {
    if (value) AppendNumFixed(out, *value, width, decimals);
    else out += PadFixed("n/a", width, false);
}

const std::string kNcTableRule = std::string(33, '=') + kCrLf;
const std::string kNcTableHead = "AA   Codon    Count      Freq" + kCrLf + kNcTableRule;
constexpr std::size_t kNcTableRowBytes = 31;

// The bytes of a sequence's table, known before it is written so that the
// report is made in one piece.
std::size_t DetailedTableBytes(const std::string& name, const NcCodeLayout& layout) {
    return 23 + name.size() + kNcTableHead.size() + layout.sortedSense.size() * kNcTableRowBytes +
           kNcTableRule.size();
}

void AppendDetailedTable(std::string& out, const std::string& name, const NcSeqResult& r,
                         const NcCodeLayout& layout, const sequence::GenCodeTable& code) {
    out += "Output for sequence: ";
    out += name;
    out += kCrLf;
    out += kNcTableHead;
    for (int x : layout.sortedSense) {
        out += "   ";
        out += code.AAByCodon[x];
        out += "  ";
        out += code.SortedCodon[x];
        AppendNumFixed(out, r.count[x], 10, 1);
        AppendNumFixed(out, r.freq[x], 10, 3);
        out += kCrLf;
    }
    out += kNcTableRule;
}

void AppendSummary(std::string& out, const std::vector<std::string>& names, const std::vector<NcSummary>& results,
                   ProgressSink& progress) {
    std::size_t L = 0;
    for (const auto& name : names) L = std::max(L, TextWidth(name));
    const int width = static_cast<int>(L);
    const std::string rule(L + 57, '-');
    out += std::string(kCrLf) + kCrLf;
    out += PadFixed("SeqName", width, true) + "    SeqLen       N2*      N3*      N4*       Nc     ExpNc" + kCrLf;
    out += rule + kCrLf;
    out.reserve(out.size() + results.size() * (L + 59) + 4 * (L + 59));
    std::vector<double> nc;
    bool anyMissing = false;
    progress.setRange(0, static_cast<double>(results.size()) - 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const NcSummary& r = results[i];
        out += PadFixed(names[i], width, true);
        AppendNumFixed(out, static_cast<double>(r.SeqLen), 10, 0);
        for (int k = 2; k <= 4; ++k) AppendNumFixed(out, r.familiesIn[k], 9, 0);
        AppendOptional(out, r.Nc, 10, 4);
        AppendOptional(out, r.ExpNc, 10, 4);
        out += kCrLf;
        if (r.Nc) nc.push_back(*r.Nc);
        anyMissing = anyMissing || !r.Nc || !r.ExpNc;
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    out += rule + kCrLf;
    std::optional<double> mean, sd;
    if (!nc.empty()) {
        double m = 0, s = 0;
        stats::MeanStdDev(nc, static_cast<int>(nc.size()), m, s);
        mean = m;
        sd = s;
    }
    out += PadFixed("Mean", width + 10, true);
    AppendOptional(out, mean, 37, 5);
    out += std::string(kCrLf) + PadFixed("STD", width + 10, true);
    AppendOptional(out, sd, 37, 5);
    out += kCrLf;
    out += std::string("* - Number of 2-, 3- and 4-fold codon families included for computing Nc.") + kCrLf;
    if (anyMissing)
        out += std::string("n/a - no codon family has enough codons, or a third-position share that the value "
                           "divides by is 0; such Nc values are left out of Mean and STD.") + kCrLf;
    out += kCrLf;
}

// At least the bytes of the summary of lNumSeq sequences whose longest name
// has this many bytes.
std::size_t SummaryBytes(long lNumSeq, std::size_t longestName) {
    return (static_cast<std::size_t>(std::max(lNumSeq, 0L)) + 8) * (longestName + 61) + 400;
}

std::string NcHeader(long shortest, double PseudoCount, bool bWeighted, bool bNcX) {
    std::string head = std::string("Please cite: ") + kCrLf +
                       "Wright F. 1990. The 'effective number of codons' used in a gene. Gene 87:23-29." + kCrLf;
    if (shortest < 400)
        head += std::string("Please note: short sequences may have few 2-fold and 4-fold codon families with useful "
                            "data and ") + kCrLf +
                "may have no codon belonging to 3-fold codon families. Nc from such sequences may not be reliable." +
                kCrLf + kCrLf;
    head += std::string("Chosen options:") + kCrLf;
    head += "F as sum of p^2: " + YesNo(bNcX) + kCrLf;
    head += "Weighted F: " + YesNo(bWeighted) + kCrLf;
    head += std::string("Minimum number of codons for i-fold codon family: i+1.") + kCrLf;
    head += "Pseudocount added to codon counts: " + TrimBlanks(FormatNumFixed(PseudoCount, 40, 2)) + kCrLf;
    return head;
}

}  // namespace

std::optional<double> CheckNcPseudoCount(const std::string& text) {
    constexpr const char* kBox = "Add pseudocount";
    if (TrimBlanks(text).empty()) return 0.0;
    const double value = RequireTypedNumber(text, kBox);
    if (value < 0) RefuseTypedValue(text, kBox, "a pseudocount of 0 or more");
    if (value > 1 &&
        host().message("Pseudocount = " + text +
                           ". Note that some codon family may be represented by few codons. Increase the pseudocount "
                           "above 1 will obscure the true codon patterns. Are you sure you want to proceed?",
                       MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return std::nullopt;
    return value;
}

void ComputeNc(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
               bool bDetailed, double PseudoCount, bool bWeighted, bool bNcX, std::string& sOut,
               ProgressSink& progress) {
    const sequence::GenCodeTable& code = sequence::tGenCode();
    const NcCodeLayout layout = GetNcCodeLayout(code);
    const NcOptions options{PseudoCount, bWeighted, bNcX};
    // The header goes first, so it is known first: the report (tens of
    // megabytes with the tables) is then written once, in place.
    long shortest = 0;
    std::size_t tableBytes = 0, longestName = 0;
    for (long i = 0; i < lNumSeq; ++i) {
        const auto length = static_cast<long>(sSeq[i].size());
        shortest = i == 0 ? length : std::min(shortest, length);
        if (bDetailed) tableBytes += DetailedTableBytes(sSeqName[i], layout);
        longestName = std::max(longestName, sSeqName[i].size());
    }
    std::string report = NcHeader(shortest, PseudoCount, bWeighted, bNcX);
    report.reserve(report.size() + sOut.size() + tableBytes + SummaryBytes(lNumSeq, longestName));
    AskForHugePages(report.data(), report.capacity());
    report += sOut;
    // The summary keeps what it shows of each sequence, not its codon tables.
    std::vector<NcSummary> results;
    results.reserve(static_cast<std::size_t>(std::max(lNumSeq, 0L)));
    progress.setRange(0, static_cast<double>(lNumSeq));
    for (long i = 0; i < lNumSeq; ++i) {
        const NcSeqResult result = NcOfSequence(sSeq[i], layout, options);
        results.push_back(result);
        if (bDetailed) AppendDetailedTable(report, sSeqName[i], result, layout, code);
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    const std::vector<std::string> names(sSeqName.begin(), sSeqName.begin() + lNumSeq);
    AppendSummary(report, names, results, progress);
    sOut = std::move(report);
}

}  // namespace korvi::analysis::codonusage

// ---- Index of translation elongation ----------------------------------------------

namespace korvi::analysis::codonusage {

namespace {

[[noreturn]] void RaiseITEFile(const std::string& file, long line, const std::string& what) {
    Refuse(errnum::TypeMismatch, "ReadITEWeights",
           "The .ITE file " + file + " cannot be used: " + what +
           (line > 0 ? " (line " + std::to_string(line) + ")." : "."));
}

double ITECount(const std::string& text, const std::string& file, long line) {
    const auto value = structure::NumericText(text);
    if (!value || !(*value >= 0)) RaiseITEFile(file, line, "the count \"" + text + "\" is not a number of 0 or more");
    return *value;
}

// Weights of the codons at `members` (positions in entries).
void WeighITEGroup(std::vector<ITEEntry>& entries, const std::vector<std::size_t>& members, bool& capped) {
    double H = 0, L = 0;
    for (std::size_t m : members) {
        H += entries[m].NHEG;
        L += entries[m].NLEG;
    }
    if (H == 0 || L == 0) return;
    double R = 0;
    for (std::size_t m : members)
        if (entries[m].NLEG > 0) R = std::max(R, (entries[m].NHEG / H) / (entries[m].NLEG / L));
    for (std::size_t m : members) {
        ITEEntry& e = entries[m];
        if (e.NLEG == 0) {
            // Unbounded ratio: the codon is as good as any; absent from both
            // sets it tells nothing.
            e.weight = e.NHEG > 0 ? 1 : 0;
            capped = capped || e.NHEG > 0;
        } else {
            e.weight = R > 0 ? (e.NHEG / H) / (e.NLEG / L) / R : 0;
        }
        e.used = true;
    }
}

std::vector<std::size_t> Span(std::size_t first, std::size_t last) {
    std::vector<std::size_t> members;
    for (std::size_t k = first; k <= last; ++k) members.push_back(k);
    return members;
}

// Codons of one box in the order xxA, xxG, xxC, xxU: R-ending before Y-ending.
void SortFamilyByCodon(std::vector<ITEEntry>& entries, std::size_t first, std::size_t last) {
    std::vector<std::string> keys;
    std::vector<std::size_t> at;
    for (std::size_t k = first; k <= last; ++k) {
        std::string key = entries[k].codon;
        if (!key.empty() && key.back() == 'G') key.back() = 'B';
        keys.push_back(key);
        at.push_back(k);
    }
    std::vector<std::size_t> order = at;
    CocktailSortKeyed1(keys, order, 0, static_cast<long>(keys.size()) - 1);
    std::vector<ITEEntry> sorted;
    for (std::size_t k : order) sorted.push_back(entries[k]);
    std::copy(sorted.begin(), sorted.end(), entries.begin() + static_cast<long>(first));
}

void WeighITEFamily(std::vector<ITEEntry>& e, std::size_t f, std::size_t k, int method, bool& capped) {
    const std::size_t l = f + k - 1;
    if (k == 1) return;
    if (k == 2) {
        ITEPairWeights(e, f, l, capped);
        return;
    }
    SortFamilyByCodon(e, f, l);
    const bool pairs = method == 0 || method == 3;
    if (k == 3) {
        if (method == 1 || method == 2) ITEFamilyWeights(e, f, l, capped);
        else if (e[f + 1].codon.back() == 'G') ITEPairWeights(e, f, f + 1, capped);
        else ITEPairWeights(e, f + 1, f + 2, capped);
    } else if ((k == 4 || k == 6 || k == 8) && method == 2) {
        ITEFamilyWeights(e, f, l, capped);
    } else if ((k == 4 || k == 6 || k == 8) && pairs) {
        for (std::size_t p = f; p < l; p += 2) ITEPairWeights(e, p, p + 1, capped);
    } else if (k == 4) {
        ITEFamilyWeights(e, f, l, capped);
    } else if (k == 6) {
        if (e[f + 1].codon.substr(0, 2) != e[f + 2].codon.substr(0, 2)) {
            ITEPairWeights(e, f, f + 1, capped);
            ITEFamilyWeights(e, f + 2, l, capped);
        } else {
            ITEFamilyWeights(e, f, f + 3, capped);
            ITEPairWeights(e, f + 4, l, capped);
        }
    } else if (k == 8) {
        ITEFamilyWeights(e, f, f + 3, capped);
        ITEFamilyWeights(e, f + 4, l, capped);
    }
}

std::vector<ITEEntry> ReadITEEntries(const std::string& sFile, std::string& sRefName) {
    std::string text = ReplaceAll(GetFileTextOrRaise(sFile), "\t", " ");
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    const char b = lineBreak.empty() ? '\n' : lineBreak[0];
    for (std::size_t at; (at = text.find(b, start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    if (lines.empty() || lines[0].empty() || lines[0][0] != '#')
        RaiseITEFile(sFile, 1, "the first line is not \"#\" and the name of the reference set");
    sRefName = lines[0].substr(1, 100);
    std::size_t first = 1;
    while (first < lines.size() && TrimBlanks(lines[first]).rfind('#', 0) == 0) ++first;
    if (lines.size() < first + 64)
        RaiseITEFile(sFile, 0, "it has " + std::to_string(lines.size() > first ? lines.size() - first : 0) +
                                   " data lines, not the 64 of the codons");
    std::vector<ITEEntry> entries(64);
    for (std::size_t i = 0; i < 64; ++i) {
        const auto lineNumber = static_cast<long>(first + i + 1);
        std::vector<std::string> parts;
        long count = 0;
        SplitRuns(TrimBlanks(lines[first + i]), count, parts, " ");
        if (count < 4) RaiseITEFile(sFile, lineNumber, "a line needs the amino acid, the codon and two counts");
        ITEEntry& e = entries[i];
        e.aa = parts[0];
        e.codon = UpperAscii(parts[1]);
        e.NHEG = ITECount(parts[2], sFile, lineNumber);
        e.NLEG = ITECount(parts[3], sFile, lineNumber);
    }
    std::array<std::string, 64> codons;
    for (std::size_t i = 0; i < 64; ++i) codons[i] = entries[i].codon;
    const auto error = CatchRunError([&] { RecordPlaces(codons); });
    if (error) RaiseITEFile(sFile, 0, error->description);
    return entries;
}

std::string ITEName(const std::string& path) {
    std::string head = GetFileTextPart(path, 2, 80);
    const std::string lineBreak = DetectLineBreak(head);
    if (!lineBreak.empty()) head = head.substr(0, head.find(lineBreak[0]));
    const std::size_t blank = head.find(' ');
    if (blank == std::string::npos) return TrimBlanks(head);
    const std::size_t second = head.find(' ', blank + 2);
    return TrimBlanks(second == std::string::npos ? head : head.substr(0, second));
}

}  // namespace

const std::vector<std::string>& ITEMethodTexts() {
    static const std::vector<std::string> texts{"R-ending and Y-ending codon subfamily",
                                                "Break 8-fold and 6-fold families into 2",
                                                "All synonymous codons in a family", "R-ending codon subfamilies only"};
    return texts;
}

void ITEPairWeights(std::vector<ITEEntry>& entries, std::size_t first, std::size_t last, bool& capped) {
    WeighITEGroup(entries, {first, last}, capped);
}

void ITEFamilyWeights(std::vector<ITEEntry>& entries, std::size_t first, std::size_t last, bool& capped) {
    WeighITEGroup(entries, Span(first, last), capped);
}

void ReadITEWeights(const std::string& sFile, std::array<double, 64>& weights, std::string& sRefName, int method,
                    std::array<bool, 64>& bUsed, bool* capped) {
    std::vector<ITEEntry> entries = ReadITEEntries(sFile, sRefName);
    std::vector<std::string> codes;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < 64; ++i) {
        codes.push_back(entries[i].aa);
        order.push_back(i);
    }
    QuickSortKeyed1(codes, order, 0, 63);
    std::vector<ITEEntry> sorted;
    for (std::size_t i : order) sorted.push_back(entries[i]);
    bool anyCapped = false;
    // Every family closes where its code changes, the last one included.
    std::size_t start = 0;
    for (std::size_t i = 1; i <= 64; ++i) {
        if (i < 64 && sorted[i].aa == sorted[start].aa) continue;
        if (sorted[start].aa != "*") WeighITEFamily(sorted, start, i - start, method, anyCapped);
        start = i;
    }
    if (method == 3)
        for (ITEEntry& e : sorted)
            if (e.codon.back() == 'C' || e.codon.back() == 'U' || e.codon.back() == 'T') e.used = false;
    std::array<std::string, 64> codons;
    for (std::size_t i = 0; i < 64; ++i) codons[i] = sorted[i].codon;
    const std::array<int, 64> place = RecordPlaces(codons);
    for (std::size_t i = 0; i < 64; ++i) {
        weights[static_cast<std::size_t>(place[i])] = sorted[i].weight;
        bUsed[static_cast<std::size_t>(place[i])] = sorted[i].used;
    }
    if (capped) *capped = anyCapped;
}

void ListITEFiles(const std::string& folder, std::vector<std::string>& names, std::vector<std::string>& files) {
    names.clear();
    files.clear();
    std::vector<std::string> all;
    bool found = false;
    ListDirMatches(AddBackslash(folder) + "*", all, found);
    for (const std::string& file : all) {
        if (file.size() <= 4 || LowerAscii(file.substr(file.size() - 4)) != ".ite") continue;
        files.push_back(file);
        names.push_back(ITEName(AddBackslash(folder) + file));
    }
    if (!names.empty()) QuickSortKeyed1(names, files, 0, static_cast<long>(names.size()) - 1);
}

void ComputeITE(std::vector<std::string>& sSeq, std::vector<std::string>& sName, long& lNumSeq, const ITERun& run,
                const std::array<double, 64>& weights, const std::array<bool, 64>& bUsed, std::string& sOut,
                std::vector<double>& ITE, ProgressSink& progress) {
    progress.setRange(0, static_cast<double>(lNumSeq));
    // A codon of weight 0 says nothing about elongation: it stays out, as
    // an unused codon does.
    std::array<double, 64> lnW{};
    std::array<bool, 64> enters{};
    for (std::size_t x = 0; x < 64; ++x) {
        enters[x] = bUsed[x] && weights[x] > 0;
        if (enters[x]) lnW[x] = std::log(weights[x]);
    }
    std::vector<std::string> keptSeq, keptName;
    for (long i = 0; i < lNumSeq; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (static_cast<long>(sSeq[k].size()) < run.lMinLen) continue;
        keptSeq.push_back(run.bExclude1stCodon ? sSeq[k].substr(std::min<std::size_t>(3, sSeq[k].size())) : sSeq[k]);
        keptName.push_back(sName[k]);
    }
    sSeq = keptSeq;
    sName = keptName;
    lNumSeq = static_cast<long>(sSeq.size());
    const auto n = static_cast<std::size_t>(lNumSeq);
    ITE.assign(n, 0);
    std::string without;
    for (std::size_t i = 0; i < n; ++i) {
        ThrowIfCancelled("ComputeITE");
        std::array<double, 64> counts{};
        sequence::AddCodonCounts(sSeq[i], counts, false);
        double N = 0, S = 0;
        for (std::size_t x = 0; x < 64; ++x)
            if (enters[x]) {
                N += counts[x];
                S += counts[x] * lnW[x];
            }
        if (N != 0) ITE[i] = std::exp(S / N);
        else without += sName[i] + kCrLf;
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);

    sOut += "Outpt of I_TE (Index of Translation Efficiency) according to Xia (2015)" + kCrLf + kCrLf;
    sOut += "Reference set from: " + run.sRefName + kCrLf + "ITE file: " + run.sFile + kCrLf +
            "Minimum sequence length: " + std::to_string(run.lMinLen) + kCrLf + "Option: " + run.sMethod + kCrLf;
    if (run.capped)
        sOut += "Note: a codon absent from the lowly expressed genes of its group has the weight 1." + kCrLf;
    sOut += run.bExclude1stCodon ? "First codon excluded." + kCrLf + kCrLf : kCrLf + kCrLf;
    std::size_t L = 0;
    for (const std::string& name : sName) L = std::max(L, TextWidth(name));
    const auto width = static_cast<int>(L);
    if (n == 1) {
        sOut += "ITE = " + FormatNumFixed(ITE[0], 6, 4) + kCrLf;
    } else {
        const std::string rule(L + 20, '-');
        sOut += PadFixed("SeqName", width, true) + "    SeqLen       ITE" + kCrLf + rule + kCrLf;
        for (std::size_t i = 0; i < n; ++i) {
            sOut += PadFixed(sName[i], width, true);
            AppendNumFixed(sOut, static_cast<double>(sSeq[i].size()), 10, 0);
            AppendNumFixed(sOut, ITE[i], 10, 5);
            sOut += kCrLf;
        }
        sOut += rule + kCrLf;
    }
    double mean = 0, sd = 0;
    stats::MeanStdDev(ITE, static_cast<int>(n), mean, sd);
    sOut += PadFixed("Mean", width + 10, true) + FormatNumFixed(mean, 10, 5) + kCrLf + PadFixed("STD", width + 10, true) +
            FormatNumFixed(sd, 10, 5) + kCrLf;
    if (!without.empty())
        sOut += "The following sequences do not contain sufficient information for computing ITE:" + kCrLf + without;
    sOut += kCrLf +
            "Xia, X. 2015. A major controversy in codon-anticodon adaptation resolved by a new codon usage index. "
            "Genetics 199:573-579.";
}

namespace {

constexpr char kRnaBases[] = "ACGU";

bool AllFiniteNonNegative(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v >= 0; });
}

// Cumulative proportions of values[first .. first+count-1]; the last is 1.
std::vector<double> Cumulative(const std::vector<double>& values, std::size_t first, std::size_t count) {
    std::vector<double> cum(count);
    double total = 0;
    for (std::size_t t = 0; t < count; ++t) total += values[first + t];
    double running = 0;
    for (std::size_t t = 0; t < count; ++t) {
        running += values[first + t];
        cum[t] = running / total;
    }
    cum[count - 1] = 1;
    return cum;
}

// The first entry whose cumulative value exceeds r: never one of weight 0.
int Draw(const std::vector<double>& cum, double r) {
    const auto at = std::upper_bound(cum.begin(), cum.end(), r);
    return static_cast<int>(std::min<std::ptrdiff_t>(at - cum.begin(), static_cast<std::ptrdiff_t>(cum.size()) - 1));
}

}  // namespace

std::string RandomCodonFreqProblem(int mode, const std::vector<double>& vFreq, const std::array<char, 64>& AAByCodon) {
    const std::size_t expected = mode == 1 ? 12 : 64;
    if (vFreq.size() != expected || !AllFiniteNonNegative(vFreq))
        return "The frequencies must be " + std::to_string(expected) + " numbers, none of them negative.";
    double senseWeight = 0;
    if (mode == 1) {
        for (int p = 0; p < 3; ++p) {
            double total = 0;
            for (int t = 0; t < 4; ++t) total += vFreq[static_cast<std::size_t>(4 * p + t)];
            if (total <= 0) return "Codon position " + std::to_string(p + 1) + " has no nucleotide frequency above 0.";
        }
        for (int codon = 0; codon < 64; ++codon)
            if (AAByCodon[static_cast<std::size_t>(codon)] != '*')
                senseWeight += vFreq[static_cast<std::size_t>(codon / 16)] *
                               vFreq[static_cast<std::size_t>(4 + codon / 4 % 4)] *
                               vFreq[static_cast<std::size_t>(8 + codon % 4)];
    } else {
        for (int codon = 0; codon < 64; ++codon)
            if (AAByCodon[static_cast<std::size_t>(codon)] != '*') senseWeight += vFreq[static_cast<std::size_t>(codon)];
    }
    if (senseWeight <= 0) return "These frequencies give no sense codon a chance, so no coding sequence can be drawn.";
    return "";
}

void RandomCodonSeq(long lNumSeq, const std::vector<long>& lCodLen, int mode, const std::vector<double>& vFreq,
                    const std::array<char, 64>& AAByCodon, std::vector<std::string>& sRandSeq,
                    ProgressSink& progress) {
    if (const std::string problem = RandomCodonFreqProblem(mode, vFreq, AAByCodon); !problem.empty())
        Refuse(5, "RandomCodonSeq", problem);
    const bool byPosition = mode == 1;
    std::vector<std::vector<double>> cum;
    if (byPosition)
        for (std::size_t p = 0; p < 3; ++p) cum.push_back(Cumulative(vFreq, 4 * p, 4));
    else
        cum.push_back(Cumulative(vFreq, 0, 64));
    Random& random = Random::global();
    const auto drawCodon = [&] {
        if (!byPosition) return Draw(cum[0], random.uniform());
        int codon = 0;
        for (std::size_t p = 0; p < 3; ++p) codon = 4 * codon + Draw(cum[p], random.uniform());
        return codon;
    };
    sRandSeq.assign(static_cast<std::size_t>(std::max(lNumSeq, 0L)), std::string());
    progress.setRange(0, static_cast<double>(lNumSeq));
    for (long i = 0; i < lNumSeq; ++i) {
        std::string& seq = sRandSeq[static_cast<std::size_t>(i)];
        const long codons = std::max(lCodLen.at(static_cast<std::size_t>(i)), 0L);
        seq.reserve(static_cast<std::size_t>(3 * codons));
        for (long k = 0; k < codons; ++k) {
            int codon = drawCodon();
            while (AAByCodon[static_cast<std::size_t>(codon)] == '*') codon = drawCodon();
            seq += kRnaBases[codon / 16];
            seq += kRnaBases[codon / 4 % 4];
            seq += kRnaBases[codon % 4];
        }
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
}

// ---- Composition by codon site ---------------------------------------------------

namespace {
namespace codonsite {

std::string Rule(char c, int n) { return std::string(static_cast<std::size_t>(n), c) + kCrLf; }

double SumOf(const CodonSiteBaseCounts& counts) {
    double s = 0;
    for (std::int64_t c : counts) s += static_cast<double>(c);
    return s;
}

void AppendSiteRows(std::string& out, int site, const CodonSiteBaseCounts& counts) {
    out += "   " + std::to_string(site) + "    Freq.";
    for (std::int64_t c : counts) AppendNumFixed(out, static_cast<double>(c), 8, 0);
    const double sum = SumOf(counts);
    AppendNumFixed(out, sum, 10, 0);
    out += kCrLf + "        Prop.";
    double propSum = 0;
    for (std::int64_t c : counts) {
        const double p = sum > 0 ? static_cast<double>(c) / sum : 0;
        propSum += p;
        AppendNumFixed(out, p, 8, 3);
    }
    AppendNumFixed(out, propSum, 10, 3);
    out += kCrLf;
}

// Expected counts of the 16 dinucleotides from the mean composition of sites s and t.
std::array<double, 16> ExpectedPairs(const CodonSiteBaseCounts& s, const CodonSiteBaseCounts& t) {
    std::array<double, 4> m{};
    double M = 0;
    for (std::size_t x = 0; x < 4; ++x) {
        m[x] = (static_cast<double>(s[x]) + static_cast<double>(t[x])) / 2;
        M += m[x];
    }
    std::array<double, 16> e{};
    if (M > 0)
        for (std::size_t k = 0; k < 16; ++k) e[k] = m[k / 4] * m[k % 4] / M;
    return e;
}

}  // namespace codonsite
}  // namespace

const std::array<std::string, 16>& DinucleotideNames() {
    static const std::array<std::string, 16> names = {"AA", "AC", "AG", "AU", "CA", "CC", "CG", "CU",
                                                      "GA", "GC", "GG", "GU", "UA", "UC", "UG", "UU"};
    return names;
}

void CountCodonSiteFreq(std::string_view sequence, long length, CodonSiteCodonCounts& codons,
                        CodonSiteBaseCounts& site1, CodonSiteBaseCounts& site2, CodonSiteBaseCounts& site3,
                        CodonSitePairCounts& dinuc) {
    codons.fill(0);
    site1.fill(0);
    site2.fill(0);
    site3.fill(0);
    for (auto& pair : dinuc) pair.fill(0);
    const std::size_t n = std::min(sequence.size(), static_cast<std::size_t>(std::max(length, 0L)));
    int lastThird = 0;
    bool lastCounted = false;
    for (std::size_t p = 0; p + 2 < n; p += 3) {
        const int first = sequence::BaseCode(static_cast<unsigned char>(sequence[p]));
        if (first >= 0 && lastCounted) ++dinuc[2][static_cast<std::size_t>(4 * lastThird + first)];
        const int c = sequence::CodonIndex(static_cast<unsigned char>(sequence[p]),
                                           static_cast<unsigned char>(sequence[p + 1]),
                                           static_cast<unsigned char>(sequence[p + 2]));
        lastCounted = c >= 0;
        if (lastCounted) {
            ++codons[static_cast<std::size_t>(c)];
            lastThird = c % 4;
        }
    }
    for (std::size_t c = 0; c < 64; ++c) {
        const std::int64_t k = codons[c];
        site1[c / 16] += k;
        site2[(c / 4) % 4] += k;
        site3[c % 4] += k;
        dinuc[0][c / 4] += k;
        dinuc[1][c % 16] += k;
    }
}

std::string ReportCodonSiteFreq(CodonNames& names, std::array<char, 64>& letters, double numCodons,
                                const std::array<std::string, 16>& dinucNames, CodonSiteCodonCounts& codons,
                                const CodonSiteBaseCounts& site1, const CodonSiteBaseCounts& site2,
                                const CodonSiteBaseCounts& site3, const CodonSitePairCounts& dinuc) {
    using codonsite::Rule;
    QuickSortKeyed2(letters, names, codons, 0, 63);
    std::string out;
    out.reserve(7000);
    out += "Codon frequencies:" + kCrLf + kCrLf + "AA1  Codon   Number     Prop" + kCrLf + Rule('=', 39);
    double propSum = 0;
    for (std::size_t k = 0; k < 64; ++k) {
        const double count = static_cast<double>(codons[k]);
        const double prop = numCodons > 0 ? count / numCodons : 0;
        propSum += prop;
        out += "  ";
        out += letters[k];
        out += PadFixed(names[k], 7, false);
        AppendNumFixed(out, count, 9, 0);
        AppendNumFixed(out, prop, 9, 3);
        out += kCrLf;
    }
    out += Rule('=', 39) + "Sum";
    AppendNumFixed(out, numCodons, 16, 0);
    AppendNumFixed(out, propSum, 9, 3);
    out += kCrLf + kCrLf + "Nucleotide frequencies by codon sites:" + kCrLf + kCrLf +
           "CodSite             A       C       G       U       Sum" + kCrLf + Rule('=', 57);
    codonsite::AppendSiteRows(out, 1, site1);
    out += kCrLf;
    codonsite::AppendSiteRows(out, 2, site2);
    out += kCrLf;
    codonsite::AppendSiteRows(out, 3, site3);
    out += Rule('=', 57) + kCrLf + "Distribution of dinucleotides over codon sites" + kCrLf + Rule('=', 68) +
           "                                Site" + kCrLf +
           "           -------------------------------------------" + kCrLf +
           "DiNuc          1,2               2,3               3,1" + kCrLf +
           "        ---------------   ---------------   ---------------" + kCrLf +
           "           Obs      Exp      Obs      Exp      Obs      Exp      Sum" + kCrLf + Rule('-', 68);
    const std::array<std::array<double, 16>, 3> expected = {codonsite::ExpectedPairs(site1, site2),
                                                            codonsite::ExpectedPairs(site2, site3),
                                                            codonsite::ExpectedPairs(site1, site3)};
    for (std::size_t k = 0; k < 16; ++k) {
        out += "   " + dinucNames[k];
        double sum = 0;
        for (std::size_t pair = 0; pair < 3; ++pair) {
            AppendNumFixed(out, static_cast<double>(dinuc[pair][k]), 9, 0);
            AppendNumFixed(out, expected[pair][k], 9, 1);
            sum += static_cast<double>(dinuc[pair][k]);
        }
        AppendNumFixed(out, sum, 9, 0);
        out += kCrLf;
    }
    return out + Rule('=', 68);
}

void NucFreqByCodonSite(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, long lNumSeq,
                        std::array<char, 64>& AAByCodon, std::string& sOut, bool bDetailed) {
    const std::array<char, 64> savedLetters = AAByCodon;
    const CodonNames& codonNames = sequence::CodonTexts();
    CodonSiteCodonCounts totalCodons{};
    CodonSiteBaseCounts total1{}, total2{}, total3{};
    CodonSitePairCounts totalPairs{};
    // The table sorts names, letters and counts together; each table gets fresh copies.
    auto table = [&](CodonSiteCodonCounts codons, const CodonSiteBaseCounts& s1, const CodonSiteBaseCounts& s2,
                     const CodonSiteBaseCounts& s3, const CodonSitePairCounts& pairs) {
        CodonNames names = codonNames;
        double counted = 0;
        for (std::int64_t c : codons) counted += static_cast<double>(c);
        std::string text =
            ReportCodonSiteFreq(names, AAByCodon, counted, DinucleotideNames(), codons, s1, s2, s3, pairs);
        AAByCodon = savedLetters;
        return text;
    };
    for (long i = 0; i < lNumSeq; ++i) {
        const std::string& seq = sSeq[static_cast<std::size_t>(i)];
        CodonSiteCodonCounts codons{};
        CodonSiteBaseCounts s1{}, s2{}, s3{};
        CodonSitePairCounts pairs{};
        CountCodonSiteFreq(seq, static_cast<long>(seq.size()), codons, s1, s2, s3, pairs);
        for (std::size_t c = 0; c < 64; ++c) totalCodons[c] += codons[c];
        for (std::size_t x = 0; x < 4; ++x) {
            total1[x] += s1[x];
            total2[x] += s2[x];
            total3[x] += s3[x];
        }
        for (std::size_t pair = 0; pair < 3; ++pair)
            for (std::size_t k = 0; k < 16; ++k) totalPairs[pair][k] += pairs[pair][k];
        if (bDetailed)
            sOut += "Output from sequence: " + sSeqName[static_cast<std::size_t>(i)] + kCrLf +
                    table(codons, s1, s2, s3, pairs);
    }
    if (!bDetailed && lNumSeq == 1)
        sOut += "Output for sequence: " + sSeqName[0] + kCrLf + table(totalCodons, total1, total2, total3, totalPairs) +
                kCrLf + kCrLf;
    if (lNumSeq > 1 || (!bDetailed && lNumSeq != 1))
        sOut += "Pooled output:" + kCrLf + table(totalCodons, total1, total2, total3, totalPairs) + kCrLf + kCrLf;
    sOut += "Please note that the sum of the dinucleotide frequencies at the codon" + kCrLf +
            "position (3,1) are one fewer for each sequence than those at the other" + kCrLf +
            "two codon positions, i.e., fewer by n if you have n sequences." + kCrLf;
}

// ---- Di-codon frequencies ---------------------------------------------------------

namespace {
namespace dicodon {

constexpr int kPairDF = 63 * 63;  // the degrees of freedom of the 64 x 64 table's tests

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

void AppendMatrices(std::string& out, const numeric::Matrix& F, const numeric::ContingencyResult& r) {
    const CodonNames& codon = sequence::CodonTexts();
    out.reserve(out.size() + 66 * 660 + 66 * 780);
    out += "1. Observed di-codon frequencies" + kCrLf + Spaces(11);
    for (std::size_t c2 = 0; c2 < 64; ++c2) out += codon[c2] + Spaces(7);
    out += "    Sum" + kCrLf;
    for (std::size_t c1 = 0; c1 < 64; ++c1) {
        out += codon[c1] + " ";
        for (std::size_t c2 = 0; c2 < 64; ++c2) AppendNumFixed(out, F(c1, c2), 10, 0);
        AppendNumFixed(out, r.rowTotals[c1], 13, 0);
        out += kCrLf;
    }
    out += "Sum ";
    for (std::size_t c2 = 0; c2 < 64; ++c2) AppendNumFixed(out, r.colTotals[c2], 10, 0);
    AppendNumFixed(out, r.total, 13, 0);
    out += kCrLf + kCrLf + "2. Expected di-codon frequencies" + kCrLf + Spaces(14);
    for (std::size_t c2 = 0; c2 < 64; ++c2) out += codon[c2] + Spaces(9);
    out += kCrLf;
    for (std::size_t c1 = 0; c1 < 64; ++c1) {
        out += codon[c1] + "  ";
        for (std::size_t c2 = 0; c2 < 64; ++c2) AppendNumFixed(out, r.expected(c1, c2), 12, 1);
        out += kCrLf;
    }
    out += kCrLf + kCrLf;
}

void AppendColumn(std::string& out, const numeric::Matrix& F, const numeric::ContingencyResult& r) {
    const CodonNames& codon = sequence::CodonTexts();
    out.reserve(out.size() + 4097 * 32);
    out += "CodPair          N        ExpN" + kCrLf;
    for (std::size_t c1 = 0; c1 < 64; ++c1)
        for (std::size_t c2 = 0; c2 < 64; ++c2) {
            out += codon[c1] + "-" + codon[c2] + " ";
            AppendNumFixed(out, F(c1, c2), 10, 0);
            AppendNumFixed(out, r.expected(c1, c2), 12, 1);
            out += kCrLf;
        }
}

void AppendTests(std::string& out, const numeric::ContingencyResult& r) {
    out += "Significance test:" + kCrLf + "Statistic                      Value     DF      Prob." + kCrLf +
           std::string(54, '-') + kCrLf + "Chi-square";
    AppendNumFixed(out, r.chiSquare, 26, 2);
    AppendNumFixed(out, kPairDF, 7, 0);
    AppendNumFixed(out, r.pChiSquare, 10, 4);
    out += kCrLf + "Likelihood ratio chi-square";
    AppendNumFixed(out, r.g, 9, 2);
    AppendNumFixed(out, kPairDF, 7, 0);
    AppendNumFixed(out, r.pG, 10, 4);
    out += kCrLf + "Conting. coef. C";
    AppendNumFixed(out, r.association, 20, 4);
    out += kCrLf;
}

}  // namespace dicodon
}  // namespace

numeric::Matrix CountDiCodons(const std::vector<std::string>& sSeq, long lNumSeq, ProgressSink& progress) {
    progress.setRange(0, static_cast<double>(lNumSeq));
    numeric::Matrix F(64, 64);
    for (long i = 0; i < lNumSeq; ++i) {
        const std::string& s = sSeq[static_cast<std::size_t>(i)];
        int previous = -1;
        for (std::size_t p = 0; p + 2 < s.size(); p += 3) {
            const int c = sequence::CodonIndex(static_cast<unsigned char>(s[p]), static_cast<unsigned char>(s[p + 1]),
                                               static_cast<unsigned char>(s[p + 2]));
            if (previous >= 0 && c >= 0) F(static_cast<std::size_t>(previous), static_cast<std::size_t>(c)) += 1;
            previous = c;
        }
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    return F;
}

void DiCodonFreq(const std::vector<std::string>& sSeq, long lNumSeq, bool bMatOut, bool bStatOut, std::string& sOut,
                 ProgressSink& progress) {
    const numeric::Matrix F = CountDiCodons(sSeq, lNumSeq, progress);
    double pairs = 0;
    for (std::size_t c1 = 0; c1 < 64; ++c1)
        for (std::size_t c2 = 0; c2 < 64; ++c2) pairs += F(c1, c2);
    if (pairs == 0) {
        sOut = "No sequence holds two neighbouring codons of A, C, G and U, so there is no di-codon pair to count." +
               kCrLf;
        return;
    }
    numeric::ContingencyResult r;
    numeric::ContingencyTest(F, 64, 64, r);
    sOut.clear();
    if (bMatOut)
        dicodon::AppendMatrices(sOut, F, r);
    else
        dicodon::AppendColumn(sOut, F, r);
    sOut += kCrLf + kCrLf;
    if (bStatOut) dicodon::AppendTests(sOut, r);
}

}  // namespace korvi::analysis::codonusage

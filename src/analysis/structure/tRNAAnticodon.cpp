#include "analysis/structure/tRNAAnticodon.h"

#include <algorithm>

#include "analysis/structure/RnaFoldLib.h"
#include "foundation/LineBreak.h"
#include "foundation/PatternSearch.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::structure {

namespace {

// The loop-motif scan and the trimmed refolds read up to this far into a tRNA.
constexpr std::int32_t kScanLength = 54;

bool IsPyrimidine(char c) { return c == 'C' || c == 'U'; }
bool IsPurine(char c) { return c == 'G' || c == 'A'; }
bool IsBase(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'U'; }

// The score of a pair that can form, 0 for one that cannot.
int PairScore(char a, char b) {
    const std::string pair{a, b};
    if (pair == "CG" || pair == "GC") return 3;
    if (pair == "AU" || pair == "UA") return 2;
    if (pair == "GU" || pair == "UG") return 1;
    return 0;
}

// The stem walk's score: it trusts the structure and looks at the 5' base.
int StemBaseScore(char five, char three) {
    switch (five) {
        case 'A': return 2;
        case 'C': return 3;
        case 'G': return three == 'C' ? 3 : 1;
        case 'U': return three == 'G' ? 1 : 2;
        default: return 0;
    }
}

bool WatsonCrick(char a, char b) {
    const std::string pair{a, b};
    return pair == "AU" || pair == "UA" || pair == "CG" || pair == "GC";
}

// The anticodon read backward with each base replaced by its partner; a
// letter that is no base becomes `other`, or stays as it is when `other` is 0.
std::string WatsonCrickCodon(const std::string& anticodon, char other) {
    std::string codon;
    for (auto c = anticodon.rbegin(); c != anticodon.rend(); ++c) {
        switch (*c) {
            case 'A': codon += 'U'; break;
            case 'C': codon += 'G'; break;
            case 'G': codon += 'C'; break;
            case 'U': codon += 'A'; break;
            default: codon += other != 0 ? other : *c;
        }
    }
    return codon;
}

int BaseIndex(char c) {
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        default: return -1;
    }
}

// The amino acid of a codon; "?" for a text that is not a codon of A, C, G, U.
std::string AminoAcidOf(const std::string& codon, const tRNAGenCode& code) {
    if (codon.size() != 3) return "?";
    const int b1 = BaseIndex(codon[0]), b2 = BaseIndex(codon[1]), b3 = BaseIndex(codon[2]);
    if (b1 < 0 || b2 < 0 || b3 < 0) return "?";
    return std::string(1, code.AAByCodon[16 * b1 + 4 * b2 + b3]);
}

std::string StemLoopText(const std::string& seq, std::int32_t start, std::int32_t end) {
    return std::to_string(start + 1) + seq.substr(start, end - start + 1) + std::to_string(end + 1);
}

// The loop length of the arm whose "(" is at h, or 0 when its shape or its
// bases do not fit.
std::int32_t LoopAt(const std::string& structure, const std::string& seq, std::ptrdiff_t h, bool nineBaseLoops) {
    static const struct {
        std::int32_t loop, pyrimidineAt, purineAt;
    } shapes[] = {{3, 0, 4}, {5, 1, 5}, {7, 2, 6}, {9, 3, 7}};
    for (const auto& s : shapes) {
        if (s.loop == 9 && !nineBaseLoops) break;
        if (structure[h + s.loop + 1] == ')' && structure[h + s.loop] != ')')
            return IsPyrimidine(seq[h + s.pyrimidineAt]) && IsPurine(seq[h + s.purineAt]) ? s.loop : 0;
    }
    return 0;
}

// The loop-feature score of a stem-loop text: what a canonical anticodon
// loop holds around its middle.
int LoopFeatureScore(const std::string& s) {
    const std::ptrdiff_t M = (static_cast<std::ptrdiff_t>(s.size()) + 1) / 2;
    auto at = [&](std::ptrdiff_t position) {  // 1-based
        return position >= 1 && position <= static_cast<std::ptrdiff_t>(s.size()) ? s[position - 1] : ' ';
    };
    int score = IsPyrimidine(at(M - 3)) ? 2 : 0;
    score += at(M - 2) == 'U' ? 3 : at(M - 2) == 'C' ? 1 : 0;
    score += at(M + 2) == 'A' ? 2 : at(M + 2) == 'G' ? 1 : 0;
    score += at(M + 3) == 'A' ? 2 : at(M + 3) == 'U' ? 1 : 0;
    return score;
}

struct tRNAState {
    std::string structure;
    AnticodonArm arm;
    bool found = false;
};

void TakeArm(tRNAState& t, const AnticodonArm& arm, const std::string& structure) {
    t.arm = arm;
    t.structure = structure;
}

void LoopMotifScan(const std::string& seq, std::int32_t L, tRNAState& t, const tRNAGenCode& code) {
    for (std::int32_t q = 26; q <= 42; ++q) {
        if (!IsPyrimidine(seq[q]) || !IsPurine(seq[q + 4])) continue;
        std::int32_t K = 0, j = 2;
        for (; j <= 7; ++j) {
            const char a = seq[q - j], b = seq[q + 4 + j];
            if (!IsBase(a) || !IsBase(b)) continue;
            const int score = PairScore(a, b);
            if (score == 0) break;
            K += score;
        }
        if (K <= 6 || K <= t.arm.stemScore) continue;
        std::string candidate(L, ' ');
        candidate.replace(q - j + 1, j - 2, j - 2, '(');
        candidate.replace(q - 1, 7, ".......");
        candidate.replace(q + 6, j - 2, j - 2, ')');
        AnticodonArm arm;
        if (!LocateAnticodonArm(candidate, seq, L, arm, false, code)) continue;
        if (t.found) {
            if (LoopFeatureScore(arm.stemLoop) > LoopFeatureScore(t.arm.stemLoop)) {
                TakeArm(t, arm, candidate);
                return;
            }
        } else {
            TakeArm(t, arm, candidate);
            if (arm.stemScore > 8) return;
        }
    }
}

// The fold of the middle of the tRNA, its first hairpin extended outward by
// Watson-Crick pairs with the trimmed ends, padded back to the tRNA's length;
// `next` is the trim to try after it.
std::string PaddedMiddleFold(const std::string& seq, std::int32_t t, std::string s,
                             std::int32_t& next) {
    next = t - 1;
    const std::size_t firstHairpin = s.find("(.");
    if (s.front() == '(') {
        const std::string close = "." + std::string(firstHairpin + 1, ')');
        const std::size_t at = s.find(close);
        if (at != std::string::npos) {
            const std::int32_t last = static_cast<std::int32_t>(at + firstHairpin + 1);
            std::int32_t e = 0;
            // The extra pair must also lie inside the folded middle.
            while (e < 3 && last + e + 1 < static_cast<std::int32_t>(s.size()) &&
                   WatsonCrick(seq[t - e - 1], seq[t + last + e + 1]))
                ++e;
            if (e >= 1) {
                s.replace(last + 1, e, e, ')');
                next = t - e - 1;
                return std::string(t - e, ' ') + std::string(e, '(') + s + std::string(t, ' ');
            }
        }
    }
    return std::string(t, ' ') + s + std::string(t, ' ');
}

void TrimmedRefolds(const FoldSwitchValues& sw, double FoldT, const std::string& seq, std::int32_t L, tRNAState& t,
                    const tRNAGenCode& code) {
    const std::int32_t F = L < 70 ? 12 : 16;
    std::int32_t trim = F + 14;
    while (trim >= F) {
        const std::string middle = seq.substr(trim, L - 2 * trim);
        std::string s;
        double energy = 0;
        if (fold1(sw.noGUPair, sw.noGUClosing, sw.noLonelyPair, middle, static_cast<std::int32_t>(middle.size()),
                  FoldT, s, energy) != 1 ||
            s.find("(.") == std::string::npos) {
            --trim;
            continue;
        }
        std::int32_t next = trim - 1;
        const std::string padded = PaddedMiddleFold(seq, trim, s, next);
        AnticodonArm arm;
        t.found = LocateAnticodonArm(padded, seq, L, arm, false, code);
        if (t.found && arm.stemScore > t.arm.stemScore) {
            TakeArm(t, arm, padded);
            break;
        }
        trim = next;
    }
    t.found = t.arm.stemScore > 5;
}

void SuboptimalFolds(const std::string& seq, std::int32_t L, double FoldT, tRNAState& t,
                     const tRNAGenCode& code) {
    std::string optimal, buffer;
    std::int32_t count = 0;
    std::vector<double> energies;
    if (getSubOpt(seq, optimal, 50, L, FoldT, 128, count, energies, buffer) != 1) return;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::string candidate = buffer.substr(static_cast<std::size_t>(k) * L, L);
        if (LocateAnticodonArm(candidate, seq, L, t.arm, false, code)) {
            t.structure = candidate;
            t.found = true;
            return;
        }
    }
}

void SequenceOnly(const std::string& seq, std::int32_t L, tRNAState& t, const tRNAGenCode& code) {
    for (std::int32_t j = 20; j <= 39 && j + 11 < L; ++j) {
        if (!IsPyrimidine(seq[j]) || !IsPyrimidine(seq[j + 1])) continue;
        t.arm.stemLength = 0;
        t.arm.stemScore = 0;
        for (std::int32_t m = 0; m <= 4; ++m) {
            const int score = PairScore(seq[j - 1 - m], seq[j + 7 + m]);
            if (score == 0) continue;
            ++t.arm.stemLength;
            t.arm.stemScore += score;
        }
        if (t.arm.stemScore > 5) {
            t.found = true;
            t.arm.anticodon = seq.substr(j + 2, 3);
            t.arm.wcCodon = WatsonCrickCodon(t.arm.anticodon, 0);
            t.arm.aminoAcid = AminoAcidOf(t.arm.wcCodon, code);
            t.arm.stemLoop = std::to_string(j - 4) + seq.substr(j - 5, 17) + std::to_string(j + 12);
            return;
        }
    }
}

void SearchOnetRNA(const FoldSwitchValues& sw, double FoldT, const std::string& seq, tRNAState& t,
                   const tRNAGenCode& code) {
    const auto L = static_cast<std::int32_t>(seq.size());
    const std::string fold = t.structure;
    t.found = LocateAnticodonArm(t.structure, seq, L, t.arm, false, code);
    // Shorter tRNAs lack the positions these two stages read.
    if (L >= kScanLength) {
        LoopMotifScan(seq, L, t, code);
        if (!t.found) TrimmedRefolds(sw, FoldT, seq, L, t, code);
    }
    if (!t.found && LocateAnticodonArm(fold, seq, L, t.arm, true, code)) {
        t.found = true;
        t.structure = fold;  // the row shows the structure the arm was found in
    }
    if (!t.found) SuboptimalFolds(seq, L, FoldT, t, code);
    if (!t.found) SequenceOnly(seq, L, t, code);
}

std::string ReportRow(const std::string& name, const tRNAState& t) {
    std::string row = PadFixed(name, 15, true);
    if (t.found)
        row += PadFixed(t.arm.anticodon, 9, false) + PadFixed(t.arm.wcCodon, 9, false) +
               PadFixed(t.arm.aminoAcid, 3, false) + FormatNumFixed(t.arm.stemLength, 6, 0) +
               PadFixed(t.arm.stemLoop, 25, false) + " ";
    else
        row += std::string(53, ' ');
    return row + t.structure + kCrLf;
}

}  // namespace

bool LocateAnticodonArm(const std::string& structure, const std::string& seq, std::int32_t length,
                        AnticodonArm& arm, bool nineBaseLoops, const tRNAGenCode& code) {
    arm.stemLength = 0;
    arm.stemScore = 0;
    const std::int32_t L = length;
    if (L < 0 || structure.size() < static_cast<std::size_t>(L) || seq.size() < static_cast<std::size_t>(L))
        return false;
    std::ptrdiff_t h = -1;
    std::int32_t S = 0;
    for (std::ptrdiff_t at : KMPFindAll(std::string_view(structure).substr(0, L), "(...")) {
        if (at <= 20 || at >= 39 || at >= L - 20) continue;
        S = LoopAt(structure, seq, at, nineBaseLoops);
        if (S > 0) {
            h = at;
            break;
        }
    }
    if (h < 0) return false;
    const std::int32_t p = static_cast<std::int32_t>(h) + 1;
    std::int32_t stemLength = 0, stemScore = 0, k = 1;
    for (; k <= 6; ++k) {
        const std::int32_t five = p - k, three = p + S + k - 1;
        if (structure[five] != '(' || structure[three] != ')') break;
        ++stemLength;
        stemScore += StemBaseScore(seq[five], seq[three]);
    }
    if (stemLength < 3)
        for (std::int32_t further = 1; further <= 2; ++further)
            if (structure[p - k - further] == '(' && structure[p + S + k + further - 1] == ')') ++stemLength;
    const std::int32_t start = p - stemLength;
    if (stemLength < 3 || (stemLength == 3 && S == 5) || (stemLength == 4 && S == 3) || start < 16) return false;
    const std::int32_t end = start + 2 * stemLength + S - 1;
    arm.stemLength = stemLength;
    arm.stemScore = stemScore;
    arm.stemLoop = StemLoopText(seq, start, end);
    arm.anticodon = seq.substr(p + (S - 3) / 2, 3);
    arm.wcCodon = WatsonCrickCodon(arm.anticodon, ' ');
    arm.aminoAcid = AminoAcidOf(arm.wcCodon, code);
    return true;
}

void FindtRNAAnticodon(const FoldSwitchValues& sw, const std::vector<std::string>& names,
                       const std::vector<std::string>& seqs, std::int32_t count, std::string& sOut,
                       ProgressSink* ProgressBar, double FoldT, const tRNAGenCode& code) {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    std::vector<std::string> structures(n);
    std::vector<double> energies(n);
    std::vector<bool> folded(n);
    if (n == 1) {
        double energy = 0;
        folded[0] = FoldRNA(sw, seqs[0], FoldT, structures[0], energy);
    } else if (n > 1) {
        FoldRNABatch(sw, seqs, count, FoldT, structures, energies, folded, ProgressBar);
    }
    const std::string header =
        "tRNA           Anticodon   WC_Cod AA StemL     Anticodon_Stem-Loop  Secondary_Structure";
    const std::size_t R = header.size() + 82;
    sOut = "Identify tRNA anticodon with the sAC loop." + kCrLf + kCrLf + std::string(R, '=') + kCrLf + header +
           kCrLf + std::string(R, '-') + kCrLf;
    for (std::size_t i = 0; i < n; ++i) {
        tRNAState t;
        if (folded[i]) {
            t.structure = structures[i];
            SearchOnetRNA(sw, FoldT, seqs[i], t, code);
        }
        sOut += ReportRow(names[i], t);
    }
    sOut += std::string(R, '=') + kCrLf + "1. WC codon: codon forming Watson-Crick pairing with the anticodon" + kCrLf +
            "2. The information on amino acids is based on translation table " + std::to_string(code.lTransTableID) +
            ": " + code.sGenCodeName + kCrLf + kCrLf;
}

}  // namespace korvi::analysis::structure

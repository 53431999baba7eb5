/*
 * Turns aligned sequences into a log-odds weight matrix and writes the results as a fixed-width
 * text report. BuildPWM fills one PWMResult in stages: counts, background, weights, consensus,
 * sequence scores and chi-square tests, with later stages reading what earlier ones stored.
 * ComputePWM wraps it with the optional second set, significance test and charts, while PWMReport
 * joins the text sections. Count and weight matrices are flat, one block of L columns per state,
 * even for doublets, which use only the first L - 1 columns. The options are also written to: the
 * derived background and the pseudocount go back to the caller.
 */
#include "analysis/motifs/pwm/ComputePWM.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "analysis/motifs/pwm/PWMScoreSet.h"
#include "analysis/motifs/pwm/PWMSignificance.h"
#include "analysis/motifs/pwm/PwmTexts.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/MathOnly.h"
#include "numeric/StatDistr.h"
#include "stats/mFDR.h"

namespace korvi::motifs {

// The extra 1 leaves a blank after the longest name. A longest name of 12 gives 13, while one of 5
// gives 6 and is raised to 8.
int PWMNameWidth(const std::vector<std::string>& names, std::int32_t n) {
    if (n <= 0 || names.empty()) return 8;
    return std::max(8, static_cast<int>(MaxNameLen(names, n)) + 1);
}

namespace {

using pwmtext::kTitle;
const std::string kCrLf2 = kCrLf + kCrLf;

// The order of the labels defines the state numbers. For doublets the second letter runs fastest,
// so with ACGU the list starts AA, AC, AG, AU, CA. CountSites and SetBackground compute with this
// same order, so it can't be changed here alone.
std::vector<std::string> StateLabels(const std::string& alphabet, bool doublet) {
    std::vector<std::string> labels;
    for (char a : alphabet) {
        if (!doublet) {
            labels.emplace_back(1, a);
            continue;
        }
        for (char b : alphabet) labels.push_back(std::string{a, b});
    }
    return labels;
}

// Fills r.codes, the state of each sequence at each site, and r.count, the tally of states per
// site. It needs n, L, ns, sites and doublet to be set already.
void CountSites(const std::vector<std::string>& sSeq, const LetterIndex& index, PWMResult& r,
                ProgressSink& progress) {
    progress.setRange(0, r.n);
    r.codes.assign(static_cast<std::size_t>(r.n), std::vector<std::uint8_t>(static_cast<std::size_t>(r.L), 0));
    r.count.assign(static_cast<std::size_t>(r.ns) * r.L, 0.0);
    // For doublets ns is the square of the alphabet size, so 16 states give 4 letters. Rounding
    // guards against a root that lands just under the whole number. The value is used only in the
    // doublet branch.
    const int letters = static_cast<int>(std::lround(std::sqrt(r.ns)));
    for (std::int32_t i = 0; i < r.n; ++i) {
        const std::string& s = sSeq[static_cast<std::size_t>(i)];
        auto& code = r.codes[static_cast<std::size_t>(i)];
        for (std::int32_t j = 0; j < r.sites; ++j) {
            std::uint8_t state;
            if (r.doublet) {
                // Matches the label order: letter indexes 2 and 3 give 4 * 2 + 3 = 11, which is GU
                // in ACGU. Reading s[j + 1] stays inside the sequence because sites is L - 1 for
                // doublets.
                state = static_cast<std::uint8_t>(letters * index(s[j]) + index(s[j + 1]));
            } else {
                // A gap adds nothing to the counts of its site.
                if (s[j] == '-') continue;
                state = index(s[j]);
            }
            code[j] = state;
            r.count[static_cast<std::size_t>(state) * r.L + j] += 1;
        }
        progress.setValue(i + 1);
    }
    progress.setValue(0);
}

// False (with its message) when a state never seen would be the background.
bool SetBackground(PWMResult& r, PWMOptions& o) {
    const auto ns = static_cast<std::size_t>(r.ns);
    r.E.assign(ns, 0.0);
    r.q.assign(ns, 0.0);
    // Code 1 takes the background from the data: E is the total of a state over the sites, and q
    // is that total divided by N.
    if (o.lBgCode == 1) {
        for (std::size_t s = 0; s < ns; ++s) {
            for (std::int32_t j = 0; j < r.L; ++j) r.E[s] += r.count[s * r.L + j];
            if (r.E[s] == 0) {
                host().message(std::string(pwmtext::kZeroBg1) + r.labels[s] + pwmtext::kZeroBg2, MsgButtons::OK,
                               MsgIcon::Information);
                return false;
            }
            r.q[s] = r.E[s] / r.N;
        }
        // Reached only after every state passed the zero check, so a refused run leaves the
        // caller's background as it was.
        o.dblBg = r.q;
        return true;
    }
    const std::size_t letters = o.sAlphabet.size();
    if (o.lBgCode == 3 && o.dblBg.size() < letters)
        RaiseError(errnum::SubscriptOutOfRange, "ComputePWM", "One background frequency per letter is needed.");
    for (std::size_t s = 0; s < ns; ++s) {
        if (o.lBgCode == 2)
            r.q[s] = 1.0 / r.ns;
        else
            r.q[s] = r.doublet ? o.dblBg[s / letters] * o.dblBg[s % letters] : o.dblBg[s];
        r.E[s] = r.N * r.q[s];
    }
    return true;
}

// Computes the weights, then the information per site and in total. It reads E and q, so
// SetBackground must have succeeded first.
void SetWeights(PWMResult& r, const PWMOptions& o) {
    const auto ns = static_cast<std::size_t>(r.ns);
    r.a.assign(ns, 0.0);
    r.alpha = o.dblAlpha;
    if (o.bSpecifyAlpha) {
        for (std::size_t s = 0; s < ns; ++s) r.a[s] = o.dblAlpha * r.E[s];
        r.A = o.dblAlpha * r.N;
    } else {
        // Without a chosen alpha this equals alpha = 1 / N: a becomes E / N, which is q, and A
        // becomes N / N, which is 1. The pseudocount keeps a state unseen at a site from giving
        // the logarithm of zero.
        r.a = r.q;
        r.A = 1;
        r.alpha = 1 / r.N;
    }
    // Adding log2(L) scales the per-state total E down to one site. With 20 sequences of length 10
    // and q = 0.25, E is 50. A count of 20 gives log2(20.25 / 51) + log2(10), about 1.99, and a
    // count of 0 gives about -4.35.
    const double log2L = numeric::Log2(r.L);
    r.pwm.assign(ns * r.L, 0.0);
    for (std::size_t s = 0; s < ns; ++s)
        for (std::int32_t j = 0; j < r.L; ++j)
            r.pwm[s * r.L + j] = numeric::Log2((r.c(static_cast<int>(s), j) + r.a[s]) / (r.A + r.E[s])) + log2L;
    r.F.assign(static_cast<std::size_t>(r.L), 0.0);
    r.IC = 0;
    for (std::int32_t j = 0; j < r.L; ++j) {
        double sum = 0;
        for (std::int32_t s = 0; s < r.ns; ++s) sum += r.w(s, j) * r.c(s, j);
        // Averages the weights at this site by their counts, with n + 1 as the divisor. The total
        // IC adds up just the reported sites, leaving out the spare last column of a doublet run.
        r.F[j] = sum / (r.n + 1);
        if (j < r.sites) r.IC += r.F[j];
    }
}

// The comparison is strict, so on a tie the state that comes first in label order wins.
int BestState(const PWMResult& r, int j) {
    int best = 0;
    for (int s = 1; s < r.ns; ++s)
        if (r.w(s, j) > r.w(best, j)) best = s;
    return best;
}

// For single letters this is the best letter of each site. For doublets it chains the best pairs
// as long as they overlap, and starts a new line where they don't.
std::string Consensus(const PWMResult& r) {
    if (!r.doublet) {
        std::string text(static_cast<std::size_t>(r.L), ' ');
        for (int j = 0; j < r.L; ++j) text[j] = r.labels[BestState(r, j)][0];
        return text;
    }
    if (r.sites < 1) return {};
    std::string text = r.labels[BestState(r, 0)];
    std::string previous = text;
    for (int j = 1; j < r.sites; ++j) {
        const std::string& best = r.labels[BestState(r, j)];
        // AC followed by CG share the C and become ACG. If UA comes next, at j = 2, it goes on a
        // new line after two blanks, so its first letter stands under alignment position 2,
        // counted from 0.
        if (previous[1] == best[0])
            text += best[1];
        else
            text += kCrLf + std::string(static_cast<std::size_t>(j), ' ') + best;
        previous = best;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A sequence's score is the sum of the weights of its states over the sites. It uses the codes
// stored by CountSites, so the letters aren't looked up again.
void ScoreSequences(PWMResult& r) {
    r.scores.assign(static_cast<std::size_t>(r.n), 0.0);
    for (std::int32_t i = 0; i < r.n; ++i)
        for (std::int32_t j = 0; j < r.sites; ++j) r.scores[i] += r.w(r.codes[i][j], j);
}

// Compares the counts at each site with the expected E / L. With E = 50 and L = 10, 5 are
// expected, and a count of 8 adds 9 / 5 = 1.8 to X2.
void SiteChiSquares(PWMResult& r) {
    r.X2.assign(static_cast<std::size_t>(r.sites), 0.0);
    r.p.assign(static_cast<std::size_t>(r.sites), 1.0);
    for (std::int32_t j = 0; j < r.sites; ++j) {
        for (std::int32_t s = 0; s < r.ns; ++s) {
            const double e = r.E[s] / r.L;
            // A state with no expected count is skipped, which avoids dividing by zero.
            if (e > 0) r.X2[j] += (r.c(s, j) - e) * (r.c(s, j) - e) / e;
        }
        // There are ns - 1 degrees of freedom, 3 for four letters. A site whose X2 is 0 keeps the
        // p of 1 assigned above.
        if (r.X2[j] > 0) r.p[j] = 1 - numeric::ChiSqd(r.ns - 1, r.X2[j]);
    }
}

std::string SiteLabel(int j) { return PadFixed(std::to_string(j + 1), 6, true); }

std::string StateHead(const PWMResult& r) {
    std::string head = "Site  ";
    for (const auto& label : r.labels) head += PadFixed(label, 12, false);
    return head;
}

// The rule of 26 characters is the sum of the column widths 5, 12 and 9, so a changed width must
// be carried into it.
std::string Table0(const PWMResult& r) {
    std::string t = std::string(pwmtext::kTable0) + kCrLf + std::string(26, '=') + kCrLf + pwmtext::kTable0Head +
                    kCrLf + std::string(26, '-') + kCrLf;
    for (int s = 0; s < r.ns; ++s)
        t += PadFixed(r.labels[s], 5, true) + FormatNumFixed(r.E[s], 12, 0) + FormatNumFixed(r.E[s] / r.N, 9, 4) +
             kCrLf;
    return t + std::string(26, '=') + kCrLf + kCrLf;
}

std::string Table1(const PWMResult& r) {
    // 6 for the site label, 12 per state, 12 for the chi-square and 14 for p make 12 * ns + 32, or
    // 80 for four letters.
    const auto w1 = static_cast<std::size_t>(12 * r.ns + 32);
    std::string t = std::string(pwmtext::kTable1a) + kCrLf + pwmtext::kTable1b + kCrLf + std::string(w1, '=') +
                    kCrLf + StateHead(r) + pwmtext::kTable1Tail + kCrLf + std::string(w1, '-') + kCrLf;
    for (int j = 0; j < r.sites; ++j) {
        t += SiteLabel(j);
        for (int s = 0; s < r.ns; ++s) AppendNumFixed(t, r.c(s, j), 12, 0);
        AppendNumFixed(t, r.X2[j], 12, 3);
        // The p column stays empty for a site with a chi-square of 0.
        if (r.X2[j] > 0) AppendNumFixed(t, r.p[j], 14, 7);
        t += kCrLf;
    }
    return t + std::string(w1, '=') + kCrLf + kCrLf;
}

std::string FdrBlock(const PWMResult& r) {
    std::vector<std::string> ids;
    for (int j = 0; j < r.sites; ++j) ids.push_back("Site" + std::to_string(j + 1));
    // A copy is handed over, so the p values in the result keep their site order whatever the
    // report routine does with the list.
    std::vector<double> p = r.p;
    std::string fdr;
    stats::WriteFDRReport(ids, p, r.sites, fdr, 0.05);
    // Ends the text with a line break if it has none, so the blank lines that follow come out the
    // same either way.
    if (fdr.size() < 2 || fdr.compare(fdr.size() - 2, 2, kCrLf) != 0) fdr += kCrLf;
    return std::string(pwmtext::kFdrIntro) + kCrLf + fdr + kCrLf2;
}

std::string Table2(const PWMResult& r) {
    const auto w2 = static_cast<std::size_t>(12 * r.ns + 6);
    std::string t = std::string(pwmtext::kTable2) + kCrLf + std::string(w2, '=') + kCrLf + StateHead(r) + kCrLf +
                    std::string(w2, '-') + kCrLf;
    for (int j = 0; j < r.sites; ++j) {
        t += SiteLabel(j);
        for (int s = 0; s < r.ns; ++s) AppendNumFixed(t, r.w(s, j), 12, 4);
        t += kCrLf;
    }
    return t + std::string(w2, '=') + kCrLf;
}

// The rule of 21 is the site column of 5 plus the value column of 16. The total from SetWeights
// closes the table.
std::string InformationTable(const PWMResult& r) {
    std::string t = std::string(pwmtext::kTableIC) + kCrLf + std::string(21, '=') + kCrLf + pwmtext::kTableICHead +
                    kCrLf + std::string(21, '-') + kCrLf;
    for (int j = 0; j < r.sites; ++j) t += PadFixed(std::to_string(j + 1), 5, true) + FormatNumFixed(r.F[j], 16, 3) + kCrLf;
    return t + std::string(21, '-') + kCrLf + PadFixed("IC", 5, true) + FormatNumFixed(r.IC, 16, 3) + kCrLf +
           std::string(21, '=') + kCrLf;
}

std::string FixedDecimals(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Notes(const PWMResult& r, const PWMOptions& o) {
    std::string t;
    if (o.lBgCode == 1) {
        t = pwmtext::kNoteBg1;
    } else if (o.lBgCode == 2) {
        t = pwmtext::kNoteBg2;
    } else {
        t = pwmtext::kNoteBg3;
        // For the user's background the frequencies in use are listed per state, with "and" before
        // the last. In a doublet run these are the products, not the letter frequencies typed in.
        for (int s = 0; s < r.ns; ++s) {
            if (s > 0) t += ", ";
            if (s == r.ns - 1 && r.ns > 1) t += "and ";
            t += r.labels[s] + " = " + PlainNumberText(r.q[s]);
        }
    }
    // A chosen alpha is printed as a plain number, a derived one with five decimals: 20 sequences
    // of 10 sites give 1 / 200, shown as 0.00500.
    t += kCrLf + pwmtext::kNoteAlpha + (o.bSpecifyAlpha ? PlainNumberText(r.alpha) : FixedDecimals(r.alpha, 5)) +
         pwmtext::kNoteAlphaEnd + kCrLf;
    return t + pwmtext::kConsensus + kCrLf + r.consensus + kCrLf + kCrLf + pwmtext::kReference + kCrLf + kCrLf2 +
           kCrLf;
}

// NaN marks a value that can't be computed, and both helpers print it as n/a.
std::string ProbText(double p) { return std::isnan(p) ? "    n/a" : "    " + FixedDecimals(p, 7); }
std::string ZText(double z) { return std::isnan(z) ? PadFixed("n/a", 14, false) : FormatNumFixed(z, 14, 4); }

std::string Table3(const PWMResult& r, const PWMOptions& o, const PWMSignificance& sig) {
    std::string t = std::string(pwmtext::kTable3) + kCrLf + pwmtext::kTable3Intro + kCrLf + pwmtext::kTable3Step1 +
                    kCrLf + pwmtext::kTable3Step2a + std::to_string(o.lNumResample) + pwmtext::kTable3Step2b + kCrLf +
                    pwmtext::kTable3Step2c + kCrLf + pwmtext::kTable3Step3 + kCrLf + pwmtext::kTable3Step4 + kCrLf +
                    std::string(48, '=') + kCrLf + pwmtext::kTable3Head + kCrLf + std::string(48, '-') + kCrLf;
    // With no spread among the resampled values a z score would divide by zero, so z and p both
    // become NaN and show as n/a.
    const bool defined = sig.dblStdF > 0;
    for (int j = 0; j < r.sites; ++j) {
        // One mean and one standard deviation serve all sites. F = 0.9 with mean 0.3 and deviation
        // 0.2 gives z = 3.
        const double z = defined ? (r.F[j] - sig.dblMeanF) / sig.dblStdF : std::nan("");
        const double p = defined ? numeric::NormalTailProb(z, false) : std::nan("");
        t += PadFixed(std::to_string(j + 1), 5, true) + FormatNumFixed(r.F[j], 16, 3) + ZText(z) + ProbText(p) + kCrLf;
    }
    return t + std::string(48, '=') + kCrLf + PadFixed("IC", 5, true) + FormatNumFixed(r.IC, 16, 3) +
           ZText(sig.dblZIC) + ProbText(sig.dblPIC) + kCrLf;
}

std::string ScoreTable(const PWMResult& r, const std::vector<std::string>& names) {
    const int nameW = PWMNameWidth(names, r.n);
    std::string t = PadFixed("Seqname", nameW, true) + PadFixed(pwmtext::kScoreHead, 16, false) + kCrLf;
    for (int i = 0; i < r.n; ++i) t += PadFixed(names[i], nameW, true) + FormatNumFixed(r.scores[i], 16, 4) + kCrLf;
    return t;
}

// The site x state matrix of the first reported sites, one series per state.
void ShowSiteChart(const PWMResult& r, const std::vector<double>& values, const char* yName, bool yNegative) {
    ChartShowRequest chart;
    chart.title = yName;
    chart.graphType = 6;
    chart.xName = "Site";
    chart.yName = yName;
    for (int j = 0; j < r.sites; ++j) chart.x.push_back(j + 1);
    for (int s = 0; s < r.ns; ++s)
        chart.series.emplace_back(values.begin() + static_cast<long>(s) * r.L,
                                  values.begin() + static_cast<long>(s) * r.L + r.sites);
    chart.seriesNames = r.labels;
    chart.yAllowNegative = yNegative;
    host().showChart(chart);
}

}  // namespace

// The order of the steps is binding: counts feed the background, the background feeds the weights,
// and the consensus and scores need the weights. Bad input is refused before `r` is reset.
bool BuildPWM(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, PWMOptions& o,
              ProgressSink& progress, PWMResult& r) {
    if (o.bDoublet && o.sAlphabet.size() != 4)
        Refuse(errnum::InvalidCall, "ComputePWM", "Neighboring doublets need the four-letter alphabet.");
    if (lNumSeq < 1 || lSeqLen < 1 || (o.bDoublet && lSeqLen < 2))
        Refuse(errnum::InvalidCall, "ComputePWM", "There are no aligned sites to analyse.");
    // Checked up front because CountSites indexes the first lSeqLen characters without a bounds
    // check. Longer sequences are accepted and their tails ignored.
    for (std::int32_t i = 0; i < lNumSeq; ++i)
        if (static_cast<std::int32_t>(sSeq.at(static_cast<std::size_t>(i)).size()) < lSeqLen)
            Refuse(errnum::SubscriptOutOfRange, "ComputePWM", "A sequence is shorter than the alignment.");
    r = PWMResult{};
    r.n = lNumSeq;
    r.L = lSeqLen;
    r.doublet = o.bDoublet;
    r.labels = StateLabels(o.sAlphabet, o.bDoublet);
    r.ns = static_cast<std::int32_t>(r.labels.size());
    // A doublet starts at every position but the last, so 10 columns give 9 sites, and 20
    // sequences then give N = 180.
    r.sites = o.bDoublet ? lSeqLen - 1 : lSeqLen;
    r.N = static_cast<double>(r.n) * r.sites;
    CountSites(sSeq, LetterIndex(o.sAlphabet), r, progress);
    if (!SetBackground(r, o)) return false;
    SetWeights(r, o);
    r.consensus = Consensus(r);
    ScoreSequences(r);
    SiteChiSquares(r);
    return true;
}

// Only formats what is already computed. The background table appears just for code 1, and the
// names must cover r.n sequences, since ScoreTable indexes them by sequence number.
std::string PWMReport(const PWMResult& r, const PWMOptions& o, const std::vector<std::string>& sSeqName,
                      const PWMSignificance* significance, const std::string& otherSet) {
    std::string out = std::string(kTitle) + kCrLf + kCrLf + (r.doublet ? pwmtext::kDoubletLine : ".") + kCrLf2;
    if (o.lBgCode == 1) out += Table0(r);
    out += Table1(r) + FdrBlock(r) + Table2(r);
    if (o.bIncludeIC) out += kCrLf + InformationTable(r);
    out += Notes(r, o);
    if (significance != nullptr) out += Table3(r, o, *significance);
    out += kCrLf2 + ScoreTable(r, sSeqName);
    if (o.bScoreAnother) out += kCrLf2 + otherSet;
    return out + kCrLf2 + pwmtext::kClosingRef1 + kCrLf2 + pwmtext::kClosingRef2 + kCrLf;
}

bool ComputePWM(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                std::int32_t lSeqLen, PWMOptions& o, ProgressSink& progress, std::string& sOut) {
    // Another set is not scored in a doublet run. The flag is cleared in the caller's options too,
    // and PWMReport relies on it to leave the section out.
    if (o.bDoublet) o.bScoreAnother = false;
    PWMResult r;
    if (!BuildPWM(sSeq, lNumSeq, lSeqLen, o, progress, r)) return false;
    std::string otherSet;
    if (o.bScoreAnother) otherSet = ScoreAnotherSet(r, o.sAlphabet, PWMNameWidth(sSeqName, r.n), progress);
    PWMSignificance sig;
    if (o.bEvalSig)
        sig = TestPWMSignificance(r.ns, r.n, r.L, r.sites, r.IC, r.q, o.lNumResample, o.bSpecifyAlpha, r.alpha, progress);
    std::string report = PWMReport(r, o, sSeqName, o.bEvalSig ? &sig : nullptr, otherSet);
    if (o.bShowGraphs) {
        ShowSiteChart(r, r.count, "Frequency", false);
        ShowSiteChart(r, r.pwm, "PWM", true);
    }
    // Hands back the alpha really used, 1 / N when none was chosen. This and `sOut` are set only
    // at the end, so a run refused by the background changes neither.
    o.dblAlpha = r.alpha;
    sOut = std::move(report);
    return true;
}

}  // namespace korvi::motifs

// The driver of the relative-rate test and its report.

#include <array>
#include <string>

#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "phylo/saturation/mCodRates.h"

namespace korvi::phylo {

namespace {

// Indexed by the base codes of SitePattern (A 0, C 1, G 2, U 3), so the letters must stay in this
// order.
constexpr char kNucLetter[] = "ACGU";

void AddLine(std::string& out, const std::string& line = "") { out += line + kCrLf; }

std::string Rule(char c, int width) { return std::string(width, c); }

std::string PatternTable(const RateTestState& s, bool codons) {
    std::string out;
    AddLine(out, codons ? "Codon site patterns" : "Nucleotide site patterns");
    AddLine(out, Rule('=', 33));
    AddLine(out, "        Site          Number");
    AddLine(out, "  ----------------");
    AddLine(out, "  InG1  InG2  OutG");
    AddLine(out, Rule('-', 33));
    for (const SitePattern& p : codons ? s.CodonPattern : s.NucPattern) {
        for (const std::int16_t state : p.iState) {
            // SenseCodon holds three bare characters with no terminating zero, so the length 3 has
            // to be passed; a string built from the pointer alone would read past the array.
            const std::string text = codons ? std::string(s.SenseCodon[state].data(), 3)
                                            : std::string(1, kNucLetter[state]);
            out += PadFixed(text, 6, false);
        }
        AddLine(out, FormatIntFixed(p.lCount, 10));
    }
    AddLine(out, Rule('=', 33));
    AddLine(out);
    return out;
}

// The blanks stand in front of a 7-place number. In PairedBlock 10 + 5 + 7 ends P at column 22,
// under the statistic at 10 + 12.
std::string PValue(double p, int blanks) { return std::string(blanks, ' ') + FormatNumFixed(p, 7, 5); }

// The degrees of freedom are fixed text, so the block suits only two models that differ by one
// tied rate.
std::string PairedBlock(const std::string& title, const RatioTest& t) {
    std::string out;
    AddLine(out, title);
    AddLine(out, Rule('=', 51));
    AddLine(out, "DF                   1");
    AddLine(out, "Chi-square" + FormatNumFixed(t.x, 12, 3));
    AddLine(out, "P         " + PValue(t.p, 5));
    AddLine(out, Rule('=', 51));
    AddLine(out);
    return out;
}

// The model table of one analysis with its four fits, then the tests.
std::string AnalysisSection(RateTestState& s, RateModel model, ProgressSink& progress) {
    const bool codon = model == RateModel::Codon;
    const int maxCycle = codon ? 5 : 10;
    std::string out;
    AddLine(out, Rule('=', 93));
    AddLine(out, "                              Alphas                          Betas                    lnL");
    AddLine(out, "                 -----------------------------   -----------------------------");
    AddLine(out, "                  Ingroup1  InGroup2  Outgroup    Ingroup1  InGroup2  Outgroup");
    AddLine(out, Rule('-', 93));
    struct Row {
        RateFit fit;
        const char* label;
    };
    // lnL is filled in this order and read back by position below (0 full, 1 both, 2 alpha, 3
    // beta), so moving a row means changing those reads too.
    const std::array<Row, 4> rows{{{RateFit::Full, codon ? "Full Model" : "Full model"},
                                   {RateFit::ConstrainBoth, "Constrain Both"},
                                   {RateFit::ConstrainAlpha, "Constrain Alphas"},
                                   {RateFit::ConstrainBeta, "Constrain Betas"}}};
    std::array<double, 4> lnL{};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        FitRates(s, model, rows[k].fit, maxCycle, progress);
        // dblLnL and the rates belong to the model evaluated last, so the value is saved and the
        // row written before the next fit overwrites them.
        lnL[k] = s.dblLnL;
        out += PadFixed(rows[k].label, 16, true) + ModelRowText(s);
    }
    const double full = lnL[0], both = lnL[1], alpha = lnL[2], beta = lnL[3];
    AddLine(out, Rule('=', 93));
    AddLine(out, codon ? "Alpha: synonymous substitutions; Beta: nonsynonymous substitutions."
                       : "Alpha: transitions; Beta: transversions.");
    AddLine(out);
    AddLine(out, "Significance tests:");
    AddLine(out);
    AddLine(out, "Constrained models versus the full model :");
    AddLine(out, Rule('=', 51));
    AddLine(out, "                   DF  Chi-square         P");
    AddLine(out, Rule('-', 51));
    // Shared by all five tests of the section. LikelihoodRatio sets it but never clears it, so one
    // failed comparison is enough for the note, which has to be decided after the last test.
    bool notConverged = false;
    // The degrees of freedom are the rates lost by tying: the full model has 6 free, one tie
    // leaves 5 (DF 1) and both ties leave 4 (DF 2).
    const std::array<std::pair<const char*, RatioTest>, 3> againstFull{{
        {"Constrain alpha     1", LikelihoodRatio(full, alpha, 1, notConverged)},
        {"Constrain beta      1", LikelihoodRatio(full, beta, 1, notConverged)},
        {"Constrain both      2", LikelihoodRatio(full, both, 2, notConverged)},
    }};
    for (const auto& [label, t] : againstFull) AddLine(out, label + FormatNumFixed(t.x, 12, 3) + PValue(t.p, 3));
    AddLine(out, Rule('=', 51));
    AddLine(out);
    // With alpha tied in both models, only the tie of beta is tested here; the next block does the
    // reverse. The less constrained model must come first.
    out += PairedBlock("'Constrain alpha' versus 'constrain both'", LikelihoodRatio(alpha, both, 1, notConverged));
    out += PairedBlock("'Constrain beta' versus 'constrain both'", LikelihoodRatio(beta, both, 1, notConverged));
    if (notConverged) {
        AddLine(out, "Note: a constrained model ended with a higher log-likelihood than the model it is");
        AddLine(out, "nested in; the fit has not fully converged, and its statistic is taken as 0 (P = 1).");
        AddLine(out);
    }
    return out;
}

}  // namespace

// Twice the gain in log-likelihood, referred to the upper tail of chi-square. For example,
// -1000.00 against -1001.92 gives x = 3.84 and, with df 1, P of about 0.05. A zero statistic skips
// the distribution and gets P = 1 directly.
RatioTest LikelihoodRatio(double larger, double nested, int df, bool& notConverged) {
    double x = 2 * (larger - nested);
    if (x < 0) {
        notConverged = true;
        x = 0;
    }
    return {x, x > 0 ? 1 - numeric::ChiSqd(df, x) : 1.0};
}

std::string SitePatternTables(const RateTestState& s, bool bCodonToo) {
    std::string out = PatternTable(s, false);
    if (bCodonToo) out += PatternTable(s, true);
    return out;
}

std::string ModelRowText(const RateTestState& s) {
    std::string out;
    const std::array<int, 3> alphaWidth{10, 10, 10}, betaWidth{12, 10, 10};
    for (int l = 0; l < 3; ++l) AppendNumFixed(out, s.Alpha[l], alphaWidth[l], 5);
    for (int l = 0; l < 3; ++l) AppendNumFixed(out, s.Beta[l], betaWidth[l], 5);
    // A log-likelihood of a long alignment fills its 12 places; keep a blank
    // between it and the last rate so that the two stay readable.
    std::string lnL = FormatNumFixed(s.dblLnL, 12, 4);
    // The value -123456.7890 takes exactly 12 places and would touch the last beta, so that row
    // becomes one character longer.
    if (lnL.front() != ' ') lnL.insert(0, 1, ' ');
    return out + lnL + kCrLf;
}

// The set-up order matters: codon patterns are stored as sense-codon indices, so the codon tables
// come first, and the starting rates need the pair counts that GetSitePatterns delivers. Both
// refusals come before any fitting.
std::string RelativeRateTestML(const std::string& sInG1Name, std::string_view InG1Seq, const std::string& sInG2Name,
                               std::string_view InG2Seq, const std::string& sOutGName, std::string_view OutGSeq,
                               ProgressSink& progress, bool bCodonToo) {
    // The sequences are aligned, so one length stands for all three. An empty alignment passes
    // this test, as 0 % 3 is 0, and is refused below for having no counted site.
    if (bCodonToo && InG1Seq.size() % 3 != 0)
        korvi::Refuse(errnum::InvalidCall, "RelativeRateTestML",
                      "The codon analysis needs aligned sequences whose length is a multiple of 3.");
    RateTestState s;
    InitCodonTables(s);
    PairCounts counts;
    GetSitePatterns(s, InG1Seq, InG2Seq, OutGSeq, counts);
    if (s.lNumSite == 0)
        korvi::Refuse(errnum::InvalidCall, "RelativeRateTestML",
                      "The three sequences share no site without gaps or ambiguity codes.");
    // Counted sites do not guarantee a codon: an alignment of one codon whose third position is a
    // gap has two complete sites but no whole codon.
    if (bCodonToo && s.CodonPattern.empty())
        korvi::Refuse(errnum::InvalidCall, "RelativeRateTestML",
                      "The three sequences share no codon without gaps, ambiguity codes or stop codons.");

    std::string out;
    AddLine(out);
    AddLine(out, bCodonToo ? "Relative-rate tests based on the maximum likelihood method with both the"
                           : "Relative-rate tests based on the maximum likelihood method with the");
    AddLine(out, bCodonToo ? "nucleotide-based and codon-based models." : "nucleotide-based HKY85 model.");
    AddLine(out);
    AddLine(out, "List of notations:");
    AddLine(out, Rule('=', 41));
    AddLine(out, "Ingroup1: " + sInG1Name);
    AddLine(out, "Ingroup2: " + sInG2Name);
    AddLine(out, "Outgroup: " + sOutGName);
    AddLine(out, Rule('=', 41));
    AddLine(out);
    out += SitePatternTables(s, bCodonToo);
    AddLine(out);

    BuildOneStepTables(s);
    InitBranchRates(s, counts);
    AddLine(out, "                                     Nucleotide analysis");
    NucLnL(s);
    out += AnalysisSection(s, RateModel::Nucleotide, progress);
    if (bCodonToo) {
        AddLine(out);
        AddLine(out, "                                       Codon analysis");
        // The nucleotide and codon analyses share s, so these matrices are built from the rates
        // that the nucleotide analysis leaves there. All three lineages must be ready before
        // CodonLnL combines them.
        for (int l = 0; l < 3; ++l) CodonProbMatrix(s, l);
        CodonLnL(s);
        out += AnalysisSection(s, RateModel::Codon, progress);
    }
    return out;
}

}  // namespace korvi::phylo

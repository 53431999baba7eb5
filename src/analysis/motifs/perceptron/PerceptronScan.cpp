/*
 * Applies a trained weight matrix to target sequences and writes the hits as text. ReadTargets
 * codes the targets with the training alphabet, so training data must be read first.
 * ApplyPerceptron then checks the workspace through ReadyToScan, picks a cutoff, and has
 * StrandBlocks run ScanTarget and PerceptronMotifReport for each target and strand. The workspace
 * is changed after the scanning is done, so a cancelled scan leaves the earlier report in place.
 */
#include "analysis/motifs/perceptron/PerceptronScan.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "foundation/DateText.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "stats/StatDescriptive.h"

namespace korvi::motifs {

namespace {

void TellUser(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information, "Perceptron"); }

// The alphabet the model's features were labelled with, or "" when the
// labels are not those of a training (a model never trained, or one of a
// crafted file).
std::string ModelAlphabet(const PerceptronModel& m, std::int32_t step) {
    // The label count and both matrix dimensions must agree with the stored numbers, because the
    // scan indexes dWeight by feature and site without further checks.
    if (m.lNumFeature < 1 || m.lNumSite < 1 || std::int64_t(m.sFeature.size()) != m.lNumFeature ||
        m.dWeight.rows() != std::size_t(m.lNumFeature) || m.dWeight.cols() != std::size_t(m.lNumSite))
        return {};
    std::string alphabet;
    if (step == 0) {
        for (const std::string& label : m.sFeature) alphabet += label.size() == 1 ? label : std::string();
    } else {
        // Pair labels come in d blocks of d, so the first character of label a * d is symbol a; 25
        // labels give d = 5 and read labels 0, 5, 10, 15 and 20. A count that is not a square
        // leaves the alphabet empty, and the comparison at the end then fails.
        const auto d = std::size_t(std::lround(std::sqrt(double(m.lNumFeature))));
        for (std::size_t a = 0; a < d && d * d == m.sFeature.size(); ++a)
            if (!m.sFeature[a * d].empty()) alphabet += m.sFeature[a * d][0];
    }
    // The labels are rebuilt by EncodeSites from the recovered alphabet and must match exactly,
    // which ties this test to the order used in training. The probe has no sequences and just one
    // site, so the two matrices get no rows.
    PerceptronTrainSet probe;
    probe.sAlphabet = alphabet;
    probe.lNumSymbol = std::int32_t(alphabet.size());
    probe.lSeqLen = step + 1;
    std::vector<std::string> labels;
    std::int32_t nF = 0, nS = 0;
    FeatureMatrix unused1, unused2;
    EncodeSites(probe, step, labels, nF, nS, unused1, unused2);
    return labels == m.sFeature ? alphabet : std::string();
}

// A code of d or more would index past the alphabet and the weight rows during a scan.
bool CodesWithin(const SymbolCodes& codes, std::size_t d) {
    for (const auto& x : codes)
        for (std::uint8_t c : x)
            if (c >= d) return false;
    return true;
}

// The line break goes between blocks, not after the last. Since a report block ends with its own
// line break, this shows as a blank line; an empty block still adds its separator.
std::string JoinBlocks(const std::vector<std::string>& blocks) {
    std::string joined;
    for (std::size_t k = 0; k < blocks.size(); ++k) joined += (k ? kCrLf : std::string()) + blocks[k];
    return joined;
}

// Holds what stays the same across targets and strands. Most members are references, so it must
// not outlive the call that fills it.
struct ScanSetup {
    const PerceptronWorkspace& ws;
    const std::string& alphabet;
    std::int32_t cutoff;
    bool sortByScore;
    const std::string& date;
    ProgressSink& progress;
};

// One block per target on one strand; `emptyWhenNoHit` gives an empty block
// in place of the no-hit line.
std::vector<std::string> StrandBlocks(const ScanSetup& run, bool complement, bool emptyWhenNoHit) {
    const PerceptronTargetSet& t = run.ws.target;
    const PerceptronModel& m = run.ws.model;
    // The window covers the sites plus the step, so 8 sites with a step of 2 show 10 residues. The
    // sum is taken in 64 bits and capped so that it cannot overflow.
    const auto seqLen = std::int32_t(
        std::min<std::int64_t>(std::int64_t(m.lNumSite) + run.ws.coding.lSiteDependOrder, INT32_MAX));
    std::vector<std::string> blocks;
    for (std::int32_t k = 0; k < t.lNumTarget; ++k) {
        const std::vector<std::uint8_t> x = complement ? ReverseComplementCode(t.TargetCode[k]) : t.TargetCode[k];
        // Fresh lists and a zero count for each target, as ScanTarget appends to what it is given.
        std::vector<std::int32_t> starts, scores;
        std::int32_t count = 0;
        ScanTarget(x.data(), t.lTargetLen[k], std::int32_t(run.alphabet.size()), m.dWeight, m.lNumSite,
                   run.ws.coding.lSiteDependOrder, run.cutoff, starts, scores, count, run.progress);
        // Sorting the scores carries the starts along. Unsorted hits stay in order of position.
        if (run.sortByScore && count > 1) QuickSortKeyed1Desc(scores, starts, 0, long(count) - 1);
        blocks.push_back(count == 0 && emptyWhenNoHit
                             ? std::string()
                             : PerceptronMotifReport(x, t.sTargetName[k], t.lTargetLen[k], starts, scores, count,
                                                     seqLen, run.alphabet, run.date));
    }
    return blocks;
}

// Start 1 on the complementary strand is the last base of the input. For a target of 100 and a
// window of 10, a hit starting at 1 there covers input positions 91 to 100.
const std::string kComplementNote = "Note: the start numbers refer to positions on the complementary strand.";

}  // namespace

bool ReadTargets(const std::string& path, PerceptronWorkspace& ws) {
    if (ws.train.sAlphabet.empty()) {
        TellUser("Please open the training data first: the targets are coded with its alphabet.");
        return false;
    }
    seqio::SeqRecords records = seqio::SplitFASTA(GetFileTextOrRaise(path));
    if (records.lNumSeq < 1) {
        TellUser("No sequence has been read.");
        return false;
    }
    for (std::string& s : records.sSeq) {
        s = UpperAscii(std::move(s));
        // As in training, T must become U before the coding, or it would be taken for a character
        // outside the alphabet and coded as A.
        if (ws.train.bIsNuc) std::replace(s.begin(), s.end(), 'T', 'U');
    }
    PerceptronTargetSet set;
    set.lNumTarget = records.lNumSeq;
    for (const std::string& s : records.sSeq) set.lTargetLen.push_back(std::int32_t(s.size()));
    set.TargetCode = CodeWithAlphabet(records.sSeq, ws.train.sAlphabet);
    set.sTargetName = std::move(records.sSeqName);
    // The report reads a name for each target, so missing names are filled with empty ones.
    set.sTargetName.resize(std::size_t(set.lNumTarget));
    // Remembered because later training data may bring another alphabet, which changes what the
    // codes mean; ReadyToScan compares it with the model's.
    set.sCodedWith = ws.train.sAlphabet;
    ws.target = std::move(set);
    return true;
}

bool ScanTarget(const std::uint8_t* x, std::int32_t L, std::int32_t lNumSymbol, const numeric::Matrix& dWeight,
                std::int32_t lNumSite, std::int32_t lSiteDependOrder, std::int32_t lCutoff,
                std::vector<std::int32_t>& starts, std::vector<std::int32_t>& scores, std::int32_t& count,
                ProgressSink& progress) {
    // The last start that still leaves a full window: L = 12 with 8 sites and a step of 2 gives 2,
    // so starts 0, 1 and 2 are scored. A target shorter than the window gives a negative value and
    // the loop does not run, leaving the lists and count as they were.
    const std::int64_t last = std::int64_t(L) - lNumSite - lSiteDependOrder;
    const std::int32_t s = lSiteDependOrder;
    const std::size_t d = std::size_t(lNumSymbol);
    progress.setRange(0, L);
    for (std::int64_t i = 0; i <= last; ++i) {
        // The check runs at the first window and then once in 65,536, which keeps its cost small.
        // Cancelling leaves by a raised error, not by a false result.
        if ((i & 0xFFFF) == 0) {
            if (progress.cancelRequested()) RaiseError(errnum::DialogCancelled, "ScanTarget");
            progress.setValue(double(i));
        }
        const std::uint8_t* w = x + i;
        // The feature number is formed as in FillSiteFeatures, first code times d plus second, so
        // a window meets the weights learned for the same label. The furthest code read is at i +
        // lNumSite - 1 + s, which the bound on i keeps below L.
        const std::int32_t score =
            s == 0 ? PerceptronScore(dWeight, lNumSite, [w](std::int32_t j) { return std::size_t(w[j]); })
                   : PerceptronScore(dWeight, lNumSite, [w, s, d](std::int32_t j) { return d * w[j] + w[j + s]; });
        // A score equal to the cutoff is no hit.
        if (score > lCutoff) {
            starts.push_back(std::int32_t(i));
            scores.push_back(score);
            ++count;
        }
    }
    progress.setValue(0);
    return true;
}

// With A, C, G, U as 0 to 3, 3 - c swaps A with U and C with G. Codes 0, 1, 2, 4 (ACG-) reverse to
// 4, 2, 1, 0 and become 4, 1, 2, 3 (-CGU). This holds for the nucleotide alphabets alone; amino
// acid codes must not be passed here.
std::vector<std::uint8_t> ReverseComplementCode(const std::vector<std::uint8_t>& x) {
    std::vector<std::uint8_t> rc(x.rbegin(), x.rend());
    for (std::uint8_t& c : rc)
        if (c < 4) c = std::uint8_t(3 - c);
    return rc;
}

std::string PerceptronMotifReport(const std::vector<std::uint8_t>& x, const std::string& name, std::int32_t L,
                                  const std::vector<std::int32_t>& starts, const std::vector<std::int32_t>& scores,
                                  std::int32_t count, std::int32_t lSeqLen, const std::string& sAlphabet,
                                  const std::string& date) {
    if (count == 0) return "No motif identified by Perceptron for sequence " + name + " (" + date + ")" + kCrLf;
    // Wide enough for the largest start and a leading space, and at least 6: a length of 1,500
    // gives 6, one of 1,000,000 gives 8.
    const int startW = std::max(int(std::to_string(L).size()) + 1, 6);
    const std::string rule(std::size_t(lSeqLen + startW + 12), '=');
    std::string out = "Motifs identified by Perceptron for sequence " + name + " (" + date + ")" + kCrLf + rule + kCrLf;
    out += PadFixed("Motif", lSeqLen, true) + PadFixed("Start", startW, false) + PadFixed("Score", 8, false) + kCrLf;
    out += std::string(rule.size(), '-') + kCrLf;
    for (std::int32_t k = 0; k < count; ++k) {
        std::string motif(std::size_t(lSeqLen), ' ');
        // Letters are looked up from the codes, so a residue outside the alphabet prints as the
        // first symbol. For the complementary strand x is already complemented, and the motif
        // reads along that strand.
        for (std::int32_t j = 0; j < lSeqLen; ++j) motif[j] = sAlphabet[x[std::size_t(starts[k]) + j]];
        // Starts are counted from 0 inside the program and from 1 in the report.
        out += motif + FormatNumFixed(starts[k] + 1.0, startW, 0) + FormatNumFixed(scores[k], 8, 0) + kCrLf;
    }
    return out + rule + kCrLf;
}

double PerceptronCutoff(const PerceptronModel& model, const FeatureIDOptions& options) {
    // A confidence limit of the mean score: the mean plus or minus t * sd / sqrt(n). With mean 14,
    // sd 4, n = 16 and a t of 2, the lower limit is 14 - 2 * 4 / 4 = 12. No scores give 0; one
    // score gives the mean itself, as n - 1 degrees of freedom would be zero.
    const auto limit = [](const std::vector<std::int32_t>& scores, double (*tcrit)(int), double sign) {
        const int n = int(scores.size());
        if (n < 1) return 0.0;
        const std::vector<double> values(scores.begin(), scores.end());
        double mean = 0, sd = 0;
        stats::MeanStdDev(values, n, mean, sd);
        return n < 2 || !tcrit ? mean : mean + sign * tcrit(n - 1) * sd / std::sqrt(double(n));
    };
    switch (options.CriticalOpt) {
        case 0: return 0;
        // Options 1 and 2 take the lower limit for the positives and option 4 the upper limit for
        // the negatives; option 3 is the plain mean of the positives.
        case 1: return limit(model.lPosScore, numeric::TCrit01, -1);
        case 2: return limit(model.lPosScore, numeric::TCrit05, -1);
        case 3: return limit(model.lPosScore, nullptr, 0);
        case 4: return limit(model.lNegScore, numeric::TCrit001, 1);
        default: return options.lCutoffScore;
    }
}

bool ReadyToScan(const PerceptronWorkspace& ws) {
    if (ws.target.lNumTarget == 0) {
        TellUser("You need to read in target sequence(s) first.");
        return false;
    }
    const std::int32_t step = ws.coding.lSiteDependOrder;
    // A negative step is refused here, before it could reach the site arithmetic or the indexing
    // of a window.
    const std::string alphabet = step < 0 ? std::string() : ModelAlphabet(ws.model, step);
    if (alphabet.empty()) {
        TellUser("Please train the perceptron first.");
        return false;
    }
    // The stored alphabet and the codes are tested separately, since matching letters do not prove
    // that the codes lie within them.
    if (ws.target.sCodedWith != alphabet || !CodesWithin(ws.target.TargetCode, alphabet.size())) {
        TellUser("The target sequences were coded with another alphabet than the one the perceptron was trained "
                 "with. Please open the target data again.");
        return false;
    }
    return true;
}

bool ApplyPerceptron(PerceptronWorkspace& ws, const std::optional<FeatureIDOptions>& options,
                     const std::string& date, ProgressSink& progress) {
    if (!ReadyToScan(ws)) return false;
    const std::string alphabet = ModelAlphabet(ws.model, ws.coding.lSiteDependOrder);
    const bool nuc = options.has_value();
    const double cutoff = nuc ? PerceptronCutoff(ws.model, *options) : 0.0;
    const auto strand = nuc ? options->strand : StrandBoth0Input1Complement2::Input;
    // Scores are whole numbers, so the scan uses the cutoff rounded to one: 11.6 becomes 12, and a
    // hit then needs 13 or more. The unrounded value is what dCutoff keeps.
    const ScanSetup run{ws, alphabet, std::int32_t(std::nearbyint(cutoff)), nuc && options->bSortByScore, date,
                        progress};
    std::string report;
    switch (strand) {
        case StrandBoth0Input1Complement2::Input: report = JoinBlocks(StrandBlocks(run, false, false)); break;
        case StrandBoth0Input1Complement2::Complement:
            // On this strand alone, targets without hits give empty blocks; with both strands,
            // each gets its no-hit line.
            report = "Results from scanning the complementary sequences" + kCrLf + kCrLf +
                     JoinBlocks(StrandBlocks(run, true, true)) + kCrLf + kCrLf + kComplementNote;
            break;
        case StrandBoth0Input1Complement2::Both:
            report = "Output from input strand:" + kCrLf + kCrLf + JoinBlocks(StrandBlocks(run, false, false)) +
                     "Output from complementary strand:" + kCrLf + kCrLf + JoinBlocks(StrandBlocks(run, true, false)) +
                     kCrLf + kCrLf + kComplementNote;
            break;
    }
    // Stored after the scans, which may raise on cancelling. An amino acid scan leaves the earlier
    // dCutoff as it was.
    if (nuc) ws.model.dCutoff = cutoff;
    ws.sFeatureIDReport = std::move(report);
    return true;
}

std::string ShortDateToday() { return DateText(std::time(nullptr), "%m/%d/%y"); }

}  // namespace korvi::motifs

#include "tree/build/seq/TwoSeqDistReport.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/substpattern/MatDisLi.h"
#include "distance/mAAProperty.h"
#include "distance/mGTRDist.h"
#include "distance/mGapDist.h"
#include "distance/mGenDist.h"
#include "distance/mGenDistAA.h"
#include "distance/mGenDistNuc.h"
#include "distance/mGenDistProp.h"
#include "distance/DistModels.h"
#include "distance/composite/mLSComposite3.h"
#include "distance/composite/mMLComposite.h"
#include "foundation/RaiseError.h"
#include "foundation/CancelRequest.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/GenCode.h"
#include "sequence/composition/NucFreq.h"
#include "tree/build/Resample.h"
#include "tree/build/seq/SeqDistRuns.h"

namespace korvi::tree {

namespace {

using sequence::PairCounts;
using Value = std::optional<double>;

const double kUnset = std::numeric_limits<double>::quiet_NaN();

Value SetOrNA(double value) { return std::isnan(value) ? std::nullopt : Value(value); }

std::string Column(const Value& value, int width) {
    return value ? FormatNumFixed(*value, width, 5) : PadFixed("NA", width, false);
}

// A row of the distance and the further columns, each 11 wide.
std::string Row(double d, std::initializer_list<Value> columns) {
    std::string row = FormatNumFixed(d, 10, 5);
    for (const Value& column : columns) row += Column(column, 11);
    return row + kCrLf;
}

// The standard deviation from a variance the routine may have left unset.
Value SDOf(double var) { return std::isnan(var) || var < 0 ? std::nullopt : Value(std::sqrt(var)); }

std::string ColumnHeader(DistInputKind kind, int iModel) {
    if (kind == DistInputKind::Nucleotide) {
        switch (iModel) {
            case 3: case 5: case 6: case 10: case 12: return "  Distance      Kappa";
            case 11: case 13: return "  Distance         K1         K2";
            case 14: return "  Distance         r1         r2         r3         r4         r5";
            default: break;
        }
    }
    return "  Distance    Std Dev";
}

std::array<double, 4> BaseCounts(const std::string& seq) {
    std::array<double, 4> counts{};
    sequence::CountBasesAmbig(seq, counts, sequence::BaseOrder::AGCU);
    return counts;
}

numeric::Matrix AsMatrix(const PairCounts& N) {
    numeric::Matrix m(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m(i, j) = N[i][j];
    return m;
}

// The composite estimates of the one pair: its distance and the fitted
// parameters (the ratio, k, k1 and k2, or the five rates). A pair the
// estimate refuses ends the run with the reason.
std::string CompositeRow(const std::string& a, const std::string& b, int L, int iModel) {
    using namespace distance::composite;
    const bool likelihood = iModel <= 11;
    const auto model = static_cast<CompositeModel>(likelihood ? iModel - 10 : iModel - 12);
    const std::vector<std::string> pair{a, b};
    std::vector<double> D, slot;
    std::string text;
    const bool done = likelihood ? MLCompositeDist(pair, 2, L, model, D, text, true, 100, 100, &slot)
                                 : LSCompositeDist(pair, 2, L, model, D, text, true, 100, 100, &slot);
    if (!done) Refuse(errnum::InvalidCall, "TwoSeqDistReport", text);
    switch (iModel) {
        case 10:
        case 12: return Row(D[0], {slot[0]});
        case 14: return Row(D[0], {slot[0], slot[1], slot[2], slot[3], slot[4]});
        default: return Row(D[0], {slot[0], slot[1]});
    }
}

// The nucleotide rows; the ambiguity table comes from the data themselves.
std::string NucRow(const std::string& a, const std::string& b, int L, const DistModelOpt& opt,
                   const sequence::AmbigBaseProb& ambig) {
    if (opt.iModel >= 10) return CompositeRow(a, b, L, opt.iModel);
    double d = 0.0, var = kUnset, second = kUnset;
    if (opt.iModel <= 1) {
        distance::GetPairPoissonDist(a, b, d, var, opt.iModel == 1);
        return Row(d, {SDOf(var)});
    }
    if (opt.iModel == 2) {
        std::int32_t Lc = L;
        const std::int32_t differ = sequence::CountDiffAmbig(a, b, Lc);
        if (Lc <= 0) return Row(distance::kUndefinedDist, {std::nullopt});
        distance::GetJC69DistVar(static_cast<double>(differ) / Lc, Lc, d, var);
        return Row(d, {SDOf(var)});
    }
    PairCounts S{}, R{};
    std::int32_t Lc = L;
    sequence::GetPairFreq(a, b, S, R, Lc, ambig, '-');
    if (Lc <= 0) return opt.iModel == 7 ? PadFixed("Null", 10, false) + kCrLf
                                        : Row(distance::kUndefinedDist, {std::nullopt});
    switch (opt.iModel) {
        case 3: {
            const double P = (S[1][0] + S[3][2]) / Lc;
            const double Q = (S[2][0] + S[3][0] + S[2][1] + S[3][1]) / Lc;
            distance::GetK80DistVar(P, Q, Lc, d, var, second);
            return Row(d, {SetOrNA(second)});
        }
        case 4: {
            distance::GetPairTN84DistVar(S, Lc, BaseCounts(a), BaseCounts(b), d, var);
            return Row(d, {SDOf(var)});
        }
        case 5: d = distance::GetF84Dist(S, R, Lc, opt.dblAlpha, second); return Row(d, {SetOrNA(second)});
        case 6: d = distance::GetTN93Dist(S, R, Lc, opt.dblAlpha, second); return Row(d, {SetOrNA(second)});
        case 7: {
            numeric::Matrix F = AsMatrix(R);
            if (!distance::GTRDistFromDivergence(F, 4, d, distance::kUndefinedDist))
                return PadFixed("Null", 10, false) + kCrLf;
            return FormatNumFixed(d, 10, 5) + kCrLf;
        }
        case 8: {
            if (!distance::GetPairLogDetDistVar(R, Lc, BaseCounts(a), BaseCounts(b), d, var)) var = kUnset;
            return Row(d, {SDOf(var)});
        }
        default: {
            const auto m1 = BaseCounts(a), m2 = BaseCounts(b);
            const std::vector<double> f1(m1.begin(), m1.end()), f2(m2.begin(), m2.end());
            if (!distance::GetLogDetDistVar(AsMatrix(R), f1, f2, Lc, d, var, 4)) var = kUnset;
            return Row(d, {SDOf(var)});
        }
    }
}

std::string AARow(const std::string& a, const std::string& b, int L, const DistModelOpt& opt) {
    double d = 0.0, var = kUnset;
    switch (opt.iModel) {
        case 0:
        case 1: distance::GetPairPoissonDist(a, b, d, var, opt.iModel == 1); return Row(d, {SDOf(var)});
        case 2:
            // Grishin's distance of the pair from its proportion of differences; it has no variance here.
            d = distance::AADistMatrix({b, a}, 2, L, 2).front();
            return Row(d, {std::nullopt});
        case 3:
            if (!distance::GetPairAALogDetDistVar(a, b, L, d, var)) var = kUnset;
            return Row(d, {SDOf(var)});
        case 4:
            if (!distance::GetPairAALake94DistVar(a, b, d, var)) var = kUnset;
            return Row(d, {SDOf(var)});
        default: break;
    }
    const std::string name = distance::kAAModelNames[opt.iModel];
    if (opt.iModel <= 11)
        distance::GetPairAAPropDist(a, b, d, L, distance::GetAAPropIndex(name));
    else
        distance::GetPairAAMultiPropDist(a, b, d, L, name);
    return FormatNumFixed(d, 8, 4);
}

// The Li (1993) entries give the detail report of the pair; the others a row.
std::string CodonRow(const std::string& a, const std::string& b, int iModel, const std::vector<std::string>& names) {
    if (iModel <= 2) {
        std::vector<std::string> pair{a, b};
        std::vector<double> Ks, Ka;
        bool undefined = false;
        std::string text;
        analysis::substpattern::ReportLi93Detail(pair, names, 2, static_cast<std::int32_t>(a.size()),
                                                 sequence::tGenCode().lTransTableID, text, {1}, {2}, 1, Ks, Ka,
                                                 undefined, nullptr);
        return text;
    }
    double d = 0.0, var = kUnset;
    if (!distance::GetPairCodonLogDetDistVar(a, b, d, var)) var = kUnset;
    return Row(d, {SDOf(var)});
}

}  // namespace

bool TwoSeqDistReport(const OTUSeqSet& tOTU, DistInputKind kind, const DistModelOpt& DistModelOpt,
                      const ResampleOpt& ResampleOpt, const std::string& sSeqFile, std::string& sOutText,
                      std::string& sErrText, Random& random) {
    const int iModel = DistModelOpt.iModel;
    if (!SeqDistModelComputed(kind, iModel)) {
        sErrText = UnavailableModelText(DistModelOpt);
        return false;
    }
    const std::vector<std::string> pair{tOTU.SeqBytes.at(0), tOTU.SeqBytes.at(1)};
    const int L = tOTU.lSeqLen;
    const bool resampled = ResampleOpt.iBoot1Jack2 != 0;
    const ResampleKind resample = ResampleOpt.iBoot1Jack2 == 1 ? ResampleKind::Bootstrap : ResampleKind::Jackknife;
    const bool codon = kind == DistInputKind::Codon;
    const int units = codon ? L / 3 : L;
    if (resampled && units < (resample == ResampleKind::Bootstrap ? 1 : 2)) {
        sErrText = "The sequences are too short to be resampled.";
        return false;
    }

    sOutText = "Output from " + sSeqFile + kCrLf + "There are only two sequences in the computer buffer." + kCrLf +
               "Unresolved sites are site-wise deleted." + kCrLf + kCrLf + "Genetic Distance: " + DistModelOpt.sModel +
               kCrLf + ColumnHeader(kind, iModel) + kCrLf;

    sequence::AmbigBaseProb ambig;
    if (kind == DistInputKind::Nucleotide) {
        std::array<double, 4> freq{0.25, 0.25, 0.25, 0.25};
        sequence::GetBaseFreqAmbig(pair, 2, {L}, freq, sequence::BaseOrder::AGCU);
        ambig = sequence::GetAmbigBaseProb(freq);
    }
    const auto estimate = [&](const std::vector<std::string>& seqs) {
        const int length = static_cast<int>(seqs[0].size());
        switch (kind) {
            case DistInputKind::Nucleotide: return NucRow(seqs[0], seqs[1], length, DistModelOpt, ambig);
            case DistInputKind::AminoAcid: return AARow(seqs[0], seqs[1], length, DistModelOpt);
            default: return CodonRow(seqs[0], seqs[1], iModel, tOTU.sOTUName);
        }
    };
    if (!resampled) {
        std::vector<std::string> data = pair;
        for (auto& seq : data) seq.resize(static_cast<std::size_t>(L), '-');
        sOutText += estimate(data);
        return true;
    }
    std::vector<std::string> replicate;
    for (int k = 0; k < ResampleOpt.lNumSet; ++k) {
        ThrowIfCancelled("TwoSeqDistReport");
        CopyColumns(pair, 2, ResampleColumns(resample, L, codon, random), replicate);
        sOutText += estimate(replicate);
    }
    return true;
}

}  // namespace korvi::tree

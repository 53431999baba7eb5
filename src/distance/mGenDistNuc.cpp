#include "distance/mGenDistNuc.h"

#include <array>
#include <cmath>

#include "distance/NucPairs.h"
#include "distance/PairLoop.h"
#include "distance/mGenDist.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"

namespace korvi::distance {
namespace {

using sequence::PairCounts;

double PoissonOrP(double p, bool poisson) {
    if (p < 0.0) return kUndefinedDist;
    if (!poisson) return p;
    return p >= 1.0 ? kUndefinedDist : -std::log(1.0 - p);
}

double JC69OfP(double p) {
    if (p < 0.0) return kUndefinedDist;
    double d = 0.0;
    GetJC69Dist(p, d);
    return d;
}

double K80OfCounts(const NucPairs::Counts& c) {
    if (c.L <= 0) return kUndefinedDist;
    double P = 0, Q = 0;
    TransitionTransversion(c.S, c.L, P, Q);
    return K80DistOrML(P, Q);
}

numeric::Matrix ToMatrix(const PairCounts& N) {
    numeric::Matrix m(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m(i, j) = N[i][j];
    return m;
}

double Lake94OfCounts(const NucPairs::Counts& c) { return ParalinearOfCounts(ToMatrix(c.N), 4); }

double LogDetOfCounts(const NucPairs::Counts& c) {
    const double d = Lake94OfCounts(c);
    if (d != kUndefinedDist || c.L <= 0) return d;
    double kappa = 0.0;
    return GetF84Dist2(c.S, c.N, 0.0, kappa, c.L);
}

// Base counts of every sequence in the order A, G, C, U (equal shares).
std::vector<std::array<double, 4>> BaseCountsAGCU(const SeqList& seqs, std::int32_t count) {
    std::vector<std::array<double, 4>> counts(count);
    for (std::int32_t s = 0; s < count; ++s) {
        std::array<double, 4> acgu{};
        sequence::GetPairFreqIUPAC(seqs.at(s), acgu);
        counts[s] = {acgu[0], acgu[2], acgu[1], acgu[3]};
    }
    return counts;
}

double TN84OfCounts(const NucPairs::Counts& c, const std::array<double, 4>& mFirst,
                    const std::array<double, 4>& mSecond) {
    if (c.L <= 0) return kUndefinedDist;
    const double D = c.S[1][0] + c.S[2][0] + c.S[2][1] + c.S[3][0] + c.S[3][1] + c.S[3][2];
    double d = 0.0;
    GetTN84Dist(D / c.L, mSecond, mFirst, c.L, c.S, d);
    return d;
}

// One model: a pair distance made from the prepared data.
template <class Make>
std::vector<double> Matrix(const SeqList& seqs, std::int32_t count, std::int32_t length, Make&& make) {
    const NucPairs pairs(seqs, count, length);
    auto distance = make(pairs);
    return ForEachPairPacked(count, distance);
}

template <class Make>
void ToLast(const SeqList& seqs, std::int32_t count, std::int32_t length, std::vector<double>& out, Make&& make) {
    const NucPairs pairs(seqs, count, length);
    auto distance = make(pairs);
    ForEachToLast(count, out, distance);
}

auto PModel(bool poisson) {
    return [poisson](const NucPairs& p) {
        return [&p, poisson](std::size_t i, std::size_t j) { return PoissonOrP(p.PDiff(i, j), poisson); };
    };
}
auto JC69Model() {
    return [](const NucPairs& p) { return [&p](std::size_t i, std::size_t j) { return JC69OfP(p.PDiff(i, j)); }; };
}
auto CountsModel(double (*f)(const NucPairs::Counts&)) {
    return [f](const NucPairs& p) { return [&p, f](std::size_t i, std::size_t j) { return f(p.Count(i, j)); }; };
}
// F84 or TN93 with the gamma shape; kappa and ratio are not used here.
using GammaFormula = double (*)(const PairCounts&, const PairCounts&, std::int32_t, double, double&);
auto GammaModel(GammaFormula formula, double alpha) {
    return [formula, alpha](const NucPairs& p) {
        return [&p, formula, alpha](std::size_t i, std::size_t j) {
            const auto c = p.Count(i, j);
            double secondary = 0.0;
            return formula(c.S, c.N, c.L, alpha, secondary);
        };
    };
}
auto TN84Model(const std::vector<std::array<double, 4>>& m) {
    return [&m](const NucPairs& p) {
        return [&p, &m](std::size_t i, std::size_t j) { return TN84OfCounts(p.Count(i, j), m[i], m[j]); };
    };
}

}  // namespace

std::vector<double> PDistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, bool bPoisson) {
    return Matrix(vSeq, lNumSeq, lSeqLen, PModel(bPoisson));
}
void PDistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist,
                 bool bPoisson) {
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, PModel(bPoisson));
}
std::vector<double> JC69DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    return Matrix(vSeq, lNumSeq, lSeqLen, JC69Model());
}
void JC69DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist) {
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, JC69Model());
}
std::vector<double> K80DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    return Matrix(vSeq, lNumSeq, lSeqLen, CountsModel(K80OfCounts));
}
void K80DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist) {
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, CountsModel(K80OfCounts));
}
std::vector<double> TN84DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    const auto m = BaseCountsAGCU(vSeq, lNumSeq);
    return Matrix(vSeq, lNumSeq, lSeqLen, TN84Model(m));
}
void TN84DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist) {
    const auto m = BaseCountsAGCU(vSeq, lNumSeq);
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, TN84Model(m));
}
std::vector<double> F84DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, double dblAlpha) {
    return Matrix(vSeq, lNumSeq, lSeqLen, GammaModel(GetF84Dist, dblAlpha));
}
void F84DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist,
                   double dblAlpha) {
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, GammaModel(GetF84Dist, dblAlpha));
}
std::vector<double> TN93DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                                   double dblAlpha) {
    return Matrix(vSeq, lNumSeq, lSeqLen, GammaModel(GetTN93Dist, dblAlpha));
}
void TN93DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist,
                    double dblAlpha) {
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, GammaModel(GetTN93Dist, dblAlpha));
}
std::vector<double> LogDetDistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    return Matrix(vSeq, lNumSeq, lSeqLen, CountsModel(LogDetOfCounts));
}
void LogDetDistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist) {
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, CountsModel(LogDetOfCounts));
}
std::vector<double> Lake94DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    return Matrix(vSeq, lNumSeq, lSeqLen, CountsModel(Lake94OfCounts));
}
void Lake94DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist) {
    ToLast(vSeq, lNumSeq, lSeqLen, dblDist, CountsModel(Lake94OfCounts));
}

bool GetPairPoissonDist(const std::string& Seq1, const std::string& Seq2, double& dblDist, double& dblVar,
                        bool bPoisson) {
    std::int32_t L = static_cast<std::int32_t>(Seq1.size());
    const std::int32_t D = sequence::CountDifferences(Seq1, Seq2, L);
    if (L <= 0 || (bPoisson && D >= L)) {
        dblDist = kUndefinedDist;
        dblVar = 0.0;
        return true;
    }
    const double p = static_cast<double>(D) / L;
    dblDist = PoissonOrP(p, bPoisson);
    dblVar = bPoisson ? p / ((1.0 - p) * L) : p * (1.0 - p) / L;
    return true;
}

}  // namespace korvi::distance

/*
 * Measures how far resampled copies of an alignment agree in their pairwise distances. DoPhyloInfo
 * checks its input, draws the replicates and turns each into a column of distances, leaving out
 * those that fail. The columns form a matrix of sequence pairs by replicates, which
 * PhyloInfoOfReplicates reduces to one percentage by principal components. The same progress bar
 * serves the resampling and then the component analysis, and a cancel request ends the whole run.
 */
#include "phylo/saturation/PhyloInfo.h"

#include <cstdio>

#include "distance/mGenDist.h"
#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"
#include "numeric/MultiVar.h"
#include "tree/build/Resample.h"
#include "tree/build/seq/SeqDistRuns.h"

namespace korvi::phylo {

namespace {

constexpr const char* kPhyloInfoSource = "DoPhyloInfo";

// The packed distances of one replicate, or nothing when they cannot be had.
bool ReplicateDistances(const std::vector<std::string>& replicate, const std::vector<std::string>& names,
                        std::int32_t n, std::int32_t length, std::int16_t kind, const tree::DistModelOpt& dist,
                        std::vector<double>& packed) {
    numeric::DistMatrix matrix;
    std::string details, summary;
    bool computed = false;
    const auto error = CatchRunError([&] {
        computed = tree::ComputeSeqDistMatrix(replicate, names, n, length, static_cast<tree::DistInputKind>(kind),
                                              nullptr, dist, matrix, details, &summary);
    });
    // A cancel is raised again so that it stops the analysis; swallowed here, it would count as
    // one more failed replicate and the loop would go on. Other errors caught here only cost this
    // replicate.
    if (error && error->number == errnum::DialogCancelled) RaiseAgain(*error);
    if (error || !computed) return false;
    packed = matrix.packed();
    // One undefined pair rules out the whole replicate, since its column needs a usable value in
    // every row. The marker is a fixed constant, so comparing for equality is exact.
    for (const double d : packed)
        if (d == distance::kUndefinedDist) return false;
    return true;
}

// The gamma shape a distance was computed with, for the report's first line.
std::string GammaClause(double alpha) {
    // An alpha of zero or less adds nothing to the sentence.
    return alpha > 0 ? " with gamma-distributed rates (alpha = " + PlainNumberText(alpha) + ")" : "";
}

std::string FiveDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

}  // namespace

double PhyloInfoOfReplicates(const numeric::Matrix& X, std::string& pcaReport, ProgressSink* progress) {
    const int P = static_cast<int>(X.rows()), N = static_cast<int>(X.cols());
    // Rows are sequence pairs and columns are replicates. Two sequences give a single pair, and
    // one row has no variance to correlate; three sequences give 3 rows.
    if (N < 2 || P < 2)
        korvi::Refuse(errnum::InvalidCall, kPhyloInfoSource,
                      "Phylogenetic information needs at least two replicates and three sequences.");
    std::vector<std::string> labels;
    for (int s = 1; s <= N; ++s) labels.push_back(std::to_string(s));
    numeric::Matrix work = X, scores, vectors;
    std::vector<double> eigenvalues;
    numeric::PrincipalComponents(work, P, N, labels, true, scores, 3, eigenvalues, vectors, progress, false, true,
                                 false, 0.0, pcaReport, 1e-5);
    // The eigenvalues of a correlation matrix add up to its order N, so dividing by N gives the
    // first component's share. With 100 replicates and a first eigenvalue of 87.5 the result is
    // 87.5; were all columns perfectly correlated, the eigenvalue would be 100 and so would the
    // result.
    return 100.0 * eigenvalues.at(0) / N;
}

std::string DoPhyloInfo(const PhyloInfoOptions& options, const std::vector<std::string>& seqs, std::int32_t n,
                        std::int32_t L, std::int16_t Nuc0AA1Cod2, ProgressSink& ProgressBar1) {
    if (n < 3 || static_cast<std::int32_t>(seqs.size()) < n)
        korvi::Refuse(errnum::InvalidCall, kPhyloInfoSource,
                      "Phylogenetic information needs at least three sequences.");
    // Resampling picks the same column numbers from each sequence, so all of them must have
    // exactly L characters.
    for (std::int32_t i = 0; i < n; ++i)
        if (static_cast<std::int32_t>(seqs[i].size()) != L)
            korvi::Refuse(errnum::InvalidCall, kPhyloInfoSource, "The sequences are not aligned.");
    if (options.lNumResample < 2)
        korvi::Refuse(errnum::InvalidCall, kPhyloInfoSource, "The number of data sets should be at least 2.");
    const bool codon = Nuc0AA1Cod2 == 2;
    const auto kind = options.iBoot1Jack2 == 1 ? tree::ResampleKind::Bootstrap : tree::ResampleKind::Jackknife;
    std::vector<std::string> names;
    // Rows are matched by their position in the packed matrix, so numbered placeholders are enough
    // as names.
    for (std::int32_t i = 0; i < n; ++i) names.push_back("xzxz" + std::to_string(i));
    // The number of sequence pairs, 6 for 4 sequences. The cast comes first so that the product is
    // formed in the wider type.
    const std::size_t P = static_cast<std::size_t>(n) * (n - 1) / 2;

    std::vector<std::vector<double>> columns;
    std::int32_t failed = 0;
    std::vector<std::string> replicate;
    ProgressBar1.setRange(0, options.lNumResample);
    for (std::int32_t s = 0; s < options.lNumResample; ++s) {
        ThrowIfCancelled(kPhyloInfoSource);
        // Codon replicates draw whole codons.
        tree::CopyColumns(seqs, n, tree::ResampleColumns(kind, L, codon), replicate);
        std::vector<double> packed;
        // The length is taken from the replicate and not from L, because a jackknife replicate
        // keeps only part of the columns.
        if (ReplicateDistances(replicate, names, n, static_cast<std::int32_t>(replicate[0].size()), Nuc0AA1Cod2,
                               options.dist, packed))
            columns.push_back(std::move(packed));
        else
            ++failed;
        ProgressBar1.setValue(s);
    }
    // The bar starts again from zero for the component analysis below.
    ProgressBar1.setValue(0);
    // A correlation needs two columns. If 99 of 100 replicates fail, one is left and the run is
    // refused.
    if (columns.size() < 2)
        korvi::Refuse(errnum::InvalidCall, kPhyloInfoSource,
                      "The " + options.dist.sModel + " distance could not be computed for " + std::to_string(failed) +
                      " of the " + std::to_string(options.lNumResample) +
                      " resampled data sets: fewer than two are left to compare. Please choose another distance.");
    // Sized by the usable replicates, so failed ones leave no empty columns. The column numbers in
    // the component report therefore count usable replicates: if the second of three fails, the
    // third is column 2.
    numeric::Matrix X(P, columns.size());
    for (std::size_t s = 0; s < columns.size(); ++s)
        for (std::size_t p = 0; p < P; ++p) X(p, s) = columns[s][p];
    std::string pcaReport;
    const double info = PhyloInfoOfReplicates(X, pcaReport, &ProgressBar1);

    std::string out = "Measure phylogenetic information of " + std::to_string(n) + " aligned sequences of " +
                      std::to_string(L) + " sites, based on the " + options.dist.sModel + " distance" +
                      GammaClause(options.dist.dblAlpha) + "." + kCrLf + kCrLf;
    // This is the number of replicates asked for, failed ones included; the next sentence of the
    // report gives the failures when there are any.
    out += std::string("The sequences are ") + (options.iBoot1Jack2 == 1 ? "bootstrapped " : "jackknifed ") +
           std::to_string(options.lNumResample) + " times. " + kCrLf + kCrLf;
    if (failed > 0)
        out += std::to_string(failed) + " of these data sets gave no usable distances (undefined or failed) and are " +
               "left out." + kCrLf + kCrLf;
    out += "Phylogenetic information: " + FiveDecimals(info) + kCrLf + kCrLf;
    out += "Details of analysis (that you could ignore): " + kCrLf;
    return out + pcaReport;
}

}  // namespace korvi::phylo

#pragma once
// Phylogenetic information: distance matrices of N resampled data sets are
// N variables over the sequence pairs; the share of their total variance
// that the first principal component of their correlation matrix takes is
// the information, 100 when all replicates agree.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "tree/build/DistOptRecords.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

struct PhyloInfoOptions {
    std::int16_t iBoot1Jack2 = 1;  // 1 bootstrap, 2 delete-half jackknife
    std::int32_t lNumResample = 100;
    tree::DistModelOpt dist;       // list position, gamma shape, Ka weight and the entry's text
};

// 100 lambda1 / N of the correlation matrix of the N columns of X (P rows);
// pcaReport receives the principal component report, columns named 1 .. N.
double PhyloInfoOfReplicates(const numeric::Matrix& X, std::string& pcaReport, ProgressSink* progress);

// The whole analysis on n aligned sequences of L sites (Nuc0AA1Cod2: 0, 1,
// 2); the report with its header. Replicates whose distances cannot be
// computed or are undefined are left out and counted in the report; fewer
// than two usable replicates, fewer than three sequences or unaligned data
// raise error 5. Polls Stop between replicates.
std::string DoPhyloInfo(const PhyloInfoOptions& options, const std::vector<std::string>& seqs, std::int32_t n,
                        std::int32_t L, std::int16_t Nuc0AA1Cod2, ProgressSink& ProgressBar1);

}  // namespace korvi::phylo

/*
 * Checks a tree builder's arguments and supplies its OTU order; only a shuffled order touches
 * shared state, the global random generator.
 */
#include "tree/build/BuildInput.h"

#include <utility>

#include "foundation/RaiseError.h"
#include "foundation/Random.h"

namespace korvi::tree {

void CheckTreeInput(const numeric::DistMatrix& DistMat, std::optional<int> outgroup, int minOTUs,
                    const std::string& source) {
    const int n = DistMat.count();
    if (n < minOTUs)
        Refuse(errnum::InvalidCall, source,
               "At least " + std::to_string(minOTUs) + " OTUs are needed to build this tree");
    // Outgroup indices are zero-based: with n = 5, 4 passes and 5 raises the error.
    if (outgroup && (*outgroup < 0 || *outgroup >= n)) RaiseError(errnum::SubscriptOutOfRange, source);
}

bool JumbleCountValid(long lNumJumble) { return lNumJumble >= 1 && lNumJumble <= kMaxJumbles; }

std::vector<int> ScanOrder(int n, bool shuffle) {
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) order[p] = p;
    if (shuffle) {
        Random& random = Random::global();
        for (int p = 0; p < n; ++p) {
            auto k = static_cast<int>(random.uniform() * n);
            // Keeps k a valid index should the product reach n.
            if (k >= n) k = n - 1;
            // Swapping keeps each OTU in the list exactly once, whatever is drawn.
            std::swap(order[p], order[k]);
        }
    }
    return order;
}

}  // namespace korvi::tree

#include "phylo/ml/KeptTrees.h"

namespace korvi::phylo {

void KeptTrees::Offer(const LikelihoodTree& tree, double lnL) {
    if (!Refuses(lnL)) Offer(Met(tree, lnL));
}

void KeptTrees::Offer(Candidate candidate) {
    if (Refuses(candidate.lnL)) return;
    const double lnL = candidate.lnL;
    const auto known = byKey_.find(candidate.key);
    if (known != byKey_.end()) {
        if (lnL <= known->second) return;
        Erase(candidate.key, known->second);
    }
    byKey_[candidate.key] = lnL;
    byLnL_.emplace(lnL, Entry{std::move(candidate.key), std::move(candidate.shape)});
    if (byLnL_.size() > room_) DropWorst();
}

std::vector<LikelihoodTree::Snapshot> KeptTrees::Shapes() const {
    std::vector<LikelihoodTree::Snapshot> out;
    for (const auto& [lnL, entry] : byLnL_) out.push_back(entry.shape);
    return out;
}

bool KeptTrees::Consistent() const {
    if (byKey_.size() != byLnL_.size()) return false;
    for (const auto& [lnL, entry] : byLnL_) {
        const auto indexed = byKey_.find(entry.key);
        if (indexed == byKey_.end() || indexed->second != lnL) return false;
    }
    return true;
}

void KeptTrees::Erase(const std::string& key, double lnL) {
    auto range = byLnL_.equal_range(lnL);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.key == key) {
            byLnL_.erase(it);
            break;
        }
    byKey_.erase(key);
}

// The worst entry's key lives inside the entry, so it leaves byKey_ first.
void KeptTrees::DropWorst() {
    const auto worst = byLnL_.begin();
    byKey_.erase(worst->second.key);
    byLnL_.erase(worst);
}

}  // namespace korvi::phylo

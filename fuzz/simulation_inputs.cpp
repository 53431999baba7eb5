// Feeds arbitrary bytes to the readers of the simulation window: the
// frequency box (the first byte chooses nucleotides, amino acids or codons)
// and the tree file. Frequencies come back finite, not negative and adding
// up to 1 within 0.01, or are refused with a reason; a tree file's tree is
// numbered with at least two leaves, or refused with a reason (or a
// RunError for malformed tree text or an unclosed comment).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "analysis/simulation/SimuInput.h"
#include "foundation/RunError.h"

using namespace korvi::analysis::simulation;

using korvi::fuzz::Check;

namespace {

void CheckFrequencies(SimuType type, const std::string& text) {
    std::string why;
    const auto freq = ReadFreqText(type, text, why);
    if (!freq) {
        Check(!why.empty());
        return;
    }
    double sum = 0;
    for (int i = 0; i < StateCount(type); ++i) {
        Check(std::isfinite((*freq)[i]) && (*freq)[i] >= 0);
        sum += (*freq)[i];
    }
    Check(std::fabs(sum - 1) <= 0.01);
}

void CheckTree(const std::string& text) {
    std::string why;
    std::optional<NumberedTree> numbered;
    try {
        const auto tree = TreeOfFileText(text);
        if (!tree) return;
        numbered = NumberTreeLeaves(*tree, why);
    } catch (const korvi::RunError&) {
        return;
    }
    if (!numbered) {
        Check(!why.empty());
        return;
    }
    Check(numbered->sTreeOTU.size() >= 2 && !numbered->sTree.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const SimuType types[] = {SimuType::Nucleotide, SimuType::AminoAcid, SimuType::Codon};
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckFrequencies(types[data[0] % 3], text);
    CheckTree(text);
    return 0;
}

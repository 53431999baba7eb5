// Feeds arbitrary bytes to the BLAST+ hit parser as a hit file of three
// sequences: the file is either refused as unreadable (error 62), or every
// anchor kept lies inside both sequences, is as long in both, and the anchors of a pair follow each other in both sequences; the
// anchored aligner then joins each pair into an alignment that holds both
// sequences whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "align/pairwise/mBlastAnchoredPairwiseAlign.h"
#include "foundation/RunError.h"

using namespace korvi::align;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

CodedSeq Residues(const CodedSeq& aligned) {
    CodedSeq out;
    for (std::uint8_t c : aligned)
        if (c != '-') out.push_back(c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::int32_t> lengths{40, 55, 70};
    BlastAnchors anchors;
    try {
        ParseBlastHits(text, "hits.csv", lengths, anchors);
    } catch (const korvi::RunError& error) {
        Check(error.number() == 62);
        return 0;
    }
    Check(anchors.lNumAnchorPairs == 3);
    ScoreTable table(4);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) table.at(a, b) = a == b ? 5 : -4;
    std::vector<CodedSeq> seqs;
    for (std::int32_t n : lengths) {
        CodedSeq s;
        for (std::int32_t k = 0; k < n; ++k) s.push_back(static_cast<std::uint8_t>((k * 7 + n) % 4));
        seqs.push_back(s);
    }
    for (std::size_t i = 1, p = 0; i < 3; ++i)
        for (std::size_t j = 0; j < i; ++j, ++p) {
            const PairAnchors& a = anchors.tPairAnchors[p];
            for (std::int32_t k = 0; k < a.lNumAnchor; ++k) {
                Check(a.lQStart[k] >= 0 && a.lQEnd[k] < lengths[i] && a.lSStart[k] >= 0 && a.lSEnd[k] < lengths[j]);
                Check(a.lQEnd[k] - a.lQStart[k] + 1 == a.lAnchorLen[k] && a.lSEnd[k] - a.lSStart[k] + 1 == a.lAnchorLen[k]);
                if (k > 0) Check(a.lQStart[k] > a.lQEnd[k - 1] && a.lSStart[k] > a.lSEnd[k - 1]);
            }
            CodedSeq x = seqs[i], y = seqs[j];
            std::int32_t len = 0, score = 0;
            AnchoredPairwiseAlign(x, y, lengths[i], lengths[j], 6, 1, table, true, true, len, score,
                                  static_cast<std::int32_t>(p), '-', anchors);
            Check(x.size() == static_cast<std::size_t>(len) && y.size() == x.size());
            Check(Residues(x) == seqs[i] && Residues(y) == seqs[j]);
        }
    return 0;
}

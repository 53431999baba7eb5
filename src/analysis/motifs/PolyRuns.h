#pragma once
// The one-line query of the poly-X search: the residue, the run (a length,
// "2N9" for a run interrupted at one position, or "2-29" for a range) and
// the shortest sequence searched, as in "A,6,6".

#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::motifs {

enum class PolyRunKind { None, Exact, Interrupted, Range };

struct PolyXQuery {
    char residue = 'A';
    PolyRunKind kind = PolyRunKind::None;
    std::int32_t runLength = 0;       // Exact; Interrupted: the whole run, h + 1 + t
    std::int32_t interruptedAt = 0;   // Interrupted: 1-based within the run
    std::int32_t shortest = 0, longest = 0;  // Range
    std::int32_t minSeqLen = 0;
};

// The query of an answer. Fewer than three terms, an empty first term, or a
// number that is none (or below 1 where a length is meant) raise error 13
// with a message saying what the answer should look like. A middle term that
// is no number and holds neither "N" nor "-" gives kind None.
PolyXQuery ParsePolyXAnswer(const std::string& answer);

// The report of the query's search over the sequences (empty for None).
std::string PolyXReport(const PolyXQuery& query, const std::vector<std::string>& sSeq,
                        const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bIsAA,
                        ProgressSink& progress);

}  // namespace korvi::motifs

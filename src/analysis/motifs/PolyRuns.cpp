#include "analysis/motifs/PolyRuns.h"

#include <charconv>
#include <cstdint>

#include "foundation/PatternSearch.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::motifs {

namespace {

[[noreturn]] void BadPolyAnswer(const std::string& answer) {
    Refuse(errnum::TypeMismatch, "AnaPoly",
           "\"" + answer + "\" is not a query of the three forms, such as 'A,12,30', 'A,2N9,15' or 'A,2-29,6': a "
           "character, a run length and a minimum sequence length, separated by commas.");
}

// The whole number of the text, or -1 when it is none.
std::int64_t WholeNumber(std::string text) {
    text = TrimWhiteSpace(text);
    std::int64_t value = -1;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value <= INT32_MAX ? value : -1;
}

std::int32_t Length(const std::string& text, const std::string& answer, std::int32_t least) {
    const std::int64_t value = WholeNumber(text);
    if (value < least) BadPolyAnswer(answer);
    return static_cast<std::int32_t>(value);
}

}  // namespace

PolyXQuery ParsePolyXAnswer(const std::string& answer) {
    const std::string trimmed = TrimWhiteSpace(answer);
    std::vector<std::string> terms;
    std::size_t from = 0;
    for (std::size_t comma; (comma = trimmed.find(',', from)) != std::string::npos; from = comma + 1)
        terms.push_back(trimmed.substr(from, comma - from));
    terms.push_back(trimmed.substr(from));
    if (terms.size() < 3 || TrimWhiteSpace(terms[0]).empty()) BadPolyAnswer(answer);
    PolyXQuery q;
    q.residue = TrimWhiteSpace(terms[0])[0];
    q.minSeqLen = Length(terms[2], answer, 0);
    const std::string& run = terms[1];
    if (WholeNumber(run) >= 0) {
        q.kind = PolyRunKind::Exact;
        q.runLength = Length(run, answer, 1);
    } else if (const std::size_t n = run.find('N'); n != std::string::npos) {
        q.kind = PolyRunKind::Interrupted;
        const std::int32_t head = Length(run.substr(0, n), answer, 0);
        const std::int32_t tail = Length(run.substr(n + 1), answer, 0);
        q.runLength = head + tail + 1;
        q.interruptedAt = head + 1;
    } else if (const std::size_t dash = run.find('-'); dash != std::string::npos) {
        q.kind = PolyRunKind::Range;
        q.shortest = Length(run.substr(0, dash), answer, 1);
        q.longest = Length(run.substr(dash + 1), answer, q.shortest);
    }
    return q;
}

std::string PolyXReport(const PolyXQuery& q, const std::vector<std::string>& sSeq,
                        const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bIsAA,
                        ProgressSink& progress) {
    switch (q.kind) {
        case PolyRunKind::Exact:
            return FindExactRuns(sSeq, sSeqName, lNumSeq, q.residue, q.runLength, q.minSeqLen, progress);
        case PolyRunKind::Interrupted:
            return FindInterruptedRuns(sSeq, sSeqName, lNumSeq, q.residue, q.runLength, q.interruptedAt, q.minSeqLen,
                                       bIsAA ? 2 : 1, progress);
        case PolyRunKind::Range:
            return FindRunsInRange(sSeq, sSeqName, lNumSeq, q.residue, q.shortest, q.longest, q.minSeqLen, progress);
        case PolyRunKind::None: break;
    }
    return "";
}

}  // namespace korvi::motifs

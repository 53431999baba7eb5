// Feeds arbitrary bytes to the reading of feature locations: as a location
// text, and as a feature table whose first line holds a location followed by
// continuation and qualifier lines. A read location must be well formed, and
// splicing it out of a short sequence must stay inside that sequence.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "seqio/databases/GBLocation.h"
#include "seqio/databases/GBScanners.h"
#include "seqio/databases/GBSplice.h"

using namespace korvi::seqio;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckFeature(const GBFeature& f, bool read) {
    Check(read == (f.iNumSeg > 0));
    Check(f.lStart.size() == static_cast<std::size_t>(f.iNumSeg) && f.lEnd.size() == f.lStart.size());
    Check(f.bStartMark.size() == f.lStart.size() && f.bEndMark.size() == f.lStart.size());
    for (std::int32_t u = 0; u < f.iNumSeg; ++u) Check(0 <= f.lStart[u] && f.lStart[u] <= f.lEnd[u]);
    if (!read) return;
    const std::string seq = "acgtacgtacgtacgtacgtacgtacgtacgtacgtacgt";
    SeqBuffer out;
    std::string msg;
    SpliceFeature(f, seq, out, true, msg);
    SpliceIntrons(f, seq, out, false, msg);
    SpliceExonIntronJunctions(f, seq, out, out, 3, 4, true);
    SpliceExonExonJunctions(f, seq, out, 2, 5, false);
    const GBRange first = FirstSegment(f);
    SpliceRange(first, seq, out, false, msg);
    SpliceUpstream({"x", f.bComplement, f.lStart[0]}, seq, out, 7, false);
    SpliceDownstream({"x", f.bComplement, f.lEnd[0]}, seq, out, 7, false);
    Check(out.sSeq.size() == static_cast<std::size_t>(out.lNumSeq));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GBFeature f;
    CheckFeature(f, ParseLocationText(text, f));
    const std::string table = "     CDS             " + std::string(text);
    std::size_t next = 0;
    GBFeature g;
    CheckFeature(g, ParseFeatureLocation(table, 21, g, next));
    Check(next <= table.size());
    std::size_t end = 0;
    const GBQualifiers qualifiers = ReadQualifiers(table, next, kGenBankIndent, end);
    Check(end >= next && end <= table.size());
    ReadFeatureIDAny(qualifiers);
    GBFeatureList list;
    ScanFeatures(table, "     CDS  ", 0, "L", IDSource::Any, list);
    return 0;
}

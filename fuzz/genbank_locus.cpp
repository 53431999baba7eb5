// Feeds arbitrary bytes to the reading of one LOCUS record and of EMBL
// entries, then scans and splices whatever features were read: nothing may
// be read outside the record or the sequence, and every list stays
// consistent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "seqio/databases/GBIndex.h"
#include "seqio/databases/GBLocus.h"
#include "seqio/databases/GBScanners.h"
#include "seqio/databases/GBSplice.h"
#include "seqio/databases/mEMBL.h"

using namespace korvi::seqio;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void SpliceAll(const GBLocus& locus, std::string_view key) {
    GBFeatureList features;
    ScanFeatures(locus.bytFeat, key, locus.lKeyPos, locus.sLocusName, IDSource::Gene, features);
    SeqBuffer out, first, middle, last, single;
    std::string msg;
    for (const GBFeature& f : features) {
        Check(f.iNumSeg > 0);
        SpliceFeature(f, locus.bytSeq, out, true, msg);
        SpliceCDSExons(f, locus.bytSeq, out, true, true, msg);
        SpliceExonsByPosition(f, locus.bytSeq, first, middle, last, single, true, msg);
    }
    GBRangeList ranges;
    ScanSimpleRanges(locus.bytFeat, key, locus.lKeyPos, locus.sLocusName, ranges);
    ScanLastSegments(locus.bytFeat, key, locus.lKeyPos, locus.sLocusName, ranges);
    for (const GBRange& r : ranges) SpliceRange(r, locus.bytSeq, out, false, msg);
    GBFeatureEndList ends;
    ScanFeature5Ends(locus.bytFeat, key, locus.lKeyPos, locus.sLocusName, ends);
    for (const GBFeatureEnd& e : ends) SpliceUpstream(e, locus.bytSeq, out, 5, true);
    GBSpanList spans;
    ScanFeatureSpans(locus.bytFeat, key, locus.lKeyPos, spans);
    Check(spans.lSpanStart.size() == static_cast<std::size_t>(spans.lNumSpan));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GBLocus locus;
    if (ReadLocusRecord(text, kKeyCDS, locus)) {
        Check(locus.lKeyPos >= 0 && static_cast<std::size_t>(locus.lKeyPos) < locus.bytFeat.size());
        Check(locus.bytFeat.size() <= size && locus.bytSeq.size() <= size);
        SpliceAll(locus, kKeyCDS);
    }
    GBLocus seqOnly;
    if (ReadLocusRecord(text, {}, seqOnly)) Check(seqOnly.bytSeq.size() <= size);
    const std::string copy(text);
    for (const EMBLEntry& entry : ParseEMBLEntries(copy, "\n")) {
        Check(entry.sSeq.size() <= size);
        std::vector<std::string> seqs, names;
        ExtractEMBLCDS(entry, seqs, names);
        Check(seqs.size() == names.size());
    }
    return 0;
}

#pragma once
// The feature scanners of one GenBank record: every feature of one key with
// its location and a sequence ID, collected in the form a splicer needs
// (whole locations, single ranges, first or last exons, 5' or 3' ends,
// spans). Features whose location cannot be read are left out.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "seqio/databases/GBLocation.h"

namespace korvi::seqio {

// The 5' or 3' end of a feature, 1-based.
struct GBFeatureEnd {
    std::string sID;
    bool bComplement = false;
    std::int64_t lEndPos = 0;
};

// First and last position of every feature with both ends complete, in file
// order.
struct GBSpanList {
    std::vector<std::int64_t> lSpanStart;
    std::vector<std::int64_t> lSpanEnd;
    std::int64_t lNumSpan = 0;
};

using GBFeatureList = std::vector<GBFeature>;
using GBRangeList = std::vector<GBRange>;
using GBFeatureEndList = std::vector<GBFeatureEnd>;
using GBQualifiers = std::vector<std::pair<std::string, std::string>>;

// The qualifier that names a sequence: 0 /gene, 1 /product, 2 /protein_id,
// 3 /locus_tag, 4 /note, 5 the first of these by a fixed priority.
enum class IDSource { Gene = 0, Product = 1, ProteinID = 2, LocusTag = 3, Note = 4, Any = 5 };

// By priority: /locus_tag, /gene, /product (when it comes before
// /protein_id), /note, /protein_id. Empty when none is there.
std::string ReadFeatureIDAny(const GBQualifiers& qualifiers);
// The chosen qualifier, else ReadFeatureIDAny.
std::string ReadFeatureIDByChoice(const GBQualifiers& qualifiers, IDSource source);

// All scanners start at lKeyPos (the first line of the key, from the LOCUS
// reader) and take every further line of the key. A feature without an ID
// is named after the LOCUS with a running number (AB12 -> AB121, AB122, ...).
void ScanFeatures(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                  const std::string& sLocusName, IDSource source, GBFeatureList& list);
// The same, handing each feature to `take` as it is read instead of
// collecting them.
void ScanFeaturesEach(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, IDSource source,
                      const std::function<void(const GBFeature&)>& take);
// Single-range locations (exon and intron features); joins are left out.
void ScanSimpleRanges(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBRangeList& list);
// The first or last exon, in the transcript's direction, of joined features.
void ScanFirstSegments(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                       const std::string& sLocusName, GBRangeList& list);
void ScanLastSegments(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBRangeList& list);
// The 5' (3') end of each feature whose end there is complete and not 0.
void ScanFeature5Ends(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBFeatureEndList& list);
void ScanFeature3Ends(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBFeatureEndList& list);
void ScanFeatureSpans(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos, GBSpanList& list);

}  // namespace korvi::seqio

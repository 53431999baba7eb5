/*
 * Lists the features of one key in a feature table as whole features, single ranges, first or last
 * segments, ends or spans. ForEachFeature does the walking: from the offset of the first key line
 * it reads location and qualifiers, hands them to a callback and searches for the next key line.
 * Each scan supplies a callback that filters and stores what it wants, and most of them name the
 * entry through a Namer. Results are appended, so lists passed in are not emptied first.
 */
#include "seqio/databases/GBScanners.h"

#include <algorithm>
#include <functional>

#include "seqio/databases/GBLocus.h"

namespace korvi::seqio {

namespace {

// The first qualifier of that name wins. The pointer refers into the list and holds only while the
// list is unchanged.
const std::string* FindQualifier(const GBQualifiers& qualifiers, std::string_view name) {
    for (const auto& [key, value] : qualifiers)
        if (key == name) return &value;
    return nullptr;
}

std::ptrdiff_t QualifierIndex(const GBQualifiers& qualifiers, std::string_view name) {
    for (std::size_t k = 0; k < qualifiers.size(); ++k)
        if (qualifiers[k].first == name) return static_cast<std::ptrdiff_t>(k);
    return -1;
}

// Calls `take` for every feature of the key whose location was read, with
// its qualifiers.
void ForEachFeature(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                    const std::function<void(GBFeature&, const GBQualifiers&)>& take) {
    // A negative offset means that the key was not found, and the loop then does not run.
    std::size_t keyPos = lKeyPos < 0 ? std::string_view::npos : static_cast<std::size_t>(lKeyPos);
    // Both objects are reused for every feature, so a callback must copy whatever it wants to
    // keep.
    GBFeature feature;
    GBQualifiers qualifiers;
    while (keyPos != std::string_view::npos) {
        // The clamp covers a key line cut off before the location column at the end of the table;
        // the location is then empty and rejected.
        const std::size_t location = std::min(keyPos + kLocationColumn, bytFeat.size());
        std::size_t next = 0;
        // next is set even when the location is rejected, so the walk can step over that feature.
        const bool read = ParseFeatureLocation(bytFeat, location, feature, next);
        std::size_t end = next;
        ReadQualifiersInto(bytFeat, next, kGenBankIndent, end, qualifiers, true);
        if (read) {
            feature.sID.clear();
            take(feature, qualifiers);
        }
        // At least keyPos + 1, so the search always moves forward. The key is compared with the
        // start of the line, so bytKey has to include the line's leading blanks.
        keyPos = FindAtLineStart(bytFeat, bytKey, std::max(end, keyPos + 1));
    }
}

// Gives features without an ID the locus name and a running number: for locus "AB" they become
// AB1, AB2. Only unnamed features advance the counter, and each scan starts again at 1.
class Namer {
public:
    explicit Namer(const std::string& locusName) : locusName_(locusName) {}
    std::string operator()(std::string id) {
        return id.empty() ? locusName_ + std::to_string(counter_++) : id;
    }

private:
    // A reference, so the locus name must outlive the Namer.
    const std::string& locusName_;
    int counter_ = 1;
};

void ScanSegments(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                  const std::string& sLocusName, GBRangeList& list, GBRange (*segment)(const GBFeature&)) {
    Namer name(sLocusName);
    ForEachFeature(bytFeat, bytKey, lKeyPos, [&](GBFeature& f, const GBQualifiers& q) {
        // Returning before name() is called keeps skipped features from using up a number.
        if (f.iNumSeg < 2) return;
        GBRange range = segment(f);
        range.sID = name(ReadFeatureIDAny(q));
        list.push_back(std::move(range));
    });
}

// The end at the 5' side (fivePrime) or 3' side of the feature, with the
// partial mark that stands on it.
void ScanEnds(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos, const std::string& sLocusName,
              GBFeatureEndList& list, bool fivePrime) {
    Namer name(sLocusName);
    ForEachFeature(bytFeat, bytKey, lKeyPos, [&](GBFeature& f, const GBQualifiers& q) {
        const std::int32_t last = f.iNumSeg - 1;
        // For complement(10..50) the 5' end is 50 and the 3' end is 10.
        const bool lowEnd = fivePrime != f.bComplement;  // the plus strand's 5' end is its lowest position
        const std::int64_t pos = lowEnd ? f.lStart[0] : f.lEnd[last];
        const bool partial = lowEnd ? f.bStartMark[0] != 0 : f.bEndMark[last] != 0;
        // Positions count from 1, so a 0 is no usable end.
        if (partial || pos == 0) return;
        list.push_back({name(ReadFeatureIDAny(q)), f.bComplement, pos});
    });
}

}  // namespace

std::string ReadFeatureIDAny(const GBQualifiers& qualifiers) {
    // A qualifier that is present but empty still ends the search; the Namer then replaces the
    // empty ID.
    for (std::string_view key : {"locus_tag", "gene"})
        if (const std::string* value = FindQualifier(qualifiers, key)) return *value;
    const std::ptrdiff_t product = QualifierIndex(qualifiers, "product");
    const std::ptrdiff_t proteinID = QualifierIndex(qualifiers, "protein_id");
    // product counts only when it stands before protein_id or there is no protein_id. With
    // protein_id first, note is tried next and then protein_id itself.
    if (product >= 0 && (proteinID < 0 || product < proteinID)) return qualifiers[product].second;
    if (const std::string* note = FindQualifier(qualifiers, "note")) return *note;
    return proteinID >= 0 ? qualifiers[proteinID].second : std::string();
}

std::string ReadFeatureIDByChoice(const GBQualifiers& qualifiers, IDSource source) {
    // Indexed by the numeric value of IDSource, so the order here must match the enumerators.
    // Other values, and a chosen qualifier that is missing, fall back to ReadFeatureIDAny.
    static constexpr std::string_view kNames[] = {"gene", "product", "protein_id", "locus_tag", "note"};
    const auto code = static_cast<int>(source);
    if (code >= 0 && code < 5)
        if (const std::string* value = FindQualifier(qualifiers, kNames[code])) return *value;
    return ReadFeatureIDAny(qualifiers);
}

void ScanFeatures(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                  const std::string& sLocusName, IDSource source, GBFeatureList& list) {
    // push_back copies the feature, which is needed because the walk overwrites it.
    ScanFeaturesEach(bytFeat, bytKey, lKeyPos, sLocusName, source, [&](const GBFeature& f) { list.push_back(f); });
}

// The feature passed to take is valid only during that call.
void ScanFeaturesEach(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, IDSource source,
                      const std::function<void(const GBFeature&)>& take) {
    Namer name(sLocusName);
    ForEachFeature(bytFeat, bytKey, lKeyPos, [&](GBFeature& f, const GBQualifiers& q) {
        f.sID = name(source == IDSource::Any ? ReadFeatureIDAny(q) : ReadFeatureIDByChoice(q, source));
        take(f);
    });
}

void ScanSimpleRanges(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBRangeList& list) {
    Namer name(sLocusName);
    ForEachFeature(bytFeat, bytKey, lKeyPos, [&](GBFeature& f, const GBQualifiers&) {
        if (f.iNumSeg != 1) return;
        GBRange range = FirstSegment(f);
        // The empty ID forces a numbered locus name, whatever the qualifiers say.
        range.sID = name({});
        list.push_back(std::move(range));
    });
}

void ScanFirstSegments(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                       const std::string& sLocusName, GBRangeList& list) {
    ScanSegments(bytFeat, bytKey, lKeyPos, sLocusName, list, FirstSegment);
}

void ScanLastSegments(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBRangeList& list) {
    ScanSegments(bytFeat, bytKey, lKeyPos, sLocusName, list, LastSegment);
}

void ScanFeature5Ends(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBFeatureEndList& list) {
    ScanEnds(bytFeat, bytKey, lKeyPos, sLocusName, list, true);
}

void ScanFeature3Ends(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos,
                      const std::string& sLocusName, GBFeatureEndList& list) {
    ScanEnds(bytFeat, bytKey, lKeyPos, sLocusName, list, false);
}

void ScanFeatureSpans(std::string_view bytFeat, std::string_view bytKey, std::int64_t lKeyPos, GBSpanList& list) {
    ForEachFeature(bytFeat, bytKey, lKeyPos, [&](GBFeature& f, const GBQualifiers&) {
        // For a single range bStartPartial stands for either mark, so this test drops every
        // feature with a mark.
        if (f.bStartPartial || f.bEndPartial) return;
        // The span runs over the gaps between segments: join(1..5,8..9) gives 1..9.
        list.lSpanStart.push_back(f.lStart[0]);
        list.lSpanEnd.push_back(f.lEnd[f.iNumSeg - 1]);
        ++list.lNumSpan;
    });
}

}  // namespace korvi::seqio

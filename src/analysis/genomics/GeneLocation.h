#pragma once
// Distances between neighbouring genes on the same strand of a GenBank
// genome: the complete CDSs are extracted, each named "id|start_end" or
// "id|Cstart_end", and reported with their lengths, first and last codons
// and the distance to the previous gene on their strand, with the frequency
// of the distances and a runs test of the strand order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/HostRequests.h"
#include "sequence/SeqBuffer.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::genomics {

// The strand and the 1-based coordinates in a CDS name; nothing when the
// name holds no "|" followed by an optional "C", a number, "_" and a number.
struct CDSLocation {
    bool complement = false;
    std::int64_t lower = 0;
    std::int64_t higher = 0;
};
std::optional<CDSLocation> ParseCDSLocationName(const std::string& name);

// The report of the CDSs (names with locations, sequences) of a genome of
// `genomeLength` bases; `chart` receives the charted distance frequencies
// (no points when none lies in the charted range). Pseudo CDSs get a row
// without a distance and stay out of the frequencies and the runs test.
std::string GeneDistanceReport(const sequence::SeqBuffer& cds, const std::vector<bool>& pseudo,
                               std::int64_t genomeLength, bool circular, ChartShowRequest& chart);

// The whole analysis of the GenBank file: the CDSs replace the buffer (and
// its undo levels) only once they were read; the chart is shown through the
// Host. sOut is left empty when the analysis stops with a message.
void GeneDistToPrev(const std::string& path, std::string& sOut, ProgressSink& progress);

}  // namespace korvi::analysis::genomics

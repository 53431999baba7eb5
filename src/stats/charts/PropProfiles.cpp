/*
 * Checks that the sequence buffer suits a profile kind and turns chosen sequences into the table a
 * graph draws. ProfileBufferProblem gives the refusal text, and IsWrongTypeProblem recognises that
 * text again by its content. BuildProfile copies the chosen sequences, lets one of two supplied
 * functions fill a matrix with one column per sequence, smooths the columns if asked and takes the
 * site numbers as X values. A refusal comes back as a message without a graph, while bad indexes
 * and undersized results raise an error.
 */
#include "stats/charts/PropProfiles.h"

#include "foundation/RaiseError.h"
#include "stats/SeriesTests.h"

namespace korvi::stats::charts {

namespace {
// Both wrong-type texts are constants because IsWrongTypeProblem compares against them; a text
// built elsewhere would not be recognised.
const char* const kNotAA =
    "The currently registered sequence type is not amino acid sequences. You can click Sequence|Work on amino acid "
    "sequences IF you have protein-coding nucleotide sequences in the buffer.";
const char* const kIsAA = "The currently registered sequence type is amino acid sequences. Operation aborted.";
}  // namespace

// A sequence of L residues has L - width + 1 step positions, which BuildProfile uses as its row
// count.
int StepWidth(ProfileKind kind) {
    switch (kind) {
        case ProfileKind::Dinucleotide: return 2;
        case ProfileKind::Tetranucleotide: return 4;
        case ProfileKind::AminoAcid: break;
    }
    return 1;
}

std::optional<std::string> ProfileBufferProblem(const sequence::SeqBuffer& buffer, ProfileKind kind) {
    if (buffer.lNumSeq <= 0) return std::string("There is no sequence in KORVI's buffer.");
    // The comparison is exact: any type other than "AA" counts as nucleotide data.
    const bool isAA = buffer.sSeqType == "AA";
    if (kind == ProfileKind::AminoAcid && !isAA) return std::string(kNotAA);
    if (kind != ProfileKind::AminoAcid && isAA) return std::string(kIsAA);
    return std::nullopt;
}

bool IsWrongTypeProblem(const std::string& problem) { return problem == kNotAA || problem == kIsAA; }

bool ProfileAllowsNegative(ProfileKind kind, std::int32_t property) {
    switch (kind) {
        case ProfileKind::AminoAcid: return property == 4 || property == 5 || property == 6 || property == 8;
        case ProfileKind::Dinucleotide: return true;
        case ProfileKind::Tetranucleotide: return false;
    }
    return false;
}

std::optional<ProfileGraph> BuildProfile(const sequence::SeqBuffer& buffer, const std::vector<std::int32_t>& chosen,
                                         ProfileKind kind, std::int32_t property, std::int32_t window,
                                         const AAProfileFunction& aaProfile, const StepProfileFunction& stepProfile,
                                         std::string& problem) {
    if (chosen.empty()) {
        problem = "Please choose at least one sequence to plot.";
        return std::nullopt;
    }
    std::vector<std::string> sequences;
    ProfileGraph graph;
    for (std::int32_t index : chosen) {
        // The stored count and the vector are checked separately, so a count larger than the
        // vector cannot lead to a read past its end.
        if (index < 0 || index >= buffer.lNumSeq || static_cast<std::size_t>(index) >= buffer.sSeq.size())
            RaiseError(errnum::SubscriptOutOfRange, "BuildProfile");
        sequences.push_back(buffer.sSeq[index]);
        // A missing name becomes an empty one, which keeps the names parallel to the sequences.
        graph.names.push_back(index < static_cast<std::int32_t>(buffer.sSeqName.size()) ? buffer.sSeqName[index] : "");
    }
    // The first sequence sets the number of positions for all columns.
    const auto length = static_cast<std::int32_t>(sequences[0].size());
    const int width = StepWidth(kind);
    if (length < width) {
        problem = "The first chosen sequence is shorter than one step of " + std::to_string(width) +
                  (width == 1 ? " residue." : " residues.");
        return std::nullopt;
    }
    const auto n = static_cast<std::int32_t>(sequences.size());
    std::vector<std::int32_t> sites;
    if (kind == ProfileKind::AminoAcid) {
        graph.z.reset(static_cast<std::size_t>(length), static_cast<std::size_t>(n));
        aaProfile(sequences, length, n, property, graph.z, sites);
    } else {
        stepProfile(sequences, n, property, graph.z, sites);
    }
    // Ten bases in tetranucleotide steps give 10 - 4 + 1 = 7 positions. The length check above
    // keeps this at 1 or more.
    graph.count = length - width + 1;
    // The profile functions come from the caller, so the rows and sites they left are checked
    // before the loops and the iterator range below rely on them.
    if (graph.z.rows() < static_cast<std::size_t>(graph.count) || sites.size() < static_cast<std::size_t>(graph.count))
        RaiseError(errnum::SubscriptOutOfRange, "BuildProfile");
    if (window > 1) {
        std::vector<double> column(static_cast<std::size_t>(graph.count)), smoothed;
        for (std::int32_t i = 0; i < n; ++i) {
            // Each column is copied out first, so the averages are taken from raw values and not
            // from values already smoothed.
            for (long j = 0; j < graph.count; ++j) column[j] = graph.z(j, i);
            MovingAverage(column, smoothed, static_cast<double>(graph.count), window, true);
            for (long j = 0; j < graph.count; ++j) graph.z(j, i) = smoothed[j];
        }
    }
    graph.x.assign(sites.begin(), sites.begin() + graph.count);
    graph.zAllowNegative = ProfileAllowsNegative(kind, property);
    return graph;
}

}  // namespace korvi::stats::charts

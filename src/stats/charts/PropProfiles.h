#pragma once
// The property profiles of the Graphics menu: one line per chosen sequence
// of the buffer, the value of a residue property (amino acids) or of a
// dinucleotide or tetranucleotide step (nucleotides) at every position,
// smoothed on request by a moving average with padded ends. The property
// tables belong to their own modules; they reach these routines as profile
// functions, so the routines stay independent of where the tables live.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "sequence/SeqBuffer.h"

namespace korvi::stats::charts {

// Fills profile(position, sequence) for the sequences and the property code
// and the site numbers 1, 2, ... The caller has sized the profile for the
// amino-acid form (L rows); the step forms size it themselves.
using AAProfileFunction = std::function<void(const std::vector<std::string>& sequences, std::int32_t length,
                                             std::int32_t count, std::int32_t property, numeric::Matrix& profile,
                                             std::vector<std::int32_t>& sites)>;
using StepProfileFunction = std::function<void(const std::vector<std::string>& sequences, std::int32_t count,
                                               std::int32_t property, numeric::Matrix& profile,
                                               std::vector<std::int32_t>& sites)>;

// Which profile, with the residues a step spans (1 amino acid, 2 or 4 bases).
enum class ProfileKind { AminoAcid, Dinucleotide, Tetranucleotide };
int StepWidth(ProfileKind kind);

// The message that stops a profile command on this buffer, or nothing. An
// empty buffer is told first, in words that fit every kind of data.
std::optional<std::string> ProfileBufferProblem(const sequence::SeqBuffer& buffer, ProfileKind kind);
// True when the problem is the wrong kind of data (the buffer is then shown).
bool IsWrongTypeProblem(const std::string& problem);

// What DrawGraph receives.
struct ProfileGraph {
    std::vector<double> x;
    numeric::Matrix z;
    long count = 0;
    std::vector<std::string> names;
    bool zAllowNegative = false;
};

// The profile of the chosen sequences (buffer indexes) under the property,
// smoothed over `window` positions when it is above 1. A choice of no
// sequence, or a first chosen sequence shorter than one step, is refused
// with a message (in `problem`) and no graph.
std::optional<ProfileGraph> BuildProfile(const sequence::SeqBuffer& buffer, const std::vector<std::int32_t>& chosen,
                                         ProfileKind kind, std::int32_t property, std::int32_t window,
                                         const AAProfileFunction& aaProfile, const StepProfileFunction& stepProfile,
                                         std::string& problem);

// Negative values are possible for the amino-acid codes 4, 5, 6 and 8 and
// for dinucleotide steps.
bool ProfileAllowsNegative(ProfileKind kind, std::int32_t property);

}  // namespace korvi::stats::charts

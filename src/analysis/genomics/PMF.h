#pragma once
// Peptide mass fingerprinting: proteins digested in silico with a protease,
// the masses of their peptides, a list of measured masses read from a peak
// file, and the proteins ranked by the peptides that match a measured mass
// within a tolerance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::genomics {

// A protease as a cutting rule: after any of `residues`, except (when
// `notBeforeP`) before a proline.
struct CleavageRule {
    std::string residues;
    bool notBeforeP = true;
};

// The names of the proteases, in list order, and the rule text of each.
const std::vector<std::string>& ProteaseNames();
const std::vector<std::string>& ProteaseRuleTexts();

// The rule of the protease at `index` in the list; any other index (no
// protease chosen) cuts nowhere.
CleavageRule GetCleavageSites(int index);

// The peptides of all proteins, sorted by mass (ascending) with the index of
// the protein each comes from.
struct Digest {
    std::vector<double> masses;
    std::vector<std::int32_t> protein;
    std::vector<std::string> peptides;
};

// The peptides of one protein: a trailing stop sign "*" is not part of any
// peptide, and a last piece of a single residue is not kept.
std::vector<std::string> CleaveProtein(const std::string& protein, const CleavageRule& rule);

// Digests every protein and weighs its peptides. A buffer that gives no
// peptide at all, or residues without a known mass, raise an error.
Digest DigestProteins(const std::vector<std::string>& proteins, const CleavageRule& rule, ProgressSink& progress);

// The measured masses of a peak-list text (plain lists, two-column lists,
// MGF): the first field of each line that starts with a number. Lines that
// start with anything else (headers, "PEPMASS=...") are passed over; a first
// field that is not one number greater than 0 ("12x", "-5", "1e999") is
// refused naming the file and the line.
std::vector<double> ReadPeakList(std::string text, const std::string& file);

// The proteins ranked by their hits: one hit for each pair of a measured
// mass and a peptide of the protein within [mass - tolerance, mass +
// tolerance]. The report shows the best `bestN` proteins with their hits and
// matched peptides; nothing when no measured mass matched any peptide.
std::optional<std::string> FindMatch(const std::vector<double>& query, const Digest& digest, double tolerance,
                                     std::int32_t bestN, const std::vector<std::string>& proteinNames);

// Why no measured mass matched the digest made with the protease at
// `protease` (an index of the list; any other: no protease, no cut): a
// sentence naming the protease, its rule and the tolerance, and the other
// proteases of the list whose digests of the proteins the masses do match,
// with how many masses each, as the likely source of the masses.
std::string NoMatchMessage(const std::vector<double>& query, const std::vector<std::string>& proteins, int protease,
                           double tolerance, ProgressSink& progress);

}  // namespace korvi::analysis::genomics

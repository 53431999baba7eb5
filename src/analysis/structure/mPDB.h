#pragma once
// Amino-acid composition of protein structure files (PDB text format) and its
// spread over the helix, sheet and turn segments those files declare.
//
// A segment is placed on the SEQRES residues of the chain it names: its
// residue numbers count from the chain's first DBREF number (from 1 when the
// chain has no DBREF record), so numbering that starts at 0, below 0 or far
// above 1 lands where it belongs.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::structure {

enum SSClass : std::size_t { kHelix = 0, kSheet = 1, kTurn = 2 };

// Counts of the twenty amino acids, in the order Ala, Arg, ..., Val.
struct PDBCounts {
    std::array<std::int64_t, 20> composition{};
    std::array<std::array<std::int64_t, 3>, 20> inClass{};
    void add(const PDBCounts& other);
};

// The counts of one file, or false (counts untouched) when the file does not
// conform: no SEQRES record, a malformed segment record, or a segment on an
// absent chain or outside its chain.
bool ReadPDBFile(const std::string& text, PDBCounts& counts);

// Reads every named file (empty names are passed over; files of nucleic acids
// silently so) and returns the table of the summed counts followed by the
// names of the files that do not conform. Lines end with CR LF.
std::string ReadPDBSecondaryStructure(const std::vector<std::string>& names, ProgressSink& progress);

}  // namespace korvi::analysis::structure

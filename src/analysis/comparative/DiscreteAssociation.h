#pragma once
// The discrete run of the comparative methods: binary characters of species
// read from a file, fitted on every tree of a tree file character by
// character (two rates) and pair by pair (the dependent eight-rate and the
// independent four-rate models), with the likelihood-ratio test of every
// pair.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/comparative/Likelihood.h"
#include "analysis/comparative/mDiscrete.h"

namespace korvi::analysis::comparative {

// The species and their character strings as the data file gives them.
struct DiscreteTraits {
    std::vector<std::string> names;
    std::vector<std::string> values;
};

// What reading and coding a trait file came to: the coded states, or the
// message that ends the run, either as the report itself (`forReport`, the
// FASTA layout message) or in a box that leaves the report as it was.
struct DiscreteTraitRead {
    DiscreteTraits traits;
    StateMatrix states;  // species by character: 0, 1 or kMissingState
    std::string symbols; // the symbols of states 0 and 1 (one when the data hold one)
    std::string message;
    bool forReport = false;
    bool ok() const { return message.empty(); }
};

// Reads the text of a trait file in the FASTA layout (fasta) or as lines of a
// name followed by the values, separated by tabs or blanks, and codes it. The
// state-0 symbol is the first value of the file and the state-1 symbol the
// first other value; "-" and "?" are missing values. Refused: a FASTA text not
// starting with ">", no species, strings of unequal length, fewer than two
// characters, a name given twice, and a third symbol.
DiscreteTraitRead ReadDiscreteTraits(const std::string& text, const std::string& path, bool fasta);

// The run of one Run click: reads the two files, fits every tree in turn
// (showTreeNumber is told which) and puts the report into `report`. A FASTA
// layout error replaces the report with its message; the other refusals are
// information boxes that leave the report as it was. A tree that cannot be
// read or fitted gets a "*" row and is named at the end. outStat is not used.
void DoDiscreteAssociation(const std::string& dataPath, const std::string& treePath, bool outStat, bool fasta,
                           std::string& report, ProgressSink& bar,
                           const std::function<void(std::int32_t)>& showTreeNumber = {});

// The report of fitted trees, without reading any file: one entry per tree,
// its fits or the reason it has none.
struct TreeAssociation {
    std::string problem;  // empty when fitted
    std::vector<CharacterFit> characters;
    std::vector<PairFit> pairs;
};
// Its rates and frequencies are headed by the symbols of the states
// (`symbols` as in DiscreteTraitRead).
std::string DiscreteAssociationReport(const std::vector<TreeAssociation>& trees, std::int32_t characters,
                                      const std::string& symbols);

}  // namespace korvi::analysis::comparative

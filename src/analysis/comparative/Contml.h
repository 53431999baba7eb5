#pragma once
// The tree program of continuous characters and allele frequencies: Debian's
// PHYLIP contml, run in a private folder. It is given "infile" (the species
// under placeholder names, raw allele frequencies or the characters), its
// menu answers and, for user trees, "intree"; its "outtree" comes back with
// the species names. Per-locus log-likelihoods of user trees, which contml
// prints only as totals, are computed here: for continuous characters by the
// restricted likelihood of Brownian motion on the tree (the contrasts of
// Felsenstein's pruning), for allele frequencies by contml itself on each
// locus alone, both at the branch lengths contml fitted to the whole data.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/comparative/CntMLInput.h"

namespace korvi::analysis::comparative {

// Where Debian's package "phylip" puts contml (a test may point elsewhere).
std::string& ContmlProgramPath();

// An odd seed for contml's random orders, from the program's one generator.
std::uint32_t ContmlSeed();

// Result codes of x_contml.
enum class ContmlResult : std::int16_t { Done = 0, BadInput = 1, NoProgram = 2, ProgramFailed = 3 };

// One run on the prepared data set: `data` holds species × lNumTotalCol
// values row by row (square roots of frequencies in gene-frequency mode),
// `names` the lNumSpecies names (a list, not a buffer padded to
// lNameWidth, so that one long name costs its own length), `userTrees` the
// trees each ended by a line feed. 0 with the tree text in `output`; with user
// trees the trees with their fitted lengths, one per line, and the per-locus
// log-likelihoods at the start of `data` (tree t, locus k at t × lNumLoci +
// k; `data` grows when they need more room). Otherwise the code with the
// reason in `output`. The seventh argument is unused.
std::int16_t x_contml(const ContMLParam& param, std::vector<double>& data, const std::vector<std::string>& names,
                      const std::string& userTrees, const std::vector<std::int16_t>& alleleCounts,
                      std::string& output, std::int32_t reserved = 0);

// The pieces of a run, for their own tests.

// "infile": the header, the allele counts (gene frequencies), one row per
// species under the given names padded to 10 characters. Gene frequencies go
// back to raw frequencies (contml takes their square roots itself), the
// missing allele left out unless every allele is given.
std::string ContmlInfile(const ContMLParam& param, const std::vector<double>& data,
                         const std::vector<std::string>& names, const std::vector<std::int16_t>& alleleCounts);
// The menu answers with their follow-up lines, then "Y" and the seed lines.
std::vector<std::string> ContmlKeys(const ContMLParam& param, std::uint32_t seed);
// Every "Ln Likelihood =" value of an outfile, in order.
std::vector<double> ContmlLnLikelihoods(const std::string& outfile);
// The trees of a tree file, each ending in ";", line breaks removed.
std::vector<std::string> SplitTreeFile(const std::string& text);
// The restricted log-likelihood of each character on a tree whose tips are
// "xzxz" + row, with contml's scale (no 2π term): Σ −½ ln V − c² / 2V over
// the contrasts c and their variances V. `data` holds the rows of
// `columns` values. Raises error 5 for a tree that is not one over the rows;
// refuses (error 11, naming the species of `names`, row by row) two sister
// branches of length 0, whose contrast has no variance.
std::vector<double> ContinuousLocusLnL(const std::string& treeText, const std::vector<double>& data,
                                       std::int32_t rows, std::int32_t columns,
                                       const std::vector<std::string>& names = {});

}  // namespace korvi::analysis::comparative

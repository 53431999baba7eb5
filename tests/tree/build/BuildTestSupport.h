#pragma once
// Fixtures of the tree-builder tests, and the runs of the independent tools
// they are checked against (R with ape and phangorn, PHYLIP), each in a
// private temporary folder.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "tree/build/DistOptRecords.h"

namespace korvi::tree::testing {

// Runs `command` through the shell in `folder`; fails the test on a non-zero
// exit status and returns what it wrote to standard output.
std::string RunIn(const std::filesystem::path& folder, const std::string& command);

// Runs an R script with `input` as the file its first argument names and
// returns the lines the script writes to the file its second argument names.
std::vector<std::string> RunRScript(const std::string& script, const std::string& input);

// Random matrices without ties: symmetric, zero diagonal. Even seeds give
// Euclidean distances of random points (tree-like enough to be realistic),
// odd seeds uniform distances in [0.05, 1).
numeric::Matrix RandomDistances(int n, unsigned seed);

// The full matrix in a form R reads with scan(): n, then the n x n values.
std::string MatrixForR(const numeric::Matrix& d, int n);

// An n x n matrix whose lower triangle is given row after row:
// (1,0), (2,0), (2,1), (3,0), ...; zero elsewhere.
numeric::Matrix Lower(int n, std::initializer_list<double> lowerRowWise);

// OTU names t0, t1, ...
std::vector<std::string> TipNames(int n);

// Newick text without its branch lengths.
std::string Topology(const std::string& newick);

// Records of results kept to compare later results with, in a file in
// KORVI_TEST_DATA: a line "case | what it gave" and the line after it (lines
// starting with "#" left out). Each case is run again by `redo`, which
// returns both lines as they come out now, and they must be the same; so
// must the number of records, `count`.
void ExpectRecordsHold(const std::string& path, std::size_t count,
                       const std::function<std::pair<std::string, std::string>(const std::string&)>& redo);

// The option records of a run: the method by its button (FastME from GME
// with swapping and balanced lengths), the model by its list position and name.
TreeMethodOpt Method(DistTreeMethod method);
DistModelOpt Model(short index, const char* name);

}  // namespace korvi::tree::testing

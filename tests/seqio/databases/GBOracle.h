#pragma once
// Runs the independent readings of tests/seqio/databases/oracles/gb_oracles.py
// (Biopython) and splits their tab-separated answer into rows.

#include <cstdint>
#include <string>
#include <vector>

#include "seqio/databases/GBIndex.h"

namespace korvi::test {

using Row = std::vector<std::string>;

// The rows printed by `gb_oracles.py <arguments>`, with `input` on its
// standard input; the test fails (and the rows are empty) when it fails.
std::vector<Row> RunGBOracle(const std::string& arguments, const std::string& input = {});

// Runs a shell command and returns its standard output.
std::string RunCommand(const std::string& command);

}  // namespace korvi::test

namespace korvi::test {

// A multi-record GenBank file (and its EMBL twin) written by Biopython, with
// what Biopython reads back from it.
struct GBFixture {
    struct Record {
        std::string name, organism, sequence;
    };
    struct Feature {
        int record = 0;
        std::string type, id;
        bool complete = false, minus = false;
        std::string spliced, upstream50, downstream50;  // "-" for no flank
    };
    std::string gbFile, emblFile, crlfFile;
    std::vector<Record> records;
    std::vector<Feature> features;
};

// Writes the files into `folder` (the CR LF copy as multi-crlf.gb).
GBFixture MakeGBFixture(const std::string& folder, int seed, int numRecords);

}  // namespace korvi::test

namespace korvi::test {

// The file's LOCUS index as the program reads it, in chunks of `chunk` bytes
// (0: as many as the free memory allows); the test fails when the file
// cannot be indexed.
seqio::GBIndex IndexOf(const std::string& file, std::int64_t chunk);

}  // namespace korvi::test

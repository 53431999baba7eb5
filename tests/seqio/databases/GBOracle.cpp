/*
 * Runs a Python script through the shell and turns its tab-separated output into rows, from which
 * fixtures of sequence files are built. MakeGBFixture calls RunGBOracle, which calls RunCommand;
 * IndexOf stands apart and runs the program's own indexer. Failures are recorded as expectations
 * that don't stop the caller, so a test should check the number of rows before indexing them.
 */
#include "GBOracle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "foundation/Host.h"
#include "support/TempFolder.h"

namespace korvi::test {

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 65536> buffer{};
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
    // The pipe is read to its end first, since a child blocked on a full pipe would never exit and
    // pclose waits for it.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    return out;
}

std::vector<Row> RunGBOracle(const std::string& arguments, const std::string& input) {
    // The folder must outlive the command, which reads its standard input from the file written
    // there.
    TempFolder temp;
    WriteWholeFile(temp / "in", input);
    const std::string script = std::string(KORVI_SOURCE_DIR) + "/tests/seqio/databases/oracles/gb_oracles.py";
    std::istringstream out(RunCommand("/usr/bin/python3 " + script + " " + arguments + " < " + temp / "in"));
    std::vector<Row> rows;
    std::string line;
    while (std::getline(out, line)) {
        Row row;
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find('\t', start);
            // For the last field tab is npos, and substr cuts the huge count to the rest of the
            // line. Empty fields are kept, and an empty line gives one empty field, so row[0]
            // exists in each row.
            row.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace korvi::test

namespace korvi::test {

GBFixture MakeGBFixture(const std::string& folder, int seed, int numRecords) {
    GBFixture fixture;
    fixture.gbFile = folder + "/multi.gb";
    fixture.emblFile = folder + "/multi.embl";
    fixture.crlfFile = folder + "/multi-crlf.gb";
    for (const Row& row : RunGBOracle("write " + folder + " " + std::to_string(seed) + " " + std::to_string(numRecords))) {
        if (row[0] == "RECORD" && row.size() == 4) fixture.records.push_back({row[1], row[2], row[3]});
        if (row[0] == "FEATURE" && row.size() == 9)
            fixture.features.push_back({std::stoi(row[1]), row[2], row[3], row[4] == "1", row[5] == "-1", row[6],
                                        row[7], row[8]});
    }
    std::string crlf;
    for (char c : ReadWholeFile(fixture.gbFile)) {
        // Puts a CR before each LF, giving the same records with longer lines and shifted offsets.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    WriteWholeFile(fixture.crlfFile, crlf);
    EXPECT_EQ(static_cast<int>(fixture.records.size()), numRecords);
    return fixture;
}

seqio::GBIndex IndexOf(const std::string& file, std::int64_t chunk) {
    seqio::GBIndex index;
    // The indexer also reports these two values, which are dropped here.
    std::int64_t length = 0;
    bool circular = false;
    EXPECT_TRUE(seqio::IndexGenBankFile(file, index, host().progress(), length, circular, chunk)) << file;
    return index;
}

}  // namespace korvi::test

/*
 * Makes the inputs of tree-builder tests and checks results against outside programs or recorded
 * text. Matrices come from a seed or a short list and can be written out as text for an R script,
 * which runs through the shell in a temporary folder. Failures are reported to the running test
 * and mostly don't stop the helper, so callers may get empty or partial results.
 */
#include "BuildTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace korvi::tree::testing {

namespace fs = std::filesystem;

// If cd fails, the command isn't run and the status is non-zero. The folder is put in single
// quotes, so its path must contain none. Standard error is captured only if the command redirects
// it.
std::string RunIn(const fs::path& folder, const std::string& command) {
    const std::string full = "cd '" + folder.string() + "' && " + command;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start: " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    // pclose waits for the shell and returns its wait status, so it comes after the pipe has been
    // read to its end. Closing earlier could cut off a command that is still writing.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

std::vector<std::string> RunRScript(const std::string& script, const std::string& input) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "check.R", script);
    test::WriteWholeFile(folder / "input.txt", input);
    // Joining standard error to the output puts R's own error message into the failure text of
    // RunIn.
    RunIn(folder.path(), "Rscript --vanilla check.R input.txt output.txt 2>&1");
    std::istringstream lines(test::ReadWholeFile(folder / "output.txt"));
    std::vector<std::string> result;
    for (std::string line; std::getline(lines, line);) result.push_back(line);
    return result;
}

numeric::Matrix RandomDistances(int n, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    numeric::Matrix d(n, n);
    // Distances between points obey the triangle inequality. The uniform ones of odd seeds need
    // not: 0.1, 0.1 and 0.9 may meet in one triple.
    if (seed % 2 == 0) {
        constexpr int kDims = 6;
        std::vector<double> points(static_cast<std::size_t>(n) * kDims);
        for (double& x : points) x = uniform(engine);
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j) {
                double sum = 0.0;
                for (int k = 0; k < kDims; ++k) {
                    const double diff = points[i * kDims + k] - points[j * kDims + k];
                    sum += diff * diff;
                }
                d(i, j) = d(j, i) = std::sqrt(sum);
            }
    } else {
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j) d(i, j) = d(j, i) = 0.05 + 0.95 * uniform(engine);
    }
    return d;
}

std::string MatrixForR(const numeric::Matrix& d, int n) {
    std::string text = std::to_string(n) + "\n";
    char buffer[40];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // to_chars writes the shortest text that reads back as the same double, so R gets the
            // exact values. It adds no terminating zero, hence the append up to end.
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, d(i, j)).ptr;
            text.append(buffer, end);
            text += j + 1 < n ? ' ' : '\n';
        }
    }
    return text;
}

// The list must hold n(n - 1) / 2 values, six for n = 4, because the iterator isn't checked
// against its end.
numeric::Matrix Lower(int n, std::initializer_list<double> lowerRowWise) {
    numeric::Matrix d(n, n);
    auto value = lowerRowWise.begin();
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) d(i, j) = *value++;
    return d;
}

std::vector<std::string> TipNames(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("t" + std::to_string(i));
    return names;
}

// Exponents are covered too: "(t0:0.1,t1:2e-05);" becomes "(t0,t1);".
std::string Topology(const std::string& newick) {
    return std::regex_replace(newick, std::regex(":[-0-9.eE+]+"), "");
}

void ExpectRecordsHold(const std::string& path, std::size_t count,
                       const std::function<std::pair<std::string, std::string>(const std::string&)>& redo) {
    std::ifstream in(std::string(KORVI_TEST_DATA) + "/" + path);
    EXPECT_TRUE(in) << path;
    std::size_t records = 0;
    for (std::string line, next; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Only the text before the first bar goes to redo, which must return the whole line, case
        // included.
        const std::size_t bar = line.find(" | ");
        ASSERT_NE(bar, std::string::npos) << line;
        ASSERT_TRUE(std::getline(in, next)) << line;
        const auto [lineNow, nextNow] = redo(line.substr(0, bar));
        EXPECT_EQ(lineNow, line);
        EXPECT_EQ(nextNow, next) << lineNow;
        ++records;
    }
    // This also catches a file that couldn't be opened or was cut short, since the loop would
    // simply end early.
    EXPECT_EQ(records, count) << path;
}

TreeMethodOpt Method(DistTreeMethod method) {
    // The names are indexed by the enum's value, so their order must follow DistTreeMethod.
    static const char* const names[] = {"Neighbor-joining", "FastME", "Fitch-Margoliash", "UPGMA"};
    TreeMethodOpt options;
    options.iMethod = static_cast<short>(method);
    options.sMethod = names[options.iMethod];
    options.tFastME = FastMEOpt{1, 1, 1};
    return options;
}

DistModelOpt Model(short index, const char* name) {
    DistModelOpt model;
    model.iModel = index;
    model.sModel = name;
    return model;
}

}  // namespace korvi::tree::testing

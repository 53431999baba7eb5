#pragma once
// Small helpers of the sequence tests.

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"

namespace korvi::sequence::testing {

// The number of the RunError the call raises, or 0 when it raises none.
inline int RunErrorNumber(const std::function<void()>& call) { return test::Raised(call).number; }

// Loads a code into tGenCode for one test and puts the Standard code back.
class WithCode {
public:
    explicit WithCode(std::int16_t id) { Load(id); }
    ~WithCode() { Load(1); }
    WithCode(const WithCode&) = delete;
    WithCode& operator=(const WithCode&) = delete;

private:
    static void Load(std::int16_t id) {
        std::string name;
        GetGenCode(id, tGenCode(), name);
    }
};

// Runs a program (in `folder` when given) and returns its output; the run
// must succeed.
inline std::string RunOracle(const std::vector<std::string>& arguments, const std::string& folder = "") {
    DOSOutput dos;
    std::string error, output;
    EXPECT_TRUE(dos.ExecuteCommand({arguments, folder}, error, true, output)) << arguments[0] << ": " << error;
    EXPECT_TRUE(dos.lastRun().succeeded()) << arguments[0] << ": " << output;
    return output;
}

// A protein of `length` residues, each of the twenty drawn alike.
inline std::string UniformProtein(std::mt19937& rng, int length) {
    std::uniform_int_distribution<int> pick(0, 19);
    std::string s;
    for (int k = 0; k < length; ++k) s += "ARNDCQEGHILKMFPSTWYV"[pick(rng)];
    return s;
}

// Whether the text holds the part.
inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A progress bar that keeps what it was told.
struct RecordingProgress : ProgressSink {
    void setRange(double lo, double hi) override { range = {lo, hi}; }
    void setValue(double v) override { values.push_back(v); }
    std::pair<double, double> range{-1, -1};
    std::vector<double> values;
};

}  // namespace korvi::sequence::testing

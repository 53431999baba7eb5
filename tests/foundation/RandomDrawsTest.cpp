// Every random draw of the program comes from its one generator, seeded from
// the clock once per run unless a test or the user sets a seed: a routine
// that draws from a generator of its own, or reseeds the shared one from the
// clock, makes a run that a test (or a user) cannot repeat. The sources are
// read for the ways of doing so; the generator itself and the places where
// the user sets a seed are listed with why.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/SourceCensus.h"

namespace korvi {
namespace {

struct Way {
    const char* what;
    std::regex pattern;
};

const std::vector<Way>& WaysAround() {
    static const std::vector<Way> ways = {
        {"a generator of the platform", std::regex(R"(std::random_device|\bs?rand\s*\(|\brandom\s*\(\s*\)|drand48)")},
        {"an engine of its own", std::regex(R"(std::(mt19937(_64)?|minstd_rand0?|default_random_engine|ranlux\w*|knuth_b)\b)")},
        {"the shared generator reseeded", std::regex(R"(Random::global\(\)\s*\.\s*(seed|engine\(\)\s*\.\s*seed)\s*\()")},
        {"a seed from the clock", std::regex(R"(seed\w*\s*\([^;]*(_clock|time\s*\())")},
        {"a generator made from the clock", std::regex(R"(\bRandom\b[^;]*(_clock|\btime\s*\())")},
    };
    return ways;
}

// Each way names a generator or a seed: a line naming none is not read further.
bool NamesAGeneratorOrASeed(const std::string& line) {
    static const char* const words[] = {"rand", "Random", "seed", "mt19937", "minstd", "knuth_b", "ranlux"};
    return std::ranges::any_of(words, [&line](const char* word) { return line.find(word) != std::string::npos; });
}

// Files that may, with why.
const std::map<std::string, std::string>& Allowed() {
    static const std::map<std::string, std::string> files = {
        {"foundation/Random.h", "the generator itself"},
        {"foundation/Random.cpp", "the generator itself, seeded from the clock at first use"},
        {"calc/cCalcBuiltins.cpp", "the calculator's seed function: the user sets the seed"},
    };
    return files;
}

TEST(RandomDraws, ComeFromTheProgramsOneGenerator) {
    const int read = test::ForEachSourceLine([](const std::string& name, int number, const std::string& line) {
        if (Allowed().contains(name) || !NamesAGeneratorOrASeed(line)) return;
        for (const Way& way : WaysAround()) {
            std::smatch found;
            EXPECT_FALSE(std::regex_search(line, found, way.pattern))
                << name << ":" << number << " draws around the program's generator (" << way.what << "): \""
                << found.str() << "\"; draw from korvi::Random::global(), which a test or the user seeds";
        }
    });
    EXPECT_GT(read, 100) << "the sources were not found";
}

}  // namespace
}  // namespace korvi

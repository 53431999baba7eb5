// The likelihood search's results on simulated sequences of 50 taxa and
// more, kept as records: the trials it made (their count and a hash of their
// sequence), its best tree and its log-likelihood to the bit. A change of
// what the search tries or finds, shortcut or not, shows here.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "phylo/ml/F84Tree.h"
#include "phylo/ml/MLSearch.h"
#include "phylo/ml/SearchRuns.h"
#include "phylo/ml/SimulatedAlignment.h"

namespace korvi::phylo {
namespace {

// One line of the records: the data (taxa, sites, seed), the options
// (J jumbled, G global moves, K<n> trees kept), the trials and the best
// log-likelihood as a hexadecimal float; the tree on the next line.
struct Record {
    std::int32_t taxa = 0, sites = 0;
    std::uint64_t seed = 0;
    std::string options;
    std::size_t trials = 0;
    std::uint64_t hash = 0;
    double lnL = 0.0;
    std::string tree;
};

std::string Line(const Record& r) {
    char line[200];
    std::snprintf(line, sizeof line, "%d %d %llu %s trials %zu hash %016llx lnL %a", r.taxa, r.sites,
                  static_cast<unsigned long long>(r.seed), r.options.c_str(), r.trials,
                  static_cast<unsigned long long>(r.hash), r.lnL);
    return line;
}

std::vector<Record> ReadRecords() {
    std::ifstream in(std::string(KORVI_TEST_DATA) + "/mlsearch/records.txt");
    std::vector<Record> records;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        Record r;
        std::istringstream fields(line);
        std::string word, lnL;
        fields >> r.taxa >> r.sites >> r.seed >> r.options >> word >> r.trials >> word >> std::hex >> r.hash >> word >>
            lnL;
        r.lnL = std::strtod(lnL.c_str(), nullptr);
        std::getline(in, r.tree);
        records.push_back(r);
    }
    return records;
}

SearchOptions OptionsOf(const std::string& letters) {
    SearchOptions options;
    options.jumble = letters.find('J') != std::string::npos;
    options.seed = 11;
    options.global = letters.find('G') != std::string::npos;
    if (const auto k = letters.find('K'); k != std::string::npos) options.keep = std::stoi(letters.substr(k + 1));
    return options;
}

TEST(MLSearchRecords, TheSearchTriesAndFindsWhatItDidWhenRecorded) {
    const std::vector<Record> records = ReadRecords();
    ASSERT_GE(records.size(), 3u);
    for (const Record& want : records) {
        const SitePatterns data = CompressSites(test::SimulatedAlignment(want.taxa, want.sites, want.seed));
        const F84Model model(EmpiricalFrequencies(data), 2.0);
        const test::Searched got = test::SearchOn(data, model, OptionsOf(want.options));
        Record seen = want;
        seen.trials = got.trials.size();
        seen.hash = test::TrialsHash(got.trials);
        seen.lnL = got.found.front().lnL;
        seen.tree = got.newick.front();
        EXPECT_EQ(Line(seen), Line(want)) << "now:\n" << Line(seen) << "\n" << seen.tree;
        EXPECT_EQ(seen.tree, want.tree) << Line(want);
    }
}

}  // namespace
}  // namespace korvi::phylo

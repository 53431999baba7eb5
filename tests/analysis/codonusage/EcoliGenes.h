#pragma once
// The 200 E. coli genes (in U) that the codon-usage oracle tests share.

#include <fstream>
#include <string>
#include <vector>

namespace korvi::test {

inline const std::string kEcoliGeneFile = std::string(KORVI_TEST_DATA) + "/codonusage/ecoli200.fas";

struct EcoliGenes {
    std::vector<std::string> seqs, names;
};

inline EcoliGenes ReadEcoliGenes() {
    EcoliGenes g;
    std::ifstream in(kEcoliGeneFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '>') {
            g.names.push_back(line.substr(1));
            g.seqs.emplace_back();
        } else {
            g.seqs.back() += line;
        }
    }
    return g;
}

}  // namespace korvi::test

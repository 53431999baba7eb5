#pragma once
// The genes (in U) that the codon-usage oracle tests share: 200 E. coli
// genes, and the real yeast genes that codonw ships as its example.

#include <cctype>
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

inline const std::string kYeastGeneFile = "/usr/share/doc/codonw/examples/input.dat";

// Named by the first word of their title lines.
inline EcoliGenes ReadYeastGenes() {
    EcoliGenes g;
    std::ifstream in(kYeastGeneFile);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '>') {
            g.names.push_back(line.substr(1, line.find(' ') - 1));
            g.seqs.emplace_back();
            continue;
        }
        for (char c : line)
            if (!g.seqs.empty() && std::isalpha(static_cast<unsigned char>(c))) {
                const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                g.seqs.back() += upper == 'T' ? 'U' : upper;
            }
    }
    return g;
}

}  // namespace korvi::test

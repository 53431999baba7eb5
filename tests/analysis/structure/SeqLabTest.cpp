// Oligonucleotide melting temperature and free energy: the worked values,
// the report rows, and the relative Tm of random oligos against Biopython's
// nearest-neighbour Tm with the same unified table.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/structure/SeqLab.h"
#include "foundation/LineBreak.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

// Both helpers pass the index of the last base, not the length: 3 for "ACGU".
double Tm(const std::string& s) { return OligoMeltingTemp(s, static_cast<std::int32_t>(s.size()) - 1); }
double G37(const std::string& s) { return OligoFreeEnergy(s, static_cast<std::int32_t>(s.size()) - 1); }

TEST(OligoThermo, WorkedValues) {
    struct Case {
        const char* seq;
        double tm, dG;
    };
    // ACGU and ACGT have different expected values, so U and T are not interchangeable here. N is
    // accepted, and a single base gives a result too, even a negative one for G.
    const Case cases[] = {{"ACGU", 0.35737, -2.99},  {"ACGT", 0.36780, -3.88}, {"GC", 0.32, -0.28},
                          {"G", -0.03571, 1.96},     {"A", 0.56098, 2.06},     {"ANNA", 0.32705, -0.94}};
    for (const Case& c : cases) {
        // The expected Tm values are rounded to five decimals, so half a unit of the last decimal
        // is allowed.
        EXPECT_NEAR(Tm(c.seq), c.tm, 5e-6) << c.seq;
        EXPECT_NEAR(G37(c.seq), c.dG, 1e-9) << c.seq;
    }
    // The unrounded ratio pins the value more tightly than the table can: 22.8 / 63.8 =
    // 0.357367...
    EXPECT_DOUBLE_EQ(Tm("ACGU"), -22.8 / -63.8);
}

TEST(OligoThermo, ReportsRowsAndSkippedSequences) {
    // The second name is cut to its first 30 characters in both reports, which keeps the value
    // column in line.
    const std::vector<std::string> names{"ACGU", "a name that is longer than thirty characters", "empty"};
    const std::vector<std::string> seqs{"ACGU", "GC", ""};
    const std::string tm = MeltingTempReport(names, seqs, 3);
    const std::string rule = std::string(41, '=') + kCrLf;
    EXPECT_EQ(tm.rfind("Relative melting temperature based on nearest-neighbor thermodynamics (", 0), 0u);
    // The empty sequence gets no row between the rules. It is named in a closing line instead.
    EXPECT_NE(tm.find(kCrLf + rule + "SeqName" + std::string(32, ' ') + "Tm" + kCrLf + std::string(41, '-') + kCrLf +
                      "ACGU" + std::string(26, ' ') + "   0.35737" + kCrLf + "a name that is longer than thi" +
                      "   0.32000" + kCrLf + rule + "empty has no bases and was left out." + kCrLf),
              std::string::npos)
        << tm;
    // A count of 2 leaves the empty third entry out, so the whole report can be compared and ends
    // with the rule.
    const std::string dG = FreeEnergyReport(names, seqs, 2);
    EXPECT_EQ(dG, rule + "SeqName" + std::string(26, ' ') + "DeltaG37" + kCrLf + std::string(41, '-') + kCrLf + "ACGU" +
                      std::string(26, ' ') + "  -2.99000" + kCrLf + "a name that is longer than thi" + "  -0.28000" +
                      kCrLf + rule);
}

TEST(OligoThermo, RelativeTmEqualsBiopython) {
    // The standard leaves the algorithm of uniform_int_distribution open, so the lengths may
    // differ between libraries. That does no harm, since both sides read the oligos drawn here.
    std::mt19937 rng(112);
    std::uniform_int_distribution<int> length(1, 40);
    test::TempFolder folder;
    const std::string input = folder / "oligos.txt";
    std::vector<std::string> oligos;
    {
        std::ofstream out(input);
        for (int k = 0; k < 500; ++k) {
            std::string s;
            for (int n = length(rng); n > 0; --n) s += "ACGT"[rng() % 4];
            oligos.push_back(s);
            out << s << "\n";
        }
    }
    // The strand concentrations are chosen to cancel: (1.5e9 - 1e9 / 2) * 1e-9 = 1, whose
    // logarithm is 0. With the salt correction off, Biopython's Tm is then plain enthalpy over
    // entropy. Adding 273.15 and dividing by 1000 turns it into the thousands of kelvin used here.
    const std::string script =
        "import sys\n"
        "from Bio.SeqUtils import MeltingTemp as mt\n"
        "for line in open(sys.argv[1]):\n"
        "    s = line.strip()\n"
        "    print(repr((mt.Tm_NN(s, nn_table=mt.DNA_NN3, saltcorr=0, dnac1=1.5e9, dnac2=1e9) + 273.15) / 1000))\n";
    const std::string scriptPath = folder / "tm.py";
    // The unnamed stream is destroyed at the end of this statement, so the script is on disk
    // before Python starts.
    std::ofstream(scriptPath) << script;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("/usr/bin/python3 " + scriptPath + " " + input).c_str(), "r"),
                                                pclose);
    ASSERT_TRUE(pipe);
    char line[64];
    std::size_t k = 0;
    for (; fgets(line, sizeof line, pipe.get()) && k < oligos.size(); ++k) {
        // Biopython reads the oligo with T, while OligoMeltingTemp must get U for its values to
        // agree.
        std::string ours = oligos[k];
        for (char& c : ours)
            if (c == 'T') c = 'U';
        EXPECT_NEAR(Tm(ours), std::stod(line), 1e-12) << oligos[k];
    }
    // popen succeeds even when Python or the module is absent, because the shell itself starts.
    // The missing output then shows up here as too few lines.
    EXPECT_EQ(k, oligos.size()) << "Biopython must run";
}

}  // namespace
}  // namespace korvi::analysis::structure

// Data simulated through the wrappers carry the parameters they were
// simulated with: baseml recovers kappa and the tree length of K80 data,
// codeml's M0 the omega of codon data.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "SimTestSupport.h"
#include "analysis/simulation/EvolverCalls.h"
#include "foundation/StrUtil.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::simulation {
namespace {

const std::string kTree10 =
    "(((1:0.1,2:0.1):0.05,(3:0.1,4:0.1):0.05):0.05,((5:0.1,6:0.1):0.05,(7:0.1,8:0.1):0.05):0.05,(9:0.1,10:0.1):0.05);";
const std::string kTopology10 = "(((1,2),(3,4)),((5,6),(7,8)),(9,10));";

// The simulated lines as PAML reads them: one block per set.
std::string PamlSets(const std::string& lines, int nSeq, int nSite, int nSet) {
    const std::vector<std::string> seqs = SplitAt(TrimWhiteSpace(lines), "\n");
    std::string text;
    for (int s = 0; s < nSet; ++s) {
        text += std::to_string(nSeq) + " " + std::to_string(nSite) + "\n";
        for (int i = 0; i < nSeq; ++i) text += std::to_string(i + 1) + "  " + seqs.at(s * nSeq + i) + "\n";
    }
    return text;
}

// The numbers following `label` in the text, in order.
std::vector<double> ValuesAfter(const std::string& text, const std::string& pattern) {
    std::vector<double> values;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

TEST(PamlRecovery, KappaAndTreeLengthByBasemlOmegaByCodeml) {
    test::TempFolder folder;
    StateFreq equal{};
    for (int i = 0; i < 64; ++i) equal[i] = 1.0 / 64;
    std::string out, error;
    ASSERT_TRUE(ESimulateBaseSets(BaseControlText(10, 5000, 20, 1.2, kTree10, BaseModel::K80, 8, 0, 0, equal, 4711),
                                  out, error))
        << error;
    test::WriteWholeFile(folder / "seqs.txt", PamlSets(out, 10, 5000, 20));
    test::WriteWholeFile(folder / "tree.txt", kTopology10 + "\n");
    test::WriteWholeFile(folder / "baseml.ctl",
                         "seqfile = seqs.txt\ntreefile = tree.txt\noutfile = out.txt\nnoisy = 0\nverbose = 0\n"
                         "runmode = 0\nmodel = 1\nMgene = 0\nndata = 20\nclock = 0\nfix_kappa = 0\nkappa = 2\n"
                         "fix_alpha = 1\nalpha = 0\nMalpha = 0\nncatG = 5\ngetSE = 0\nRateAncestor = 0\n"
                         "Small_Diff = 1e-6\ncleandata = 1\nmethod = 0\n");
    testing::RunIn(folder.path(), "/usr/lib/paml/bin/baseml baseml.ctl >/dev/null 2>&1");
    const std::string baseml = test::ReadWholeFile(folder / "out.txt");
    const std::vector<double> kappa = ValuesAfter(baseml, R"(rate matrix \(K80\)[^\n]*\n\s*([0-9.]+))");
    const std::vector<double> length = ValuesAfter(baseml, R"(tree length =\s*([0-9.]+))");
    ASSERT_EQ(kappa.size(), 20u);
    ASSERT_EQ(length.size(), 20u);
    EXPECT_NEAR(Mean(kappa), 8, 0.8);
    EXPECT_NEAR(Mean(length), 1.2, 0.12);

    // Codons: omega 0.5, kappa 2, the universal code's sense codons alike.
    ASSERT_TRUE(
        ESimulateCodonSets(CodonControlText(10, 400, 3, 1.5, kTree10, 0.5, 2, equal, 13), testing::BuiltInCode(1), out,
                           error))
        << error;
    test::WriteWholeFile(folder / "codons.txt", PamlSets(out, 10, 1200, 3));
    test::WriteWholeFile(folder / "codeml.ctl",
                         "seqfile = codons.txt\ntreefile = tree.txt\noutfile = cout.txt\nnoisy = 0\nverbose = 0\n"
                         "runmode = 0\nseqtype = 1\nCodonFreq = 0\nndata = 3\nclock = 0\nmodel = 0\nNSsites = 0\n"
                         "icode = 0\nfix_kappa = 0\nkappa = 1\nfix_omega = 0\nomega = 1\ncleandata = 1\nmethod = 0\n");
    testing::RunIn(folder.path(), "/usr/lib/paml/bin/codeml codeml.ctl >/dev/null 2>&1");
    const std::vector<double> omega =
        ValuesAfter(test::ReadWholeFile(folder / "cout.txt"), R"(omega \(dN/dS\) =\s*([0-9.]+))");
    ASSERT_EQ(omega.size(), 3u);
    EXPECT_NEAR(Mean(omega), 0.5, 0.075);
}

// The genetic code of codeml's table of codon usage for the code number: the
// amino-acid letter of each codon, indexed as the program's code tables are
// (A, C, G, U), "*" for a stop.
std::string CodemlCode(const std::string& folder, int number) {
    test::WriteWholeFile(folder + "/codeml.ctl",
                         "seqfile = seq.nuc\ntreefile = tree.txt\noutfile = code.txt\nnoisy = 0\nverbose = 0\n"
                         "runmode = 0\nseqtype = 1\nCodonFreq = 0\nmodel = 0\nNSsites = 0\nicode = " +
                             std::to_string(number) +
                             "\nfix_kappa = 1\nkappa = 2\nfix_omega = 1\nomega = 1\ncleandata = 0\n");
    testing::RunIn(folder, "/usr/lib/paml/bin/codeml codeml.ctl >/dev/null 2>&1");
    const std::string out = test::ReadWholeFile(folder + "/code.txt");
    const std::size_t table = out.find("Sums of codon usage counts");
    EXPECT_NE(table, std::string::npos) << out;
    if (table == std::string::npos) return "";
    // Each line holds four columns; a column names its amino acid where it changes.
    static const std::regex cell(R"(^\s*(?:\S{3} (\S) )?\s*([TCAG]{3})\s+\d+)");
    std::string code(64, '?');
    char shown[4] = {};
    for (const std::string& line : SplitAt(out.substr(table), "\n")) {
        const std::vector<std::string> cells = SplitAt(line, "|");
        if (cells.size() != 4) continue;
        for (std::size_t c = 0; c < 4; ++c) {
            std::smatch m;
            if (!std::regex_search(cells[c], m, cell)) continue;
            if (m[1].matched) shown[c] = m[1].str()[0];
            std::string codon = m[2].str();
            std::replace(codon.begin(), codon.end(), 'T', 'U');
            code[static_cast<std::size_t>(sequence::CodonIndex(codon[0], codon[1], codon[2]))] = shown[c];
        }
    }
    return code;
}

// The codon simulation hands evolver a number of its own for the code chosen:
// codeml, given that number, translates every codon as the chosen code does.
// The codes evolver lacks are refused, naming them.
TEST(PamlRecovery, EvolverSimulatesUnderTheCodeChosen) {
    ASSERT_TRUE(test::Installed("/usr/lib/paml/bin/codeml", "paml"));
    test::TempFolder folder;
    test::WriteWholeFile(folder / "seq.nuc", "2 12\n\nSa\nTTTCTGATGGTT\nSb\nTTTCTGATGGTC\n");
    test::WriteWholeFile(folder / "tree.txt", "(Sa,Sb);\n");
    std::vector<std::int32_t> refused;
    for (std::int16_t id = 1; id <= sequence::kNumGenCodes; ++id) {
        const sequence::GenCodeTable code = testing::BuiltInCode(id);
        const auto number = [&] { return EvolverCodeNumber(code); };
        if (test::Raised(number).number != 0) {
            EXPECT_REFUSAL(number());
            EXPECT_NE(test::Raised(number).description.find(code.sGenCodeName + " code (Trans_Table="),
                      std::string::npos);
            refused.push_back(code.lTransTableID);
            continue;
        }
        EXPECT_EQ(CodemlCode(folder.path(), number()), std::string(code.AAByCodon.begin(), code.AAByCodon.end()))
            << code.sGenCodeName;
    }
    EXPECT_EQ(refused, (std::vector<std::int32_t>{14, 16, 21, 22, 23, 24}));
}

}  // namespace
}  // namespace korvi::analysis::simulation

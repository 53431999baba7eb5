// The detailed RSCU report's rows: each gene's counts and RSCU in the order
// the single-table RSCU gives that gene, also when whole six-codon families
// are missing from it, under every built-in genetic code.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/codonusage/CodSeqUtil.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"

namespace korvi::analysis::codonusage {
namespace {

// Genes drawn from a handful of codons each, so that many lack whole families.
std::vector<std::string> FewCodonGenes(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> genes;
    for (int g = 0; g < count; ++g) {
        std::vector<std::size_t> pool(1 + rng() % 12);
        for (auto& codon : pool) codon = rng() % 64;
        std::string gene;
        for (int k = static_cast<int>(rng() % 40); k > 0; --k) gene += sequence::CodonTexts()[pool[rng() % pool.size()]];
        genes.push_back(gene);
    }
    return genes;
}

// The two rows of a gene as the single-table RSCU orders its codons.
std::pair<std::string, std::string> RowsOf(const std::string& gene, const std::string& name,
                                           const std::array<char, 64>& AAByCodon) {
    CodonNames names = sequence::CodonTexts();
    CodonLetters letters{};
    std::copy(AAByCodon.begin(), AAByCodon.end(), letters.begin());
    CodonValues counts{}, RSCU{};
    sequence::AddCodonCounts(gene, counts, false);
    std::string unused;
    ComputeRSCU(names, counts, letters, RSCU, false, unused);
    std::string countRow = PadFixed(name, 8, true), rscuRow = countRow;
    for (std::size_t k = 0; k < 64; ++k) {
        AppendNumFixed(countRow, counts[k], 8, 0);
        AppendNumFixed(rscuRow, RSCU[k], 8, 5);
    }
    return {countRow, rscuRow};
}

TEST(RSCURows, EachRowInItsGenesOwnOrderUnderEveryCode) {
    const std::vector<std::string> genes = FewCodonGenes(60, 5);
    std::vector<std::string> names;
    for (std::size_t g = 0; g < genes.size(); ++g) names.push_back("g" + std::to_string(g));
    for (std::int16_t id = 1; id <= sequence::kNumGenCodes; ++id) {
        sequence::GenCodeTable code;
        std::string shortName;
        sequence::GetGenCode(id, code, shortName);
        std::string report;
        ReportRSCU(genes, names, static_cast<long>(genes.size()), code.AAByCodon, true, report);
        std::vector<std::string> lines = SplitAt(report, kCrLf);
        for (std::size_t g = 0; g < genes.size(); ++g) {
            const auto [countRow, rscuRow] = RowsOf(genes[g], names[g], code.AAByCodon);
            // The title, a blank line and the header's two lines come before the
            // counts; the Pooled row, two blank lines and the header again
            // before the RSCU.
            EXPECT_EQ(lines.at(4 + g), countRow) << shortName << " gene " << g;
            EXPECT_EQ(lines.at(4 + genes.size() + 1 + 2 + 2 + g), rscuRow) << shortName << " gene " << g;
        }
    }
}

}  // namespace
}  // namespace korvi::analysis::codonusage

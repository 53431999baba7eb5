// Composition-vector distances of proteomes: identical, related and
// unrelated ones, proteins left out and bad files.

#include <gtest/gtest.h>

#include <random>

#include "distance/CVTree.h"
#include "distance/mGenDist.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::distance {
namespace {

// Each protein is one header and one line of 30 to 200 random letters, with seedProtein put before
// the first. The generator moves on with each call, so two calls give unrelated proteomes.
std::string RandomProteome(std::mt19937& rng, int proteins, const std::string& seedProtein = "") {
    static const std::string letters = "ARNDCQEGHILKMFPSTWYV";
    std::uniform_int_distribution<int> letter(0, 19), length(30, 200);
    std::string text;
    for (int p = 0; p < proteins; ++p) {
        text += ">prot" + std::to_string(p) + " hypothetical protein [Some species]\n";
        std::string s = p == 0 ? seedProtein : "";
        for (int k = length(rng); k > 0; --k) s += letters[letter(rng)];
        text += s + "\n";
    }
    return text;
}

TEST(CVTree, IdenticalRelatedAndUnrelatedProteomes) {
    test::TempFolder folder;
    std::mt19937 rng(11);
    const std::string a = RandomProteome(rng, 40), c = RandomProteome(rng, 40);
    std::string b = a;  // a relative: a's proteins with one more protein
    // The two calls make different proteins, but both begin with the same ">prot0" header, so the
    // line end found in one also cuts the header from the other.
    b += ">extra\n" + RandomProteome(rng, 1).substr(RandomProteome(rng, 1).find('\n') + 1);
    test::WriteWholeFile(folder / "Ecoli.faa", a);
    test::WriteWholeFile(folder / "Ecoli(K12).faa", a);
    test::WriteWholeFile(folder / "Rel.faa", b);
    test::WriteWholeFile(folder / "Other.fas", c);
    const auto d = CVTreeDist({folder / "Ecoli.faa", folder / "Ecoli(K12).faa", folder / "Rel.faa", folder / "Other.fas"});
    // A name is the file's name without its extension, with brackets turned into underscores. Rows
    // follow the order of the paths, so d(1, 0) compares the two copies of a.
    EXPECT_EQ(d.names(), (std::vector<std::string>{"Ecoli", "Ecoli_K12_", "Rel", "Other"}));
    EXPECT_NEAR(d(1, 0), 0.0, 1e-12);
    EXPECT_LT(d(2, 0), 0.3);
    EXPECT_GT(d(3, 0), 0.4);
}

TEST(CVTree, NamesLeftOutProteinsAndBadFiles) {
    // Here the species in the header joins the name, blanks turned into underscores. The files of
    // the test above have a species in their headers too, yet keep the bare file name.
    EXPECT_EQ(CVTreeOTUName("/x/NC_000913.faa", ">p1 thing [Escherichia coli K-12]\nMKV\n"),
              "NC_000913_Escherichia_coli_K-12");
    EXPECT_EQ(CVTreeOTUName("a/b.c.faa", ""), "b.c");
    test::TempFolder folder;
    std::mt19937 rng(3);
    const std::string base = RandomProteome(rng, 20);
    // A protein with X, and one in lower case, change nothing.
    test::WriteWholeFile(folder / "A.faa", base);
    test::WriteWholeFile(folder / "B.faa", base + ">x\nMKVLAXWRRTQ\n");
    std::string lower = base;
    // Lowers only the first protein: it starts after the first header and stops at the next '>'.
    for (std::size_t k = lower.find('\n') + 1; k < lower.size() && lower[k] != '>'; ++k) lower[k] = std::tolower(lower[k]);
    test::WriteWholeFile(folder / "C.faa", lower);
    const auto d = CVTreeDist({folder / "A.faa", folder / "B.faa", folder / "C.faa"});
    EXPECT_NEAR(d(0, 2), 0.0, 1e-12);
    EXPECT_LT(d(0, 1), 1e-3);
    test::WriteWholeFile(folder / "short.faa", ">a\nMKV\n");
    // Three residues are too few for a single 5-mer, and the proteome is refused.
    EXPECT_REFUSAL(CVTreeDist({folder / "A.faa", folder / "short.faa"}));
    // Proteins each with a letter outside the twenty give no 5-mer: two such
    // proteomes have an undefined distance.
    test::WriteWholeFile(folder / "X1.faa", ">x\nMKVLAXWRRTQ\n");
    test::WriteWholeFile(folder / "X2.faa", ">y\nMKVLBXWRRTQ\n");
    EXPECT_EQ(CVTreeDist({folder / "X1.faa", folder / "X2.faa"})(1, 0), kUndefinedDist);
    // A file that can't be read counts as an error of the program, not as a refusal of the user's
    // data.
    EXPECT_TRUE_ERROR(CVTreeDist({folder / "A.faa", folder / "missing.faa"}));
}

}  // namespace
}  // namespace korvi::distance

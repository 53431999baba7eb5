// The hydropathy profile against EMBOSS pepwindow, which averages the same
// Kyte-Doolittle scale over a centred window. pepwindow leaves out the ends
// where the window would run past the sequence; there the profile pads, so
// only the inner points are compared. EMBOSS sums in single precision and
// prints six decimals, hence the tolerance.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "foundation/DOSOutput.h"
#include "stats/charts/PropProfiles.h"
#include "support/TempFolder.h"

namespace korvi::stats::charts {
namespace {

// Feeds hand-made sequence buffers and small profile callbacks to BuildProfile, so that its
// averaging and its input checks are tested apart from the real property tables. The first test
// draws random proteins, writes them to a FASTA file, runs pepwindow on it and compares the
// printed numbers with the graph's rows. The second takes one buffer from empty to wrongly typed
// to usable, then works the padded average out by hand on three bases. In both, the callback fills
// a matrix with one row per site and one column per sequence.
constexpr const char* kAminoAcids = "ARNDCQEGHILKMFPSTWYV";

// The scale as EMBOSS ships it: the "I" block of its data file, ten columns
// "A/L R/K ..." with the first letters on one line and the second on the next.
std::map<char, double> EmbossKyteDoolittle() {
    std::ifstream in("/usr/share/EMBOSS/data/Enakai.dat");
    std::string line;
    // Stops with the "I " line just read, so that the next two getline calls deliver the two rows
    // of values.
    while (std::getline(in, line) && line.rfind("I ", 0) != 0) {}
    const std::string firsts = "ARNDCQEGHI", seconds = "LKMFPSTWYV";
    std::map<char, double> scale;
    for (const std::string& letters : {firsts, seconds}) {
        std::getline(in, line);
        std::istringstream values(line);
        // The letter order ties a number to its residue: the first value of the second row goes to
        // L, the third to M.
        for (char c : letters) values >> scale[c];
    }
    return scale;
}

TEST(PepwindowCrossCheck, InnerPointsOfTheHydropathyProfile) {
    const auto scale = EmbossKyteDoolittle();
    ASSERT_EQ(scale.size(), 20u);
    // A fixed seed gives the same proteins in each run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    sequence::SeqBuffer buffer;
    buffer.sSeqType = "AA";
    for (int s = 0; s < 2; ++s) {
        std::string protein;
        // The lengths come to 150 and 187. The 20 must match the length of kAminoAcids, whose
        // letters are all keys of the scale, so scale.at finds every letter drawn.
        for (int i = 0; i < 150 + 37 * s; ++i) protein += kAminoAcids[random() % 20];
        buffer.sSeq.push_back(protein);
        buffer.sSeqName.push_back("p" + std::to_string(s));
    }
    buffer.lNumSeq = 2;
    // The stand-in for the property tables' profile: the EMBOSS scale itself.
    const AAProfileFunction profile = [&](const std::vector<std::string>& seqs, std::int32_t L, std::int32_t n,
                                          std::int32_t, numeric::Matrix& out, std::vector<std::int32_t>& sites) {
        sites.clear();
        for (std::int32_t j = 0; j < L; ++j) sites.push_back(j + 1);
        // Writes into the matrix without sizing it, so BuildProfile has to size it before the
        // call; the step callback in the next test does its own reset.
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < L && j < static_cast<std::int32_t>(seqs[i].size()); ++j)
                out(j, i) = scale.at(seqs[i][j]);
    };
    test::TempFolder folder;
    // Odd sizes, so that the window has a middle residue.
    for (int window : {5, 7, 19}) {
        for (std::int32_t s = 0; s < 2; ++s) {
            std::string problem;
            const auto graph = BuildProfile(buffer, {s}, ProfileKind::AminoAcid, 8, window, profile, {}, problem);
            ASSERT_TRUE(graph) << problem;
            const std::string fasta = folder / "p.fa";
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before pepwindow opens it.
            std::ofstream(fasta) << ">p\n" << buffer.sSeq[s] << "\n";
            const std::string data = folder / "pepwindow";
            DOSOutput dos;
            std::string error, output;
            ASSERT_TRUE(dos.ExecuteCommand({{"pepwindow", "-sequence", fasta, "-window", std::to_string(window),
                                             "-graph", "data", "-goutfile", data, "-auto"},
                                            ""},
                                           error, true, output))
                << error;
            std::ifstream in(data + "1.dat");
            ASSERT_TRUE(in) << output;
            std::string line;
            int compared = 0;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#') continue;
                std::istringstream fields(line);
                double x = 0, y = 0;
                fields >> x >> y;
                // Sites count from 1 and matrix rows from 0: site 3 is in row 2.
                const long k = static_cast<long>(x) - 1;
                ASSERT_EQ(graph->x[k], x);
                EXPECT_NEAR(graph->z(k, 0), y, 1e-5) << "window " << window << " site " << x;
                ++compared;
            }
            // Guards against an output with too few points to prove anything: 150 residues and a
            // window of 5 must give 146.
            EXPECT_EQ(compared, static_cast<int>(buffer.sSeq[s].size()) - window + 1);
        }
    }
}

TEST(PropertyProfiles, ChecksAndShortSequences) {
    sequence::SeqBuffer buffer;
    EXPECT_EQ(ProfileBufferProblem(buffer, ProfileKind::Dinucleotide), "There is no sequence in KORVI's buffer.");
    buffer.lNumSeq = 1;
    buffer.sSeq = {"ACG"};
    buffer.sSeqName = {"s"};
    buffer.sSeqType = "AA";
    const auto wrong = ProfileBufferProblem(buffer, ProfileKind::Tetranucleotide);
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(IsWrongTypeProblem(*wrong));
    buffer.sSeqType = "NonProtein";
    EXPECT_FALSE(ProfileBufferProblem(buffer, ProfileKind::Dinucleotide));
    const StepProfileFunction steps = [](const std::vector<std::string>& seqs, std::int32_t n, std::int32_t,
                                         numeric::Matrix& out, std::vector<std::int32_t>& sites) {
        // "ACG" has two steps, so m is 2, the sites are 1 and 2, and the values equal the row
        // index, 0 and 1.
        const std::size_t m = seqs[0].size() - 1;
        out.reset(m, static_cast<std::size_t>(n), 1.0);
        sites.clear();
        for (std::size_t j = 0; j < m; ++j) sites.push_back(static_cast<std::int32_t>(j + 1)), out(j, 0) = j;
    };
    std::string problem;
    auto graph = BuildProfile(buffer, {0}, ProfileKind::Dinucleotide, 0, 2, {}, steps, problem);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->count, 2);
    EXPECT_EQ(graph->x, (std::vector<double>{1, 2}));
    EXPECT_DOUBLE_EQ(graph->z(0, 0), 0);  // (0 padded + 0) / 2
    // The second point averages the two real steps: (0 + 1) / 2.
    EXPECT_DOUBLE_EQ(graph->z(1, 0), 0.5);
    EXPECT_TRUE(graph->zAllowNegative);
    // Three bases make two steps of two but not one step of four, so no graph comes back and
    // problem says why.
    EXPECT_FALSE(BuildProfile(buffer, {0}, ProfileKind::Tetranucleotide, 0, 1, {}, steps, problem));
    EXPECT_NE(problem.find("shorter than one step of 4 residues"), std::string::npos);
    EXPECT_FALSE(BuildProfile(buffer, {}, ProfileKind::Dinucleotide, 0, 1, {}, steps, problem));
}

}  // namespace
}  // namespace korvi::stats::charts

// The distances against R in one run: ape::dist.dna per pair (two-row
// subsets, since ape pools base frequencies over all rows while each pair
// here has its own), the base-R matrix-logarithm GTR, optim on the K80
// likelihood, ape::dist.aa and 1 - cor of property profiles. Alignments are
// simulated with a fixed seed; R reads them with T where this program
// writes U.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "DistanceTestSupport.h"
#include "distance/NucPairs.h"
#include "distance/mAAProperty.h"
#include "distance/mGTRDist.h"
#include "distance/mGenDistAA.h"
#include "distance/mGenDistProp.h"
#include "distance/mGenDist.h"
#include "distance/mGenDistNuc.h"
#include "distance/mMLK80Dis.h"
#include "support/TempFolder.h"

namespace korvi::distance {
namespace {

// Simulates nucleotide and protein alignments, has one R script compute reference distances for
// them, and compares those with the drivers' results. The fixture does the simulation and the R
// run once, before its first test, and keeps alignments, proteins and parsed output in static
// storage the tests share. R's output is matched by position, so the loops in the script and in
// the tests must visit alignments and pairs in the same order. The K80 likelihood is checked
// separately at a short list of fixed points.
constexpr int kAlignments = 30;
constexpr int kSeqs = 8;
constexpr int kProteinSets = 10;

// Writes a property table as the comma-separated body of an R c(...) call. 17 significant digits
// let R read back the same doubles, without which the 1e-10 tolerances on the property distances
// could fail.
std::string PropertyVector(int prop) {
    const auto table = GetAAPropTable(prop);
    std::ostringstream v;
    v.precision(17);
    for (int a = 0; a < 20; ++a) v << (a ? "," : "") << table[a];
    return v.str();
}

// Works on a copy, so the stored alignment keeps its U for the drivers.
std::string ToDNA(std::string s) {
    for (char& c : s)
        if (c == 'U') c = 'T';
    return s;
}

// A root with uneven base frequencies and sequences that drift from it at
// their own rates, transitions more often than transversions.
std::vector<std::string> SimulateAlignment(std::mt19937& rng) {
    // The order matters: A, G, C, U have the indices 0 to 3, so flipping the lowest bit with b ^ 1
    // swaps A with G and C with U, which are the transitions.
    static const std::string bases = "AGCU";
    std::uniform_int_distribution<int> lengthOf(150, 600);
    std::uniform_real_distribution<double> unit(0.0, 1.0), rateOf(0.01, 0.4);
    const int length = lengthOf(rng);
    std::array<double, 4> weight{};
    // The weights lie in [0.3, 1.3) and need not sum to 1, since discrete_distribution scales
    // them. The lower bound keeps every base likely enough to turn up in a root of 150 sites or
    // more.
    for (double& w : weight) w = 0.3 + unit(rng);
    std::discrete_distribution<int> baseOf(weight.begin(), weight.end());
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[baseOf(rng)];
    std::vector<std::string> seqs;
    for (int s = 0; s < kSeqs; ++s) {
        std::string seq = root;
        const double rate = rateOf(rng);
        for (char& c : seq) {
            // Every site uses at least one draw from the shared generator, so an added or removed
            // draw alters all later sequences and alignments as well.
            if (unit(rng) >= rate) continue;
            const int b = static_cast<int>(bases.find(c));
            c = unit(rng) < 0.6 ? bases[b ^ 1] : bases[(b + 2 + (unit(rng) < 0.5)) % 4];
        }
        seqs.push_back(seq);
    }
    return seqs;
}

// Amino-acid alignments without gaps or X (ape counts both as residues).
std::vector<std::string> SimulateProteins(std::mt19937& rng) {
    static const std::string letters = "ARNDCQEGHILKMFPSTWYV";
    std::uniform_int_distribution<int> letterOf(0, 19), lengthOf(40, 300);
    std::uniform_real_distribution<double> unit(0.0, 1.0), rateOf(0.02, 0.7);
    std::string root;
    for (int k = lengthOf(rng); k > 0; --k) root += letters[letterOf(rng)];
    std::vector<std::string> seqs;
    // A picked site may draw its old letter again, so a rate of 0.7 changes about 0.7 * 19/20 =
    // 0.665 of the root's sites.
    for (int s = 0; s < kSeqs; ++s) {
        std::string seq = root;
        const double rate = rateOf(rng);
        for (char& c : seq)
            if (unit(rng) < rate) c = letters[letterOf(rng)];
        seqs.push_back(seq);
    }
    return seqs;
}

// With L = 1 the first two values are proportions; with L = 80 or 70 they are site counts. The
// code under test and the R likelihood both take them together with L, so both forms are valid.
struct KPoint {
    double P, Q, L;
};
// The second and third points have 1 - 2P/L - Q/L = -0.05, where the closed form has no logarithm;
// the others are positive, down to about 0.014 for 30, 9, 70. The likelihood test picks its checks
// by that sign.
const std::vector<KPoint> kKPoints{{0.2, 0.1, 1}, {0.45, 0.15, 1}, {0.4, 0.25, 1}, {0.3, 0.35, 1},
                                   {12, 5, 80},   {30, 9, 70},     {0.05, 0.02, 1}};

// Holds the data shared by the tests. SetUpTestSuite runs once for the whole suite, so R is
// started a single time however many tests use its output.
class OracleRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One generator serves both kinds of data, nucleotides first, so a change to kAlignments
        // also changes the proteins drawn.
        std::mt19937 rng(20131);
        for (int a = 0; a < kAlignments; ++a) alignments().push_back(SimulateAlignment(rng));
        for (int a = 0; a < kProteinSets; ++a) proteins().push_back(SimulateProteins(rng));
        static test::TempFolder folder;
        std::ostringstream script;
        // The script's out writes one line of a tag and its values. Its gtr averages the pair
        // table with its transpose and takes a matrix logarithm through the eigenvalues, giving NA
        // unless all are real and positive. sweep divides columns rather than rows, but since F is
        // symmetric this only transposes the matrix and leaves the diagonal of its logarithm
        // unchanged.
        script << "suppressMessages(library(ape))\n"
                  "out <- function(...) cat(..., '\\n', sep=' ')\n"
                  "gtr <- function(s1, s2) { lv <- c('a','g','c','t');\n"
                  "  N <- unclass(table(factor(s1, lv), factor(s2, lv))); F <- (N + t(N))/2; r <- rowSums(F);\n"
                  "  P <- sweep(F, 2, r, '/'); e <- eigen(P); if (any(Mod(e$values) <= 0) || any(Im(e$values) != 0) ||\n"
                  "  any(Re(e$values) <= 0)) return(NA);\n"
                  "  L <- Re(e$vectors %*% diag(log(Re(e$values))) %*% solve(e$vectors)); -sum(r/sum(r)*diag(L)) }\n"
                  "v <- function(d) attr(d, 'variance')\n";
        for (int a = 0; a < kAlignments; ++a) {
            const std::string file = folder / ("a" + std::to_string(a) + ".fa");
            std::ofstream fa(file);
            for (int s = 0; s < kSeqs; ++s) fa << ">s" << s << "\n" << ToDNA(alignments()[a][s]) << "\n";
            fa.close();
            // The pair loops run in packed order and print zero-based indices. After the tag a
            // line holds 13 values: alignment, i, j, raw, JC69 and its variance, K80 and its
            // variance, F84, TN93, TN93 with gamma 0.5, paralinear and GTR. The nucleotide test
            // reads them by these positions, so a new column belongs at the end.
            script << "x <- read.dna('" << file << "', format='fasta')\n"
                   << "for (i in 2:nrow(x)) for (j in 1:(i-1)) { y <- x[c(i,j),];\n"
                   << "  jc <- dist.dna(y, 'JC69', variance=TRUE); k <- dist.dna(y, 'K80', variance=TRUE);\n"
                   << "  pl <- dist.dna(y, 'paralin');\n"
                   << "  out('nuc', " << a << ", i-1, j-1, format(c(dist.dna(y,'raw'), jc, v(jc), k, v(k),\n"
                   << "      dist.dna(y,'F84'), dist.dna(y,'TN93'), dist.dna(y,'TN93', gamma=0.5), pl,\n"
                   << "      gtr(as.character(y[1,]), as.character(y[2,]))), digits=17)) }\n";
        }
        // Here nl is the negative log-likelihood of K80, with the distance in par[1] and kappa in
        // par[2]. Pe and Qe are the expected proportions of transitions and transversions, and the
        // remaining sites count as identical.
        script << "nl <- function(par, P, Q, L) { k <- par[2]; d <- par[1]; c <- k + 2;\n"
                  "  e1 <- exp(-4*d/c); e2 <- exp(-2*d*(k+1)/c); Pe <- e1/4 + 1/4 - e2/2; Qe <- 1/2 - e1/2;\n"
                  "  -(P*log(Pe) + Q*log(Qe) + (L-P-Q)*log(1-Pe-Qe)) }\n";
        for (std::size_t k = 0; k < kKPoints.size(); ++k) {
            const KPoint& p = kKPoints[k];
            // The search is local, so it runs from three starting points and keeps the lowest
            // value. The printed line is the point's index, distance, kappa and likelihood value,
            // which puts the distance at position 1 and the likelihood at 3.
            script << "best <- NULL; for (s in list(c(0.5,2), c(1,4), c(2,8))) { o <- optim(s, nl, P=" << p.P
                   << ", Q=" << p.Q << ", L=" << p.L
                   << ", method='L-BFGS-B', lower=c(1e-8,1e-4), upper=c(20,1e4), control=list(factr=1e2, "
                      "maxit=1000));\n"
                   << "  if (is.null(best) || o$value < best$value) best <- o }\n"
                   << "out('mlk80', " << k << ", format(c(best$par, best$value), digits=17))\n";
        }
        // Indices 2 and 8 must be the tables that the last test finds under the names Volume and
        // Hydro. The letters given as names must follow the table order, because prof looks values
        // up by residue letter.
        script << "vol <- c(" << PropertyVector(2) << "); kd <- c(" << PropertyVector(8) << ")\n"
                  "names(vol) <- names(kd) <- strsplit('ARNDCQEGHILKMFPSTWYV', '')[[1]]\n"
                  "prof <- function(s, v) { r <- v[s]; r[is.na(r)] <- 0; r }\n";
        for (int a = 0; a < kProteinSets; ++a) {
            const std::string file = folder / ("p" + std::to_string(a) + ".fa");
            std::ofstream fa(file);
            for (int s = 0; s < kSeqs; ++s) fa << ">s" << s << "\n" << proteins()[a][s] << "\n";
            fa.close();
            // The line holds the protein set, i, j, the proportion of differing sites, its Poisson
            // distance -log(1 - p), and the volume and hydropathy distances, again in packed pair
            // order.
            script << "x <- as.matrix(read.FASTA('" << file << "', type='AA')); p <- as.matrix(dist.aa(x, scaled=TRUE))\n"
                   << "ch <- lapply(1:nrow(x), function(i) toupper(as.character(x[i,])))\n"
                   << "for (i in 2:nrow(x)) for (j in 1:(i-1)) out('aa', " << a
                   << ", i-1, j-1, format(c(p[i,j], -log(1-p[i,j]), 1-cor(prof(ch[[i]], vol), prof(ch[[j]], vol)),\n"
                   << "  1-cor(prof(ch[[i]], kd), prof(ch[[j]], kd))), digits=17))\n";
        }
        const std::string scriptFile = folder / "oracle.R";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before Rscript opens it.
        std::ofstream(scriptFile) << script.str();
        std::istringstream lines(testing::RunProgram({"/usr/bin/Rscript", scriptFile}));
        std::string line;
        // Rows are grouped by their first word and keep the order of printing. NA and NaN become
        // NAN, which the nucleotide comparisons skip; any other word that is not a number makes
        // std::stod throw.
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            std::vector<double> values;
            std::string token;
            while (in >> token) values.push_back(token == "NA" || token == "NaN" ? NAN : std::stod(token));
            results()[tag].push_back(values);
        }
    }
    // The function-local static is built on first use and lives until the program ends, so the
    // suite's setup can fill it and each test sees the same data.
    static std::vector<std::vector<std::string>>& alignments() {
        static std::vector<std::vector<std::string>> a;
        return a;
    }
    static std::vector<std::vector<std::string>>& proteins() {
        static std::vector<std::vector<std::string>> p;
        return p;
    }
    static std::map<std::string, std::vector<std::vector<double>>>& results() {
        static std::map<std::string, std::vector<std::vector<double>>> r;
        return r;
    }
};

// Compares where ape gives a number; counts the comparisons made.
int ExpectNearWhereFinite(double ours, double ape, double tolerance, const std::string& what) {
    // Only the reference value is tested for being finite. If R has a number and the driver
    // returns NaN or the undefined value, the comparison still runs and fails.
    if (!std::isfinite(ape)) return 0;
    EXPECT_NEAR(ours, ape, tolerance) << what;
    return 1;
}

TEST_F(OracleRun, NucleotideDistancesEqualApePerPair) {
    const auto& rows = results()["nuc"];
    // 30 alignments of 8 sequences give 30 * 28 = 840 rows. Stopping here on a short R output
    // keeps rows[row] below from reading past the end; a missing tag gives an empty list and stops
    // here too.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kAlignments * kSeqs * (kSeqs - 1) / 2));
    std::map<int, std::vector<std::vector<double>>> ours;
    // Each pair offers up to 10 comparisons, 8400 in all, and the final check wants more than 840
    // * 9 = 7560. This keeps the test from passing merely because R returned mostly NA.
    int compared = 0;
    std::size_t row = 0;
    for (int a = 0; a < kAlignments; ++a) {
        const auto& seqs = alignments()[a];
        const std::int32_t n = kSeqs, len = static_cast<std::int32_t>(seqs[0].size());
        const auto p = PDistMatrix(seqs, n, len, false), jc = JC69DistMatrix(seqs, n, len),
                   k80 = K80DistMatrix(seqs, n, len), f84 = F84DistMatrix(seqs, n, len, 0),
                   tn = TN93DistMatrix(seqs, n, len, 0), tng = TN93DistMatrix(seqs, n, len, 0.5),
                   para = Lake94DistMatrix(seqs, n, len), gtr = GTRDistMatrix(seqs, n, len);
        const NucPairs pairs(seqs, n, len);
        for (std::size_t k = 0; k < p.size(); ++k, ++row) {
            const auto& r = rows[row];
            ASSERT_EQ(r.size(), 13u);
            const std::size_t i = static_cast<std::size_t>(r[1]), j = static_cast<std::size_t>(r[2]);
            // Confirms that R's pair is the one at packed position k: i = 3, j = 1 gives 3 + 1 =
            // 4.
            ASSERT_EQ(k, i * (i - 1) / 2 + j);
            const std::string at = "alignment " + std::to_string(a) + " pair " + std::to_string(i) + "," +
                                   std::to_string(j);
            const auto c = pairs.Count(i, j);
            double P = 0, Q = 0, d = 0, var = 0, kappa = 0;
            // The matrix drivers return distances only, so the variances are computed again from
            // this pair's own proportions and its number of compared sites.
            TransitionTransversion(c.S, c.L, P, Q);
            compared += ExpectNearWhereFinite(p[k], r[3], 1e-12, "raw " + at);
            compared += ExpectNearWhereFinite(jc[k], r[4], 1e-8, "JC69 " + at);
            GetJC69DistVar(p[k], c.L, d, var);
            compared += ExpectNearWhereFinite(var, r[5], 1e-10, "JC69 variance " + at);
            compared += ExpectNearWhereFinite(k80[k], r[6], 1e-8, "K80 " + at);
            GetK80DistVar(P, Q, c.L, d, var, kappa);
            compared += ExpectNearWhereFinite(var, r[7], 1e-10, "K80 variance " + at);
            compared += ExpectNearWhereFinite(f84[k], r[8], 1e-8, "F84 " + at);
            compared += ExpectNearWhereFinite(tn[k], r[9], 1e-8, "TN93 " + at);
            // Where the plain logarithms fail ape still raises the negative
            // arguments to the power -1/alpha; this program falls back instead.
            if (std::isfinite(r[9])) compared += ExpectNearWhereFinite(tng[k], r[10], 1e-8, "TN93 gamma " + at);
            compared += ExpectNearWhereFinite(para[k], r[11], 1e-8, "paralinear " + at);
            compared += ExpectNearWhereFinite(gtr[k], r[12], 1e-8, "GTR " + at);
        }
    }
    // Nearly every comparison is made: the simulated pairs stay short of saturation.
    EXPECT_GT(compared, static_cast<int>(rows.size()) * 9);
}

TEST_F(OracleRun, MaximumLikelihoodK80EqualsOptim) {
    const auto& rows = results()["mlk80"];
    ASSERT_EQ(rows.size(), kKPoints.size());
    for (std::size_t k = 0; k < kKPoints.size(); ++k) {
        const KPoint& p = kKPoints[k];
        double kappa = 0, pe = 0, qe = 0;
        const double d = GetMLK80Dist(p.P, p.Q, p.L, kappa, 1e-6, false, pe, qe);
        // The likelihood is evaluated at the distance and kappa just found, so it can be set
        // against the minimum optim reached for the same function.
        const double ours = GetK80NegLnL(kappa, d, p.P, p.Q, p.L);
        // This is the first logarithm's argument in the K80 closed form. The point 12, 5, 80 gives
        // 1 - 0.3 - 0.0625 = 0.6375 and has both likelihood and distance checked.
        const double a1 = 1 - 2 * p.P / p.L - p.Q / p.L;
        if (a1 > 0) {
            EXPECT_NEAR(ours, rows[k][3], 1e-6) << "point " << k;
            EXPECT_NEAR(d, rows[k][1], 1e-4) << "point " << k;
        } else {
            // Beyond the closed form the likelihood rises towards d = infinity
            // and the searches stop where its gains fall below the tolerance.
            EXPECT_TRUE(std::isfinite(d) && d > 0) << "point " << k;
            EXPECT_NEAR(ours, rows[k][3], 1e-4) << "point " << k;
        }
    }
}

TEST_F(OracleRun, AminoAcidAndPropertyDistancesEqualR) {
    const auto& rows = results()["aa"];
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kProteinSets * kSeqs * (kSeqs - 1) / 2));
    std::size_t row = 0;
    for (int a = 0; a < kProteinSets; ++a) {
        const auto& seqs = proteins()[a];
        const std::int32_t len = static_cast<std::int32_t>(seqs[0].size());
        // Model 0 is the plain proportion of differing sites and model 1 its Poisson correction,
        // matching the first two distances on each R line.
        const auto p = AADistMatrix(seqs, kSeqs, len, 0), poisson = AADistMatrix(seqs, kSeqs, len, 1),
                   volume = AAPropDistMatrix(seqs, kSeqs, len, GetAAPropIndex("Volume")),
                   hydro = AAPropDistMatrix(seqs, kSeqs, len, GetAAPropIndex("Hydro"));
        for (std::size_t k = 0; k < p.size(); ++k, ++row) {
            const auto& r = rows[row];
            const std::size_t i = static_cast<std::size_t>(r[1]), j = static_cast<std::size_t>(r[2]);
            ASSERT_EQ(k, i * (i - 1) / 2 + j);
            EXPECT_NEAR(p[k], r[3], 1e-12);
            EXPECT_NEAR(poisson[k], r[4], 1e-10);
            EXPECT_NEAR(volume[k], r[5], 1e-10);
            EXPECT_NEAR(hydro[k], r[6], 1e-10);
            double pair = 0;
            // Runs the single-pair routine next to the matrix driver, with index 2, the table the
            // script calls vol.
            GetPairAAPropDist(seqs[i], seqs[j], pair, len, 2);
            EXPECT_NEAR(pair, r[5], 1e-5);
        }
    }
}

}  // namespace
}  // namespace korvi::distance

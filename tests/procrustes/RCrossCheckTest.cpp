// The distances of the sample landmark files against R: scale() standardises
// each axis with the n - 1 divisor, svd() gives the rotation V U', and the
// distance is the square root of the residual sum of squares.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "procrustes/LandmarkAnalysis.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::procrustes {
namespace {

// Compares the distances of RunLandmarkAnalysis with ones computed independently in R. The script
// is written to a temporary folder, run over the sample files, and its output read back one number
// per line. R prints the pairs as (2,1), (3,1), (3,2) and so on, and the test matches them to the
// packed matrix by position, so both sides must keep this order. %.17g carries each double over
// without loss.
const char* const kScript = R"(
files <- commandArgs(trailingOnly = TRUE)
X <- lapply(files, function(p) scale(as.matrix(read.table(p, header = TRUE, row.names = 1))))
for (i in 2:length(X)) for (j in 1:(i - 1)) {
  s <- svd(t(X[[i]]) %*% X[[j]])
  R <- s$v %*% t(s$u)
  cat(sprintf("%.17g\n", sqrt(sum((X[[i]] - X[[j]] %*% R)^2))))
}
)";

std::vector<double> DistancesFromR(const std::vector<std::string>& files) {
    test::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // Rscript opens it.
    std::ofstream(folder / "check.R") << kScript;
    std::string command = "Rscript --vanilla " + (folder / "check.R");
    for (const auto& f : files) command += " '" + f + "'";
    std::vector<double> distances;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, pipe)) distances.push_back(std::stod(line));
        ::pclose(pipe);
    }
    return distances;
}

TEST(LandmarkAnalysisAgainstR, SampleFilesGiveRsDistances) {
    std::vector<std::string> files;
    for (int k = 1; k <= 12; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/examples/face%02d.txt", k);
        files.push_back(KORVI_SOURCE_DIR + std::string(name));
    }
    const std::vector<double> expected = DistancesFromR(files);
    // Twelve files give 12 * 11 / 2 = 66 pairs. If Rscript cannot be started, the pipe yields no
    // lines and the test stops here.
    ASSERT_EQ(expected.size(), 66u) << "Rscript gave no distances";

    test::ScriptedHost ui;
    test::UseHost use(ui);
    FaceToolParam options;
    options.bOutMatrix = false;
    const auto run = RunLandmarkAnalysis(options, files);
    ASSERT_TRUE(run);
    // Fatal on purpose, since the loop below indexes the packed values by the length of
    // `expected`.
    ASSERT_EQ(run->MatArray.packed().size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) EXPECT_NEAR(run->MatArray.packed()[p], expected[p], 1e-10) << p;
}

}  // namespace
}  // namespace korvi::procrustes

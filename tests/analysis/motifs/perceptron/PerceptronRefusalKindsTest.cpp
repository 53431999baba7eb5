// A workspace file the user opens may hold weights that training never
// makes: a scan that meets a score beyond the scores' range refuses the
// file, saying so, rather than showing an unexpected error.
#include <gtest/gtest.h>

#include "analysis/motifs/perceptron/PamsFile.h"
#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "foundation/HostRequests.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace perceptron_refusal_kinds_test {

TEST(PerceptronOpenedFile, WeightsBeyondTheScoresAreRefusedWhenScanning) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    PerceptronWorkspace saved;
    saved.train.sAlphabet = "ACGU-";
    saved.train.lNumSymbol = 5;
    saved.train.bIsNuc = true;
    saved.train.lSeqLen = 1;
    saved.model.sFeature = {"A", "C", "G", "U", "-"};
    saved.model.lNumFeature = 5;
    saved.model.lNumSite = 1;
    saved.model.sSiteLabel = {"1"};
    saved.model.dWeight = numeric::Matrix{{3e9}, {4}, {5}, {1}, {-1}};
    saved.model.lPosScore = {4, 6, 2};
    saved.model.lNegScore = {-3};
    test::WriteWholeFile(folder / "t.fas", ">t1\nCCAGG\n");
    ASSERT_TRUE(ReadTargets(folder / "t.fas", saved));
    std::string why;
    const std::optional<std::string> bytes = PamsBytes(saved, why);
    ASSERT_TRUE(bytes) << why;
    std::optional<PerceptronWorkspace> opened = ParsePams(*bytes, why);
    ASSERT_TRUE(opened) << why;

    const FeatureIDOptions options{StrandBoth0Input1Complement2::Input, 5, false, 0};
    EXPECT_REFUSAL(ApplyPerceptron(*opened, options, "d", silentHost().progress()), errnum::Overflow);
    EXPECT_EQ(test::Raised([&] { ApplyPerceptron(*opened, options, "d", silentHost().progress()); }).description,
              "The perceptron's weights give a score beyond the whole numbers from -2147483648 to 2147483647 that "
              "scores are kept in: is the workspace file damaged? Please train the perceptron again.");
}

}  // namespace perceptron_refusal_kinds_test
}  // namespace korvi::motifs

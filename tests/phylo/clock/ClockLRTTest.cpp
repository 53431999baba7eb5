// The likelihood-ratio clock test: its two fits against baseml run by hand
// on the same files, the probability against R, the report, and the
// reading of baseml's output.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "distance/DistanceTestSupport.h"
#include "foundation/FileUtil.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "phylo/clock/ClockLRT.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/BASEMLDLL.h"

namespace korvi::phylo::clock {
namespace {

using Strings = std::vector<std::string>;

const Strings kLRTSeqs{"ACGUACGUACGUACGUACGUAAGGCCUUACGUACGUACGUACGUACGUAAGGCCUUACGU",
                    "ACGUACGUACGAACGUACGUAAGGCCUUACGUACGUACGUACGUACGUAAGGCCUUACGA",
                    "ACGUACGAACGAACGUACGUAAGGCAUUACGUACGUACGUACGUUCGUAAGGCCUUACGA",
                    "ACGAACGUACGUUCGUACGUAAGGCCUUACGUACGAACGUACGUACGUAAGCCCUUACGU",
                    "ACGAACGUACGUUCGUACCUAAGGCCUUACGUACGAACGUACGUACGUAAGCCCUAACGU",
                    "UCGAUCGUACGAUCGUUCCAAAGCCCUUACGUUCGUACGUACGAACGUAAGGCGUUACCU"};
// The sequences travel under placeholders, numbered in the order of kLRTNames; the test expects
// the real names back in the trees after the run.
const Strings kLRTPlaceholders{"xzxz0", "xzxz1", "xzxz2", "xzxz3", "xzxz4", "xzxz5"};
const Strings kLRTNames{"a", "b", "c", "d", "e", "f"};
// Both trees have the same groups. Three branches meet at the root of the unrooted one, while the
// rooted one, needed for the clock, sets xzxz5 against all the others.
const std::string kLRTUnrooted = "(((xzxz0,xzxz1),xzxz2),(xzxz3,xzxz4),xzxz5);";
const std::string kLRTRooted = "((((xzxz0,xzxz1),xzxz2),(xzxz3,xzxz4)),xzxz5);";

// The number is read from a field of 14 characters that begins 30 after the start of the label,
// not after its end. A missing label gives NAN, which makes a later EXPECT_NEAR fail instead of
// throwing.
double ValueAfter(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? NAN : std::stod(report.substr(at + 30, 14));
}

// lnL of one tree by baseml run by hand, clock 0 or 1, under K80.
double DirectLnL(const std::string& tree, int clock) {
    test::TempFolder folder;
    seqio::WritePAMLSeq(folder.path() + "/seq", kLRTSeqs, kLRTPlaceholders, 6, 60);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before baseml reads it. The first line announces six species and one tree.
    std::ofstream(folder.path() + "/tree") << "6 1\n" << tree << "\n";
    tree::BasemlCtl ctl;
    ctl.seqfile = "seq";
    ctl.outfile = "out";
    ctl.treefile = "tree";
    ctl.model = 1;
    ctl.clock = clock;
    ctl.kappa = 5;
    ctl.fix_blength = 0;
    tree::WriteBasemlCtl(folder.path() + "/baseml.ctl", ctl);
    // The control file names its files without a path, so baseml has to run inside the temporary
    // folder.
    distance::testing::RunProgram({"/usr/lib/paml/bin/baseml", "baseml.ctl"}, folder.path());
    const std::string out = GetFileText(folder.path() + "/out");
    // The closing bracket is sought from \"lnL(\" onwards, because the counts inside it come
    // before the value. The conversion then stops at the blank after the log-likelihood.
    const std::size_t close = out.find("):", out.find("lnL("));
    return std::stod(out.substr(close + 2));
}

TEST(ClockLRT, FitsEqualBasemlByHandAndTheProbabilityR) {
    ASSERT_TRUE(test::Installed(tree::BasemlProgramPath(), "paml"));
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The order matters: the unrooted tree for the fit without a clock comes first, the rooted one
    // second. The string is also an output, rewritten with the real names.
    std::string trees = kLRTUnrooted + "\r\n" + kLRTRooted;
    std::string out, err;
    ASSERT_TRUE(RunClockLRT(kLRTSeqs, kLRTPlaceholders, kLRTNames, 6, 60, 1, 1, 0, 2, trees, out, err));
    EXPECT_EQ(trees, "(((a,b),c),(d,e),f);\r\n((((a,b),c),(d,e)),f);");
    const double L0 = ValueAfter(out, "Log-likelihood with no clock:");
    const double L1 = ValueAfter(out, "Log-likelihood with  clock:");
    EXPECT_NEAR(L0, DirectLnL(kLRTUnrooted, 0), 5e-5);
    EXPECT_NEAR(L1, DirectLnL(kLRTRooted, 1), 5e-5);
    EXPECT_NE(out.find("Substitution model:                     K80\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Alpha:"), std::string::npos);
    // Six sequences give 2 * 6 - 3 = 9 free branch lengths without a clock and 6 - 1 = 5 node ages
    // with one; the difference is 4.
    EXPECT_NE(out.find("Degree of freedom:                   4\r\n"), std::string::npos) << out;
    // The probability of the unrounded statistic against R's, and as printed.
    const double X = 2 * (DirectLnL(kLRTUnrooted, 0) - DirectLnL(kLRTRooted, 1));
    EXPECT_NEAR(ValueAfter(out, "Likelihood ratio chisquare:"), X, 5e-4);
    char call[128];
    // The doubled percent signs reach R as single ones. X is written with 17 significant digits,
    // enough to give R the same double, so the comparison is not blurred by rounding.
    std::snprintf(call, sizeof call, "cat(sprintf('%%.15g', pchisq(%.17g, 4, lower.tail = FALSE)))", X);
    std::istringstream r(distance::testing::RunProgram({"/usr/bin/Rscript", "-e", call}));
    double P = 0;
    r >> P;
    // ChiSqd gives the lower tail while R was asked for the upper one, hence the complement.
    EXPECT_NEAR(1 - numeric::ChiSqd(4, X), P, 1e-8);
    EXPECT_NEAR(ValueAfter(out, "Prob.:"), P, 5e-5);
    EXPECT_TRUE(err.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ClockLRT, TheOutputMustHoldBothLogLikelihoods) {
    double L0 = 0, L1 = 0;
    ReadClockLnL("tree 1\nlnL(ntime: 9  np: 10):   -512.250000   +0.000000\n"
                 "tree 2\nlnL(ntime: 5  np: 6):   -520.5 +0.0\n",
                 L0, L1);
    EXPECT_EQ(L0, -512.25);
    EXPECT_EQ(L1, -520.5);
    // One log-likelihood without the other is no result, and neither is an empty output.
    EXPECT_TRUE_ERROR(ReadClockLnL("lnL(ntime: 9  np: 10):   -512.25\n", L0, L1), 5);
    EXPECT_TRUE_ERROR(ReadClockLnL("", L0, L1), 5);
    // A value that is not one finite number makes the output unreadable.
    for (const std::string bad : {"-inf", "nan", "0x1A", "-520.5x", "-520,5"}) {
        // The bad value stands on the fourth line, which the error context must name. A plain
        // std::stod would accept all five: it reads infinities, NaN and hexadecimal, and stops
        // quietly at the x or the comma.
        const std::string out = "tree 1\nlnL(ntime: 9  np: 10):   -512.250000   +0.000000\ntree 2\nlnL(ntime: 5  np: 6):   " +
                                bad + " +0.0\n";
        EXPECT_TRUE_ERROR(ReadClockLnL(out, L0, L1), 62) << bad;
        EXPECT_EQ(test::Raised([&] { ReadClockLnL(out, L0, L1); }).context, "File: xzOut, line 4") << bad;
    }
    std::string trees = "((xzxz0,xzxz1));", out, err;
    // Two sequences would leave 2 - 2 = 0 degrees of freedom, and just one tree is given; the run
    // must end in a refusal.
    EXPECT_REFUSAL(RunClockLRT({"AC", "AC"}, {"xzxz0", "xzxz1"}, {"a", "b"}, 2, 2, 1, 1, 0, 2, trees, out, err),
                     5);
}

}  // namespace
}  // namespace korvi::phylo::clock

// The Clustal options window's choices: the argument list they give and the
// range checks that refuse a value before anything runs.

#include <gtest/gtest.h>

#include "align/clustal/ClustalOptions.h"
#include "align/clustal/ClustalTestSupport.h"

namespace korvi::align {
namespace {

using testing::Args;

// Fills a ClustalChoices by hand and passes it to the functions behind the options window, so no
// window opens and no aligner starts. ClustalArguments is compared as a whole list, which pins the
// order as well as the values. CheckClustalChoices gets one changed box at a time, then two at
// once to show which refusal wins. The last part goes from typed text to the joined argument line.
TEST(ClustalOptions, DefaultsGiveTheWindowsArgumentsInOrder) {
    ClustalChoices dna;
    EXPECT_EQ(ClustalArguments(dna, {"/tmp/my in.fas", "/tmp/o ut.aln", {}, true}),
              Args({"/tmp/my in.fas", "/OUTFILE=/tmp/o ut.aln", "/TYPE=DNA", "/PWDNAMATRIX=iub", "/DNAMATRIX=iub",
                    "/TRANSWEIGHT=0.5", "/OUTORDER=INPUT", "/PWGAPOPEN=10", "/PWGAPEXT=0.1", "/GAPOPEN=10",
                    "/GAPEXT=0.2", "/MAXDIV=30"}));
    // Protein input changes the matrix option names and leaves out /TRANSWEIGHT. The upper case
    // list entry "BLOSUM" is sent as "blosum", a tree path adds /USETREE, and false in the last
    // place turns INPUT into ALIGN.
    ClustalChoices aa;
    aa.bIsAA = true;
    aa.pairMatrix = "BLOSUM";
    EXPECT_EQ(ClustalArguments(aa, {"IN", "OUT", "T.dnd", false}),
              Args({"IN", "/OUTFILE=OUT", "/TYPE=PROTEIN", "/PWMATRIX=blosum", "/MATRIX=gonnet", "/USETREE=T.dnd",
                    "/OUTORDER=ALIGN", "/PWGAPOPEN=10", "/PWGAPEXT=0.1", "/GAPOPEN=10", "/GAPEXT=0.2",
                    "/MAXDIV=30"}));
    EXPECT_EQ(ClustalMatrixList(true), Args({"BLOSUM", "PAM", "GONNET", "ID"}));
}

TEST(ClustalOptions, ChecksRefuseTheFirstValueOutOfRangeAndSendValidatedNumbers) {
    struct Case {
        std::string ClustalChoices::*box;
        std::string text;
        const char* message;  // nullptr: accepted
    };
    // The limits themselves are accepted: 100 passes and 100.5 does not. "0x1A" would be 26,
    // inside 0 to 100, so it is refused for its form and not its size. "nan" needs its own row
    // because comparisons with it are false.
    const Case cases[] = {
        {&ClustalChoices::pairGapOpen, "100", nullptr},
        {&ClustalChoices::pairGapOpen, "100.5", "Wrong value for gap open penalty! \"100.5\" is not a number from 0 to 100."},
        {&ClustalChoices::transWeight, "1", nullptr},
        {&ClustalChoices::transWeight, "1.01", "Wrong value for transition weight! \"1.01\" is not a number from 0 to 1."},
        {&ClustalChoices::multGapExt, "10", nullptr},
        {&ClustalChoices::multGapExt, "-1", "Wrong value for gap extension penalty! \"-1\" is not a number from 0 to 10."},
        {&ClustalChoices::maxDiv, "101", "Wrong value for delayed alignment! \"101\" is not a number from 0 to 100."},
        {&ClustalChoices::multGapOpen, "1e999", "Wrong value for gap open penalty! \"1e999\" is not a number from 0 to 100."},
        {&ClustalChoices::multGapOpen, "", "Wrong value for gap open penalty! \"\" is not a number from 0 to 100."},
        {&ClustalChoices::multGapOpen, "12abc", "Wrong value for gap open penalty! \"12abc\" is not a number from 0 to 100."},
        {&ClustalChoices::pairGapExt, "nan", "Wrong value for gap extension penalty! \"nan\" is not a number from 0 to 10."},
        {&ClustalChoices::maxDiv, "0x1A", "Wrong value for delayed alignment! \"0x1A\" is not a number from 0 to 100."},
    };
    for (const Case& c : cases) {
        ClustalChoices choices;
        choices.*(c.box) = c.text;
        const auto refusal = CheckClustalChoices(choices);
        // An accepted value gives no refusal, which is turned into an empty text to match the
        // nullptr rows.
        EXPECT_EQ(refusal ? refusal->message : std::string(), c.message ? c.message : "") << c.text;
    }
    // Two bad values: the transition weight comes first.
    ClustalChoices two;
    two.pairGapOpen = "200";
    two.transWeight = "2";
    EXPECT_EQ(CheckClustalChoices(two)->box, ClustalBox::TransWeight);
    // Proteins have no transition weight to check.
    two.bIsAA = true;
    EXPECT_EQ(CheckClustalChoices(two)->box, ClustalBox::PairGapOpen);
    // What is typed is read whole; the number is what is sent.
    ClustalChoices typed;
    // " 12 " loses its blanks, "+.5e1" is 0.5 times 10 and goes out as 5, and "3.50" goes out as
    // 3.5.
    typed.multGapOpen = " 12 ";
    typed.pairGapExt = "+.5e1";
    typed.maxDiv = "3.50";
    const auto args = JoinArguments(ClustalArguments(typed, {"I", "O", {}, true}));
    EXPECT_NE(args.find(" /GAPOPEN=12 "), std::string::npos) << args;
    EXPECT_NE(args.find(" /PWGAPEXT=5 "), std::string::npos) << args;
    EXPECT_NE(args.find(" /MAXDIV=3.5"), std::string::npos) << args;
}

}  // namespace
}  // namespace korvi::align

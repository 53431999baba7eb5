// The model window's checks, in order with their messages and boxes, and the
// grid's cells, which must hold probabilities.

#include <gtest/gtest.h>

#include "analysis/motifs/hmm/HMMInput.h"
#include "sequence/SequenceTestSupport.h"

namespace korvi::motifs {
namespace {

using sequence::testing::Has;

// Feeds texts to the window's checks as plain strings, so no window is opened, and compares the
// verdict, the message and the name of the box to focus. CheckHMMOptions covers the model and the
// observed sequence; CheckTrainingInput adds the hidden states. A second test covers the parsing
// of single grid cells.
TEST(HMMInput, ChecksInOrderWithTheirMessagesAndBoxes) {
    struct Case {
        HMMInputTexts texts;
        const char* message;  // "" when the check passes
        const char* focus;
    };
    // The texts are number of states, number of symbols, state code, symbol code, observed and
    // hidden sequence. Some rows break two rules to fix the order: "0" states also disagrees with
    // the three letters of BGN, yet the number box is reported first.
    const std::vector<Case> cases{
        {{"3", "3", "BGN", "ABC", " ACBAC ", ""}, "", ""},
        {{"0", "3", "BGN", "ABC", "A", ""}, "The box \"Number of hidden states\" holds \"0\"", "txtNumState"},
        {{"two", "3", "BGN", "ABC", "A", ""}, "The box \"Number of hidden states\" holds \"two\"", "txtNumState"},
        {{"3x", "3", "BGN", "ABC", "A", ""}, "The box \"Number of hidden states\" holds \"3x\"", "txtNumState"},
        {{"-2", "3", "BGN", "ABC", "A", ""}, "The box \"Number of hidden states\" holds \"-2\"", "txtNumState"},
        {{"3", "", "BGN", "ABC", "A", ""},
         "The box \"Number of symbols in observed sequence of events\" holds \"\"", "txtNumSymbol"},
        {{"3", "2,5", "BGN", "ABC", "A", ""},
         "The box \"Number of symbols in observed sequence of events\" holds \"2,5\"", "txtNumSymbol"},
        {{"3", "4", "BGN", "ABC", "A", ""},
         "The number of symbols is 4, but the length of the symbol code is 3. The two should match.",
         "txtSortedSymbol"},
        {{"2", "3", "BGN", "ABC", "A", ""},
         "The number of states is 2, but the length of the state code is 3. The two should match.",
         "txtSortedState"},
        {{"3", "3", " BGN ", "AAC", "A", ""}, "The symbol code AAC holds \"A\" more than once.", "txtSortedSymbol"},
        {{"3", "3", "BBN", "ABC", "A", ""}, "The state code BBN holds \"B\" more than once.", "txtSortedState"},
        {{"3", "3", "BGN", "ABC", "   ", ""}, "The text box for the observed sequence of events is empty.",
         "txtObsSeq"},
    };
    for (const Case& c : cases) {
        const HMMInputCheck check = CheckHMMOptions(c.texts);
        EXPECT_EQ(check.passed, std::string(c.message).empty()) << c.message;
        // Only the start of the message is compared, so a row may stop after the quoted value. For
        // the passing row the prefix is empty and matches anything; there the flag and the focus
        // do the checking.
        EXPECT_EQ(check.message.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(check.focus, c.focus) << c.message;
    }
    const HMMInputCheck ok = CheckHMMOptions(cases[0].texts);
    EXPECT_EQ(ok.N, 3);
    // The blanks around " ACBAC " are trimmed from the sequence that is handed on.
    EXPECT_EQ(ok.observed, "ACBAC");

    HMMInputBoxes training;
    // The box names are a parameter, so the same failure focuses txtOS here and txtObsSeq in the
    // table above.
    training.observed = "txtOS";
    const auto train = [&](const char* observed, const char* hidden) {
        return CheckTrainingInput({"3", "3", "BGN", "ABC", observed, hidden}, training);
    };
    EXPECT_TRUE(train("ACBACCCBCB", "NBNGBBBBBN").passed);
    EXPECT_EQ(train("", "NB").focus, "txtOS");
    EXPECT_EQ(train("AC", " ").message, "The text box for the sequence hidden states is empty.");
    EXPECT_EQ(train("AC", " ").focus, "txtHS");
    // Three events against two states: neither is empty, so the length rule is reached, and it
    // focuses the observed box.
    const HMMInputCheck unequal = train("ACB", "NB");
    EXPECT_EQ(unequal.message, "The observed sequence of events and the sequence of hidden states should be of the "
                               "same length. Make sure that there is no space within each sequence.");
    EXPECT_EQ(unequal.focus, "txtOS");
}

// Accepted cells come back as numbers, with a leading blank, an exponent or a plus sign allowed
// and 1 included. Refused cells give an empty result and a message naming the row and column
// passed in.
TEST(HMMInput, GridCellsMustHoldProbabilities) {
    std::string message;
    EXPECT_EQ(CellProbability(" 0.8", 1, 1, message), 0.8);
    EXPECT_EQ(CellProbability("1e-3", 1, 1, message), 1e-3);
    EXPECT_EQ(CellProbability("+1", 1, 1, message), 1.0);
    for (const char* bad : {"", "abc", "0,8", "-0.1", "0.5x", "inf", "nan"}) {
        // Cleared so that the position found below comes from this cell and not from the one
        // before.
        message.clear();
        EXPECT_FALSE(CellProbability(bad, 2, 5, message)) << bad;
        EXPECT_TRUE(Has(message, "row 2, column 5")) << message;
    }
}

}  // namespace
}  // namespace korvi::motifs

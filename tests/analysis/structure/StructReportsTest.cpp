// The reports of the structure module, the option checks of the folding
// window and the sequence-and-structure file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/structure/FstrFile.h"
#include "analysis/structure/RNAMFEOptions.h"
#include "analysis/structure/RnaFold.h"
#include "analysis/structure/SecondaryStruct.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::structure {
namespace {

// Cuts the text at each CR LF and returns the lines without it. The search goes on two characters
// after each hit. For "a", CR LF, "b", CR LF, start ends at 6, the size of the text, and anything
// left over fails the check below.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t k; (k = text.find(kCrLf, start)) != std::string::npos; start = k + 2)
        lines.push_back(text.substr(start, k - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

std::string Repeat(const std::string& unit, int times) {
    std::string s;
    for (int k = 0; k < times; ++k) s += unit;
    return s;
}

TEST(SlidingWindowMFE, CountsWindowsByTheLongestSequenceAndKeepsColumns) {
    // Five copies of a 20-base unit make 100 bases. Windows of 40 at step 1 then start at 1 to 61,
    // the count behind the line widths below.
    const std::string hundred = Repeat("GGGGAAACCCCUUUUAAAAA", 5);
    const std::vector<std::string> seqs{hundred, hundred.substr(0, 50), "GGGAAACCC"};
    // The name column is one wider than the longest name: 4 + 1 = 5. Each window adds a column of
    // 8.
    const std::vector<std::string> names{"long", "half", "s"};
    std::string out;
    SlidingWindowMFE({}, seqs, names, 3, 37, 40, 1, out, nullptr);
    auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Minimum folding energy based on window size of 40, and step size of 1");
    EXPECT_EQ(lines[1].size(), 5u + 61 * 8);  // "Seq" in the name width 5, then Win1..Win61
    EXPECT_EQ(lines[1].substr(0, 13), "Seq      Win1");
    EXPECT_EQ(lines[2].size(), 5u + 61 * 8);
    EXPECT_EQ(lines[3].size(), 5u + 11 * 8);  // 50 bases: windows start at 1 to 11
    EXPECT_EQ(lines[4], "s    ");             // shorter than the window: its name only
    // The first column must equal a separate fold of bases 1 to 40 with default options.
    const double first = FoldMFE(hundred.substr(0, 40), {}, 37).energy;
    EXPECT_EQ(lines[2].substr(5, 8), FormatNumFixed(first, 8, 2));

    // out is used again without being cleared. The narrower heading expected below also shows that
    // the call replaces the earlier text.
    SlidingWindowMFE({}, seqs, names, 3, 37, 40, 7, out, nullptr);
    lines = Lines(out);
    EXPECT_EQ(lines[1].size(), 5u + 9 * 8);  // starts 1, 8, ..., 57
    EXPECT_EQ(lines[2].size(), 5u + 9 * 8);

    // A first sequence shorter than the window gets its whole energy.
    SlidingWindowMFE({}, {"GGGAAACCC", hundred}, {"a", "b"}, 2, 37, 40, 20, out, nullptr);
    lines = Lines(out);
    // This is the short sequence in first place: it still gets one value, whereas a short one
    // further down gets its name only.
    EXPECT_EQ(lines[2], "a " + FormatNumFixed(FoldMFE("GGGAAACCC", {}, 37).energy, 8, 2));
}

TEST(SlidingWindowMFE, AFailedWindowKeepsItsColumnAndBadSizesAreRefused) {
    std::string out;
    // Windows of 8001 bases are too long to fold: each fails in its own column.
    const std::string huge(8001 + 10, 'A');
    // With 8,011 bases, windows of 8,001 and a step of 10, the starts are 1 and 11, so two columns
    // are due. Each holds NA set to the right in its width of 8.
    SlidingWindowMFE({}, {huge}, {"x"}, 1, 37, 8001, 10, out, nullptr);
    const auto lines = Lines(out);
    EXPECT_EQ(lines[2], "x " + std::string(6, ' ') + "NA" + std::string(6, ' ') + "NA");
    // A step of 0 would never reach the end of the sequence, so it is refused with an exception,
    // as is a window of 0 below.
    EXPECT_THROW(SlidingWindowMFE({}, {"GGGAAACCC"}, {"x"}, 1, 37, 40, 0, out, nullptr), std::exception);
    EXPECT_THROW(SlidingWindowMFE({}, {"GGGAAACCC"}, {"x"}, 1, 37, 0, 1, out, nullptr), std::exception);
}

TEST(EnergyOfGivenStructures, WritesTheTableAndAnErrorRowForABadStructure) {
    std::string out;
    // "((....)))" closes one bracket more than it opens, and "(((...))" has 8 characters for 9
    // bases. The call still returns true: a bad structure costs only its own row.
    EXPECT_TRUE(EnergyOfGivenStructures({"good", "bad", "short"}, {"GGGAAACCC", "GGGAAACCC", "GGGAAACCC"},
                                        {"(((...)))", "((....)))", "(((...))"}, 3, 37, out, nullptr));
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], std::string(42, '='));
    EXPECT_EQ(lines[2], "SequenceName                           MFE");
    EXPECT_EQ(lines[3], std::string(42, '-'));
    // The name takes 30 characters and the energy 12, which adds up to the 42 of the rules.
    EXPECT_EQ(lines[4], "good" + std::string(26, ' ') + "     -0.9000");
    EXPECT_EQ(lines[5], "bad" + std::string(27, ' ') + " Error: unbalanced brackets");
    EXPECT_EQ(lines[6], "short" + std::string(25, ' ') + " Error: the structure is not as long as the sequence");
    EXPECT_EQ(lines[7], std::string(42, '='));
    // Positions in the message count from 1. The outer pairs G1-C9 and G2-C8 are possible, and the
    // innermost one joins G3 to A7.
    EXPECT_EQ(StructureFault("GGGAAAACC", "(((...)))"), "bases G3 and A7 cannot pair");
}

TEST(FoldRNABatch, FoldsEverySequenceAndFlagsFailures) {
    const std::vector<std::string> seqs{"GGGGAAACCCC", std::string(9000, 'G'), ""};
    // The three result vectors are given their full size before the call, one entry for each
    // sequence.
    std::vector<std::string> structures(3);
    std::vector<double> energies(3);
    std::vector<bool> success(3);
    FoldRNABatch({}, seqs, 3, 37, structures, energies, success, nullptr);
    // 9,000 bases are too many to fold, and that failure does not stop the sequence after it. An
    // empty sequence counts as a success.
    EXPECT_EQ(success, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(structures[0], FoldMFE(seqs[0], {false, false, false}, 37).structure);
}

TEST(SplitFSTR, SplitsBodiesInHalvesAndStopsAtTheFirstFault) {
    FstrEntries entries;
    // A result that tests false means no fault. The name ends at the first blank, and body lines
    // are joined before they are halved: the second entry has 18 characters, so 9 go to each half
    // although the line break comes after 6.
    EXPECT_FALSE(SplitFSTR(">one first\nGGAA((..\n>two\nGGGAAA\nCCC(((...)))\n", entries));
    ASSERT_EQ(entries.names.size(), 2u);
    EXPECT_EQ(entries.names[0], "one");
    EXPECT_EQ(entries.seqs[0], "GGAA");
    EXPECT_EQ(entries.structures[0], "((..");
    EXPECT_EQ(entries.structures[1], "(((...)))");

    FstrEntries more;
    // The second body has 8 characters, so its halves are "GGA(" and "((..". The length is even,
    // but a bracket falls into the sequence half. The fault's number counts entries from 1.
    auto fault = SplitFSTR(">a\nGGAA((..\n>b\nGGA(((..\n", more);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->number, 2);
    EXPECT_FALSE(fault->oddBody);
    EXPECT_EQ(fault->name, "b");
    // Nine characters cannot be halved. This fault carries the whole body, so that it can be
    // shown.
    fault = SplitFSTR(">odd\nGGAAA((..\n", more);
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->oddBody);
    EXPECT_EQ(fault->body, "GGAAA((..");
}

TEST(CheckMFEParam, FollowsTheWindowsChecksInOrder) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::optional<MFEField> focus;
    MFEOptionTexts entries{{1, 0, 1}, "37", false, "40", "1"};

    // The whole text must be a number: trailing letters and a decimal comma are refused. The
    // temperature is checked even while the sliding window is off.
    for (const char* typed : {"warm", "37C", "37,5"}) {
        entries.temperature = typed;
        EXPECT_REFUSAL(CheckMFEParam(entries, focus)) << typed;
    }

    // Blanks around the number are accepted, and the options below hold 25.5.
    entries.temperature = " 25.5 ";
    entries.slidingWindow = true;
    entries.windowSize = "9";
    // A window below 10 gets a message with no choice to go on, so the check fails once it is
    // answered.
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(CheckMFEParam(entries, focus));
    EXPECT_EQ(ui.messages.back().text, "MFE with a window size less than 10 is hardly meaningful.");

    entries.windowSize = "15";
    // From 10 to 19 the user is asked instead, and No ends the check without options.
    ui.answerMessage(MsgResult::No);
    EXPECT_FALSE(CheckMFEParam(entries, focus));
    EXPECT_EQ(ui.messages.back().text,
              "MFE with a window size less than 20 may miss important structural features. Do you want to proceed?");

    // A window that is not a whole number is refused, not rounded to 40.
    entries.windowSize = "40.4";
    EXPECT_REFUSAL(CheckMFEParam(entries, focus));
    entries.windowSize = "40";
    entries.stepSize = "25";
    // A step of 25 with a window of 40 goes through on a Yes, but the options then hold 20 and not
    // the 25 typed.
    ui.answerMessage(MsgResult::Yes);
    auto options = CheckMFEParam(entries, focus);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->WindowSize, 40);
    EXPECT_EQ(options->StepSize, 20);
    EXPECT_EQ(options->FoldT, 25.5);
    EXPECT_EQ(options->sw.noGUPair, 1);

    // "2abc" and "2.5" show that a valid first digit is not enough.
    for (const char* typed : {"0", "x", "2.5", "2abc"}) {
        entries.stepSize = typed;
        EXPECT_REFUSAL(CheckMFEParam(entries, focus)) << typed;
        // The check runs a second time here, under Raised, to read the description of the same
        // refusal. The upper limit it names is the largest 32-bit signed integer.
        EXPECT_EQ(test::Raised([&] { CheckMFEParam(entries, focus); }).description, "The box \"StepSize\" holds \"" + std::string(typed) +
                                           "\", which is not a whole number from 1 to 2147483647.");
    }
}

}  // namespace
}  // namespace korvi::analysis::structure

// The consensus wrapper around PHYLIP consense and the outgroup's number in
// the first tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/KORVIDLL.h"

namespace korvi::tree {
namespace {

TEST(ConsenseCounts, BecomePercentagesInTheirOwnFields) {
    struct Case {
        std::string in;
        int trees;
        std::string out;
    };
    // Each percentage is cut to the width of the count it replaces, so the text keeps its length:
    // 2 of 3 trees is 66.66667, which gives "66.6" in a field of four characters and the whole
    // number in a field of eight. In a field of one character only the first digit is left, so 4
    // of 4 trees, 100 percent, reads "1".
    const std::vector<Case> cases{
        {"((xzxz0:3.00,xzxz1:3.00):2.00,xzxz2:3.00);", 3, "((xzxz0:100.,xzxz1:100.):66.6,xzxz2:100.);"},
        {"(a:2.000000,b:1);", 3, "(a:66.66667,b:3);"},
        {"(a:2,b:4);", 4, "(a:5,b:1);"},
        {"(a:1.00,b:1.00)", 10, "(a:10.0,b:10.0)"},
        {"(a:3.00", 3, "(a:3.00"},  // no field end: left alone
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        CountsToPercent(text, c.trees);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(ConsenseCounts, ACountThatIsNotOneNumberMakesTheOutputUnreadable) {
    const std::vector<std::pair<std::string, int>> cases{
        {"((a:3.00,b:nan):2.00,c:3.00);", 1},
        {"((a:3.00,b:3.00):2.00,\nc:0x1A);", 2},
        {"((a:3.00,b:3.00):2.00,\nc:3.00,\nd:1.5abc);", 3},
        {"(a:-inf,b:1);", 1},
        {"(a:,b:1);", 1},
    };
    // The number is the line on which the bad count stands, counted from 1 by the line breaks
    // before it.
    for (const auto& [in, line] : cases) {
        std::string text = in;
        EXPECT_TRUE_ERROR(CountsToPercent(text, 3), 62) << in;
        // This call gets the string that the first call has already failed on, and must fail at
        // the same line again.
        EXPECT_EQ(test::Raised([&] { CountsToPercent(text, 3); }).context, "File: outtree, line " + std::to_string(line));
    }
}

TEST(OutgroupOrdinal, IsTheRankOfTheWholeTipInTheFirstTree) {
    const std::vector<std::string> names{"A", "B", "C", "D"};
    // The index counts from 0 and the rank from 1. The second tree lists the tips backwards, so
    // reading past the first semicolon could not give these ranks.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetOutgroupOrdinal(i, "(A:1,(B:1,C:1):1,D:1);\n(D,C,B,A);", names, 4), i + 1);
    // A name that ends another name is not found inside it.
    EXPECT_EQ(GetOutgroupOrdinal(0, "(BA:1,A:1,C:1);", {"A", "BA", "C"}, 3), 2);
    // Ranks start at 1, which leaves 0 free to mean that the name is not in the tree.
    EXPECT_EQ(GetOutgroupOrdinal(3, "(A,B,C);", {"A", "B", "C", "X"}, 4), 0);
}

TEST(ConsenseTreeFile, GivesTheMajorityTreeInPercentOnOneLine) {
    test::TempFolder folder;
    // The splits S0 S1 against the rest and S3 S4 against the rest each occur in two of the three
    // trees, hence the two 66.6 in the expected text.
    std::ofstream(folder / "trees.txt") << "((S0,S1),S2,(S3,S4));\n((S0,S1),S3,(S2,S4));\n((S0,S2),S1,(S3,S4));\n";
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const std::vector<std::string> labels{"ant", "bee", "cat", "dog", "eel"};
    const std::string consensus = ConsenseTreeFile(folder / "trees.txt", 2, true, 3, &labels, 5);
    // The working directory belongs to the whole process, so it is put back before the checks,
    // which use full paths into the folder.
    std::filesystem::current_path(before);

    EXPECT_EQ(consensus, "((ant:100.,((eel:100.,dog:100.):66.6,cat:100.):66.6):100.,bee:100.);");
    for (const char* left : {"intree", "outtree", "outfile", "answers"})
        EXPECT_FALSE(std::filesystem::exists(folder / left)) << left;
}

// The message quotes consense's last words, not the menu it printed first.
TEST(ConsenseTreeFile, AFailedRunIsToldByTheProgramsLastWords) {
    test::TempFolder folder;
    std::ofstream(folder / "trees.txt") << "((S0,S1),(S2;\n";
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The failure is shown as a message that wants an answer; once it has OK, the call returns an
    // empty text.
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(ConsenseTreeFile(folder / "trees.txt", 1, false, 1, nullptr, 0), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_NE(text.find("ERROR: Unexpected end-of-file."), std::string::npos) << text;
    EXPECT_EQ(text.find("Settings for this run"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvi::tree

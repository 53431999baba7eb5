#pragma once
// The choices of a Clustal alignment as the options window holds them, their
// range checks, and the argument list that clustalw receives for them.

#include <optional>
#include <string>
#include <vector>

namespace korvi::align {

// The matrices offered, by data kind, and the one chosen at first.
const std::vector<std::string>& ClustalMatrixList(bool bIsAA);
std::string ClustalDefaultMatrix(bool bIsAA);

// The boxes of the window, in the order their values are checked.
enum class ClustalBox { TransWeight, PairGapOpen, PairGapExt, MultGapOpen, MultGapExt, MaxDiv };

// The typed texts and chosen entries; the defaults are the window's.
struct ClustalChoices {
    bool bIsAA = false;
    std::string pairGapOpen = "10";
    std::string pairGapExt = "0.1";
    std::string pairMatrix;  // empty: the data kind's default
    std::string multGapOpen = "10";
    std::string multGapExt = "0.2";
    std::string maxDiv = "30";
    std::string multMatrix;
    std::string transWeight = "0.5";  // nucleotides only
};

// The first box whose value lies outside its bounds, with its message.
struct ClustalRefusal {
    ClustalBox box;
    std::string message;
};
std::optional<ClustalRefusal> CheckClustalChoices(const ClustalChoices& choices);

// The value a box's text stands for: one finite number (blanks around it
// aside), else NaN, which no range check passes. This value, never the typed
// text, is what clustalw gets.
double ClustalBoxValue(const std::string& text);

// The files and the order of one run.
struct ClustalFiles {
    std::string input;
    std::string output;
    std::string userTree;  // empty: clustalw makes its own guide tree
    bool inputOrder = true;
};

// The argument list after the program name, in the window's fixed order: the
// input, /OUTFILE=, /TYPE=, the two matrices, /TRANSWEIGHT= (nucleotides),
// /USETREE= (with a user tree), /OUTORDER=, then the gap penalties and
// /MAXDIV=. Each argument is one piece however many blanks a path holds.
// The choices must have passed CheckClustalChoices.
std::vector<std::string> ClustalArguments(const ClustalChoices& choices, const ClustalFiles& files);

// The arguments joined by single blanks: the option line shown to the user.
std::string JoinArguments(const std::vector<std::string>& arguments);

}  // namespace korvi::align

namespace korvi::align {

// The "User tree" box ticked: asks for a tree file, shows the tree and asks
// whether the user is happy with it. The accepted tree as clean Newick with
// branch lengths (0.1 each when it had none) and its path in `chosenPath`;
// nothing when the user gave up or the file holds no tree (its message shown).
std::optional<std::string> ChooseUserTree(std::string& chosenPath);

}  // namespace korvi::align

#pragma once
// One PhyML run: its command line from the window's choices, the run in a
// private folder, and the result files kept under names with the data file's
// name and the date and time, beside the data (or in the default output
// folder), never over a file that is there.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace korvi {
class DOSOutput;
}

namespace korvi::phylo::external {

// Where Debian's package "phyml" puts the program (called directly: the
// wrapper in /usr/bin starts MPI).
const std::string& PhyMLDefaultPath();
// The program at Debian's place, else the one the user chose before
// (`remembered`), else one the user picks now ("Locate phyml.exe", starting
// in `startFolder`), which is remembered. Nothing, after a message naming
// the package, when none is found.
std::optional<std::string> LocatePhyMLProgram(std::string& remembered, const std::string& startFolder,
                                              const std::string& standardPath = PhyMLDefaultPath());

const std::vector<std::string>& PhyMLNucModels();
const std::vector<std::string>& PhyMLAAModels();
const std::vector<std::string>& PhyMLOptimizations();

// The window's choices, as its controls hold them.
struct PhyMLOptions {
    bool protein = false;
    int sets = 1;
    int model = 4;                    // position in the model list
    int optimization = 0;             // position in the optimisation list
    bool userTree = false;
    std::string search = "BEST";
    bool estimateT = true;
    std::string t = "2";
    bool gamma = false;
    bool estimateAlpha = true;
    std::string alpha = "0.5";
    std::string numCat = "4";
    bool bootstrap = false;
    std::string numResample = "100";
    bool printSiteLnL = false;
};

// The model's position has a ratio to fix or estimate (K80, F84, HKY85, TN93).
bool PhyMLModelHasRatio(const PhyMLOptions& options);

// The arguments after the program, in the window's order but for "-m",
// which PhyML wants before "-t". The checks of OK come first, with their
// messages and questions; false when one refused (`focus` names the control).
// A typed value that is not one number of the range PhyML takes is refused
// (a RunError naming the box and what was typed).
// `userTrees` are those loaded; with several sets and several trees their
// counts must agree.
bool PhyMLArguments(const PhyMLOptions& options, long seed, const std::string& dataFile,
                    const std::string& treeFile, std::size_t userTrees, std::vector<std::string>& args,
                    std::string& focus);

// "Dec_10_2026_14_05_09": the month's English short name, hours 00 to 23.
std::string PhyMLTimeStamp(const std::tm& when);

// What a run gives besides the statistics and the tree.
struct PhyMLProducts {
    bool bootstrap = false;  // the bootstrap statistics and trees
    bool siteLnL = false;    // the likelihood of every site ("--print_site_lnl")
    // The tree-safe name of the sequence the trees are rooted at; "" leaves
    // them as PhyML wrote them.
    std::string outgroup;
};

// The kept result files of one run.
struct PhyMLKept {
    std::string stats, tree, bootStats, bootTrees, siteLnL;
};
// base + "_stats.txt", "_tree.txt", "_boot_stats.txt", "_boot_tree.txt",
// "_lk.txt".
PhyMLKept PhyMLKeptNames(const std::string& base, const PhyMLProducts& products);

// Every tree of PhyML's tree text (one a line) rooted at the outgroup, as
// the window's "Choose outgroup" promises: the outgroup's neighbour becomes
// the root with the outgroup its first child; every branch keeps its length
// and its support label. A tree without that leaf is PhyML's fault (error 62).
std::string RootPhyMLTrees(const std::string& treeText, const std::string& outgroup);

// Raises a true error naming PhyML and the file unless its result files are
// a finished run's, read whole: the statistics end with their closing rule
// and hold one log-likelihood (one number each, error 62 naming the line
// otherwise) for each of `sets` data sets; the tree file holds whole trees
// (RequireWholeTrees).
void RequireWholePhyMLResults(const std::string& statsFile, const std::string& statsText,
                              const std::string& treeFile, const std::string& treeText, std::size_t sets);

// A run: the data (PHYLIP text) goes into a private folder as "data.phy"
// and the user trees as "usertree.txt" (the names the arguments give them),
// PhyML runs there, and its result files (the trees rooted at the outgroup)
// are copied to the kept names made from `keptBase` (a counter is added
// when a name is taken). True with the report, the kept files' paths and
// texts in turn; false with the reason.
inline const std::string kPhyMLDataFile = "data.phy";
inline const std::string kPhyMLTreeFile = "usertree.txt";
struct PhyMLRunResult {
    bool ran = false;
    std::string error;
    std::string report;
    PhyMLKept kept;
};
PhyMLRunResult RunPhyML(const std::string& programPath, const std::vector<std::string>& args,
                        const PhyMLProducts& products, const std::string& dataText, const std::string& userTreeText,
                        const std::string& keptBase, DOSOutput& runner);
// The box after a run: the kept files' names.
std::string PhyMLSavedMessage(const PhyMLKept& kept);

}  // namespace korvi::phylo::external

#pragma once
// The runs of the PHYLIP likelihood windows: their options checked and
// turned into menu answers, the run plans for one or several data sets with
// or without user trees (parameter estimation first where asked), and the
// output with the tree under the original names.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "phylo/external/PhylipEstimate.h"
#include "phylo/external/PhylipRun.h"

namespace korvi {
class ProgressSink;
}  // namespace korvi

namespace korvi::phylo::external {

// The window's choices, as its controls hold them (numbers still as text).
struct PhylipOptions {
    PhylipProgram program = PhylipProgram::DNAML;
    bool userTree = false;
    bool useBranchLengths = false;
    bool speedy = false;
    bool globalRearrangement = true;
    bool jumble = true;
    std::string numJumble = "2";
    bool gamma = false;
    bool estimateAlpha = true;
    std::string alpha = "0.5";
    std::string numCat = "4";
    bool estimateRatio = true;  // dnaml and dnamlk only
    std::string ratio = "2";
    bool ancestral = false;
    int outgroup = 1;           // 1-based position among the names
    int model = 0;              // proml: 0 JTT, 1 PMB, 2 PAM
};

bool IsProtein(PhylipProgram program);

// What a run takes from the options once they passed the checks.
struct PhylipRunSettings {
    int mode = 0;               // 0 none, 1 ratio, 2 alpha, 3 both
    double R = 2.0;
    double c = 0.0;             // 1/sqrt(alpha); 0 with constant rates
    int k = 0;                  // rate categories with gamma
    long seed = 1;
    std::vector<std::string> prefix;
};

// The checks of OK in their order, with their messages and questions, then
// the menu answers before the model tail. A box that holds no value the
// programs take is refused, naming the box, what was typed and the range;
// false when a question was answered No: `focus` names the control to go to.
bool PreparePhylipRun(const PhylipOptions& options, long seed, PhylipRunSettings& settings, std::string& focus);

// The seed of one OK: Int(r × 1000 + 0.6) × 4 + 1, one of 1, 5, ..., 4001.
long PhylipSeed(double r);

// The answers that end every main run: "T", R (DNA programs), "Y", then c
// and k with gamma rates.
std::vector<std::string> MainTail(const PhylipOptions& options, const PhylipRunSettings& settings);

// The data of the runs: names and one or more sets of sequences.
struct PhylipData {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> sets;
    std::vector<std::int32_t> lengths;
};

// What the plans need from the window.
struct PhylipPlanHooks {
    std::function<void(const std::string&)> status;  // the status line
    ProgressSink* progress = nullptr;
    // How many programs may run at once: with more than one, the sets of
    // plan B1 run side by side (same text as one after another), their
    // console output shown round by round.
    std::size_t atOnce = 1;
    std::function<void(std::string_view)> console;
    // A starting tree for set i (0-based) under the short names, with its F84 ratio.
    std::function<bool(std::size_t set, std::string& newick, double& f84Ratio)> startingTree;
};

// The run plan for the number of sets and user trees (trees under the short
// names). False when it stopped at a question or message before running (the
// window stays open); else true with the joined output and the tree file of
// the last run that went through ("" when none did).
bool RunPhylipPlan(PhylipSession& session, const PhylipOptions& options, PhylipRunSettings& settings,
                   const PhylipData& data, const ShortNames& shortNames, const std::vector<std::string>& userTrees,
                   PhylipPlanHooks& hooks, std::string& output, std::string& lastTree);

// The last tree file on one line under the original names (tree-safe);
// with shortened names the output gets the tree (DNA programs) and the table
// of short and original names.
std::string FinishPhylipOutput(PhylipProgram program, const std::vector<std::string>& names,
                               const ShortNames& shortNames, const std::string& lastTree, std::string& output);

// A user-tree file's text made ready for the programs: blanks and line
// breaks removed, one tree a line, each name (or its tree-safe form) as a
// whole label replaced by its short name. Empty with a reason when the text
// holds no valid tree or names other than those of the data.
std::vector<std::string> PrepareUserTrees(const std::string& path, const std::string& fileText, const std::vector<std::string>& names,
                                          const std::vector<std::string>& shortNames, std::string& problem);

// The user-tree file of the PHYLIP and PhyML windows: picked in a dialog
// starting in `startFolder`, the names confirmed, then read and checked as
// PrepareUserTrees does. Refused (with its message shown) when the user says
// the names differ or the file holds no valid tree.
enum class TreeFileLoad { Cancelled, Refused, Loaded };
TreeFileLoad LoadUserTreeFile(const std::string& startFolder, const std::vector<std::string>& names,
                              const std::vector<std::string>& treeNames, std::string& path,
                              std::vector<std::string>& trees);

// "User tree file has 1 user tree" or "User tree file has N user trees".
std::string UserTreeInfo(std::size_t count);

}  // namespace korvi::phylo::external

#pragma once
// The baseml program of PAML (Debian package "paml"): its control file and
// its runs. This is the one place that starts baseml; every analysis that
// fits a nucleotide model with it comes through here.
//
//     PrivateFolder folder;                       // tree/build/KORVIDLL.h
//     ...write "xzSeq" and "xzTree" into folder...
//     BasemlCtl ctl;                              // defaults: a run on the trees of the tree file
//     ctl.model = 4;                              // HKY85
//     WriteBasemlCtl(folder / "xzCtrl", ctl);
//     if (BASEMLDLL(folder.path(), "xzCtrl", 0) == 0)
//         ...read folder / "xzOut", "lnf", "rst"...
//
// File names in the control file are taken relative to the folder (baseml
// runs there); plain names such as "xzSeq" keep a folder whose path has
// blanks usable, which baseml's control-file reader cannot take.

#include <cstdint>
#include <string>

namespace korvi::tree {

// The settings of a baseml control file, under baseml's own key names.
struct BasemlCtl {
    std::string seqfile = "xzSeq";
    std::string outfile = "xzOut";
    std::string treefile = "xzTree";  // written only with runmode 0
    std::int32_t runmode = 0;
    std::int32_t model = 0;  // 0 JC69, 1 K80, 2 F81, 3 F84, 4 HKY85, 5 T92, 6 TN93, 7 GTR
    std::int32_t Mgene = 1;
    std::int32_t clock = 0;
    std::int32_t fix_kappa = 0;
    double kappa = 2;
    std::int32_t fix_alpha = 1;
    double alpha = 0;  // 0: one rate for all sites
    std::int32_t Malpha = 0;
    std::int32_t getSE = 0;
    std::int32_t RateAncestor = 0;
    std::int32_t method = 1;
    std::int32_t noisy = 0;
    std::int32_t verbose = 0;
    std::int32_t ncatG = 5;
    std::int32_t nparK = 0;
    std::int32_t nhomo = 0;
    std::int32_t cleandata = 1;
    std::int32_t fix_blength = 1;
};

// The control file's text: one "key = value" line per setting, each ended by
// CR LF, every "=" in the same column, in baseml's customary order, with the
// fixed line "   Small_Diff = 0.0000007". kappa and alpha in their shortest
// form (up to 15 significant digits, "." as decimal sign).
std::string BasemlCtlText(const BasemlCtl& ctl);

// Writes BasemlCtlText to `path`, replacing the file; a file error is raised
// to the caller.
void WriteBasemlCtl(const std::string& path, const BasemlCtl& ctl);

// Where baseml is expected: Debian's place, unless a test puts a stand-in there.
std::string& BasemlProgramPath();

// Raises a true error naming baseml and `file` unless `text`, baseml's main
// output, is whole: it ends with a line break, holds baseml's heading, every
// "lnL" value is one number (error 62 naming the line otherwise), and every
// "TREE #" piece holds its log-likelihood and its tree with branch lengths;
// with `trees` above 0 there are that many pieces.
void RequireWholeBasemlOutput(const std::string& text, const std::string& file, std::int32_t trees);

// The pieces of a run's output (BASEMLDLL's folder and control file): the
// trees of the tree file with runmode 0; 0 (unknown) for a tree search or a
// tree file without its line of counts.
std::int32_t BasemlTreesFitted(const std::string& folder, const std::string& controlFile);

// Runs baseml in `folder` (its working folder; the process's own current
// folder never changes) with the control file `controlFile` (absolute, or
// relative to `folder`). No standard input, a time limit, and Stop beside the
// progress bar kills the run (leaving with the cancel error).
//   mode 0: one run on the trees of the tree file, with the model of the control file,
//           started from fixed values (a file "in.baseml" that the folder does not
//           already hold), so that the same input gives the same fit;
//   mode 2: the control file's fit under GTR, TN93, T92, HKY85, F84, F81, K80
//           and JC69 (models 7 down to 0): eight runs, each in a sub-folder of
//           its own, as many at once as there are cores; their outputs are
//           joined in that order into the control file's outfile;
//   mode 1: the clock test: the first tree of the tree file without a clock,
//           the second (rooted) with one, each run in a sub-folder of its
//           own; their outputs are joined in that order into the outfile;
// 0 when every run ended with status 0 and wrote its whole output file (one
// piece for each tree of the tree file); otherwise the user is told why (a
// missing program names the Debian package) and the result is not 0. An
// output cut short or garbled is a true error (RequireWholeBasemlOutput).
std::int32_t BASEMLDLL(const std::string& folder, const std::string& controlFile, std::int32_t mode);

}  // namespace korvi::tree

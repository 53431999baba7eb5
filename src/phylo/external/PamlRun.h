#pragma once
// One run of a PAML window's program (baseml, codeml or pamp): the program
// starts in the window's private working folder with the control file as its
// argument, shows what it prints through the runner's handler, and hands its
// output file back as text, or the failure report when it did not run through.

#include <optional>
#include <string>

#include "phylo/external/PamlCtl.h"

namespace korvi {
class DOSOutput;
}

namespace korvi::phylo::external {

// Where Debian's package "paml" puts the programs.
const std::string& PamlDefaultFolder();

// The file name of the module's program: "baseml", "codeml" (twice) or "pamp".
std::string PamlProgramName(PamlModule module);

// The folder that holds the module's program: the remembered folder when the
// program is there, else the package's folder when it is there; else the user
// picks the program in a file dialog titled "Locate " and its name, starting
// in `startFolder`, and its folder is remembered. Nothing when the user
// cancels or picks no existing file (the remembered folder then stays as it
// was). A folder ends in "/".
std::optional<std::string> LocatePamlProgram(PamlModule module, std::string& rememberedFolder,
                                             const std::string& startFolder,
                                             const std::string& packageFolder = PamlDefaultFolder());

struct PamlRunOutcome {
    bool ran = false;      // the program ran through and wrote its output file
    std::string returned;  // the output file's text, or the failure report
};

// Runs the module's program from `pamlFolder` on the control file already
// written at files.ctl. An earlier output file is deleted first, so that only
// this run's output can come back. A run that could not start, was stopped
// by a signal or the time limit, ended with a non-zero status or wrote no
// output file gives the failure report, with the text of the file named by
// `seqFileLabel` in it. baseml's output cut short or garbled is a true error
// (tree/build/BASEMLDLL.h). After a run that went through the control file
// is deleted.
PamlRunOutcome RunPamlProgram(PamlModule module, const std::string& pamlFolder, const PamlWorkFiles& files,
                              const std::string& seqFileLabel, DOSOutput& runner);

// baseml and codeml without a clock cannot tell the two branches at a root
// apart, only their sum: each run splits it anew, and two runs of the same
// settings then differ. The tree file's text with each tree whose root has
// two branches given as unrooted (one of the two branches, an inner one,
// dissolved into the root; its length is a start value the programs do not
// read). A tree with comments, quotes, or a label or mark on that branch
// stays as it is, as does all text outside the trees.
std::string TreesWithoutRootBranch(const std::string& treeFileText);

// The report of a failed run: the window's first line ("Running BASEML
// failed."), the reason, and the control file, sequence file and output.
std::string PamlFailureReport(PamlModule module, const std::string& reason, const std::string& ctlText,
                              const std::string& seqText, const std::string& outText);

}  // namespace korvi::phylo::external

#pragma once
// The control files of the PAML windows (baseml, codeml with codon models,
// codeml with amino acids, pamp): the settings as the windows' controls hold
// them, the file each window writes from them, and how a loaded file changes
// them. Every line is a key right-aligned in 13 characters (the codeml keys
// "aaDist", "aaRatefile", "icode" and "model" after six blanks), " = " and
// the value, ended by CR LF.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::phylo::external {

// The PAML modules, numbered as the launcher lists them.
enum class PamlModule { Baseml = 0, CodonML = 1, AAML = 2, PAMP = 3 };

// A window's settings: list positions (from 0), option choices, check-box
// states (0 cleared, 1 checked, 2 grey) and the texts of the number boxes.
struct PamlOptions {
    std::string seqFileLabel, outFileLabel, treeFileLabel;
    int noisy = 3;
    bool detailedOutput = true;
    int runmode = 2;
    int model = 0;
    int mgene = 0;
    int clock = 0;
    int nhomo = 0;
    bool fixKappa = false;
    std::string initialKappa = "5", fixedKappa = "5";
    bool fixOmega = false;
    std::string initialOmega = "0.5", fixedOmega = "0.5";
    bool fixAlpha = true;
    std::string initialAlpha = "0.5", fixedAlpha = "0", ncatG = "8";
    int mAlpha = 0, getSE = 0, getAnc = 0;
    bool oneBranchAtATime = false;
    int cleandata = 1;
    int codonFreq = 2, aaDist = 2, nsSites = 0, icode = 0;
    int aaRatefile = 2;
    int seqtype = 0;
};

// The settings of a window when it opens.
PamlOptions DefaultPamlOptions(PamlModule module);

// The entries of the windows' lists.
namespace paml_lists {
extern const std::vector<std::string> noisy, basemlRunmode, codemlRunmode, basemlModel, aamlModel, codonModel,
    basemlMgene, aamlMgene, clock, basemlNhomo, pampNhomo, aaDist, aaRatefile, codonFreq, nsSites, icode, seqtype;
}  // namespace paml_lists

// Where the rate files of the amino-acid models are.
const std::string& PamlRateFolder();

// The working files of a window in `folder`: baseml.pml, baseml.out,
// baseml.ctl, baseml.tre and the like.
struct PamlWorkFiles {
    std::string seq, out, ctl, tree;
};
PamlWorkFiles PamlWorkFilesIn(const std::string& folder, PamlModule module);

// The control file's text (without the empty last line that writing it to a
// file adds). A kappa, omega, alpha or ncatG box that holds no value the
// program takes is refused (error 13) naming the box, what was typed and
// what it takes: ncatG a whole number from 2 to 100 (baseml), 40 (codeml)
// or 16 (pamp).
std::string PamlCtlText(PamlModule module, const PamlOptions& options, const PamlWorkFiles& files);

// The tree file as pamp reads it: pamp stops ("Error: ns in the tree file.")
// unless the file begins with the line of the number of taxa and of trees,
// which a file of Newick trees alone is given, `taxa` being the number of
// sequences. A file that has that line is kept as it is.
std::string PampTreeFileText(const std::string& text, std::int32_t taxa);

// Applies a control file's lines, first to last, to the settings: keys are
// matched exactly, unknown keys and lines without "=" are passed over, a
// number that names no entry of its list leaves the list as it was. A run
// mode that needs no tree file empties the tree-file label.
void LoadPamlCtl(PamlModule module, const std::string& text, PamlOptions& options);

// Whether the run mode asks for a tree file (pamp: never asks).
bool RunmodeNeedsTree(PamlModule module, int runmode);

}  // namespace korvi::phylo::external

/*
 * Turns the texts typed into an alignment options window into an argument list for clustalw, and
 * lets the user pick a guide tree. One conversion from text to number serves both the range check
 * and the argument list, so the value that was checked is the value that is written. The list
 * builder tests nothing itself, so the check has to come first. The tree picker stands apart from
 * this path: it reads, cleans, shows and confirms a tree, and answers with an empty optional
 * whether the user gave up or a step failed.
 */
#include "align/clustal/ClustalOptions.h"

#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::align {

namespace {


// An empty choice falls back to the default of the data kind, and the name is put in lower case:
// with protein data both "" and "GONNET" give "gonnet".
std::string MatrixArgument(const ClustalChoices& choices, const std::string& chosen) {
    return LowerAscii(chosen.empty() ? ClustalDefaultMatrix(choices.bIsAA) : chosen);
}

// The pointer to member lets one loop read a different text for each box. There is no lower bound
// here because the check takes 0 for all of them.
struct BoundedBox {
    ClustalBox box;
    const std::string ClustalChoices::*text;
    double upper;
    const char* message;
};

// The order decides which box is reported when several are wrong, so it follows the order of the
// ClustalBox enumerators.
const BoundedBox kBoundedBoxes[] = {
    {ClustalBox::TransWeight, &ClustalChoices::transWeight, 1, "Wrong value for transition weight!"},
    {ClustalBox::PairGapOpen, &ClustalChoices::pairGapOpen, 100, "Wrong value for gap open penalty!"},
    {ClustalBox::PairGapExt, &ClustalChoices::pairGapExt, 10, "Wrong value for gap extension penalty!"},
    {ClustalBox::MultGapOpen, &ClustalChoices::multGapOpen, 100, "Wrong value for gap open penalty!"},
    {ClustalBox::MultGapExt, &ClustalChoices::multGapExt, 10, "Wrong value for gap extension penalty!"},
    {ClustalBox::MaxDiv, &ClustalChoices::maxDiv, 100, "Wrong value for delayed alignment!"},
};

// Writes the parsed number out again, so blanks around the typed text do not reach the argument. A
// text that is no number would arrive here as NaN, which is why the check must have passed before.
std::string ValueText(const std::string& typed) { return PlainNumberText(ClustalBoxValue(typed)); }

}  // namespace

// The lists are built once and live until the program ends, so callers may keep the reference.
// ClustalDefaultMatrix must name one of these entries, since the window selects its default by
// that text.
const std::vector<std::string>& ClustalMatrixList(bool bIsAA) {
    static const std::vector<std::string> protein{"BLOSUM", "PAM", "GONNET", "ID"};
    static const std::vector<std::string> dna{"IUB", "CLUSTALW"};
    return bIsAA ? protein : dna;
}

std::string ClustalDefaultMatrix(bool bIsAA) { return bIsAA ? "GONNET" : "IUB"; }

double ClustalBoxValue(const std::string& text) {
    return FiniteNumber(TrimWhiteSpace(text)).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::optional<ClustalRefusal> CheckClustalChoices(const ClustalChoices& choices) {
    for (const BoundedBox& b : kBoundedBoxes) {
        // Protein runs get no /TRANSWEIGHT= argument, so this text must not stop them.
        if (b.box == ClustalBox::TransWeight && choices.bIsAA) continue;
        const std::string& typed = choices.*(b.text);
        const double value = ClustalBoxValue(typed);
        // Written as "not inside the range" because each comparison with NaN is false: testing for
        // value < 0 or value > upper would let NaN through. Both ends are allowed, so a gap open
        // penalty of 100 passes and 100.5 is refused.
        if (!(value >= 0 && value <= b.upper))
            return ClustalRefusal{b.box, std::string(b.message) + " " + QuotedValue(typed) +
                                             " is not a number from 0 to " + PlainNumberText(b.upper) + "."};
    }
    return std::nullopt;
}

std::vector<std::string> ClustalArguments(const ClustalChoices& choices, const ClustalFiles& files) {
    std::vector<std::string> args{files.input, "/OUTFILE=" + files.output};
    if (choices.bIsAA) {
        args.push_back("/TYPE=PROTEIN");
        args.push_back("/PWMATRIX=" + MatrixArgument(choices, choices.pairMatrix));
        args.push_back("/MATRIX=" + MatrixArgument(choices, choices.multMatrix));
    } else {
        args.push_back("/TYPE=DNA");
        // The two matrix options have other names for nucleotides than for protein, so a change to
        // one branch usually needs its counterpart in the other.
        args.push_back("/PWDNAMATRIX=" + MatrixArgument(choices, choices.pairMatrix));
        args.push_back("/DNAMATRIX=" + MatrixArgument(choices, choices.multMatrix));
        args.push_back("/TRANSWEIGHT=" + ValueText(choices.transWeight));
    }
    if (!files.userTree.empty()) args.push_back("/USETREE=" + files.userTree);
    args.push_back(files.inputOrder ? "/OUTORDER=INPUT" : "/OUTORDER=ALIGN");
    args.push_back("/PWGAPOPEN=" + ValueText(choices.pairGapOpen));
    args.push_back("/PWGAPEXT=" + ValueText(choices.pairGapExt));
    args.push_back("/GAPOPEN=" + ValueText(choices.multGapOpen));
    args.push_back("/GAPEXT=" + ValueText(choices.multGapExt));
    args.push_back("/MAXDIV=" + ValueText(choices.maxDiv));
    return args;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string line;
    // The blank goes in front of each argument but the first. Nothing is quoted, so a path with
    // blanks cannot be split out of this line again; a run needs the list itself.
    for (const std::string& a : arguments) line += (line.empty() ? "" : " ") + a;
    return line;
}

// Callers must test the returned optional and not chosenPath, which is set as soon as a file is
// picked and keeps that path when a later step fails or the user says no.
std::optional<std::string> ChooseUserTree(std::string& chosenPath) {
    const std::string path = FileDialogPick("Get tree file name", "dnd,tre,tree", 1, "", "");
    if (path.empty()) return std::nullopt;
    chosenPath = path;
    std::string text;
    if (GuardStep([&] { text = tree::ReadTreeFileText(path); }) != StepResult::Done) return std::nullopt;
    // The tree's end is an index, hence the + 1 to turn it into a length: an end at index 9 keeps
    // 10 characters. Nexus text is passed on whole.
    if (!tree::IsNexusText(text)) text.resize(tree::NewickTreeEnd(text) + 1);  // the first of its trees
    tree::TreeTypeNH0Dated1MRC2 type{};
    std::string prepared, message;
    bool noBranch = false;
    if (!tree::PrepareTreeString(type, text, prepared, noBranch, message)) {
        host().message(message, MsgButtons::OK, MsgIcon::Information);
        return std::nullopt;
    }
    TreeShowRequest request;
    request.newick = prepared;
    request.title = path;
    request.treeType = static_cast<int>(type);
    request.drawBranchLengths = !noBranch;
    host().showTree(request);
    if (host().message("Are you happy with the tree?", MsgButtons::YesNo) != MsgResult::Yes) return std::nullopt;
    // The uniform lengths are added after the display, so the user sees a tree without lengths
    // drawn as such while the caller still receives one with lengths.
    return noBranch ? tree::AddUniformBranchLen(prepared, "0.1") : prepared;
}

}  // namespace korvi::align

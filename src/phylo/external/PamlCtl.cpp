/*
 * Writes the control files of four PAML modules from a window's settings and reads such files back
 * into them. PamlCtlText picks the writer of the module, and each writer joins lines in a fixed
 * order; the number boxes are checked only at that moment. LoadPamlCtl goes the other way, cutting
 * each line into key and value and handing them to ApplyLine, which changes the settings in place.
 * Most choices are stored as list positions, so a few pairs of functions translate between a
 * position and the number or sign in the file, and both sides of a pair must change together.
 */
#include "phylo/external/PamlCtl.h"

#include <cmath>
#include <optional>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "phylo/external/OptionText.h"
#include "tree/build/mEvolverTree.h"

namespace korvi::phylo::external {

namespace paml_lists {
// In these lists the position of an entry matters, not its text: it is what the settings store
// and, apart from the translated cases below, what the file gets. Inserting or reordering entries
// would change the meaning of the files written.
const std::vector<std::string> noisy{"Brief", "Normal", "Verbose", "All"};
const std::vector<std::string> basemlRunmode{"User tree",         "Semiautomatic",   "Automatic",
                                             "Stepwise Addition", "PerturbationNNI", "PerturbationNNI"};
// The last entry, position 5, is written as -2 by CodemlRunmode and turned back into 5 by
// SelectRunmode.
const std::vector<std::string> codemlRunmode{"User tree",         "Semiautomatic",   "Automatic",
                                             "Stepwise addition", "PerturbationNNI", "Pairwise"};
// Positions 0 to 4 are written as they are, 5 to 7 one higher; see BasemlText and SelectModel.
const std::vector<std::string> basemlModel{"JC69", "K80", "F81", "F84", "HKY85", "TN93", "REV", "UNREST"};
// The three empty entries hold positions 4 to 6, so that "AAClasses" and those after it keep the
// numbers 7 to 9.
const std::vector<std::string> aamlModel{"poisson", "proportional", "Empirical", "Empirical+F", "", "", "",
                                         "AAClasses", "REVaa_0", "REVaa(nr=189)"};
const std::vector<std::string> codonModel{"one", "b", ">1 dN/dS ratios for branches"};
const std::vector<std::string> basemlMgene{"Rates", "Separate", "Diff. pi", "Diff. kappa", "All diff."};
const std::vector<std::string> aamlMgene{"Rates", "Separate"};
const std::vector<std::string> clock{"No clock", "Clock", "Local clock", "Tip date"};
const std::vector<std::string> basemlNhomo{"Homogeneous", "Homogeneous", "Kappa for branches", "N1", "N2"};
const std::vector<std::string> pampNhomo{"Homogeneous", "Non-homogeneous"};
// The last two entries, positions 7 and 8, stand in the file as "+" and "-" instead of numbers.
const std::vector<std::string> aaDist{"equal", "G1974", "Miyata", "c", "p", "v", "a", "geometric", "linear"};
const std::vector<std::string> aaRatefile{"dayhoff.dat", "jones.dat", "wag.dat", "mtmam.dat", "your own"};
const std::vector<std::string> codonFreq{"1/61 each", "F1X4", "F3X4", "codon table"};
const std::vector<std::string> nsSites{"one",          "neutral",     "selection",     "discrete",    "freqs",
                                       "gamma",        "2gamma",      "beta",          "beta&w",      "beta&gamma",
                                       "beta&gamma+1", "beta&normal>1", "0&2normal>1", "3normal>0"};
const std::vector<std::string> icode{"universal",       "mammalian mt",    "yeast mt",     "mold mt",
                                     "invertebrate mt", "ciliate nuclear", "echinoderm mt", "euplotid mt",
                                     "alt. yeast nuc",  "ascidian mt",     "blepharisma nuc"};
const std::vector<std::string> seqtype{"Nucleotides", "Amino acids", "Binary"};
}  // namespace paml_lists

namespace {

using Lines = std::vector<std::string>;

// The two codeml modules get stems of their own, so their working files can lie in one folder
// without overwriting each other.
const char* FileStem(PamlModule module) {
    switch (module) {
        case PamlModule::Baseml: return "baseml";
        case PamlModule::CodonML: return "codonml";
        case PamlModule::AAML: return "aaml";
        case PamlModule::PAMP: break;
    }
    return "pamp";
}

// Every key but the four codeml exceptions ends in column 13.
std::string Line(const std::string& key, const std::string& value) {
    // "noisy" has 5 characters and gets 8 blanks before it. The size test comes first because the
    // subtraction is unsigned: a key longer than 13 would otherwise wrap round to a huge count.
    return std::string(key.size() < 13 ? 13 - key.size() : 0, ' ') + key + " = " + value + "\r\n";
}
std::string CodemlLine(const std::string& key, const std::string& value) { return "      " + key + " = " + value + "\r\n"; }
std::string Line(const std::string& key, int value) { return Line(key, std::to_string(value)); }


// The most categories of the discrete gamma each program takes: above them
// baseml and codeml stop with "Error: ncatG.", pamp with "raise NCATG?".
constexpr int kBasemlMostCategories = 100;
constexpr int kCodemlMostCategories = 40;
constexpr int kPampMostCategories = 16;

// The limit is passed in because it differs by program: 20 categories are accepted for codeml but
// refused for pamp.
std::string NcatG(const std::string& box, int most) { return std::to_string(RequireTypedWhole(box, "ncatG", 2, most)); }

std::string AaDist(int position) { return position == 7 ? "+" : position == 8 ? "-" : std::to_string(position); }

std::string CodemlRunmode(int position) { return position == 5 ? "-2" : std::to_string(position); }

// The programs stop at a kappa or a starting alpha of 0 or below ("init
// kappa", "init alpha"); a fixed alpha of 0 is one rate for every site. A
// negative fixed alpha or omega runs to a likelihood of nan or of nonsense.
std::string Kappa(const PamlOptions& o) {
    // Only the box that belongs to the chosen option is checked, so a bad text in the other one
    // does not stop the file from being written. Alpha and Omega work the same way.
    return PlainNumberText(o.fixKappa ? PositiveOption(o.fixedKappa, "Fix kappa")
                                      : PositiveOption(o.initialKappa, "Initial kappa"));
}
std::string Alpha(const PamlOptions& o) {
    return PlainNumberText(o.fixAlpha ? NonNegativeOption(o.fixedAlpha, "Fix alpha")
                                      : PositiveOption(o.initialAlpha, "Initial alpha"));
}
// Unlike kappa, omega may be 0 whether it is fixed or a starting value.
std::string Omega(const PamlOptions& o) {
    return PlainNumberText(o.fixOmega ? NonNegativeOption(o.fixedOmega, "Fix omega")
                                      : NonNegativeOption(o.initialOmega, "Initial omega"));
}

std::string FileLines(const PamlWorkFiles& files) {
    return Line("seqfile", files.seq) + Line("outfile", files.out) + Line("treefile", files.tree);
}

std::string OutputLines(const PamlOptions& o) { return Line("noisy", o.noisy) + Line("verbose", o.detailedOutput ? 1 : 0); }

std::string GammaLines(const PamlOptions& o, int mostCategories) {
    return Line("fix_alpha", o.fixAlpha ? 1 : 0) + Line("alpha", Alpha(o)) + Line("Malpha", o.mAlpha) +
           Line("ncatG", NcatG(o.ncatG, mostCategories)) + Line("clock", o.clock);
}

std::string BasemlText(const PamlOptions& o, const PamlWorkFiles& files) {
    // The file's numbering skips 5: position 5 (TN93) is written as 6, position 7 (UNREST) as 8.
    // SelectModel undoes this.
    const int model = o.model >= 5 ? o.model + 1 : o.model;
    return FileLines(files) + OutputLines(o) + Line("runmode", o.runmode) + Line("model", model) +
           Line("Mgene", o.mgene) + Line("fix_kappa", o.fixKappa ? 1 : 0) + Line("kappa", Kappa(o)) +
           GammaLines(o, kBasemlMostCategories) + Line("nhomo", o.nhomo) + Line("getSE", o.getSE) +
           Line("RateAncestor", o.getAnc) + Line("method", o.oneBranchAtATime ? 1 : 0) +
           Line("cleandata", o.cleandata);
}

// Codon models and amino acids run the same program, and the seqtype line tells them apart: 1
// here, 2 in AamlText. The aaRatefile key is written with an empty value, as no rate file is
// chosen for codon models.
std::string CodonText(const PamlOptions& o, const PamlWorkFiles& files) {
    return FileLines(files) + OutputLines(o) + Line("runmode", CodemlRunmode(o.runmode)) + Line("seqtype", 1) +
           Line("CodonFreq", o.codonFreq) + CodemlLine("aaDist", AaDist(o.aaDist)) + CodemlLine("aaRatefile", "") +
           CodemlLine("model", std::to_string(o.model)) + Line("NSsites", o.nsSites) +
           CodemlLine("icode", std::to_string(o.icode)) + Line("Mgene", o.mgene) +
           Line("fix_kappa", o.fixKappa ? 1 : 0) + Line("kappa", Kappa(o)) + Line("fix_omega", o.fixOmega ? 1 : 0) +
           Line("omega", Omega(o)) + GammaLines(o, kCodemlMostCategories) + Line("getSE", o.getSE) + Line("RateAncestor", o.getAnc) +
           Line("method", o.oneBranchAtATime ? 1 : 0);
}

std::string AamlText(const PamlOptions& o, const PamlWorkFiles& files) {
    // The range is tested before the cast to an unsigned index, and a position outside the list
    // gives an empty value. The default position 2 gives "/usr/lib/paml/data/dat/wag.dat".
    const std::string rateFile =
        o.aaRatefile >= 0 && o.aaRatefile < static_cast<int>(paml_lists::aaRatefile.size())
            ? PamlRateFolder() + paml_lists::aaRatefile[static_cast<std::size_t>(o.aaRatefile)]
            : "";
    return FileLines(files) + OutputLines(o) + Line("runmode", CodemlRunmode(o.runmode)) + Line("seqtype", 2) +
           CodemlLine("aaDist", AaDist(o.aaDist)) + CodemlLine("aaRatefile", rateFile) +
           CodemlLine("model", std::to_string(o.model)) + Line("Mgene", o.mgene) + GammaLines(o, kCodemlMostCategories) +
           Line("getSE", o.getSE) + Line("RateAncestor", o.getAnc) + Line("method", o.oneBranchAtATime ? 1 : 0);
}

// Takes far fewer keys than the others, so the kappa, omega and alpha boxes are not checked for
// this module; ncatG still is.
std::string PampText(const PamlOptions& o, const PamlWorkFiles& files) {
    return FileLines(files) + "\r\n" + Line("seqtype", o.seqtype) + Line("ncatG", NcatG(o.ncatG, kPampMostCategories)) +
           Line("nhomo", o.nhomo);
}

// A loaded value's number, halves to the even neighbour; -1 (no entry of any
// list) for a value that is not one number or a number beyond any list.
int LoadedNumber(const std::string& value) {
    const std::optional<double> number = FiniteNumber(value);
    // The size test has to precede the cast, since converting a double beyond the range of int is
    // undefined. Negative numbers pass through because a run mode of -2 has a meaning. In the
    // default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return number && std::fabs(*number) < 1e9 ? static_cast<int>(std::nearbyint(*number)) : -1;
}

// Keeps a stored position valid for its list: a number outside it, including the -1 of
// LoadedNumber, changes nothing.
void SelectIfListed(int& position, int number, const std::vector<std::string>& entries) {
    if (number >= 0 && number < static_cast<int>(entries.size())) position = number;
}

void SelectCheckState(int& state, int number) {
    if (number >= 0 && number <= 2) state = number;
}

std::string LowerCase(std::string text) { return LowerAscii(std::move(text)); }

// "..\dat\wag.dat", "/usr/lib/paml/data/dat/wag.dat" and "wag.dat" name the same file.
void SelectRateFile(int& position, const std::string& value) {
    // Both sides are compared in lower case, the folder included, so "..\dat\WAG.dat" is reduced
    // to "wag.dat" and selects position 2.
    const std::string lowered = LowerCase(value);
    std::string bare = lowered;
    for (const std::string& folder : {std::string("..\\dat\\"), LowerCase(PamlRateFolder())})
        if (lowered.rfind(folder, 0) == 0) bare = lowered.substr(folder.size());
    for (std::size_t i = 0; i < paml_lists::aaRatefile.size(); ++i)
        if (LowerCase(paml_lists::aaRatefile[i]) == bare) {
            // A name that matches no entry never gets here, and the earlier choice stays.
            position = static_cast<int>(i);
            return;
        }
}

void SelectRunmode(PamlModule module, PamlOptions& o, int number) {
    const bool codeml = module == PamlModule::CodonML || module == PamlModule::AAML;
    // The translation must come before the list check, which would drop -2 as negative.
    if (codeml && number == -2) number = 5;
    SelectIfListed(o.runmode, number, codeml ? paml_lists::codemlRunmode : paml_lists::basemlRunmode);
    // The test uses the mode now stored, so the label is also cleared when the number was not
    // listed but the mode kept needs no tree. A treefile line further down fills it again; one
    // further up is lost.
    if (!RunmodeNeedsTree(module, o.runmode)) o.treeFileLabel.clear();
}

void SelectModel(PamlModule module, PamlOptions& o, int number) {
    switch (module) {
        case PamlModule::Baseml:
            if (number >= 0 && number <= 4) o.model = number;
            else if (number >= 6 && number <= 8) o.model = number - 1;
            break;
        case PamlModule::CodonML: SelectIfListed(o.model, number, paml_lists::codonModel); break;
        case PamlModule::AAML:
            // The empty entries are refused by the window as well.
            if (number < 4 || number > 6) SelectIfListed(o.model, number, paml_lists::aamlModel);
            break;
        case PamlModule::PAMP: break;
    }
}

// Numbers above the list are brought down to its last entry, position 3: for baseml only 9, for
// the other modules anything larger than 3. A baseml value of 5 therefore leaves the setting
// unchanged.
void SelectNoisy(PamlModule module, PamlOptions& o, int number) {
    const int last = static_cast<int>(paml_lists::noisy.size()) - 1;
    if (module == PamlModule::Baseml && number == 9) number = last;
    if (module != PamlModule::Baseml && number > last) number = last;
    SelectIfListed(o.noisy, number, paml_lists::noisy);
}

// Each key is accepted only for the modules named beside it; for others the line has no effect.
// Order matters for kappa, omega and alpha: the value goes into the fixed or the initial box
// according to the fix_ flag at that moment. With "fix_kappa = 1" first, "kappa = 2" fills
// fixedKappa, so the writers put the flag before the value.
void ApplyLine(PamlModule module, const std::string& key, const std::string& value, PamlOptions& o) {
    const bool baseml = module == PamlModule::Baseml, codon = module == PamlModule::CodonML,
               aaml = module == PamlModule::AAML, pamp = module == PamlModule::PAMP;
    const bool ml = !pamp;
    // Computed for every line, before the key is known; keys that hold text or a flag use the
    // value itself and ignore this number.
    const int number = LoadedNumber(value);
    if (key == "seqfile") o.seqFileLabel = value;
    else if (key == "outfile") o.outFileLabel = value;
    else if (key == "treefile") o.treeFileLabel = value;
    else if (key == "noisy" && ml) SelectNoisy(module, o, number);
    else if (key == "verbose" && ml) o.detailedOutput = value == "1";
    else if (key == "runmode" && ml) SelectRunmode(module, o, number);
    else if (key == "model" && ml) SelectModel(module, o, number);
    else if (key == "Mgene" && ml) SelectIfListed(o.mgene, number, aaml ? paml_lists::aamlMgene : paml_lists::basemlMgene);
    else if (key == "clock" && ml) SelectIfListed(o.clock, number, paml_lists::clock);
    else if (key == "nhomo" && (baseml || pamp))
        SelectIfListed(o.nhomo, number, pamp ? paml_lists::pampNhomo : paml_lists::basemlNhomo);
    else if (key == "seqtype" && pamp) SelectIfListed(o.seqtype, number, paml_lists::seqtype);
    else if (key == "CodonFreq" && codon) SelectIfListed(o.codonFreq, number, paml_lists::codonFreq);
    else if (key == "NSsites" && codon) SelectIfListed(o.nsSites, number, paml_lists::nsSites);
    else if (key == "icode" && codon) SelectIfListed(o.icode, number, paml_lists::icode);
    else if (key == "aaDist" && (codon || aaml))
        SelectIfListed(o.aaDist, value == "+" ? 7 : value == "-" ? 8 : number, paml_lists::aaDist);
    else if (key == "aaRatefile" && aaml) SelectRateFile(o.aaRatefile, value);
    else if (key == "fix_kappa" && (baseml || codon)) o.fixKappa = value == "1";
    else if (key == "fix_omega" && codon) o.fixOmega = value == "1";
    else if (key == "fix_alpha" && ml) o.fixAlpha = value == "1";
    else if (key == "kappa" && (baseml || codon)) (o.fixKappa ? o.fixedKappa : o.initialKappa) = value;
    else if (key == "omega" && codon) (o.fixOmega ? o.fixedOmega : o.initialOmega) = value;
    else if (key == "alpha" && ml) (o.fixAlpha ? o.fixedAlpha : o.initialAlpha) = value;
    else if (key == "Malpha" && ml) SelectCheckState(o.mAlpha, number);
    else if (key == "getSE" && ml) SelectCheckState(o.getSE, number);
    else if (key == "RateAncestor" && ml) SelectCheckState(o.getAnc, number);
    else if (key == "ncatG") o.ncatG = value;
    else if (key == "method" && ml) o.oneBranchAtATime = value != "0";
}

}  // namespace

PamlOptions DefaultPamlOptions(PamlModule module) {
    PamlOptions options;
    // The member defaults serve the other modules unchanged; baseml starts at position 3, F84.
    if (module == PamlModule::Baseml) options.model = 3;
    return options;
}

// The closing slash is needed: AamlText appends the file name directly, and SelectRateFile strips
// the folder as a prefix.
const std::string& PamlRateFolder() {
    static const std::string folder = "/usr/lib/paml/data/dat/";
    return folder;
}

PamlWorkFiles PamlWorkFilesIn(const std::string& folder, PamlModule module) {
    const std::string stem = folder + "/" + FileStem(module);
    // The values follow the member order of PamlWorkFiles: seq, out, ctl, tree. For AAML in
    // "/tmp/run" the control file is "/tmp/run/aaml.ctl".
    return {stem + ".pml", stem + ".out", stem + ".ctl", stem + ".tre"};
}

std::string PamlCtlText(PamlModule module, const PamlOptions& options, const PamlWorkFiles& files) {
    switch (module) {
        case PamlModule::Baseml: return BasemlText(options, files);
        case PamlModule::CodonML: return CodonText(options, files);
        case PamlModule::AAML: return AamlText(options, files);
        case PamlModule::PAMP: break;
    }
    return PampText(options, files);
}

std::string PampTreeFileText(const std::string& text, std::int32_t taxa) {
    // A first visible character other than "(" is taken to mean that the line of counts is already
    // there.
    if (!TrimWhiteSpace(text).starts_with('(')) return text;
    // For 5 taxa and 3 trees the added line is " 5 3"; the trees follow with their text unchanged.
    return " " + std::to_string(taxa) + " " + std::to_string(tree::SplitTreeList(text).size()) + "\r\n" + text;
}

void LoadPamlCtl(PamlModule module, const std::string& text, PamlOptions& options) {
    std::string lines = text;
    const std::string lineBreak = DetectLineBreak(lines);
    // A text in which no line break is found is still split, at "\n", and so handled as a single
    // line.
    for (const std::string& line : SplitAt(lines, lineBreak.empty() ? "\n" : lineBreak)) {
        const std::vector<std::string> pieces = SplitAt(line, "=");
        if (pieces.size() < 2) continue;
        const std::string value = TrimBlanks(pieces[1]);
        // The value ends at its first blank, which drops a remark behind it: "3  * detail" becomes
        // "3". Without a blank, find gives npos and substr keeps the whole value. The trimming has
        // to come first, or the blank after "=" would leave an empty value.
        ApplyLine(module, TrimBlanks(pieces[0]), value.substr(0, value.find(' ')), options);
    }
}

bool RunmodeNeedsTree(PamlModule module, int runmode) {
    // Modes 0 and 1 are "User tree" and "Semiautomatic" in both run mode lists, so one test serves
    // baseml and codeml; pairwise, position 5, needs no tree.
    return module != PamlModule::PAMP && (runmode == 0 || runmode == 1);
}

}  // namespace korvi::phylo::external

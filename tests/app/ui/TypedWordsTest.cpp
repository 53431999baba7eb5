// A typed value is one finite number of its box's range or it is refused:
// each box a user can type into, in each analysis window of the option sweep
// and in each of its configurations, is given in turn a word ("abc"), a
// number with letters after it ("1.5abc") and a decimal comma ("0,5"), a
// fraction where the box takes whole numbers, and a value just outside each
// end of its range, everything else as the window opens. The run must end in
// a plain box that names what was typed (and "whole" for a fraction, the end
// of the range passed for a value out of it), leaving no report, tree, chart
// or file: never read as 0, nor as its leading digits, never rounded, never
// taken as the nearest end of the range. A window whose own sentence refuses
// a value out of range without naming it is shown, not failed.
// What a box takes it must take as typed: in the first configuration that
// shows it, a box of any number is given the number it holds and a fraction
// beside it (the two alike once rounded or cut), an open end of its range
// two values past it (10 and 20 times the number it holds, or -1 and -2
// times), and each pair's runs must leave other numbers: a window that rounds
// or clamps what is typed runs both as one. Where the sweep's data give one
// result for both, the box is listed with why and what it gives is shown.
// Every box the window holds, shown or hidden, is typed in a configuration
// of its entry, in another entry of its window, or listed.
// What each box takes (whole numbers or any, and its range) is stated in
// tests/data/sweep/typed_boxes.txt, by the sweep's entry and the box; a box
// missing there fails, with the line its refusal of a word suggests. A box
// that takes text (a file name, a motif, a sequence, a name) is listed below
// by window and name with why; any other box that is not refused fails the
// test. Number boxes with arrows (QSpinBox, QDoubleSpinBox) take no letters
// and hold their own range, so only line boxes and list boxes that can be
// typed into are tried. Each window's trial prints the boxes and the values
// tried, refused and listed. CTest runs each window in a process of its own.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/sweep/OptionSweep.h"
#include "app/ui/sweep/UnsweptWindows.h"
#include "support/QtApp.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
#include "support/ui/OpenedUrls.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app::sweep {
namespace {

// Typed in turn into each box; the first one's refusal says what the box takes.
const std::vector<QString>& Words() {
    static const std::vector<QString> words = {"abc", "1.5abc", "0,5"};
    return words;
}

// What a box takes: whole numbers or any, from its least to its most
// (either may be open, or left out: "(0" is above 0, "0)" below 0), as its
// refusal writes them; or no number (a file name), where only words are tried.
struct Takes {
    std::string kind;         // "whole", "number" or "other"
    std::string least, most;  // empty where the range is open
};

std::string Described(const Takes& takes) {
    return takes.kind + " " + (takes.least.empty() ? "-" : takes.least) + " " + (takes.most.empty() ? "-" : takes.most);
}

// A bound's number, without the mark of a bound left out.
std::string BoundNumber(std::string bound) {
    std::erase(bound, '(');
    std::erase(bound, ')');
    return bound;
}

// The boxes' ranges, by the sweep's entry and the box's name ("AnaPWM txtNumResample").
const std::map<std::string, Takes>& StatedRanges() {
    static const std::map<std::string, Takes> stated = [] {
        std::map<std::string, Takes> read;
        std::istringstream lines(test::ReadWholeFile(SweepData("typed_boxes.txt")));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line.starts_with('#')) continue;
            std::istringstream fields(line);
            std::string entry, box, kind, least, most;
            fields >> entry >> box >> kind >> least >> most;
            read[entry + " " + box] = {kind, least == "-" ? "" : least, most == "-" ? "" : most};
        }
        return read;
    }();
    return stated;
}

// What a refusal of a word says the box takes, for the line to state it:
// "... which is not a whole number from 1 to 100."
std::string SuggestedLine(const std::vector<std::string>& said) {
    static const std::regex range(R"(which is not (a whole number|a number)(?: from (\S+) to ([^\s.]+(?:\.\d+)?))?(?: of (\S+) or more)?\.)");
    for (const std::string& text : said) {
        std::smatch m;
        if (!std::regex_search(text, m, range)) continue;
        const std::string least = m[2].matched ? m[2].str() : m[4].matched ? m[4].str() : "";
        return Described({m[1] == "a whole number" ? "whole" : "number", least, m[3].matched ? m[3].str() : ""});
    }
    return "? (the refusal states no range: read the window's code)";
}

// A value just past a bound, on its side: the bound itself where it is left
// out, else one beyond for whole numbers, a thousandth of the bound's size
// (at least 0.001) for others.
QString Past(const std::string& bound, bool whole, int side) {
    const double at = std::stod(BoundNumber(bound));
    if (bound != BoundNumber(bound)) return QString::fromStdString(BoundNumber(bound));
    const double size = std::pow(10.0, std::floor(std::log10(std::max(std::fabs(at), 1.0))));
    return QString::number(at + side * (whole ? 1 : size / 1000), 'g', 12);
}

// A value to type, and what the box's refusal of it must name beside it:
// "whole" for a fraction, the bound it is past for a value out of range.
struct TypedValue {
    QString value;
    std::string named;
};

// The values beyond words: a fraction where whole numbers are taken (half
// past the least, or below the most, or 2.5), and a value just past each end
// of the range.
std::vector<TypedValue> Values(const Takes& takes) {
    std::vector<TypedValue> values;
    const bool whole = takes.kind == "whole";
    const double fraction = !takes.least.empty() ? std::stod(BoundNumber(takes.least)) + 0.5
                            : !takes.most.empty() ? std::stod(BoundNumber(takes.most)) - 1.5
                                                  : 2.5;
    if (whole) values.push_back({QString::number(fraction, 'g', 12), "whole"});
    if (!takes.least.empty()) values.push_back({Past(takes.least, whole, -1), BoundNumber(takes.least)});
    if (!takes.most.empty()) values.push_back({Past(takes.most, whole, +1), BoundNumber(takes.most)});
    return values;
}

// Whether a value lies in the box's range.
bool Inside(const Takes& takes, double x) {
    auto beyond = [x](const std::string& bound, int side) {
        if (bound.empty()) return false;
        const double at = std::stod(BoundNumber(bound));
        return side * (x - at) > 0 || (x == at && bound != BoundNumber(bound));
    };
    return !beyond(takes.least, -1) && !beyond(takes.most, +1);
}

QString Written(double x) { return QString::number(x, 'g', 12); }

// Two values a box takes as typed, whose runs must part: a window that
// rounds or clamps what is typed runs both as one.
struct TakenPair {
    QString first, second;
    std::string why;
};

// A fraction beside the number the box holds, where any number is taken
// (both within one half of a whole number's span, so that rounded or cut
// they are one); a large value and its double past an open most; a negative
// value and its double past an open least.
std::vector<TakenPair> TakenPairs(const Takes& takes, const QString& held) {
    std::vector<TakenPair> pairs;
    if (takes.kind == "other") return pairs;
    bool number = false;
    const double read = held.trimmed().toDouble(&number);
    const double now = number ? read : 0;
    const double size = std::max(1.0, std::round(std::fabs(now)));
    if (takes.kind == "number") {
        double beside = std::floor(2 * now) / 2 + 0.25;
        if (beside == now) beside += 0.125;
        if (Inside(takes, now) && Inside(takes, beside))
            pairs.push_back({Written(now), Written(beside), "a fraction beside the number it holds"});
    }
    if (takes.most.empty()) pairs.push_back({Written(10 * size), Written(20 * size), "large values, past its open most"});
    if (takes.least.empty()) pairs.push_back({Written(-size), Written(-2 * size), "negative values, past its open least"});
    return pairs;
}

// Boxes whose pairs of values give one result on the sweep's data, or none
// (refused by a sentence on another box's value or on the data), though the
// window takes each as typed, by the sweep's entry and the box, with why:
// what they give is shown, not failed.
const std::map<std::string, std::string>& AlikeOnTheseData() {
    const std::string start = "where the optimiser starts: it ends where it ends from the default";
    static const std::map<std::string, std::string> alike = {
        {"AlignBLAST txtEval", "every hit of the queries has an E-value below 10"},
        {"AlignClustal txtMinLenForConstPenalty", "every piece is shorter than 240 bases"},
        {"AlignClustal txtGapExtend", "on the short pieces a gap extension cost of 20 and one of 40 give one "
                                      "alignment"},
        {"AlignFASTA txtCriticalE", "no match of the typed sequences has an E value between 1 and 1.25"},
        {"AnaCodUsageCAI txtMinLen", "every sequence is 1407 bases long, longer than each value"},
        {"AnaCodUsageCAI-lengths txtMinLen", "no sequence is shorter than a negative length"},
        {"AnaPMF txtPrecision", "the file's masses match the same peptides within 0.5 and within 0.75"},
        {"BioinfoPerceptron-scan txtUserScore", "no site of the scan scores between 0 and 0.25"},
        {"FileSimulate-sets-mammals txtAlpha", "read with the F84 distance only, which this entry does not choose: "
                                               "typed with it in FileSimulate-sets"},
        {"Genome5UTR txtMinMatchL", "its most is the most match length typed beside it, whose sentence refuses a "
                                    "least above it"},
        {"Genome5UTR txtMaxMatchL", "its range runs from the least match length beside it to the length of the "
                                    "rRNA's end, each refused by its own sentence"},
        {"PhyRunExternal-AAML txtInitialAlpha", start},
        {"PhyRunExternal-BASEML txtFixedKappa", "baseml's fits at a kappa of 5 and of 5.25 end within the sweep's "
                                                "tolerance of this window (1e-3) of each other"},
        {"PhyRunExternal-BASEML txtInitialKappa", start},
        {"PhyRunExternal-BASEML txtInitialAlpha", start},
        {"PhyRunExternal-CodonML txtInitialKappa", start},
        {"PhyRunExternal-CodonML txtInitialOmega", start},
        {"PhyRunExternal-CodonML txtInitialAlpha", start},
    };
    return alike;
}

// Boxes not typed into, by the window's class and the box's name, with why:
// those that take text, and number boxes that the tests of their windows
// type into, where the window needs data of its own.
// "FAULT:" marks a number box that takes a word today, in a window mended
// elsewhere: it is tried and what happens printed, but not failed.
const std::map<std::string, std::string>& TakesText() {
    const std::string fileName = "a file name";
    const std::string sequence = "a sequence of the model's symbols";
    static const std::map<std::string, std::string> listed = {
        // Boxes of the windows the sweep reached last: names, motifs and codes.
        {"frmLocalBLAST txtLocalDB", fileName},
        {"frmLocalBLAST txtBlastDbName", "the name of a database, text"},
        {"frmLocalBLAST txtFasFile", fileName},
        {"frmExactMatch txtMotif", "a motif, refused as such where it holds other letters"},
        {"frmSeqContextMotif txtMotif", "a motif, text"},
        {"frmSAGE txtSSGFile", fileName},
        {"frmSAGE txtFasFile", fileName},
        {"frmSAGE txtRestCutSite", "the restriction site, a sequence"},
        {"frmPropPlot cboProperty", "the name of a property of the list, or of the user's own"},
        {"frmTrainHMM txtSortedState", "the codes of the states, text"},
        {"frmTrainHMM txtSortedSymbol", "the codes of the symbols, text"},
        {"frmTrainHMM txtHS", "a sequence of hidden states, text"},
        {"frmTrainHMM txtOS", "a sequence of observed symbols, text"},
        // Sequences, names, motifs and file names of the other windows.
        {"frmAnalyze5UTR txtRRNA", "the 3' end of the ribosomal RNA, a sequence"},
        {"frmCodFreq cboSpecies", "a species name, of the list of reference tables"},
        {"frmFASTA txtFileName", fileName},
        {"frmFASTA txtSeq(0)", "a sequence typed to search with"},
        {"frmFASTA txtSeq(1)", "a sequence typed to search with"},
        {"frmGibbsSampler txtInitialMotif", "a motif"},
        {"frmHMM txtObsSeq", sequence},
        {"frmHMM txtSortedState", "the codes of the hidden states, one letter each"},
        {"frmHMM txtSortedSymbol", "the codes of the symbols, one letter each"},
        {"frmITE txtCodUsageFile", fileName},
        {"frmMotif txtMotif", "a motif"},
        {"frmPMF cboProtease", "a protease name, of the list; one typed that is none of it cuts nowhere"},
        {"frmRobinsonFoulds txtTreeFile", fileName},
        {"frmRobinsonFoulds txtTreeFile1", fileName},
        {"frmRobinsonFoulds txtTreeFileN", fileName},
        {"frmInputTrainingData txtPositive", fileName},
        {"frmInputTrainingData txtNegative", fileName + ", read only when the negatives are taken from a file"},
        {"frmFeatureIDOption cboStrand", "an entry of its list: one typed that is none of them is refused by the "
                                         "list's own question"},
        {"frmFeatureIDOption cboCritical", "an entry of its list: one typed that is none of them is refused by the "
                                           "list's own question"},
        {"frmCodFreq txtFile", "the editor of a reference table file, shown by cmdChange: no option of the run"},
        {"frmCodFreq txtCodonAt", "the editor of a reference table file, shown by cmdChange: no option of the run"},
        {"frmCodFreq txtAAat", "the editor of a reference table file, shown by cmdChange: no option of the run"},
        {"frmCodFreq txtCodFreqAt", "the editor of a reference table file, shown by cmdChange: no option of the run"},
        {"frmHMM Text1", "the model itself, typed or loaded with its matrices"},
        {"frmPhyloInfo txtKsKaWt", "NOT TYPED: a codon distance's weight, which never shows: the command hands the "
                                   "window nucleotides or amino acids only"},
        {"frmDistOpt txtKsKaWt", "NOT TYPED: a codon distance's weight, shown for protein-coding sequences, which no "
                                 "entry of the window reads"},
        {"frmDistOpt txtT", "NOT TYPED: the folding temperature, shown for secondary structures, which no entry of the "
                            "window reads"},
        {"frmClockLS txtKsKaWt", "NOT TYPED: a codon distance's weight, shown for protein-coding sequences, which no "
                                 "entry of the window reads"},
        {"frmDatingLS txtKsKaWt", "NOT TYPED: a codon distance's weight, shown for protein-coding sequences, which no "
                                  "entry of the window reads"},
        {"frmTipDatingLS txtKsKaWt", "NOT TYPED: a codon distance's weight, shown for protein-coding sequences, which "
                                     "no entry of the window reads"},
        {"frmDNAMLPlus txtUserTTR", "NOT TYPED: the ratio box of the search window, hidden in this one: baseml fits "
                                    "the model's own"},
        {"frmGCSkew txtStart", "NOT TYPED: the start of a circular genome's Z curve, shown by the Z-curve command only"},
        // Boxes of the windows the sweep does not reach.
        {"frmAlignArray txtFile1", fileName},
        {"frmAlignArray txtFile2", fileName},
        {"frmBatchConvSeqFmt txtOutDir", "a folder name"},
        {"frmEntrez txtProxy", "the address of a proxy server"},
        {"frmEntrez cboDB", "the name of a database, of the list"},
        {"frmEntrez cboDocType", "the name of a kind of record, of the list"},
        {"frmEntrez cboQualifier", "the name of a search field, of the list"},
        {"frmFTP txtFileName", fileName},
        {"frmFTP txtPassword", "a password"},
        {"frmFTP txtServer", "the address of a server"},
        {"frmFTP txtUserID", "a user name"},
        {"frmFileAssociation txtFileExtension", "a file name extension"},
        {"frmFileUtil txtDestinationDir", "a folder name"},
        {"frmFileUtil txtFileType", "a pattern of file names"},
        {"frmFileUtil txtSource", "a file or folder name"},
        {"frmOption txtDefaultOpenDir", "a folder name"},
        {"frmOption txtDefaultSaveDir", "a folder name"},
        {"frmOutPHYL Text1", "the groups' names and members, text"},
        {"frmGetXY txtFile", fileName},
        {"frmStats txtDataFile", fileName},
        {"frmStats txtDVInd", "a list of columns (\"1-3\", \"1, 4\"), read by its own parser: frmStatsTest types "
                              "into it"},
        {"frmStats txtCatVarInd", "a list of columns (\"1-3\", \"1, 4\"), read by its own parser"},
        {"frmZRTLCP txtLinearInequality", "a linear inequality of base counts, text"},
        {"Calculator txtExpr", "an arithmetic expression, read by the calculator's own parser"},
        // Number boxes whose windows need data of their kind, typed into by
        // the windows' own tests.
        {"frmSeqManipulate txtSiteMiddle", "two site numbers separated by a comma, read by their own parser: "
                                            "SeqManipulateTest types into it"},
    };
    return listed;
}

bool Typable(QWidget& control) {
    if (auto* line = qobject_cast<QLineEdit*>(&control)) return !line->isReadOnly();
    if (auto* list = qobject_cast<QComboBox*>(&control)) return list->isEditable();
    return false;
}

void TypeInto(QWidget& window, const QString& name, const QString& text) {
    if (auto* list = window.findChild<QComboBox*>(name)) {
        list->setEditText(text);
        return;
    }
    test::Control<QLineEdit>(window, name)->setText(text);
}

// What one word in one box came to.
enum class Came { Refused, Taken, Nothing, Again, ErrorBox };

// A display emptied as the command starts holds no outcome.
bool LeftAResult(const RunEnd& end) {
    const bool report = end.reported && !QString::fromStdString(end.display).trimmed().isEmpty();
    return report || end.shown || end.saved || end.sequencesChanged;
}

// A window that the command brings back after the word's run is run as it
// opens: what that run leaves is not the word's.
Came CameTo(const RunEnd& end, const QString& word) {
    if (!end.problems.empty()) return Came::ErrorBox;
    if (LeftAResult(end) && end.windowShows == 1) return Came::Taken;
    const bool named = std::ranges::any_of(end.said, [&](const std::string& text) {
        return text.find(word.toStdString()) != std::string::npos;
    });
    if (named) return Came::Refused;
    return end.windowShows > 1 ? Came::Again : Came::Nothing;
}

// The boxes, and the start of the report where one was left.
std::string Seen(const RunEnd& end) {
    std::string seen = "boxes:";
    for (const std::string& text : end.said) seen += "\n  \"" + text.substr(0, 200) + "\"";
    if (LeftAResult(end)) seen += "\nreport:\n" + end.display.substr(0, 400);
    return seen;
}

std::string Described(Came came) {
    switch (came) {
        case Came::Refused: return "refused";
        case Came::Taken: return "taken: the run went on and left an outcome";
        case Came::Nothing: return "no box naming it, and no outcome";
        case Came::Again: return "no box naming it, and the window came up again";
        case Came::ErrorBox: return "an error box";
    }
    return "";
}

// What the trial found for one box, over the configurations that show it.
struct BoxTrial {
    const std::string* listed = nullptr;  // its reason, when it is listed
    bool refusedEach = true;              // every value refused in every configuration
    bool probed = false;                  // its pairs of values taken, in the first configuration showing it
    std::vector<QString> tried;           // the values, once each
};

class TypedWords : public ::testing::TestWithParam<std::string> {
protected:
    // Tries each word in each box that the configuration lets a user type
    // into, the box's listing aside; notes every box the window holds.
    void TryWith(const Configuration* configuration, std::map<std::string, BoxTrial>& boxes,
                 std::set<std::string>& held);
    // Types the pairs of values the box takes, each pair's runs to part.
    void ProbeTaken(const Configuration* configuration, const std::string& name, const Takes& takes,
                    const QString& now, BoxTrial& trial);

    const Sweep& sweep_ = Sweeps().at(GetParam());
    test::TempFolder folder_;
    test::TempFolder beside_;
};

void TypedWords::ProbeTaken(const Configuration* configuration, const std::string& name, const Takes& takes,
                            const QString& now, BoxTrial& trial) {
    const std::string in = configuration ? " (with " + configuration->what + ")" : "";
    std::map<QString, RunEnd> runs;
    auto run = [&](const QString& value) -> const RunEnd& {
        if (!runs.contains(value))
            runs[value] = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) {
                if (configuration) configuration->set(w);
                TypeInto(w, QString::fromStdString(name), value);
            });
        if (std::ranges::find(trial.tried, value) == trial.tried.end()) trial.tried.push_back(value);
        return runs[value];
    };
    const auto listed = AlikeOnTheseData().find(sweep_.name + " " + name);
    const std::string* alike = listed == AlikeOnTheseData().end() ? nullptr : &listed->second;
    for (const TakenPair& pair : TakenPairs(takes, now)) {
        bool taken = true;
        for (const QString& value : {pair.first, pair.second}) {
            const RunEnd& end = run(value);
            const Came came = CameTo(end, value);
            if (came == Came::Taken) continue;
            taken = false;
            const std::string what = name + " \"" + value.toStdString() + "\"" + in + " (" + pair.why + "): " +
                                     Described(came);
            if (alike) {
                std::cout << "  " << what << " (" << *alike << ")\n";
                continue;
            }
            trial.refusedEach = false;
            ADD_FAILURE() << what << ", though tests/data/sweep/typed_boxes.txt states that the box takes "
                          << Described(takes) << ": state the range its window takes, or mend the window\n"
                          << Seen(end);
        }
        if (!taken) continue;
        const std::set<double> echoes = {pair.first.toDouble(), pair.second.toDouble()};
        if (!SameNumbers(run(pair.first), run(pair.second), echoes, sweep_.toleranceWith(configuration))) continue;
        const std::string what = name + " \"" + pair.first.toStdString() + "\" and \"" + pair.second.toStdString() +
                                 "\"" + in + " (" + pair.why + ") give the same numbers";
        if (alike) std::cout << "  " << what << " (" << *alike << ")\n";
        else ADD_FAILURE() << what << ": the window rounds or clamps what is typed; where these data give one "
                              "result for both, list the box with why\n"
                           << Seen(run(pair.first));
    }
}

void TypedWords::TryWith(const Configuration* configuration, std::map<std::string, BoxTrial>& boxes,
                         std::set<std::string>& held) {
    const std::string in = configuration ? " (with " + configuration->what + ")" : "";
    std::vector<std::string> shown;
    std::map<std::string, QString> texts;
    // A run that only looks at the window: it is closed unrun.
    const RunEnd looked = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) {
        if (configuration) configuration->set(w);
        for (QWidget* control : AllControlsOf(w))
            if (Typable(*control)) held.insert(control->objectName().toStdString());
        for (QWidget* control : ControlsOf(w)) {
            const std::string name = control->objectName().toStdString();
            const Configuration* bringing = sweep_.bringing(name);
            if (!Typable(*control) || (bringing && bringing != configuration)) continue;
            shown.push_back(name);
            auto* list = qobject_cast<QComboBox*>(control);
            texts[name] = list ? list->currentText() : qobject_cast<QLineEdit*>(control)->text();
        }
        w.close();
    });
    ASSERT_TRUE(looked.windowShown) << sweep_.window << " did not come up" << in << "\n" << Seen(looked);
    for (const std::string& name : shown) {
        BoxTrial& trial = boxes[name];
        const auto listed = TakesText().find(sweep_.window + " " + name);
        if (listed != TakesText().end()) trial.listed = &listed->second;
        if (trial.listed && !trial.listed->starts_with("FAULT:")) continue;
        const auto stated = StatedRanges().find(sweep_.name + " " + name);
        std::vector<TypedValue> values;
        for (const QString& word : Words()) values.push_back({word, ""});
        if (stated != StatedRanges().end()) std::ranges::copy(Values(stated->second), std::back_inserter(values));
        for (const TypedValue& typed : values) {
            const QString& value = typed.value;
            const std::string& named = typed.named;
            const RunEnd end = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) {
                if (configuration) configuration->set(w);
                TypeInto(w, QString::fromStdString(name), value);
            });
            if (std::ranges::find(trial.tried, value) == trial.tried.end()) trial.tried.push_back(value);
            const Came came = CameTo(end, value);
            if (value == Words().front() && stated == StatedRanges().end() && !trial.listed)
                ADD_FAILURE() << sweep_.name << " " << name << in
                              << " is not in tests/data/sweep/typed_boxes.txt: state what it takes there; its "
                                 "refusal of a word suggests\n"
                              << sweep_.name << " " << name << " " << SuggestedLine(end.said) << "\n"
                              << Seen(end);
            const bool outside = !named.empty();
            const bool namesWhatItTakes = std::ranges::any_of(end.said, [&](const std::string& text) {
                return text.find(value.toStdString()) != std::string::npos && text.find(named) != std::string::npos;
            });
            if (came == Came::Refused && !namesWhatItTakes) {
                trial.refusedEach = false;
                ADD_FAILURE() << name << " \"" << value.toStdString() << "\"" << in << ": refused without naming \""
                              << named << "\" (the box takes " << Described(stated->second) << ")\n"
                              << Seen(end);
                continue;
            }
            if (came == Came::Refused) continue;
            // A window whose own sentence for a value out of its range names
            // neither the value nor the range still refuses it: shown, not failed.
            if (outside && (came == Came::Nothing || came == Came::Again) && !end.said.empty()) {
                std::cout << "  " << name << " \"" << value.toStdString() << "\"" << in
                          << ": refused, the box not naming it: \"" << end.said.back().substr(0, 160) << "\"\n";
                continue;
            }
            trial.refusedEach = false;
            const std::string what = name + " \"" + value.toStdString() + "\"" + in + ": " + Described(came);
            if (trial.listed) std::cout << "  " << what << "\n";
            else ADD_FAILURE() << what << "\n" << Seen(end);
        }
        if (stated != StatedRanges().end() && !trial.probed) {
            trial.probed = true;
            ProbeTaken(configuration, name, stated->second, texts[name], trial);
        }
    }
}

void PrintTrials(const std::string& window, const std::map<std::string, BoxTrial>& boxes) {
    int tried = 0, refused = 0, text = 0, faults = 0;
    std::string listing;
    for (const auto& [name, trial] : boxes) {
        const bool fault = trial.listed && trial.listed->starts_with("FAULT:");
        if (trial.listed && !fault) {
            ++text;
            listing += "\n    " + name + " (" + *trial.listed + ")";
            continue;
        }
        ++tried;
        if (trial.refusedEach) ++refused;
        listing += "\n    " + name + ":";
        for (const QString& value : trial.tried) listing += " \"" + value.toStdString() + "\"";
        if (fault) {
            ++faults;
            listing += " (" + *trial.listed + ")" + (trial.refusedEach ? ": refused now" : "");
        }
    }
    std::cout << window << ": " << tried << " boxes tried, " << refused << " refused, " << text
              << " listed with why (text, or not typed), " << faults << " listed as faults" << listing << "\n";
}

// Another entry of the window that states what the box takes, typing it
// where it shows; none when no other entry does.
std::string EntryStating(const Sweep& sweep, const std::string& box) {
    for (const auto& [name, other] : Sweeps())
        if (other.window == sweep.window && name != sweep.name && StatedRanges().contains(name + " " + box)) return name;
    return "";
}

TEST_P(TypedWords, EachNumberBoxRefusesWords) {
    test::EnsureQApplication();
    test::OwnSettings settings(folder_);
    test::OpenedUrls opened;
    KeptGenerator generator;

    std::map<std::string, BoxTrial> boxes;
    std::set<std::string> held;
    TryWith(nullptr, boxes, held);
    for (const Configuration& configuration : sweep_.configurations) {
        if (HasFatalFailure()) return;
        TryWith(&configuration, boxes, held);
    }
    if (HasFatalFailure()) return;
    // A box no configuration shows is typed in another entry of its window,
    // or it is listed with why.
    for (const std::string& name : held) {
        if (boxes.contains(name) || TakesText().contains(sweep_.window + " " + name)) continue;
        if (const std::string other = EntryStating(sweep_, name); !other.empty()) {
            std::cout << "  " << name << ": shown in no configuration here, typed in " << other << "\n";
            continue;
        }
        ADD_FAILURE() << sweep_.window << " " << name
                      << " is shown in no configuration of " << sweep_.name
                      << ": type it in a configuration that shows it, or in another entry of its window, or list it "
                         "with why";
    }
    for (const auto& [key, takes] : StatedRanges()) {
        if (!key.starts_with(sweep_.name + " ")) continue;
        EXPECT_TRUE(boxes.contains(key.substr(sweep_.name.size() + 1)))
            << key << " is stated in tests/data/sweep/typed_boxes.txt but shown in no configuration of the entry";
    }
    PrintTrials(sweep_.window, boxes);
}

// The name a window made outside the sweep states its boxes under: its
// object name, which tells apart the tables one class lays out.
std::string InstanceName(const QWidget& w) { return w.objectName().toStdString(); }

// What typing one value came to over the instances of a window that show the box.
struct InstanceTrial {
    int shown = 0;      // instances that show the box
    int refused = 0;    // of them, those that refused the value naming it
    std::string quiet;  // a refusal of a value out of range that names neither it nor the range
};

// Types the value into the box of each instance of the window, of this name,
// that shows it and presses the window's default button: a refusal leaves
// the window unaccepted, a box naming the value (and `named`).
// The boxes that a button beside them reads, not the window's run: a value
// typed into one is handed to that button.
const std::map<std::string, std::string>& ReadByTheirButton() {
    static const std::map<std::string, std::string> buttons = {{"frmStats txtInitialVal", "cmdSet"}};
    return buttons;
}

InstanceTrial TypeInEachInstance(const UnsweptWindow& unswept, const std::string& instance, const std::string& box,
                                 const TypedValue& typed) {
    InstanceTrial trial;
    unswept.visit([&](QWidget& w) {
        if (InstanceName(w) != instance) return;
        WatchedHost ui;
        CommandWatchdog dog;
        w.show();
        auto* control = w.findChild<QWidget*>(QString::fromStdString(box));
        if (!control || !control->isVisibleTo(&w)) return;
        ++trial.shown;
        TypeInto(w, QString::fromStdString(box), typed.value);
        if (const auto reader = ReadByTheirButton().find(instance + " " + box); reader != ReadByTheirButton().end())
            w.findChild<QPushButton*>(QString::fromStdString(reader->second))->click();
        else
            CommandWatchdog::PressDefault(w);
        const auto* dialog = qobject_cast<QDialog*>(&w);
        if (dialog && dialog->result() == QDialog::Accepted) return;
        const std::string value = typed.value.toStdString();
        const bool named = std::ranges::any_of(ui.messages, [&](const MessageBoxRequest& m) {
            return m.text.find(value) != std::string::npos && m.text.find(typed.named) != std::string::npos;
        });
        if (named) ++trial.refused;
        else if (!typed.named.empty() && dialog && !ui.messages.empty()) trial.quiet = ui.messages.back().text;
    });
    return trial;
}

// The boxes each instance of the window holds, shown or hidden, by its name.
std::map<std::string, std::set<std::string>> BoxesByInstance(const UnsweptWindow& unswept) {
    std::map<std::string, std::set<std::string>> held;
    unswept.visit([&held](QWidget& w) {
        for (QWidget* control : AllControlsOf(w))
            if (Typable(*control)) held[InstanceName(w)].insert(control->objectName().toStdString());
    });
    return held;
}

// The number boxes of the windows the sweep does not reach, read from each
// window made as its caller makes it (a window no command opens as its
// public method makes it), shown or hidden: each is stated in
// tests/data/sweep/typed_boxes.txt under its window's name and refuses, in
// an instance of the window that shows it and reads it, words, a fraction
// where it takes whole numbers and a value past each end of its range, or
// it is listed. A window whose own sentence refuses a value out of range
// without naming it is shown, not failed, as in the sweep. Without a run to
// compare, the values a box takes are not tried here.
TEST(TypedWordsOutsideTheSweep, EachNumberBoxRefusesWords) {
    test::EnsureQApplication();
    test::TempFolder folder;
    test::OwnSettings settings(folder);
    for (const auto& [window, unswept] : UnsweptWindows()) {
        for (const auto& [instance, boxes] : BoxesByInstance(unswept)) {
            for (const std::string& box : boxes) {
                const std::string key = instance + " " + box;
                if (const auto text = TakesText().find(key); text != TakesText().end()) {
                    std::cout << key << ": listed (" << text->second << ")\n";
                    continue;
                }
                const auto stated = StatedRanges().find(key);
                if (stated == StatedRanges().end()) {
                    ADD_FAILURE() << key << " is neither stated in tests/data/sweep/typed_boxes.txt nor listed with why";
                    continue;
                }
                std::vector<TypedValue> values;
                for (const QString& word : Words()) values.push_back({word, ""});
                std::ranges::copy(Values(stated->second), std::back_inserter(values));
                std::cout << key << ": " << Described(stated->second) << ", refuses";
                for (const TypedValue& typed : values) {
                    const std::string value = typed.value.toStdString();
                    const InstanceTrial trial = TypeInEachInstance(unswept, instance, box, typed);
                    if (trial.refused == 0 && !trial.quiet.empty()) {
                        std::cout << " \"" << value << "\" (the box not naming it: \"" << trial.quiet.substr(0, 100)
                                  << "\")";
                        continue;
                    }
                    EXPECT_GT(trial.refused, 0)
                        << key << " \"" << value << "\": not refused naming it"
                        << (typed.named.empty() ? "" : " and \"" + typed.named + "\"") << " in any of the "
                        << trial.shown << " instances of " << window << " that show it";
                    std::cout << " \"" << value << "\"";
                    if (trial.refused < trial.shown)
                        std::cout << " (in " << trial.refused << " of the " << trial.shown
                                  << " instances that show it: the others read it not)";
                }
                std::cout << "\n";
            }
        }
    }
}

// The window a key of tests/data/sweep/typed_boxes.txt or of the listing
// names: the class of a sweep's entry, else the name itself.
std::string WindowOfKey(const std::string& key) {
    const std::string name = key.substr(0, key.find(' '));
    const auto entry = Sweeps().find(name);
    const std::string window = entry == Sweeps().end() ? name : entry->second.window;
    return window.substr(window.rfind(':') + 1);
}

// The line boxes the program's headers declare (a member "QLineEdit* txt..."),
// each stated in tests/data/sweep/typed_boxes.txt or listed with why under a
// window its header declares (under any window, for a part that several
// windows hold): a box added to a window cannot slip past the guard, even
// where its window is made by no trial above. Boxes kept in a list or a map
// are read from the windows made above.
TEST(TypedWordsCensus, EveryLineBoxOfTheSourcesIsStatedOrListed) {
    static const std::regex member(R"(^\s*QLineEdit\s*\*\s*((?:txt|Text)\w*?)_?\s*(?:=[^;]*)?;)");
    static const std::regex declared(R"(^\s*(?:class|struct)\s+(frm\w+)\b[^;]*$)");
    std::map<std::string, std::set<std::string>> windowsOf, boxesOf;  // by header
    test::ForEachSourceLine([&](const std::string& file, int, const std::string& line) {
        if (!file.ends_with(".h")) return;
        std::smatch m;
        if (std::regex_search(line, m, member)) boxesOf[file].insert(m[1]);
        if (std::regex_search(line, m, declared)) windowsOf[file].insert(m[1]);
    });
    std::map<std::string, std::set<std::string>> stating;  // the windows under which each box is stated or listed
    for (const auto& [key, takes] : StatedRanges()) stating[key.substr(key.find(' ') + 1)].insert(WindowOfKey(key));
    for (const auto& [key, why] : TakesText()) stating[key.substr(key.find(' ') + 1)].insert(WindowOfKey(key));
    int boxes = 0;
    for (const auto& [header, declaredBoxes] : boxesOf) {
        const std::set<std::string>& windows = windowsOf[header];
        const std::string source = test::ReadWholeFile(std::string(KORVI_SOURCE_DIR) + "/" + test::UnitOf("src/" + header));
        for (const std::string& box : declaredBoxes) {
            // A box the user cannot type into shows what the window found.
            if (source.find(box + "_->setReadOnly(true)") != std::string::npos) continue;
            ++boxes;
            const std::set<std::string>& under = stating[box];
            const bool stated = windows.empty() ? !under.empty()
                                                : std::ranges::any_of(windows, [&](const std::string& w) {
                                                      return under.contains(w);
                                                  });
            EXPECT_TRUE(stated) << "src/" << header << " declares the line box " << box << " of "
                                << (windows.empty() ? std::string("a part of windows") : *windows.begin())
                                << ", neither stated in tests/data/sweep/typed_boxes.txt (what it takes) nor listed "
                                   "in TypedWordsTest.cpp (why it takes text, or is not typed)";
        }
    }
    EXPECT_GT(boxes, 100) << "the census found too few line boxes under src/: has the way they are declared changed?";
    std::cout << "census: " << boxes << " line boxes declared in " << boxesOf.size() << " headers\n";
}

INSTANTIATE_TEST_SUITE_P(Windows, TypedWords, ::testing::ValuesIn(SweptCommands()), SweepCaseName);

}  // namespace
}  // namespace korvi::app::sweep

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
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/sweep/OptionSweep.h"
#include "support/QtApp.h"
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

// Boxes that take text, by the window's class and the box's name, with why.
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
    std::vector<QString> tried;           // the values, once each
};

class TypedWords : public ::testing::TestWithParam<std::string> {
protected:
    // Tries each word in each box that the configuration lets a user type
    // into, the box's listing aside.
    void TryWith(const Configuration* configuration, std::map<std::string, BoxTrial>& boxes);

    const Sweep& sweep_ = Sweeps().at(GetParam());
    test::TempFolder folder_;
    test::TempFolder beside_;
};

void TypedWords::TryWith(const Configuration* configuration, std::map<std::string, BoxTrial>& boxes) {
    const std::string in = configuration ? " (with " + configuration->what + ")" : "";
    std::vector<std::string> shown;
    // A run that only looks at the window: it is closed unrun.
    const RunEnd looked = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) {
        if (configuration) configuration->set(w);
        for (QWidget* control : ControlsOf(w)) {
            const Configuration* bringing = sweep_.bringing(control->objectName().toStdString());
            if (Typable(*control) && (!bringing || bringing == configuration))
                shown.push_back(control->objectName().toStdString());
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
              << " listed as taking text, " << faults << " listed as faults" << listing << "\n";
}

TEST_P(TypedWords, EachNumberBoxRefusesWords) {
    test::EnsureQApplication();
    test::OwnSettings settings(folder_);
    test::OpenedUrls opened;
    KeptGenerator generator;

    std::map<std::string, BoxTrial> boxes;
    TryWith(nullptr, boxes);
    for (const Configuration& configuration : sweep_.configurations) {
        if (HasFatalFailure()) return;
        TryWith(&configuration, boxes);
    }
    PrintTrials(sweep_.window, boxes);
}

INSTANTIATE_TEST_SUITE_P(Windows, TypedWords, ::testing::ValuesIn(SweptCommands()), SweepCaseName);

}  // namespace
}  // namespace korvi::app::sweep

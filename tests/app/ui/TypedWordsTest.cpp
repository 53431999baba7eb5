// A typed value is one finite number or it is refused: each box a user can
// type into, in each analysis window of the option sweep and in each of its
// configurations, is given in turn a word ("abc"), a number with letters
// after it ("1.5abc") and a decimal comma ("0,5"), everything else as the
// window opens. The run must end in a plain box that names what was typed,
// leaving no report, tree, chart or file: never read as 0, nor as its leading
// digits. A box that takes text (a file name, a motif, a sequence, a name)
// is listed below by window and name with why; any other box that is not
// refused fails the test. Number boxes with arrows (QSpinBox,
// QDoubleSpinBox) take no letters at all, so only line boxes and list boxes
// that can be typed into are tried. Each window's trial prints the boxes
// tried, refused and listed. CTest runs each window in a process of its own.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/ui/sweep/OptionSweep.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/OpenedUrls.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app::sweep {
namespace {

// Typed in turn into each box.
const std::vector<QString>& Words() {
    static const std::vector<QString> words = {"abc", "1.5abc", "0,5"};
    return words;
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
    bool refusedEach = true;              // every word refused in every configuration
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
        for (const QString& word : Words()) {
            const RunEnd end = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) {
                if (configuration) configuration->set(w);
                TypeInto(w, QString::fromStdString(name), word);
            });
            const Came came = CameTo(end, word);
            if (came == Came::Refused) continue;
            trial.refusedEach = false;
            const std::string what = name + " \"" + word.toStdString() + "\"" + in + ": " + Described(came);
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
        if (fault) {
            ++faults;
            listing += "\n    " + name + " (" + *trial.listed + ")" + (trial.refusedEach ? ": refused now" : "");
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

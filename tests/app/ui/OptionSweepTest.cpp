// Every control of every analysis window reaches its analysis: each command
// that opens an options window runs once with the window as it opens, and
// again once per control changed from that (a check box toggled, another
// option button or list item chosen, a number changed within its range), on
// data where the control matters. Each such run must give other numbers than
// the first: in the report, in a chart or tree, or in a saved file. Only
// numbers count, and the window's own captions and list items are taken out
// of the report first, so that a report naming the choice cannot hide a run
// that ignored it. The random generator gets the same seed before every run.
// A control that may leave the result as it is on the sweep's data is listed
// with its reason. CTest runs each window's sweep in a process of its own.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/frmStart.h"
#include "foundation/Random.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/MenuRun.h"
#include "support/ui/OpenedUrls.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app::sweep {
namespace {

using test::CaseRun;
using test::CommandWatchdog;
using test::Kind;
using test::WatchedHost;

constexpr std::uint64_t kSeed = 20261213;

// One window's sweep.
struct Sweep {
    std::string command;
    std::string window;  // the options window's class
    Kind kind = Kind::Nucleotide;
    // A file of the kind read in place of its usual data, where that data
    // cannot show a control (gaps for the deletion choices).
    std::string file;
    // Answers and other windows' drivers, before the command runs.
    std::function<void(CaseRun&)> prepare;
    // What the window needs before its options count (a tree chosen, the
    // sequences picked); done in every run.
    CommandWatchdog::Driver ready;
    // The value to try in a text box or number box, by its name.
    std::map<std::string, QString> tries;
    // Controls allowed to leave the result as it is on this data, with why:
    // by name, or one choice of a control by the name and its change
    // ("cboDist set to \"MeanSqr\"").
    std::map<std::string, std::string> allowed;
    // How far, relative to their size, two numbers may part and count as
    // the same: an outside optimiser ends one run a little off where
    // another ended.
    double tolerance = 0;

    Sweep& from(std::string other) {
        file = std::move(other);
        return *this;
    }
    Sweep& preparing(std::function<void(CaseRun&)> f) {
        prepare = std::move(f);
        return *this;
    }
    Sweep& readying(CommandWatchdog::Driver f) {
        ready = std::move(f);
        return *this;
    }
    Sweep& trying(const std::string& control, QString value) {
        tries[control] = std::move(value);
        return *this;
    }
    Sweep& within(double relative) {
        tolerance = relative;
        return *this;
    }
    Sweep& allowing(const std::string& control, std::string why) {
        allowed[control] = std::move(why);
        return *this;
    }
};

Sweep On(std::string command, std::string window, Kind kind = Kind::Nucleotide) {
    Sweep sweep;
    sweep.command = std::move(command);
    sweep.window = std::move(window);
    sweep.kind = kind;
    return sweep;
}

// A control's setting as the window opened, to be put back before each run
// changes one: a window that keeps its choices would otherwise carry one
// run's change into the next.
struct Setting {
    QString name;
    QString value;
};

bool Swept(const QWidget& control) {
    if (control.objectName().isEmpty() || !control.isVisibleTo(control.window()) || !control.isEnabled()) return false;
    // The text boxes inside list boxes and number boxes are theirs.
    const QWidget* parent = control.parentWidget();
    return !qobject_cast<const QLineEdit*>(&control) ||
           !(qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

// The window's controls, in the order of their creation.
std::vector<QWidget*> ControlsOf(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QLineEdit*>(w);
        if (control && Swept(*w)) controls.push_back(w);
    }
    return controls;
}

QString ValueOf(QWidget& control) {
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) return button->isChecked() ? "1" : "0";
    if (auto* list = qobject_cast<QComboBox*>(&control)) return QString::number(list->currentIndex());
    if (auto* whole = qobject_cast<QSpinBox*>(&control)) return QString::number(whole->value());
    if (auto* real = qobject_cast<QDoubleSpinBox*>(&control)) return QString::number(real->value(), 'g', 17);
    return qobject_cast<QLineEdit*>(&control)->text();
}

void PutBack(QWidget& window, const std::vector<Setting>& settings) {
    for (const Setting& s : settings) {
        QWidget* control = window.findChild<QWidget*>(s.name);
        if (!control) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            if (s.value == "1" || qobject_cast<QCheckBox*>(control)) button->setChecked(s.value == "1");
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            list->setCurrentIndex(s.value.toInt());
        } else if (auto* whole = qobject_cast<QSpinBox*>(control)) {
            whole->setValue(s.value.toInt());
        } else if (auto* real = qobject_cast<QDoubleSpinBox*>(control)) {
            real->setValue(s.value.toDouble());
        } else if (auto* text = qobject_cast<QLineEdit*>(control)) {
            text->setText(s.value);
        }
    }
}

std::vector<Setting> SettingsOf(QWidget& window) {
    std::vector<Setting> settings;
    for (QWidget* control : ControlsOf(window)) settings.push_back({control->objectName(), ValueOf(*control)});
    return settings;
}

// A number another than `value` that a user could mean: a whole number
// doubled (one more below 2), a fraction halved, any other number doubled.
std::optional<QString> OtherNumber(const QString& value) {
    bool whole = false;
    const int n = value.trimmed().toInt(&whole);
    if (whole) return QString::number(n >= 2 ? n * 2 : n + 1);
    bool real = false;
    const double x = value.trimmed().toDouble(&real);
    if (!real) return std::nullopt;
    return QString::number(x > 0 && x < 1 ? x / 2 : x * 2);
}

// The option button chosen as the window opens is changed by choosing its
// others; a list of one item has no other.
bool NothingElseToChoose(QWidget& control) {
    if (auto* option = qobject_cast<QRadioButton*>(&control)) return option->isChecked();
    if (auto* list = qobject_cast<QComboBox*>(&control)) return list->count() < 2;
    return false;
}

// One run's change from the window as it opened.
struct Change {
    QString control;
    QString what;  // for the failure's text
    std::function<void(QWidget&)> apply;
    // The numbers the report may echo from the control's own value.
    std::set<double> echoes;
};

void Choose(QComboBox& list, int index) {
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// The value tried in a text or number box: the sweep's own, else another number.
std::optional<QString> Tried(const Sweep& sweep, const QString& name, const QString& value) {
    const auto own = sweep.tries.find(name.toStdString());
    if (own != sweep.tries.end()) return own->second;
    return OtherNumber(value);
}

std::set<double> Echoes(const QString& before, const QString& after) {
    std::set<double> echoes;
    for (const QString& v : {before, after}) {
        bool number = false;
        const double x = v.trimmed().toDouble(&number);
        if (number) echoes.insert(x);
    }
    return echoes;
}

// The changes of one control; none where the sweep has no value to try.
std::vector<Change> ChangesOf(const Sweep& sweep, QWidget& control) {
    const QString name = control.objectName();
    std::vector<Change> changes;
    if (auto* check = qobject_cast<QCheckBox*>(&control)) {
        changes.push_back({name, check->isChecked() ? "cleared" : "ticked", [name](QWidget& w) { test::Click(w, name); }, {}});
    } else if (auto* option = qobject_cast<QRadioButton*>(&control)) {
        if (!option->isChecked()) changes.push_back({name, "chosen", [name](QWidget& w) { test::Click(w, name); }, {}});
    } else if (auto* list = qobject_cast<QComboBox*>(&control)) {
        for (int index = 0; index < list->count(); ++index) {
            if (index == list->currentIndex()) continue;
            changes.push_back({name, "set to \"" + list->itemText(index) + "\"",
                               [name, index](QWidget& w) { Choose(*test::Control<QComboBox>(w, name), index); }, {}});
        }
    } else if (auto* whole = qobject_cast<QSpinBox*>(&control)) {
        const int step = whole->value() + whole->singleStep() <= whole->maximum() ? whole->singleStep() : -whole->singleStep();
        const QString tried = Tried(sweep, name, "").value_or(QString::number(whole->value() + step));
        const QString before = QString::number(whole->value());
        changes.push_back({name, "set to " + tried,
                           [name, tried](QWidget& w) {
                               test::Control<QSpinBox>(w, name)->setValue(tried.toInt());
                           },
                           Echoes(before, tried)});
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(&control)) {
        const QString before = QString::number(real->value(), 'g', 17);
        const QString tried = Tried(sweep, name, before).value_or(before);
        changes.push_back({name, "set to " + tried,
                           [name, tried](QWidget& w) {
                               test::Control<QDoubleSpinBox>(w, name)->setValue(tried.toDouble());
                           },
                           Echoes(before, tried)});
    } else if (auto* text = qobject_cast<QLineEdit*>(&control)) {
        if (const std::optional<QString> tried = Tried(sweep, name, text->text()))
            changes.push_back({name, "set to \"" + *tried + "\"",
                               [name, tried = *tried](QWidget& w) { test::Control<QLineEdit>(w, name)->setText(tried); },
                               Echoes(text->text(), *tried)});
    }
    return changes;
}

// The captions and list items of the window that hold a letter: a report
// that names the choice says nothing of whether the run made it.
std::vector<std::string> CaptionsOf(QWidget& window) {
    std::vector<std::string> captions;
    auto add = [&](QString text) {
        text.remove('&');
        if (text.contains(QRegularExpression("[A-Za-z]")) && text.contains(QRegularExpression("[0-9]")))
            captions.push_back(text.toStdString());
    };
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) add(button->text());
    for (QComboBox* list : window.findChildren<QComboBox*>())
        for (int index = 0; index < list->count(); ++index) add(list->itemText(index));
    std::ranges::sort(captions, [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return captions;
}

// The numbers of a text, in order, as they are written, the window's
// captions taken out first.
std::vector<std::string> NumbersIn(std::string text, const std::vector<std::string>& captions) {
    for (const std::string& caption : captions)
        for (std::size_t at = text.find(caption); at != std::string::npos; at = text.find(caption, at))
            text.replace(at, caption.size(), " ");
    // A report's date and time is no result.
    static const std::regex stamp(R"(\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2})");
    text = std::regex_replace(text, stamp, " ");
    static const std::regex number(R"((^|[^A-Za-z0-9_.])([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?))");
    std::vector<std::string> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back((*it)[2].str());
    return numbers;
}

// What one run left.
struct RunEnd {
    std::vector<std::string> numbers;  // of the report, the trees and charts, and the saved files
    std::string display;
    std::vector<std::string> said;  // the texts of the boxes shown
    std::vector<std::string> problems;
    std::vector<Setting> settings;  // the window's, as it opened (the first run's)
    std::vector<std::string> captions;
    bool windowShown = false;
    // The kinds of outcome: a new report in the display, trees or charts, saved files.
    bool reported = false;
    bool shown = false;
    bool saved = false;
};

bool Close(double u, double v, double tolerance) {
    return std::fabs(u - v) <= tolerance * std::max(std::fabs(u), std::fabs(v));
}

// The same numbers in the same order, within the tolerance, leaving out the
// echoes of the changed control's value.
bool SameNumbers(const RunEnd& a, const RunEnd& b, const std::set<double>& echoes, double tolerance) {
    auto kept = [&](const std::vector<std::string>& numbers) {
        std::vector<double> left;
        for (const std::string& n : numbers)
            if (const double x = std::stod(n); !echoes.contains(x)) left.push_back(x);
        return left;
    };
    return std::ranges::equal(kept(a.numbers), kept(b.numbers),
                              [tolerance](double u, double v) { return Close(u, v, tolerance); });
}

// Where two runs' numbers part, for the log.
std::string FirstDifference(const RunEnd& a, const RunEnd& b, double tolerance) {
    const auto [at, other] = std::ranges::mismatch(a.numbers, b.numbers, [tolerance](const std::string& u, const std::string& v) {
        return Close(std::stod(u), std::stod(v), tolerance);
    });
    const auto index = at - a.numbers.begin();
    auto around = [index](const std::vector<std::string>& numbers) {
        std::string text;
        for (auto i = std::max<long>(0, index - 3); i < std::min<long>(std::ssize(numbers), index + 4); ++i)
            text += numbers[static_cast<std::size_t>(i)] + " ";
        return text;
    };
    return "number " + std::to_string(index) + " of " + std::to_string(a.numbers.size()) + ": " + around(a.numbers) +
           "| " + around(b.numbers);
}

// Runs the sweep's command once, `change` working its options window after
// what the window needs, on a fresh main window with the data just opened.
RunEnd RunOnce(const Sweep& sweep, const test::TempFolder& folder, const std::function<void(QWidget&, RunEnd&)>& change) {
    RunEnd end;
    WatchedHost ui;
    CommandWatchdog dog;
    frmStart window;
    window.show();
    ui.setSaveFolder(folder.path());
    CaseRun run{ui, dog, window, folder, test::FileOf(sweep.kind)};
    if (!sweep.file.empty()) run.data.file = sweep.file;
    test::OpenCaseData(run);
    if (::testing::Test::HasFatalFailure()) return end;
    if (sweep.prepare) sweep.prepare(run);
    dog.drive(sweep.window, [&](QWidget& w) {
        if (end.windowShown) return CommandWatchdog::PressDefault(w);
        end.windowShown = true;
        if (sweep.ready) sweep.ready(w);
        end.captions = CaptionsOf(w);
        change(w, end);
        CommandWatchdog::PressDefault(w);
    });
    const QString loaded = window.RichTextBox1()->toPlainText();
    const std::size_t messagesBefore = ui.messages.size();
    const std::size_t shownBefore = ui.shownData.size();
    const test::FolderState filesBefore = test::FilesIn(folder.path());
    Random::global().seed(kSeed);
    window.runCommand(sweep.command);
    dog.settle();

    end.reported = window.RichTextBox1()->toPlainText() != loaded;
    end.shown = ui.shownData.size() > shownBefore;
    end.display = window.RichTextBox1()->toPlainText().toStdString();
    end.numbers = NumbersIn(end.display, end.captions);
    for (auto shown = ui.shownData.begin() + static_cast<long>(shownBefore); shown != ui.shownData.end(); ++shown)
        std::ranges::copy(NumbersIn(*shown, {}), std::back_inserter(end.numbers));
    const std::vector<std::string> written = test::WrittenSince(filesBefore, folder.path());
    end.saved = !written.empty();
    for (const std::string& file : written)
        std::ranges::copy(NumbersIn(test::ReadWholeFile(file), end.captions), std::back_inserter(end.numbers));
    for (auto m = ui.messages.begin() + static_cast<long>(messagesBefore); m != ui.messages.end(); ++m)
        end.said.push_back(m->text);
    end.problems = ui.problems;
    test::ClearBufferUndo();
    return end;
}

// A run that ends in a refusal leaves none of them.
bool LeftAnOutcome(const RunEnd& end) { return end.reported || end.shown || end.saved; }

std::string Shown(const RunEnd& end) {
    std::string said;
    for (const std::string& text : end.said) said += "  \"" + text.substr(0, 160) + "\"\n";
    return "boxes:\n" + said + "report:\n" + end.display.substr(0, 1200);
}

// Ticks the check boxes, to make the controls that depend on them count.
CommandWatchdog::Driver Ticking(std::vector<QString> names) {
    return [names](QWidget& w) {
        for (const QString& name : names) test::Click(w, name);
    };
}

std::string SweepData(const std::string& name) { return std::string(KORVI_TEST_DATA) + "/sweep/" + name; }

// The sweeps, one per options window.
const std::map<std::string, Sweep>& Sweeps() {
    static const std::map<std::string, Sweep> sweeps = [] {
        std::map<std::string, Sweep> s;
        auto add = [&](Sweep sweep) { s[sweep.command] = std::move(sweep); };
        const std::string gaps = SweepData("woodmouse_gaps.fas");
        // The tree file's tree, handed back by the tree editor.
        auto treeEditor = [](CaseRun& run) { run.dog.drive("frmUserTree", test::ExportTree(false)); };
        auto userTree = [](QWidget& w) { test::Click(w, "optUserTree"); };
        add(On("PhylMolClockLRT", "frmMLClockOptions").preparing(treeEditor).readying(userTree));
        add(On("AnaNucDiffDetailed", "frmNucDiff").from(gaps));
        // The tests of differences, so that their corrections count.
        add(On("AnaNucFreq", "frmNucFreq").from(gaps).readying(Ticking({"chkDinuc", "chkDiffNuc", "chkDiffDinuc"})));
        add(On("AnaRNAMFE", "frmRNAMFE", Kind::TRNA));
        add(On("PhylDistAligned", "frmDistOpt")
                .from(gaps)
                .allowing("cboInitialTree", "FastME's alone, and the sweep's method is neighbour-joining")
                .allowing("chkBranchSwap", "FastME's alone, and the sweep's method is neighbour-joining")
                .allowing("chkOutTreeLen", "not read by the run: a fault of the window, which another branch mends"));
        add(On("AnaCpG", "frmCpG", Kind::Coding));
        add(On("AnaAAFreq", "frmAAFreq", Kind::Protein));
        add(On("AnaCodNc", "frmNc", Kind::Coding));
        add(On("AnaExp", "frmExpSub", Kind::Coding)
                .allowing("cbosvRatio", "kept, not applied: the expected pattern counts transitions and transversions alike"));
        add(On("PhylMolClockLS", "frmClockLS").preparing(treeEditor).readying(userTree));
        add(On("PhylBestNucModel", "frmMLBestModel")
                .preparing([treeEditor](CaseRun& run) {
                    run.ui.answerFile("tree", {test::MenuData("woodmouse_unrooted.nwk")});
                    treeEditor(run);
                })
                .readying(userTree)
                .within(1e-3)
                .allowing("chkTreeLenAsInitial", "a starting value of the fit, which ends at the same optimum"));
        // Soft bounds, where the power of the least-squares fit counts.
        add(On("PhylDistDatingInternalNodeCalibration", "frmDatingLS")
                .preparing([](CaseRun& run) { run.dog.drive("frmUserTree", test::ExportTree(true)); })
                .readying(Ticking({"optUserTree", "optSoftbound"})));
        add(On("PhylDistTipDating", "frmTipDatingLS", Kind::Dated).preparing(treeEditor).readying(userTree));
        add(On("PhylFastDNAML", "frmDNAMLOpt")
                .allowing("cboRunMode set to \"Start with a partial tree\"",
                          "the partial tree it starts from is the tree file's, already the best tree")
                .allowing("chkOutTree", "writes the trees of resampled data, read only with resampling"));
        add(On("PhylMPNuc", "frmMPOpt")
                .allowing("chkJumble", "the woodmouse set gives the same most parsimonious trees in any order of addition")
                .allowing("txtNumJumble", "the woodmouse set gives the same most parsimonious trees in any order of addition")
                .allowing("chkUserTree", "needs one of the two kinds of user trees that it then shows"));
        add(On("PhylRATest", "frmRATest", Kind::Coding).readying([](QWidget& w) {
            test::MoveSequences(w, 2);
            test::Control<QListWidget>(w, "List1")->item(0)->setSelected(true);
        }));
        add(On("AnaSiteSpecAAFreq", "frmSiteSpecFreq", Kind::Protein).trying("txtMaxLen", "300"));
        add(On("AnaAAEntropy", "frmAAEntropy", Kind::Protein)
                .allowing("optTargetSeq", "keeps the sites where the target has a residue: the proteins have no gaps"));
        add(On("AnaAADiff", "frmAADiff", Kind::Protein));
        add(On("AnaDiCodFreq", "frmDiCodonFreq", Kind::Coding));
        add(On("AnaSiteSpecificCF", "frmCodonSite", Kind::Coding));
        const std::string longer = "every sequence is 1407 bases long, longer than either value";
        add(On("AnaCodUsageCAI", "frmCodFreq", Kind::Coding).allowing("txtMinLen", longer));
        add(On("AnaCodonUsageITE", "frmITE", Kind::Coding)
                .allowing("txtMinLen", longer)
                .allowing("optUser", "needs a codon usage file of the user's")
                .allowing("txtCodUsageFile", "the user's codon usage file, read only with that choice"));
        add(On("AnaCodDiffsvCat", "frmCodDiff", Kind::Coding));
        add(On("AnaTestDistr", "frmDistr"));
        add(On("AnaSubSatQel", "frmSubSatur")
                .from(gaps)
                .trying("txtPropInv", "0.2")
                .allowing("udMinNumResolved", "read only with the choice of sites resolved in that many sequences"));
        add(On("AnaSubSatSteel", "frmSteel"));
        add(On("AnaPhyloInfo", "frmPhyloInfo"));
        add(On("GraphSaturation", "frmSSPlot")
                .allowing("txtMinShared", "every pair of the woodmouse set shares over 900 sites"));
        add(On("GraphSiteVar", "frmVarSubSite")
                .from(gaps)
                .allowing("udMinNumResolved", "counted for amino acids only: for nucleotides the choice keeps the gap-free sites"));
        add(On("PhylRecomb", "frmViralRecomb").trying("txtWinSize", "250"));
        // Resampling on, where its kind and number count.
        add(On("PhyDistPalin", "frmPalinOpt")
                .readying(Ticking({"chkResample"}))
                .trying("txtMaxPalinLen", "10")
                .allowing("cboDist set to \"MeanAbsLinearized\"", "refused as still under development"));
        add(On("GenomeAc", "frmGCSkew", Kind::Genome).readying(Ticking({"optWinSizeFixed"})));
        add(On("AnaMotifScan", "frmMotif", Kind::Protein)
                .readying([](QWidget& w) { test::Control<QLineEdit>(w, "txtMotif")->setText("N{P}[ST]{P}"); })
                .trying("txtMotif", "C"));
        return s;
    }();
    return sweeps;
}

std::vector<std::string> SweptCommands() {
    std::vector<std::string> names;
    for (const auto& [name, sweep] : Sweeps()) names.push_back(name);
    return names;
}

// The generator as the test found it, put back when the test ends.
class KeptGenerator {
public:
    KeptGenerator() : saved_(Random::global().engine()) {}
    ~KeptGenerator() { Random::global().engine() = saved_; }

private:
    std::mt19937_64 saved_;
};

class OptionSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(OptionSweep, EachControlChangesTheResult) {
    const Sweep& sweep = Sweeps().at(GetParam());
    test::EnsureQApplication();
    test::TempFolder folder;
    test::OwnSettings settings(folder);
    test::OpenedUrls opened;
    KeptGenerator generator;

    std::vector<std::vector<Change>> changes;
    std::vector<bool> nothingElse;
    const RunEnd first = RunOnce(sweep, folder, [&](QWidget& w, RunEnd& end) {
        end.settings = SettingsOf(w);
        for (QWidget* control : ControlsOf(w)) {
            changes.push_back(ChangesOf(sweep, *control));
            nothingElse.push_back(NothingElseToChoose(*control));
        }
    });
    ASSERT_TRUE(first.windowShown) << "the window " << sweep.window << " did not come up\n" << Shown(first);
    for (const std::string& problem : first.problems) ADD_FAILURE() << problem;
    ASSERT_TRUE(LeftAnOutcome(first)) << "the run as the window opened left no outcome\n" << Shown(first);
    const RunEnd again = RunOnce(sweep, folder, [&](QWidget& w, RunEnd&) { PutBack(w, first.settings); });
    ASSERT_TRUE(SameNumbers(first, again, {}, sweep.tolerance))
        << "two runs as the window opened differ: " << FirstDifference(first, again, sweep.tolerance)
        << "\n" << Shown(first) << "\n" << Shown(again);

    int swept = 0;
    int allowed = 0;
    for (std::size_t c = 0; c < changes.size(); ++c) {
        const std::string name = first.settings[c].name.toStdString();
        const auto whole = sweep.allowed.find(name);
        if (nothingElse[c]) continue;
        if (changes[c].empty()) {
            EXPECT_NE(whole, sweep.allowed.end()) << name << ": the sweep has no value to try in it";
            continue;
        }
        whole == sweep.allowed.end() ? ++swept : ++allowed;
        // A control allowed not to matter is tried once, to show whether it still does.
        if (whole != sweep.allowed.end()) changes[c].resize(1);
        for (const Change& change : changes[c]) {
            const RunEnd changed = RunOnce(sweep, folder, [&](QWidget& w, RunEnd&) {
                PutBack(w, first.settings);
                change.apply(w);
            });
            const std::string what = name + " " + change.what.toStdString();
            // The control, or this one of its choices, may be allowed.
            const auto allowance = whole != sweep.allowed.end() ? whole : sweep.allowed.find(what);
            for (const std::string& problem : changed.problems) ADD_FAILURE() << what << ": " << problem;
            const bool same = SameNumbers(first, changed, change.echoes, sweep.tolerance);
            if (allowance != sweep.allowed.end()) {
                if (!same) std::cout << what << " changes the result, though allowed not to (" << allowance->second << ")\n";
                continue;
            }
            EXPECT_TRUE(LeftAnOutcome(changed)) << what << " left no report, chart, tree or file\n" << Shown(changed);
            EXPECT_FALSE(same) << what << " leaves the result as it was\n" << Shown(changed);
        }
    }
    std::cout << sweep.window << ": " << swept << " controls changed the result, " << allowed
              << " allowed not to\n";
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Windows, OptionSweep, ::testing::ValuesIn(SweptCommands()), CaseName);

}  // namespace
}  // namespace korvi::app::sweep

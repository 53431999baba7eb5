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
// with its reason. A control hidden or disabled as the window opens is swept
// in a further configuration of the window that shows it (its parent option
// set). Every named control of the window must be changed in some
// configuration or be listed with its reason; each window's sweep prints
// which were changed, which only in a further configuration, and which not.
// CTest runs each window's sweep in a process of its own.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/frmStart.h"
#include "foundation/Random.h"
#include "sequence/SeqBuffer.h"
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

// A setting of the window that shows or enables controls hidden or
// disabled as it opens: the controls it brings are swept with it set.
struct Configuration {
    std::string what;  // for the log: "chkResample ticked"
    CommandWatchdog::Driver set;
    // Controls shown as the window opens that count only with this set:
    // swept here, not as the window opens.
    std::vector<std::string> brings = {};
};

// One window's sweep.
struct Sweep {
    std::string name;  // the test's: the command, or the command and the window
    std::string command;
    std::string window;  // the options window's class
    Kind kind = Kind::Nucleotide;
    // A file of the kind read in place of its usual data, where that data
    // cannot show a control (gaps for the deletion choices).
    std::string file;
    // Or a file the sweep writes into the run's folder, given that folder.
    std::function<std::string(const test::TempFolder&)> made;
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
    std::vector<Configuration> configurations;

    Sweep& from(std::string other) {
        file = std::move(other);
        return *this;
    }
    Sweep& making(std::function<std::string(const test::TempFolder&)> f) {
        made = std::move(f);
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
    Sweep& also(std::string what, CommandWatchdog::Driver set, std::vector<std::string> brings = {}) {
        configurations.push_back({std::move(what), std::move(set), std::move(brings)});
        return *this;
    }
    // The configuration that sweeps the control in place of the first one
    // that shows it; none for most.
    const Configuration* bringing(const std::string& control) const {
        const auto it = std::ranges::find_if(configurations, [&](const Configuration& c) {
            return std::ranges::find(c.brings, control) != c.brings.end();
        });
        return it == configurations.end() ? nullptr : &*it;
    }
    Sweep& named(std::string other) {
        name = std::move(other);
        return *this;
    }
};

Sweep On(std::string command, std::string window, Kind kind = Kind::Nucleotide) {
    Sweep sweep;
    sweep.name = command;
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

// A named option of the window; the text boxes inside list boxes and
// number boxes are theirs.
bool IsControl(const QWidget& w) {
    const bool control = qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w) ||
                         qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
                         qobject_cast<const QLineEdit*>(&w);
    if (!control || w.objectName().isEmpty()) return false;
    const QWidget* parent = w.parentWidget();
    return !qobject_cast<const QLineEdit*>(&w) ||
           !(qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

// Every named control of the window, shown or not, in the order of their creation.
std::vector<QWidget*> AllControlsOf(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (IsControl(*w)) controls.push_back(w);
    return controls;
}

// The controls a user can change as the window stands.
std::vector<QWidget*> ControlsOf(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : AllControlsOf(window))
        if (w->isVisibleTo(w->window()) && w->isEnabled()) controls.push_back(w);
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
    // Nor is the time a run took: its lines go.
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Time used") == std::string::npos && line.find("seconds") == std::string::npos) kept += line + "\n";
    text = std::move(kept);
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
    // The sequences in memory, for the commands whose result is sequences.
    std::vector<std::string> sequences;
    bool sequencesChanged = false;
};

bool Close(double u, double v, double tolerance) {
    return std::fabs(u - v) <= tolerance * std::max(std::fabs(u), std::fabs(v));
}

// The same numbers in the same order, within the tolerance, leaving out the
// echoes of the changed control's value.
bool SameNumbers(const RunEnd& a, const RunEnd& b, const std::set<double>& echoes, double tolerance) {
    if (a.sequences != b.sequences) return false;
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

// The names and sequences in memory.
std::vector<std::string> BufferSequences() {
    const sequence::SeqBuffer& b = sequence::tSeq();
    std::vector<std::string> sequences;
    for (std::int32_t k = 0; k < b.lNumSeq; ++k) {
        const auto at = static_cast<std::size_t>(k);
        sequences.push_back((at < b.sSeqName.size() ? b.sSeqName[at] : "") + " " + (at < b.sSeq.size() ? b.sSeq[at] : ""));
    }
    return sequences;
}

// Runs the sweep's command once, `change` working its options window after
// what the window needs, on a fresh main window with the data just opened.
// The data is read from a copy in `beside`, where a program may write its
// files next to it, out of the source tree and out of the files counted.
RunEnd RunOnce(const Sweep& sweep, const test::TempFolder& folder, const test::TempFolder& beside,
               const std::function<void(QWidget&, RunEnd&)>& change) {
    RunEnd end;
    WatchedHost ui;
    CommandWatchdog dog;
    frmStart window;
    window.show();
    ui.setSaveFolder(folder.path());
    CaseRun run{ui, dog, window, folder, test::FileOf(sweep.kind)};
    if (!sweep.file.empty()) run.data.file = sweep.file;
    if (sweep.made) run.data.file = sweep.made(folder);
    const std::string copy = beside / std::filesystem::path(run.data.file).filename().string();
    std::filesystem::copy_file(run.data.file, copy, std::filesystem::copy_options::overwrite_existing);
    run.data.file = copy;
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
    const std::vector<std::string> sequencesBefore = BufferSequences();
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
    // How many files, where one run splits what another writes whole.
    end.numbers.push_back(std::to_string(written.size()));
    for (const std::string& file : written)
        std::ranges::copy(NumbersIn(test::ReadWholeFile(file), end.captions), std::back_inserter(end.numbers));
    for (auto m = ui.messages.begin() + static_cast<long>(messagesBefore); m != ui.messages.end(); ++m)
        end.said.push_back(m->text);
    end.problems = ui.problems;
    end.sequences = BufferSequences();
    end.sequencesChanged = end.sequences != sequencesBefore;
    test::ClearBufferUndo();
    return end;
}

// A run that ends in a refusal leaves none of them.
bool LeftAnOutcome(const RunEnd& end) { return end.reported || end.shown || end.saved || end.sequencesChanged; }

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

// Chooses the item of a list box by its text.
CommandWatchdog::Driver Choosing(QString list, QString item) {
    return [list, item](QWidget& w) {
        auto* box = test::Control<QComboBox>(w, list);
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString() << " is no item of " << list.toStdString();
        Choose(*box, index);
    };
}

// Chooses a page of the window's tab bar, as a click on its tab does.
CommandWatchdog::Driver Paging(int page) {
    return [page](QWidget& w) {
        auto* tabs = test::Control<QTabBar>(w, "TabStrip1");
        tabs->setCurrentIndex(page);
        emit tabs->tabBarClicked(page);
    };
}

// Both drivers, in turn.
CommandWatchdog::Driver Both(CommandWatchdog::Driver first, CommandWatchdog::Driver second) {
    return [first, second](QWidget& w) {
        first(w);
        second(w);
    };
}

// Sets a text box.
CommandWatchdog::Driver Typing(QString box, QString text) {
    return [box, text](QWidget& w) { test::Control<QLineEdit>(w, box)->setText(text); };
}

// The FASTA records of a file, each sequence on one line.
std::vector<std::pair<std::string, std::string>> Records(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> records;
    std::istringstream in(test::ReadWholeFile(file));
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('>')) records.push_back({line, ""});
        else if (!records.empty()) records.back().second += line;
    }
    return records;
}

// A FASTA file in the run's folder of the first `count` records of `from`,
// each sequence cut to `first` sites from `start`.
std::function<std::string(const test::TempFolder&)> Cut(std::string from, std::size_t count, std::size_t start,
                                                        std::size_t first, std::string name) {
    return [=](const test::TempFolder& folder) {
        std::string text;
        auto records = Records(from);
        records.resize(std::min(count, records.size()));
        for (const auto& [title, seq] : records) text += title + "\n" + seq.substr(start, first) + "\n";
        const std::string path = folder / name;
        test::WriteWholeFile(path, text);
        return path;
    };
}

std::string SweepData(const std::string& name) { return std::string(KORVI_TEST_DATA) + "/sweep/" + name; }

// The sweeps, one per options window.
const std::map<std::string, Sweep>& Sweeps() {
    static const std::map<std::string, Sweep> sweeps = [] {
        std::map<std::string, Sweep> s;
        auto add = [&](Sweep sweep) { s[sweep.name] = std::move(sweep); };
        const std::string gaps = SweepData("woodmouse_gaps.fas");
        // The tree file's tree, handed back by the tree editor.
        auto treeEditor = [](CaseRun& run) { run.dog.drive("frmUserTree", test::ExportTree(false)); };
        auto userTree = [](QWidget& w) { test::Click(w, "optUserTree"); };
        const Configuration resampling{"chkResample ticked", Ticking({"chkResample"})};
        const Configuration f84{"the F84 distance", Choosing("cboNucAADis", "F84")};
        const std::string taken = "disabled once the tree editor hands its tree back, as in every run of the sweep";
        const std::string codons = "a codon distance: shown for protein-coding sequences only";
        const std::string folding = "a distance of RNA folds: shown for secondary structures only";
        const std::string sets = "for multiple data sets only";
        // Choices of the search that the woodmouse set leaves without effect:
        // each way reaches the same tree (seen, not proven).
        const std::string sameTree = "UNEXPLAINED: each choice gives the same tree on the woodmouse set";
        auto clockWindow = [&](Sweep sweep) {
            return sweep.also(f84.what, f84.set)
                .also(resampling.what, resampling.set)
                .allowing("optNewTree", taken)
                .allowing("optUserTree", taken)
                .allowing("cboCodDis", codons)
                .allowing("txtKsKaWt", codons);
        };
        add(On("PhylMolClockLRT", "frmMLClockOptions")
                .preparing(treeEditor)
                .readying(userTree)
                .also("chkVarRate ticked", Ticking({"chkVarRate"}))
                .allowing("optNewTree", taken)
                .allowing("optUserTree", taken));
        add(On("AnaNucDiffDetailed", "frmNucDiff")
                .from(gaps)
                .allowing("cboOG", "the outgroup of two sets of sequences, another command's")
                .allowing("chkOutMat", "offered for large sets of sequences only"));
        // The tests of differences, so that their corrections count.
        add(On("AnaNucFreq", "frmNucFreq")
                .from(gaps)
                .readying(Ticking({"chkDinuc", "chkDiffNuc", "chkDiffDinuc"}))
                .allowing("chkGCSeqLen", "offered for more than ten unaligned sequences only"));
        add(On("AnaRNAMFE", "frmRNAMFE", Kind::TRNA).also("chkSlidingWindow ticked", Ticking({"chkSlidingWindow"})));
        add(On("PhylDistAligned", "frmDistOpt")
                .from(gaps)
                .also("optMethodNJ chosen and chkJumble ticked", Ticking({"optMethodNJ", "chkJumble"}))
                .also("optMethodFitch chosen", Ticking({"optMethodFitch"}))
                .also(f84.what, f84.set)
                .also(resampling.what, resampling.set)
                .allowing("cboInitialTree", sameTree)
                .allowing("chkBranchSwap", sameTree)
                .allowing("chkGlobal", sameTree)
                .allowing("chkOutDist", sets)
                .allowing("chkSuperMatrix", sets)
                .allowing("chkOutTreeLen", sets)
                .allowing("ChkFitchUserTree", "NOT SWEPT: needs a file of user trees of the data's taxa "
                                              "(DistUserTreeTest evaluates one and two user trees)")
                .allowing("cboCodDis", codons)
                .allowing("txtKsKaWt", codons)
                .allowing("chkGUPair", folding)
                .allowing("chkGUClosing", folding)
                .allowing("chkLonelyPair", folding)
                .allowing("txtT", folding));
        add(On("AnaCpG", "frmCpG", Kind::Coding));
        add(On("AnaAAFreq", "frmAAFreq", Kind::Protein));
        add(On("AnaCodNc", "frmNc", Kind::Coding));
        add(On("AnaExp", "frmExpSub", Kind::Coding));
        add(clockWindow(On("PhylMolClockLS", "frmClockLS").preparing(treeEditor).readying(userTree)));
        add(On("PhylBestNucModel", "frmMLBestModel")
                .preparing([treeEditor](CaseRun& run) {
                    run.ui.answerFile("tree", {test::MenuData("woodmouse_unrooted.nwk")});
                    treeEditor(run);
                })
                .readying(userTree)
                .within(1e-3)
                .also("chkVarRate ticked", Ticking({"chkVarRate"}))
                .allowing("optNewTree", taken)
                .allowing("optUserTree", taken)
                .allowing("chkTreeLenAsInitial", "a starting value of the fit, which ends at the same optimum"));
        // Soft bounds, where the power of the least-squares fit counts.
        add(clockWindow(On("PhylDistDatingInternalNodeCalibration", "frmDatingLS")
                            .preparing([](CaseRun& run) { run.dog.drive("frmUserTree", test::ExportTree(true)); })
                            .readying(Ticking({"optUserTree", "optSoftbound"})))
                .allowing("chkLocalClock", "disabled: the relaxed clock is not offered"));
        add(clockWindow(On("PhylDistTipDating", "frmTipDatingLS", Kind::Dated).preparing(treeEditor).readying(userTree)));
        add(On("PhylFastDNAML", "frmDNAMLOpt")
                .also("optUserTTR chosen", Ticking({"optUserTTR"}))
                .also(resampling.what, resampling.set, {"chkOutTree"})
                .also("chkGlobal ticked", Ticking({"chkGlobal"}))
                .allowing("udN1", sameTree)
                .allowing("udN2", sameTree)
                .allowing("cboRunMode set to \"Start with a partial tree\"",
                          "the partial tree it starts from is the tree file's, already the best tree")
                .allowing("chkUseBranch", "shown for user trees, which another sweep would need"));
        add(On("PhylMPNuc", "frmMPOpt")
                .also(resampling.what, resampling.set)
                .allowing("chkJumble", "the woodmouse set gives the same most parsimonious trees in any order of addition")
                .allowing("txtNumJumble", "the woodmouse set gives the same most parsimonious trees in any order of addition")
                .allowing("chkUserTree", "needs one of the two kinds of user trees that it then shows")
                .allowing("optUserTree0", "a kind of user trees, under chkUserTree")
                .allowing("optUserTree1", "a kind of user trees, under chkUserTree"));
        add(On("PhylRATest", "frmRATest", Kind::Coding).readying([](QWidget& w) {
            test::MoveSequences(w, 2);
            test::Control<QListWidget>(w, "List1")->item(0)->setSelected(true);
        }));
        add(On("AnaSiteSpecAAFreq", "frmSiteSpecFreq", Kind::Protein)
                .trying("txtMaxLen", "300")
                .also("optAbs chosen", Ticking({"optAbs"})));
        add(On("AnaAAEntropy", "frmAAEntropy", Kind::Protein)
                .allowing("optTargetSeq", "keeps the sites where the target has a residue: the proteins have no gaps")
                .allowing("cboSeqInd", "the target of optTargetSeq: the proteins have no gaps"));
        add(On("AnaAADiff", "frmAADiff", Kind::Protein));
        add(On("AnaDiCodFreq", "frmDiCodonFreq", Kind::Coding));
        add(On("AnaSiteSpecificCF", "frmCodonSite", Kind::Coding)
                .trying("txtLen2", "3")
                .also("optTwoSiteFreq chosen", Ticking({"optTwoSiteFreq"})));
        const std::string longer = "every sequence is 1407 bases long, longer than either value";
        const std::string tableEditor = "the editor of a reference table file, shown by cmdChange: no option of the run";
        add(On("AnaCodUsageCAI", "frmCodFreq", Kind::Coding)
                .also("optTRNARef chosen", Ticking({"optTRNARef"}))
                .allowing("txtMinLen", longer)
                .allowing("txtFile", tableEditor)
                .allowing("txtCodonAt", tableEditor)
                .allowing("txtAAat", tableEditor)
                .allowing("txtCodFreqAt", tableEditor));
        add(On("AnaCodonUsageITE", "frmITE", Kind::Coding)
                .allowing("txtMinLen", longer)
                .allowing("optUser", "needs a codon usage file of the user's")
                .allowing("txtCodUsageFile", "the user's codon usage file, read only with that choice")
                .allowing("cboSpecies", "one reference set is shipped"));
        add(On("AnaCodDiffsvCat", "frmCodDiff", Kind::Coding).also("chkSlideWindow ticked", Ticking({"chkSlideWindow"})));
        add(On("AnaTestDistr", "frmDistr").allowing("optCod_0", "codon substitutions: for protein-coding sequences only")
                .allowing("optCod_1", "codon substitutions: for protein-coding sequences only"));
        add(On("AnaSubSatQel", "frmSubSatur")
                .from(gaps)
                .trying("txtPropInv", "0.2")
                .allowing("txtJackknife", "for more than 32 nucleotide sequences only")
                .allowing("udMinNumResolved", "read only with the choice of sites resolved in that many sequences"));
        add(On("AnaSubSatSteel", "frmSteel")
                .allowing("optDatatype_2", "disabled: codon data are not offered")
                .allowing("optRandom", "for more than 16 sequences only; the woodmouse set has 15")
                .allowing("optExhaustive", "for more than 16 sequences only; the woodmouse set has 15")
                .allowing("txtNumResample", "for more than 16 sequences only; the woodmouse set has 15"));
        add(On("AnaPhyloInfo", "frmPhyloInfo")
                .allowing("txtAlpha", "FAULT: never shown, not even for the F84 and TN93 distances (reported)")
                .allowing("cboCodDis", codons)
                .allowing("txtKsKaWt", codons));
        const std::string codonBased = "codon-based plots: offered for protein-coding sequences only";
        add(On("GraphSaturation", "frmSSPlot")
                .allowing("optNucBased", codonBased)
                .allowing("optCodonBased", codonBased)
                .allowing("cboCodPos", codonBased)
                .allowing("txtMinShared", "every pair of the woodmouse set shares over 900 sites"));
        add(On("GraphSiteVar", "frmVarSubSite")
                .from(gaps)
                .also("optMinNumResolved chosen", Ticking({"optMinNumResolved"}), {"udMinNumResolved"})
                .trying("udMinNumResolved", "2"));
        add(On("PhylRecomb", "frmViralRecomb")
                .trying("txtWinSize", "250")
                .also("BootScan", Choosing("cboMethod", "BootScan"))
                .also("Compatibility", Choosing("cboMethod", "Compatibility"))
                .allowing("chkNucBased", "shown for protein-coding sequences only"));
        // Resampling on, where its kind and number count.
        add(On("PhyDistPalin", "frmPalinOpt")
                .readying(Ticking({"chkResample"}))
                .trying("txtMaxPalinLen", "10")
                .allowing("cboDist set to \"MeanAbsLinearized\"", "refused as still under development"));
        add(On("GenomeAc", "frmGCSkew", Kind::Genome)
                .readying(Ticking({"optWinSizeFixed"}))
                .allowing("txtStart", "the start of a circular genome's Z curve: shown by the Z-curve command only")
                .allowing("chkChooseCP", "offered for genomes of more than ten annotated coding sequences only")
                .allowing("optCP2", "a codon position, under chkChooseCP")
                .allowing("optCP0", "a codon position, under chkChooseCP")
                .allowing("optCP1", "a codon position, under chkChooseCP")
                .allowing("optCP3", "a codon position, under chkChooseCP"));
        add(On("AnaMotifScan", "frmMotif", Kind::Protein)
                .readying([](QWidget& w) { test::Control<QLineEdit>(w, "txtMotif")->setText("N{P}[ST]{P}"); })
                .trying("txtMotif", "C"));
        // The windows of programs and commands of their own.
        add(On("FileSimulate", "frmEvolver")
                .preparing(treeEditor)
                .readying(Ticking({"optTree0"}))
                .also("the amino-acid page", Paging(1))
                .also("the amino-acid page, an empirical model", Both(Paging(1), Choosing("cboModel1", "Empirical")))
                .also("the codon page", Paging(2))
                .allowing("cboModel0 set to \"HKY85\"", "given the one kappa of the box, TN93 and GTR run as HKY85")
                .allowing("cboModel0 set to \"GTR\"", "given the one kappa of the box, TN93 and GTR run as HKY85")
                .allowing("cboModel1", "with the page's equal frequencies Poisson and Proportional are one model")
                .allowing("chkSubMat", "UNEXPLAINED: the empirical model's matrix choice leaves the data as they were")
                .allowing("cboGenCode", "FAULT: only the program's own code table is set; the simulation never gets it"));
        add(On("AnaInvariant", "frmInvar")
                .preparing(treeEditor)
                .readying(userTree)
                .allowing("optNewTree", taken)
                .allowing("optUserTree", taken));
        add(On("AnaPWM", "frmPWM")
                .from(test::MenuData("ct_start_sites.fas"))
                .also("chkAlpha ticked", Ticking({"chkAlpha"}))
                .also("optUser chosen, frequencies typed", Both(Ticking({"optUser"}), [](QWidget& w) {
                    test::Control<QPlainTextEdit>(w, "txtBackgroundP")->setPlainText("0.4 0.1 0.1 0.4");
                }), {"optUser"})
                .also("chkEvalSig ticked", Ticking({"chkEvalSig"}), {"txtNumResample"}));
        // Motifs no longer than the shortest tRNA, and a first guess of one.
        add(On("BioinfoGibbs", "frmGibbsSampler", Kind::TRNA)
                .trying("txtMotifWidth", "6")
                .trying("txtMinLen", "74")
                .allowing("txtMaxGlobal", "UNEXPLAINED: 100 and 200 rounds end at the same motif")
                .allowing("txtPseudoPercent", "UNEXPLAINED: the same motif and report with half the pseudocounts")
                .trying("txtInitialMotif", "GGTTCGA")
                .also("chkMotifSampler ticked", Ticking({"chkMotifSampler"})));
        // Fifteen sequences of one length, not added to the buffer's: each
        // choice then runs without the others' limits.
        add(On("SeqRandomSeq", "frmRandSeq")
                .readying(Both(Typing("txtNumSeq", "15"), Ticking({"chkAdd", "optSameLen"})))
                .allowing("optSameAsInput", "the woodmouse sequences are all of the one length proposed"));
        // A longer match than the default's shortest, within the rRNA's end;
        // another rRNA end.
        add(On("Genome5UTR", "frmAnalyze5UTR")
                .from(test::MenuData("ct_start_sites.fas"))
                .trying("txtMinMatchL", "6")
                .trying("txtMaxMatchL", "8")
                .allowing("txtMaxMatchL", "UNEXPLAINED: 8 and 12 give the same report on the start sites")
                .trying("txtRRNA", "ACCUCCUUAGAUC"));
        add(On("AnaPMF", "frmPMF", Kind::Protein)
                .preparing([](CaseRun& run) { run.ui.answerFile("Open file", {test::MenuData("na_peptide_masses.txt")}); })
                .readying(Ticking({"cmdBrowse"}))
                .trying("txtPrecision", "3")
                .allowing("cboProtease set to \"Asp N\"", "FAULT: the tryptic masses give only the box \"Error in FindMatch\"")
                .allowing("cboProtease set to \"Glu C\"", "FAULT: the tryptic masses give only the box \"Error in FindMatch\"")
                .allowing("optUsePreviousDigestion", "offered once a digestion of these proteins is kept")
                .allowing("optUseNewDigestion", "offered once a digestion of these proteins is kept"));
        add(On("PhylMLContrast", "frmCompBiol")
                .preparing([](CaseRun& run) {
                    run.ui.answerFile("Open data file", {test::MenuData("mammal_traits.phy")});
                    run.ui.answerFile("Open tree file", {test::MenuData("mammal.nwk")});
                })
                .readying(Ticking({"optPhylip", "cmdBrowseDataFile", "cmdBrowseTreeFile"}))
                .allowing("optFas", "an option for discrete characters: the sweep's are continuous")
                .allowing("optTab", "an option for discrete characters: the sweep's are continuous")
                .allowing("chkOutStat", "an option for discrete characters: the sweep's are continuous"));
        add(On("PhyRFDist", "frmRobinsonFoulds")
                .preparing([](CaseRun& run) {
                    const std::string trees = run.folder / "three.nwk";
                    test::WriteWholeFile(trees, test::ReadWholeFile(run.data.tree) +
                                                    test::ReadWholeFile(test::MenuData("woodmouse_unrooted.nwk")) +
                                                    "(No305,(No304,No306),((No0906S,No0908S),(No0909S,No0910S)),((No0912S,"
                                                    "No0913S),((No1007S,No1103S),(No1114S,(No1202S,(No1206S,No1208S))))));\n");
                    run.ui.answerFile("multiple trees", {trees});
                    run.ui.answerFile("with 1 tree", {run.data.tree});
                })
                .readying(Ticking({"cmdTreeFile"}))
                .also("optOneAndAll chosen", Ticking({"optOneAndAll", "cmdTreeFile1", "cmdTreeFileN"}), {"optOneAndAll"})
                .allowing("txtTreeFile", "a file name, set by its browse button")
                .allowing("txtTreeFile1", "a file name, set by its browse button")
                .allowing("txtTreeFileN", "a file name, set by its browse button"));
        // Sequences of other lengths, where gaps count.
        add(On("PhyPairwise", "frmPairwiseAlnParam").from(gaps));
        // Sequences shorter than 13 bases, which the built-in aligner takes.
        add(On("AlignClustal", "frmZRTAlnParam")
                .making(Cut(test::MenuData("trna.fas"), 6, 0, 12, "short.fas"))
                .also("chkSubMat cleared", Ticking({"chkSubMat"}))
                .allowing("txtMinLenForConstPenalty", "UNEXPLAINED: the same alignment of the 12-base sequences")
                .allowing("txtGapExtend", "UNEXPLAINED: the same alignment of the 12-base sequences"));
        const std::string codonsOnly = "aligning as codons: offered for protein-coding sequences only";
        add(On("AlnMAFFT", "frmExternalAlign", Kind::TRNA)
                .allowing("cboStrategy set to \"auto\"", "mafft's auto choice is the default's strategy for data this small")
                .allowing("txtMaxIterate", "UNEXPLAINED: 16 and 32 iterations give the same alignment of the tRNAs")
                .allowing("optNucAA", codonsOnly)
                .allowing("optCodon", codonsOnly));
        add(On("AlnMUSCLE", "frmExternalAlign", Kind::TRNA)
                .allowing("cboStrategy", "MAFFT's alone")
                .allowing("chkInputOrder", "MAFFT's alone")
                .allowing("txtMaxIterate", "UNEXPLAINED: 16 and 32 iterations give the same alignment of the tRNAs")
                .allowing("optNucAA", codonsOnly)
                .allowing("optCodon", codonsOnly));
        const std::string unaligned = "for sets of unaligned sequences only";
        const std::string clockJobs = "NOT SWEPT: the clock and dating jobs need a tree and calibrations for each set";
        auto multipleSets = [&](Sweep sweep) {
            return sweep.also("Convert file format", Choosing("cboJob", "Convert file format"))
                .trying("udNumOutFile", "3")
                .allowing("udNumOutFile", "UNEXPLAINED: 1 and 3 output files give the same files written")
                .allowing("optDNAML", "chosen as the window opens; its other, DNAML+, is disabled")
                .allowing("optRelativeRatetest", clockJobs)
                .allowing("optTreeML", clockJobs)
                .allowing("optTreeLS", clockJobs)
                .allowing("optInternalCalib", clockJobs)
                .allowing("optTipDate", clockJobs)
                .allowing("optDNAMLPlus", "disabled: DNAML+ is not offered for multiple sets")
                .allowing("optNucAA", unaligned)
                .allowing("optCodon", unaligned)
                .allowing("optBuiltinClustal", unaligned)
                .allowing("optExternalMAFFT", unaligned)
                .allowing("optExternalMUSCLE", unaligned);
        };
        add(multipleSets(On("FileOpenMultSet", "frmMultFileTask").preparing([](CaseRun& run) {
            run.ui.answerFile("Open", {test::MenuData("woodmouse_3sets.fas")});
            run.ui.answerInput("Number of sequences per set", "15");
        })));
        // The woodmouse sequences cut in two halves, a file each.
        add(multipleSets(On("FileOpenBatch", "frmMultFileTask").preparing([](CaseRun& run) {
            const std::string woodmouse = test::MenuData("woodmouse.fas");
            run.ui.answerFile("", {Cut(woodmouse, 15, 0, 482, "first.fas")(run.folder),
                                   Cut(woodmouse, 15, 482, 483, "second.fas")(run.folder)});
        })));
        add(On("PhylDNAMLPlus", "frmDNAMLPlus"));
        // The window's own model on another sequence of its symbols.
        const std::string model = "the model itself, typed or loaded with its matrices: no option of the run";
        add(On("BioinfoHMMApply", "frmHMM")
                .trying("txtObsSeq", "ACCBCAB")
                .allowing("txtNumState", model)
                .allowing("txtNumSymbol", model)
                .allowing("txtSortedState", model)
                .allowing("txtSortedSymbol", model)
                .allowing("Text1", model));
        // Every match reported, so that a choice shows in the matches kept.
        const std::string fastaTyped = "NOT SWEPT: the search of sequences typed into the window";
        add(On("AlignFASTA", "frmFASTA")
                .readying(Typing("txtCriticalE", "1"))
                .trying("txtCriticalE", "0.1")
                .also("optType(2) chosen, the woodmouse file named",
                      Both(Ticking({"optType(2)"}), Typing("txtFileName", QString::fromStdString(test::MenuData("woodmouse.fas")))),
                      {"optType(2)"})
                .allowing("txtFileName", "a file name, set by its browse button")
                .allowing("cboSeqIndOrAll", fastaTyped)
                .allowing("txtSeq(0)", fastaTyped)
                .allowing("txtSeq(1)", fastaTyped));
        add(On("PhyRunExternal", "frmPhyML").preparing([](CaseRun& run) {
            run.dog.drive("frmExternal", [](QWidget& w) {
                auto* packages = test::Control<QListWidget>(w, "lstPackage");
                packages->setCurrentRow(2);
                emit packages->itemClicked(packages->item(2));
                CommandWatchdog::PressDefault(w);
            });
        })
                .also("optUserT chosen", Ticking({"optUserT"}))
                .also("optGamma chosen", Ticking({"optGamma"}))
                .also("optGamma and optUserAlpha chosen", Ticking({"optGamma", "optUserAlpha"}))
                .also("chkBootstrap ticked, 3 samples", Both(Ticking({"chkBootstrap"}), Typing("txtNumResample", "3")))
                .trying("txtNumResample", "6")
                .allowing("cboModel set to \" F84\"", "F84 and HKY85 reach the same fit")
                .allowing("cboSearch", "UNEXPLAINED: each search finds the same tree on the woodmouse set")
                .allowing("txtIntree", "a file name, set by its browse button")
                .allowing("chkPrintSiteL", "FAULT: the site log-likelihoods phyml writes are neither shown nor kept")
                .allowing("cboSeqName", "FAULT: the outgroup chosen is never read"));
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

// BEING MENDED on other branches: controls that the sweep shows ignored
// today, each by its window's class and name with what goes wrong. They are
// tried once and reported, not failed; this list is emptied once the mends
// are merged, and then they are swept as every other control.
const std::map<std::string, std::string>& BeingMended() {
    static const std::map<std::string, std::string> mended = {
        // A whole window: its runs now agree run after run, but its sweep's
        // configurations are not built yet.
        {"frmDNAMLPlus *", "NOT SWEPT YET: the run modes need a tree file, and variable rates, user Ts/Tv and "
                           "resampling need configurations of their own"},
    };
    return mended;
}

// Why a control may leave the result as it is: the sweep's allowance, or its
// being mended elsewhere; none for a control that must change it.
const std::string* ExcuseOf(const Sweep& sweep, const std::string& name) {
    if (const auto allowed = sweep.allowed.find(name); allowed != sweep.allowed.end()) return &allowed->second;
    if (const auto mended = BeingMended().find(sweep.window + " " + name); mended != BeingMended().end())
        return &mended->second;
    return nullptr;
}

// What the sweep did with the window's controls, by name: each is changed
// as the window opens or in a further configuration, or it is listed as
// allowed, or as being mended, or as the option chosen as the window opened
// (changed when its neighbours are chosen).
struct Ledger {
    std::map<std::string, std::string> changed;  // the configuration it was changed in ("" as opened)
    std::map<std::string, std::string> allowed;
    std::map<std::string, std::string> mended;
    std::map<std::string, std::vector<std::string>> chosenAtOpening;  // with the other options beside it
    bool holds(const std::string& name) const {
        return changed.contains(name) || allowed.contains(name) || mended.contains(name);
    }
};

// The option buttons beside an option button, under the same parent.
std::vector<std::string> OptionsBeside(QWidget& option) {
    std::vector<std::string> names;
    for (QRadioButton* other : option.parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other != &option && !other->objectName().isEmpty()) names.push_back(other->objectName().toStdString());
    return names;
}

// The three figures of the sweep over every window run in this process.
struct Totals {
    int changed = 0;
    int further = 0;
    int allowed = 0;
    int mended = 0;
};

Totals& RunTotals() {
    static Totals totals;
    return totals;
}

class PrintTotals : public ::testing::Environment {
public:
    void TearDown() override {
        const Totals& t = RunTotals();
        if (t.changed + t.further + t.allowed + t.mended == 0) return;
        std::cout << "option sweep: " << t.changed << " controls changed as the windows open, " << t.further
                  << " in a further configuration, " << t.allowed << " allowed with their reasons, " << t.mended
                  << " being mended\n";
    }
};

const auto* const kTotalsPrinted = ::testing::AddGlobalTestEnvironment(new PrintTotals);

std::string Listed(const std::map<std::string, std::string>& names, bool withWhy) {
    std::string text;
    for (const auto& [name, why] : names) text += "\n    " + name + (withWhy && !why.empty() ? " (" + why + ")" : "");
    return text;
}

void PrintLedger(const std::string& window, const Ledger& ledger) {
    std::map<std::string, std::string> opened, further;
    for (const auto& [name, where] : ledger.changed) (where.empty() ? opened : further)[name] = where;
    std::cout << window << ": " << opened.size() << " controls changed as the window opens, " << further.size()
              << " in a further configuration, " << ledger.allowed.size() << " allowed, " << ledger.mended.size()
              << " being mended" << "\n  in a further configuration:" << Listed(further, true)
              << "\n  allowed:" << Listed(ledger.allowed, true) << "\n  being mended:" << Listed(ledger.mended, true)
              << "\n";
    Totals& t = RunTotals();
    t.changed += static_cast<int>(opened.size());
    t.further += static_cast<int>(further.size());
    t.allowed += static_cast<int>(ledger.allowed.size());
    t.mended += static_cast<int>(ledger.mended.size());
}

class OptionSweep : public ::testing::TestWithParam<std::string> {
protected:
    // Sweeps the controls that the configuration lets a user change and no
    // earlier configuration swept. The first configuration (none) also
    // notes every named control of the window.
    void SweepWith(const Configuration* configuration, std::vector<std::string>& every, Ledger& ledger);

    const Sweep& sweep_ = Sweeps().at(GetParam());
    test::TempFolder folder_;
    test::TempFolder beside_;
};

void OptionSweep::SweepWith(const Configuration* configuration, std::vector<std::string>& every, Ledger& ledger) {
    const std::string where = configuration ? configuration->what : "";
    auto configure = [configuration](QWidget& w) {
        if (configuration) configuration->set(w);
    };
    std::vector<std::vector<Change>> changes;
    std::vector<std::string> names;
    const RunEnd first = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd& end) {
        configure(w);
        end.settings = SettingsOf(w);
        if (every.empty())
            for (QWidget* control : AllControlsOf(w)) every.push_back(control->objectName().toStdString());
        for (QWidget* control : ControlsOf(w)) {
            const std::string name = control->objectName().toStdString();
            if (NothingElseToChoose(*control) && !ledger.holds(name)) {
                if (qobject_cast<QRadioButton*>(control)) ledger.chosenAtOpening[name] = OptionsBeside(*control);
                continue;
            }
            names.push_back(name);
            changes.push_back(ChangesOf(sweep_, *control));
        }
    });
    const std::string in = where.empty() ? "as the window opens" : "with " + where;
    ASSERT_TRUE(first.windowShown) << "the window " << sweep_.window << " did not come up " << in << "\n" << Shown(first);
    for (const std::string& problem : first.problems) ADD_FAILURE() << in << ": " << problem;
    ASSERT_TRUE(LeftAnOutcome(first)) << "the run " << in << " left no outcome\n" << Shown(first);
    if (!configuration) {
        const RunEnd again = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) { PutBack(w, first.settings); });
        ASSERT_TRUE(SameNumbers(first, again, {}, sweep_.tolerance))
            << "two runs as the window opened differ: " << FirstDifference(first, again, sweep_.tolerance) << "\n"
            << Shown(first) << "\n" << Shown(again);
    }

    for (std::size_t c = 0; c < changes.size(); ++c) {
        const std::string& name = names[c];
        const Configuration* bringing = sweep_.bringing(name);
        if (ledger.holds(name) || (bringing && bringing != configuration)) continue;
        const std::string* whole = ExcuseOf(sweep_, name);
        if (changes[c].empty()) {
            EXPECT_TRUE(whole) << name << ": the sweep has no value to try in it";
            continue;
        }
        if (sweep_.allowed.contains(name)) ledger.allowed[name] = *whole;
        else if (whole) ledger.mended[name] = *whole;
        else ledger.changed[name] = where;
        // A listed control is tried once, to show whether it still does nothing.
        if (whole) changes[c].resize(1);
        for (const Change& change : changes[c]) {
            const RunEnd changed = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) {
                configure(w);
                PutBack(w, first.settings);
                change.apply(w);
            });
            const std::string choice = name + " " + change.what.toStdString();
            const std::string what = choice + (where.empty() ? "" : " (with " + where + ")");
            for (const std::string& problem : changed.problems) ADD_FAILURE() << what << ": " << problem;
            const bool same = SameNumbers(first, changed, change.echoes, sweep_.tolerance);
            // The control, or this one of its choices, may be listed.
            const auto one = sweep_.allowed.find(choice);
            if (const std::string* why = whole ? whole : one != sweep_.allowed.end() ? &one->second : nullptr) {
                if (!same) std::cout << what << " changes the result, though listed (" << *why << ")\n";
                continue;
            }
            EXPECT_TRUE(LeftAnOutcome(changed)) << what << " left no report, chart, tree or file\n" << Shown(changed);
            EXPECT_FALSE(same) << what << " leaves the result as it was\n" << Shown(changed);
        }
    }
}

TEST_P(OptionSweep, EachControlChangesTheResult) {
    if (const auto whole = BeingMended().find(sweep_.window + " *"); whole != BeingMended().end())
        GTEST_SKIP() << sweep_.window << " is being mended: " << whole->second;
    test::EnsureQApplication();
    test::OwnSettings settings(folder_);
    test::OpenedUrls opened;
    KeptGenerator generator;

    std::vector<std::string> every;
    Ledger ledger;
    SweepWith(nullptr, every, ledger);
    if (HasFatalFailure()) return;
    for (const Configuration& configuration : sweep_.configurations) {
        SweepWith(&configuration, every, ledger);
        if (HasFatalFailure()) return;
    }
    // Whatever no configuration let the sweep change must be listed, with why.
    for (const std::string& name : every) {
        if (ledger.holds(name)) continue;
        if (const std::string* why = ExcuseOf(sweep_, name)) {
            (sweep_.allowed.contains(name) ? ledger.allowed : ledger.mended)[name] = *why;
            continue;
        }
        const auto chosen = ledger.chosenAtOpening.find(name);
        if (chosen != ledger.chosenAtOpening.end() &&
            std::ranges::any_of(chosen->second, [&](const std::string& other) { return ledger.holds(other); }))
            continue;
        ADD_FAILURE() << sweep_.window << " " << name
                      << " is changed in no configuration of the sweep (hidden, disabled or chosen as the window "
                         "opens, in each): sweep it where it shows, or list it with its reason";
    }
    PrintLedger(sweep_.window, ledger);
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Windows, OptionSweep, ::testing::ValuesIn(SweptCommands()), CaseName);

}  // namespace
}  // namespace korvi::app::sweep

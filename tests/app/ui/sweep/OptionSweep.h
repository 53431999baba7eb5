// The option sweep's machinery: one window's sweep, as a table entry, and
// the run of its command with the window worked as a user would, leaving
// the numbers of every outcome for comparison.

#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Random.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/MenuRun.h"

namespace korvi::app::sweep {

using test::CaseRun;
using test::CommandWatchdog;
using test::Kind;
using test::WatchedHost;

// The seed the random generator gets before every run.
constexpr std::uint64_t kSeed = 20261213;

// A setting of the window that shows or enables controls hidden or
// disabled as it opens: the controls it brings are swept with it set.
struct Configuration {
    std::string what;  // for the log: "chkResample ticked"
    CommandWatchdog::Driver set;
    // Controls shown as the window opens that count only with this set:
    // swept here, not as the window opens.
    std::vector<std::string> brings = {};
    // How far two runs with this set may part, where it leaves an outside
    // optimiser a flatter end than the sweep's tolerance allows for; 0 for
    // the sweep's.
    double tolerance = 0;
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
    // The table of a window that stays open showing its result in it.
    std::string table;
    // The value to try in a text box or number box, by its name.
    std::map<std::string, QString> tries;
    // Controls allowed to leave the result as it is on this data, with why:
    // by name, or one choice of a control by the name and its change
    // ("cboDist set to \"MeanSqr\"").
    std::map<std::string, std::string> allowed;
    // A data file whose text the command shows before its result: no
    // result of the run.
    std::string shownFirst;
    // A further entry of a window sweeps these controls alone, on data of
    // its own where they count; the entry named in `restIn` sweeps the rest.
    std::set<std::string> only;
    std::string restIn;
    // How far, relative to their size, two numbers may part and count as
    // the same: an outside optimiser ends one run a little off where
    // another ended. Beyond it, they may part by a unit of the last digit
    // written, where a value near the middle rounds to either side.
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
    Sweep& showingIn(std::string other) {
        table = std::move(other);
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
    // Runs with the configuration `what` may part by `relative`.
    Sweep& within(double relative, const std::string& what) {
        const auto it = std::ranges::find(configurations, what, &Configuration::what);
        if (it == configurations.end()) throw std::logic_error("the sweep " + name + " has no configuration " + what);
        it->tolerance = relative;
        return *this;
    }
    // How far two runs with the configuration (none: as the window opens) may part.
    double toleranceWith(const Configuration* configuration) const {
        return configuration && configuration->tolerance > 0 ? configuration->tolerance : tolerance;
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
    Sweep& showingFirst(std::string other) {
        shownFirst = std::move(other);
        return *this;
    }
    // This entry sweeps these controls alone; the entry `rest` of the same
    // window sweeps its other controls.
    Sweep& sweepingOnly(std::set<std::string> controls, std::string rest) {
        only = std::move(controls);
        restIn = std::move(rest);
        return *this;
    }
    // The sweep changes the control here (not in the window's other entry).
    bool sweeps(const std::string& control) const { return only.empty() || only.contains(control); }
    Sweep& named(std::string other) {
        name = std::move(other);
        return *this;
    }
};

Sweep On(std::string command, std::string window, Kind kind = Kind::Nucleotide);

// A control's setting as the window opened, to be put back before each run
// changes one: a window that keeps its choices would otherwise carry one
// run's change into the next.
struct Setting {
    QString name;
    QString value;
};

// Every named control of the window, shown or not, in the order of their creation.
std::vector<QWidget*> AllControlsOf(QWidget& window);
// The controls a user can change as the window stands.
std::vector<QWidget*> ControlsOf(QWidget& window);
std::vector<Setting> SettingsOf(QWidget& window);
void PutBack(QWidget& window, const std::vector<Setting>& settings);
// The option button chosen as the window opens is changed by choosing its
// others; a list of one item has no other.
bool NothingElseToChoose(QWidget& control);

// One run's change from the window as it opened.
struct Change {
    QString control;
    QString what;  // for the failure's text
    std::function<void(QWidget&)> apply;
    // The numbers the report may echo from the control's own value.
    std::set<double> echoes;
};

// The changes of one control; none where the sweep has no value to try.
std::vector<Change> ChangesOf(const Sweep& sweep, QWidget& control);

// What one run left.
struct RunEnd {
    std::vector<std::string> numbers;  // of the report, the trees and charts, and the saved files
    std::string display;
    std::vector<std::string> said;  // the texts of the boxes shown
    std::vector<std::string> problems;
    std::vector<Setting> settings;  // the window's, as it opened (the first run's)
    std::vector<std::string> captions;
    bool windowShown = false;
    // How often the window came up: a command may bring it back after a
    // refusal, and the watchdog then runs it as it opens.
    int windowShows = 0;
    // The kinds of outcome: a new report in the display, trees or charts, saved files.
    bool reported = false;
    bool shown = false;
    bool saved = false;
    // The sequences in memory, for the commands whose result is sequences.
    std::vector<std::string> sequences;
    bool sequencesChanged = false;
};

// The numbers of a text, in order, as they are written, leaving out the
// window's captions, dates and times, and the lines of the time a run took.
std::vector<std::string> NumbersIn(std::string text, const std::vector<std::string>& captions);
// The same numbers in the same order, within the tolerance, leaving out the
// echoes of the changed control's value.
bool SameNumbers(const RunEnd& a, const RunEnd& b, const std::set<double>& echoes, double tolerance);
// Where two runs' numbers part, for the log.
std::string FirstDifference(const RunEnd& a, const RunEnd& b, double tolerance);

// Opens the sweep's data in the run's main window, read from a copy in
// `beside`, where a program may write its files next to it, out of the
// source tree and out of the files counted.
void OpenSweepData(const Sweep& sweep, CaseRun& run, const test::TempFolder& beside);

// Runs the sweep's command once, `change` working its options window after
// what the window needs, on a fresh main window with the data just opened.
// The data is read from a copy in `beside`, where a program may write its
// files next to it, out of the source tree and out of the files counted.
RunEnd RunOnce(const Sweep& sweep, const test::TempFolder& folder, const test::TempFolder& beside,
               const std::function<void(QWidget&, RunEnd&)>& change);
// A run that ends in a refusal leaves none of the outcomes.
bool LeftAnOutcome(const RunEnd& end);
// The boxes and the start of the report, for a failure's text.
std::string Shown(const RunEnd& end);

// Drivers of a window, for the sweeps' tables.
// Ticks the check boxes, to make the controls that depend on them count.
CommandWatchdog::Driver Ticking(std::vector<QString> names);
// Chooses the item of a list box by its text.
CommandWatchdog::Driver Choosing(QString list, QString item);
// Chooses a page of the window's tab bar, as a click on its tab does.
CommandWatchdog::Driver Paging(int page);
// Both drivers, in turn.
CommandWatchdog::Driver Both(CommandWatchdog::Driver first, CommandWatchdog::Driver second);
// Sets a text box.
CommandWatchdog::Driver Typing(QString box, QString text);

// A FASTA file in the run's folder of the first `count` records of `from`,
// each sequence cut to `first` sites from `start`.
std::function<std::string(const test::TempFolder&)> Cut(std::string from, std::size_t count, std::size_t start,
                                                        std::size_t first, std::string name);
// A FASTA file in the run's folder of the first records of `from`, one a
// length, each cut to its length.
std::function<std::string(const test::TempFolder&)> CutEach(std::string from, std::vector<std::size_t> lengths,
                                                            std::string name);
// The FASTA records of a file, each sequence on one line.
std::vector<std::pair<std::string, std::string>> Records(const std::string& file);
// A file of the sweep's own data folder.
std::string SweepData(const std::string& name);

// The sweeps, one per options window, by name.
const std::map<std::string, Sweep>& Sweeps();
std::vector<std::string> SweptCommands();
// A sweep's test name: letters, digits and "_" only ("AnaPWM-lengths" is AnaPWM_lengths).
std::string SweepCaseName(const ::testing::TestParamInfo<std::string>& info);

// The generator as the test found it, put back when the test ends.
class KeptGenerator {
public:
    KeptGenerator() : saved_(Random::global().engine()) {}
    ~KeptGenerator() { Random::global().engine() = saved_; }

private:
    std::mt19937_64 saved_;
};

}  // namespace korvi::app::sweep

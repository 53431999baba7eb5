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

#include <QRadioButton>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/OpenedUrls.h"
#include "app/ui/sweep/OptionSweep.h"

namespace korvi::app::sweep {
namespace {

// Why a control may leave the result as it is; none for a control that must change it.
const std::string* ExcuseOf(const Sweep& sweep, const std::string& name) {
    const auto allowed = sweep.allowed.find(name);
    return allowed == sweep.allowed.end() ? nullptr : &allowed->second;
}

// What the sweep did with the window's controls, by name: each is changed
// as the window opens or in a further configuration, or it is listed as
// allowed, or as the option chosen as the window opened (changed when its
// neighbours are chosen).
struct Ledger {
    std::map<std::string, std::string> changed;  // the configuration it was changed in ("" as opened)
    std::map<std::string, std::string> allowed;
    std::map<std::string, std::vector<std::string>> chosenAtOpening;  // with the other options beside it
    bool holds(const std::string& name) const { return changed.contains(name) || allowed.contains(name); }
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
};

Totals& RunTotals() {
    static Totals totals;
    return totals;
}

class PrintTotals : public ::testing::Environment {
public:
    void TearDown() override {
        const Totals& t = RunTotals();
        if (t.changed + t.further + t.allowed == 0) return;
        std::cout << "option sweep: " << t.changed << " controls changed as the windows open, " << t.further
                  << " in a further configuration, " << t.allowed << " allowed with their reasons\n";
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
              << " in a further configuration, " << ledger.allowed.size() << " allowed"
              << "\n  in a further configuration:" << Listed(further, true)
              << "\n  allowed:" << Listed(ledger.allowed, true) << "\n";
    Totals& t = RunTotals();
    t.changed += static_cast<int>(opened.size());
    t.further += static_cast<int>(further.size());
    t.allowed += static_cast<int>(ledger.allowed.size());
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
            if (!sweep_.sweeps(name)) continue;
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
        if (whole) ledger.allowed[name] = *whole;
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
        if (ledger.holds(name) || !sweep_.sweeps(name)) continue;
        if (const std::string* why = ExcuseOf(sweep_, name)) {
            ledger.allowed[name] = *why;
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

// A test's name holds letters, digits and "_" only: "AnaPWM-lengths" is AnaPWM_lengths.
std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Windows, OptionSweep, ::testing::ValuesIn(SweptCommands()), CaseName);

}  // namespace
}  // namespace korvi::app::sweep

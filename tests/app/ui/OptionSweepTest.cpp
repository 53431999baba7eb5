// Every control of every analysis window reaches its analysis: each command
// that opens an options window runs once with the window as it opens, and
// again once per control changed from that (a check box toggled, another
// option button or list item chosen, a number changed within its range), on
// data where the control matters. Each such run must give other numbers than
// the first: in the report, in a chart or tree, or in a saved file. Only
// numbers count, and the window's own captions and list items are taken out
// of the report first, so that a report naming the choice cannot hide a run
// that ignored it. The random generator gets the same seed before every run,
// and in every configuration the unchanged run is made twice and must give
// the same numbers both times: a window that draws from a generator of its
// own, or reseeds the program's from the clock, fails there.
// A control that may leave the result as it is on the sweep's data is listed
// with its reason and still tried once: one that then changes the result
// fails, its reason being false. A control hidden or disabled as the window opens is swept
// in a further configuration of the window that shows it (its parent option
// set). Every named control of the window must be changed in some
// configuration or be listed with its reason; each window's sweep prints
// which were changed, which only in a further configuration, and which not.
// CTest runs each window's sweep in a process of its own. A census of the
// program's window classes, read from its sources, finds the windows the
// sweep does not reach: each must be listed with why, and made as its caller
// makes it, each control it holds, shown or hidden, listed with why.

#include <gtest/gtest.h>

#include <QRadioButton>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/OpenedUrls.h"
#include "app/ui/sweep/OptionSweep.h"
#include "app/ui/sweep/UnsweptWindows.h"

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
    std::map<std::string, std::string> elsewhere;                       // swept in the window's other entry
    std::vector<std::string> repeated;  // the configurations whose unchanged run gave the same numbers twice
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

void PrintLedger(const Sweep& sweep, const Ledger& ledger) {
    std::map<std::string, std::string> opened, further;
    for (const auto& [name, where] : ledger.changed) (where.empty() ? opened : further)[name] = where;
    std::cout << sweep.window << ": " << opened.size() << " controls changed as the window opens, " << further.size()
              << " in a further configuration, " << ledger.allowed.size() << " allowed"
              << "\n  in a further configuration:" << Listed(further, true)
              << "\n  allowed:" << Listed(ledger.allowed, true) << "\n  repeated unchanged, the same twice:";
    for (const std::string& where : ledger.repeated) std::cout << "\n    " << where;
    std::cout << "\n";
    if (!ledger.elsewhere.empty())
        std::cout << "  swept in " << sweep.restIn << ":" << Listed(ledger.elsewhere, false) << "\n";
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
    const double tolerance = sweep_.toleranceWith(configuration);
    ASSERT_TRUE(first.windowShown) << "the window " << sweep_.window << " did not come up " << in << "\n" << Shown(first);
    for (const std::string& problem : first.problems) ADD_FAILURE() << in << ": " << problem;
    ASSERT_TRUE(LeftAnOutcome(first)) << "the run " << in << " left no outcome\n" << Shown(first);
    // Unless the same options give the same numbers, a change that ignores
    // its control could pass as one that changed the result.
    const RunEnd again = RunOnce(sweep_, folder_, beside_, [&](QWidget& w, RunEnd&) {
        configure(w);
        PutBack(w, first.settings);
    });
    ASSERT_TRUE(SameNumbers(first, again, {}, tolerance))
        << "two runs " << in << " differ: " << FirstDifference(first, again, tolerance) << "\n"
        << Shown(first) << "\n" << Shown(again);
    ledger.repeated.push_back(in);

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
            const bool same = SameNumbers(first, changed, change.echoes, tolerance);
            // The control, or this one of its choices, may be listed as
            // leaving the result alone: a refusal or an error box it meets is
            // shown, but a result it changes proves its reason false.
            const auto one = sweep_.allowed.find(choice);
            if (const std::string* why = whole ? whole : one != sweep_.allowed.end() ? &one->second : nullptr) {
                for (const std::string& problem : changed.problems) std::cout << what << ": " << problem << "\n";
                if (!LeftAnOutcome(changed))
                    std::cout << what << " leaves no outcome"
                              << (changed.said.empty() ? "" : ", the last box saying: " + changed.said.back()) << "\n";
                else
                    EXPECT_TRUE(same) << what << " changes the result, though listed as leaving it (" << *why
                                      << "): sweep it, or mend the reason or the window\n"
                                      << FirstDifference(first, changed, tolerance);
                continue;
            }
            for (const std::string& problem : changed.problems) ADD_FAILURE() << what << ": " << problem;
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
        if (!sweep_.sweeps(name)) {
            ledger.elsewhere[name] = sweep_.restIn;
            continue;
        }
        if (ledger.holds(name)) continue;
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
    PrintLedger(sweep_, ledger);
}

TEST(OptionSweepCensus, EveryWindowIsSweptOrListedWithItsReason) {
    const std::set<std::string> classes = WindowClasses();
    ASSERT_TRUE(classes.contains("frmStart")) << "no window class found under " << KORVI_SOURCE_DIR << "/src";
    std::set<std::string> swept;
    for (const auto& [name, sweep] : Sweeps()) {
        // A window without a name of its own is known by its class, with its namespace.
        const std::string window = sweep.window.substr(sweep.window.rfind(':') + 1);
        swept.insert(window);
        EXPECT_TRUE(classes.contains(window)) << name << ": " << sweep.window << " is no window of the program";
    }
    for (const std::string& window : classes)
        EXPECT_TRUE(swept.contains(window) || UnsweptWindows().contains(window))
            << window << " is neither swept nor listed: sweep it, or list it with the reason it is not";
    for (const auto& [window, unswept] : UnsweptWindows()) {
        EXPECT_TRUE(classes.contains(window)) << window << " is listed but is no window of the program";
        EXPECT_FALSE(swept.contains(window)) << window << " is swept and listed as not swept";
    }
    std::cout << "window census: " << classes.size() << " windows, " << swept.size() << " swept, "
              << UnsweptWindows().size() << " listed\n";
    for (const auto& [window, unswept] : UnsweptWindows()) std::cout << "  " << window << ": " << unswept.why << "\n";
}

// The entries of the sweep that reach a window, by its class.
std::map<std::string, std::vector<std::string>> EntriesByWindow() {
    std::map<std::string, std::vector<std::string>> entries;
    for (const auto& [name, sweep] : Sweeps()) entries[sweep.window.substr(sweep.window.rfind(':') + 1)].push_back(name);
    return entries;
}

// Every control of a window the sweep does not reach, shown or hidden, read
// from the window made as its caller makes it, is listed with why it is not
// swept; those of the windows it reaches are each changed or listed by the
// sweep of their entries, which fails on one that is neither.
TEST(OptionSweepCensus, EveryControlOfAWindowNotSweptIsListedWithItsReason) {
    test::EnsureQApplication();
    test::TempFolder folder;
    test::OwnSettings settings(folder);
    for (const auto& [window, entries] : EntriesByWindow()) {
        std::cout << window << ": every control changed, or listed with its reason, by the sweep of";
        for (const std::string& entry : entries) std::cout << " " << entry;
        std::cout << "\n";
    }
    for (const auto& [window, unswept] : UnsweptWindows()) {
        std::set<std::string> held;
        unswept.visit([&held](QWidget& w) {
            for (QWidget* control : AllControlsOf(w)) held.insert(control->objectName().toStdString());
        });
        std::cout << window << " (not swept: " << unswept.why << "):";
        for (const std::string& control : held) {
            const auto listed = unswept.controls.find(control);
            if (listed == unswept.controls.end()) {
                ADD_FAILURE() << window << " holds " << control
                              << ", which is neither swept nor listed: sweep its window, or list it with its reason";
                continue;
            }
            std::cout << "\n    " << control << ": " << listed->second;
        }
        std::cout << (held.empty() ? " no control" : "") << "\n";
        for (const auto& [control, why] : unswept.controls)
            EXPECT_TRUE(held.contains(control)) << window << " lists " << control << ", which it does not hold";
    }
}

// A further entry of a window names the entry that sweeps the window's other
// controls, and allows only controls it sweeps itself.
TEST(OptionSweepTable, FurtherEntriesNameTheEntryThatSweepsTheRest) {
    for (const auto& [name, sweep] : Sweeps()) {
        if (sweep.only.empty()) continue;
        const auto rest = Sweeps().find(sweep.restIn);
        ASSERT_NE(rest, Sweeps().end()) << name << " leaves its other controls to \"" << sweep.restIn
                                        << "\", which is no entry of the sweep";
        EXPECT_EQ(rest->second.window, sweep.window) << name << " leaves its other controls to another window's entry";
        EXPECT_TRUE(rest->second.only.empty()) << name << " leaves its other controls to " << sweep.restIn
                                               << ", which sweeps only some controls itself";
        for (const auto& [control, why] : sweep.allowed)
            EXPECT_TRUE(sweep.sweeps(control.substr(0, control.find(' '))))
                << name << " allows " << control << ", which it leaves to " << sweep.restIn;
    }
}

// The numbers of a text as the sweep's expressions for them read them:
// its dates and times blanked, then each number standing apart.
std::vector<std::string> NumbersByExpressions(std::string text) {
    static const std::regex stamp(R"(\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2})");
    static const std::regex written(R"([A-Z][a-z]{2} +\d{1,2}, \d{4} +\d{1,2}:\d{2} [AP]M)");
    static const std::regex number(R"((^|[^A-Za-z0-9_.])([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?))");
    text = std::regex_replace(std::regex_replace(text, stamp, " "), written, " ");
    std::vector<std::string> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back((*it)[2].str());
    return numbers;
}

// The sweep reads the numbers of every run's report and files by a scanner
// of its own: it finds what the expressions find, on the edges of each of
// their parts, on a tree file and on random texts of their characters.
TEST(SweepNumbers, AreThoseTheExpressionsFind) {
    const std::vector<std::string> texts = {
        "",
        "5",
        "-5 +5 x5 5x _5 a.5 3,4;5 (6) [7]",
        "1.5.3 .5 -.5 5. 5.e3 1e5 1E+5 1e 1e+ 2e-3x 1..2 . - +",
        "a-2 b+3 1-2 +-5 --5 -+5 e5 1e5e5",
        "12345678901234567890123.000000000000001",
        "\n7\r\n8\t9\n",
        "2026-12-13 23:34:00|2026-12-13T23:34:00|2026-12-13 23:34|12026-12-13 23:34:001|2026-12-13x23:34:00",
        "Dec 13, 2026  11:34 PM|Dec 3, 2026 1:05 AM|Dec 123, 2026 11:34 PM|DEc 13, 2026 11:34 PM",
        "Dec 13, 2026 11:34 PMx|Dec 13,2026 11:34 PM|Dec 13, 20266 11:34 PM|Dec  13, 2026 111:34 AM|Dec 13, 2026 11:34 P",
        "\xce\xb1" "5 5\xce\xbc \xc2\xb1" "3 \xe2\x88\x92" "5",
    };
    for (const std::string& text : texts) EXPECT_EQ(NumbersIn(text, {}), NumbersByExpressions(text)) << text;
    const std::string tree = test::ReadWholeFile(std::string(KORVI_TEST_DATA) + "/phylo/fifty-tips.nwk");
    EXPECT_EQ(NumbersIn(tree, {}), NumbersByExpressions(tree));
    std::mt19937 draws(20261217);
    const std::string letters = "0123456789.-+eE ,:TAPMDec_x\n";
    for (int k = 0; k < 300; ++k) {
        std::string text;
        for (int c = 0; c < 80; ++c) text += letters[draws() % letters.size()];
        ASSERT_EQ(NumbersIn(text, {}), NumbersByExpressions(text)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, OptionSweep, ::testing::ValuesIn(SweptCommands()), SweepCaseName);

}  // namespace
}  // namespace korvi::app::sweep

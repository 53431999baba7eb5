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
// with its reason. A control hidden or disabled as the window opens is swept
// in a further configuration of the window that shows it (its parent option
// set). Every named control of the window must be changed in some
// configuration or be listed with its reason; each window's sweep prints
// which were changed, which only in a further configuration, and which not.
// CTest runs each window's sweep in a process of its own. A census of the
// program's window classes, read from its sources, finds the windows the
// sweep does not reach: each must be listed with why.

#include <gtest/gtest.h>

#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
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
            // The control, or this one of its choices, may be listed; a fault
            // listed is shown, not failed.
            const auto one = sweep_.allowed.find(choice);
            if (const std::string* why = whole ? whole : one != sweep_.allowed.end() ? &one->second : nullptr) {
                for (const std::string& problem : changed.problems) std::cout << what << ": " << problem << "\n";
                if (!LeftAnOutcome(changed))
                    std::cout << what << " leaves no outcome"
                              << (changed.said.empty() ? "" : ", the last box saying: " + changed.said.back()) << "\n";
                else if (!same)
                    std::cout << what << " changes the result, though listed (" << *why << ")\n";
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

// The windows of the program the sweep does not reach, each with why: no
// analysis option to sweep (the main window, viewers, editors, file and
// data tools), reached only from another window, opened by no command, or
// NOT SWEPT with the concrete reason.
const std::map<std::string, std::string>& NotSwept() {
    static const std::map<std::string, std::string> windows = {
        {"frmStart", "the main window"},
        {"frmSplash", "the splash window shown while the main window loads"},
        {"frmAbout", "Help > About: the program's name, version and authors"},
        {"frmThank", "Help > Acknowledgement: a scrolling list of the projects the program stands on"},
        {"frmDocPreview", "a viewer: the print preview of the display"},
        {"frmGraphics", "a viewer: the graph window every chart is drawn in (the sweep reads its data)"},
        {"frm2DGel", "a viewer: the gel of the 2D-gel command's proteins, whose labels a click shows or hides"},
        {"frmViewer", "a viewer of files, reached only from the file utilities (frmFileUtil)"},
        {"frmMyMsgBox", "a viewer of a long help text, reached only from the saturation plot's help button"},
        {"frmShowCode", "a viewer of the genetic code, reached only from the sequence-type window"},
        {"frmDataTool", "a viewer of a codon usage table, reached only from the codon usage window (frmCodFreq)"},
        {"frmUserTree", "the tree editor: the tree drawn is the user's; the analysis windows that take its tree are "
                        "swept with the tree it hands back"},
        {"frmSeqEdit", "the sequence editor: no analysis option"},
        {"frmSeqManipulate", "a tool of the buffer's sequences (sorting, recoding, filtering, deleting): no analysis "
                             "option"},
        {"frmGetComp", "a chooser of the sequences to turn into their reverse complements: no analysis option"},
        {"frmSaveSubset", "a chooser of the sequences to save or delete: no analysis option"},
        {"frmSeqSelection", "a chooser of the sequences its command analyses, by two lists: no option of its own"},
        {"frmGetSeqType", "the sequence type and genetic code of data being opened, which every sweep's data "
                          "sets through it"},
        {"frmMiscFile", "a chooser of the kind of data file to open next: no analysis option"},
        {"frmExternal", "the launcher of the external programs: a choice of the program, whose window opens next"},
        {"frmOption", "the settings of the default folders"},
        {"frmFileUtil", "the file utilities (search, copy, cut, convert, register): no analysis option"},
        {"frmBatchConvSeqFmt", "a file-format conversion, reached only from the file utilities (frmFileUtil)"},
        {"frmFileAssociation", "the desktop registration of file types, reached only from the file utilities"},
        {"frmAlignArray", "a tool that joins the rows of two table files on a key column: no analysis option"},
        {"frmOutPHYL", "a file writer: sequences put into groups and written in another program's format"},
        {"frmNEXML", "a browser of a NeXML document's OTUs, trees and data sets"},
        {"frmReadGBHuge", "the extraction of sequences from an indexed GenBank file: no analysis option"},
        {"frmGBCustomSplice", "the extraction of GenBank pieces by typed locations: no analysis option"},
        {"frmEntrez", "the retrieval of records from the NCBI databases, over the network"},
        {"frmFTP", "a client of FTP servers, over the network"},
        {"frmPerceptron", "the perceptron tool window: a workspace its own menus load, train and scan, each through "
                          "one of its three option windows, swept through that menu"},
        {"frmChart", "opened by no command"},
        {"frmEUtilities", "opened by no command"},
        {"frmGetXY", "opened by no command (the statistics window's dialog)"},
        {"frmStats", "opened by no command"},
        {"frmLDA", "opened by no command"},
        {"frmSeqLabSimulation", "opened by no command"},
        {"frmZRTFamily", "opened by no command"},
    };
    return windows;
}

// The class names of every window of the program, from its headers.
std::set<std::string> WindowClasses() {
    static const std::regex declared(R"(class\s+(frm\w+)\s*(?:final\s*)?:\s*public\b)");
    std::set<std::string> classes;
    for (const auto& file : std::filesystem::recursive_directory_iterator(std::string(KORVI_SOURCE_DIR) + "/src")) {
        if (file.path().extension() != ".h") continue;
        const std::string text = test::ReadWholeFile(file.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declared); it != std::sregex_iterator(); ++it)
            classes.insert((*it)[1].str());
    }
    return classes;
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
        EXPECT_TRUE(swept.contains(window) || NotSwept().contains(window))
            << window << " is neither swept nor listed: sweep it, or list it with the reason it is not";
    for (const auto& [window, why] : NotSwept()) {
        EXPECT_TRUE(classes.contains(window)) << window << " is listed but is no window of the program";
        EXPECT_FALSE(swept.contains(window)) << window << " is swept and listed as not swept";
    }
    std::cout << "window census: " << classes.size() << " windows, " << swept.size() << " swept, "
              << NotSwept().size() << " listed\n";
    for (const auto& [window, why] : NotSwept()) std::cout << "  " << window << ": " << why << "\n";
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

INSTANTIATE_TEST_SUITE_P(Windows, OptionSweep, ::testing::ValuesIn(SweptCommands()), SweepCaseName);

}  // namespace
}  // namespace korvi::app::sweep

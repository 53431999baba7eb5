// The option sweep's machinery: controls, their changes, and one run.

#include "OptionSweep.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "stats/charts/ui/frmGraphics.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app::sweep {

Sweep On(std::string command, std::string window, Kind kind) {
    Sweep sweep;
    sweep.name = command;
    sweep.command = std::move(command);
    sweep.window = std::move(window);
    sweep.kind = kind;
    return sweep;
}

namespace {

// A named option of the window; the text boxes inside list boxes and
// number boxes are theirs, and a read-only box is none.
bool IsControl(const QWidget& w) {
    const bool control = qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w) ||
                         qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
                         qobject_cast<const QLineEdit*>(&w);
    if (!control || w.objectName().isEmpty()) return false;
    // A box that shows what the data hold (their counts) takes no typing.
    if (const auto* box = qobject_cast<const QLineEdit*>(&w); box && box->isReadOnly()) return false;
    const QWidget* parent = w.parentWidget();
    return !qobject_cast<const QLineEdit*>(&w) ||
           !(qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

}  // namespace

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

namespace {

QString ValueOf(QWidget& control) {
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) return button->isChecked() ? "1" : "0";
    if (auto* list = qobject_cast<QComboBox*>(&control)) return QString::number(list->currentIndex());
    if (auto* whole = qobject_cast<QSpinBox*>(&control)) return QString::number(whole->value());
    if (auto* real = qobject_cast<QDoubleSpinBox*>(&control)) return QString::number(real->value(), 'g', 17);
    return qobject_cast<QLineEdit*>(&control)->text();
}

}  // namespace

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

namespace {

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

}  // namespace

// The option button chosen as the window opens is changed by choosing its
// others; a list of one item has no other.
bool NothingElseToChoose(QWidget& control) {
    if (auto* option = qobject_cast<QRadioButton*>(&control)) return option->isChecked();
    if (auto* list = qobject_cast<QComboBox*>(&control)) return list->count() < 2;
    return false;
}

namespace {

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

}  // namespace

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

namespace {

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


bool Digit(char c) { return c >= '0' && c <= '9'; }

// How many digits the text holds from `at`, at most `most`.
std::size_t DigitsAt(std::string_view text, std::size_t at, std::size_t most = std::string_view::npos) {
    std::size_t count = 0;
    while (at + count < text.size() && count < most && Digit(text[at + count])) ++count;
    return count;
}

// The length of a report's date and time at `at` ("2026-12-13 23:34:00",
// or with a "T" between), 0 where none starts there.
std::size_t StampAt(std::string_view text, std::size_t at) {
    constexpr std::string_view shape = "0000-00-00 00:00:00";
    if (text.size() - at < shape.size()) return 0;
    for (std::size_t k = 0; k < shape.size(); ++k) {
        const char c = text[at + k];
        const bool fits = shape[k] == '0' ? Digit(c) : shape[k] == ' ' ? c == ' ' || c == 'T' : c == shape[k];
        if (!fits) return 0;
    }
    return shape.size();
}

// The length of the date a program writes into its files at `at` ("Dec 13,
// 2026  11:34 PM"), 0 where none starts there.
std::size_t WrittenDateAt(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    auto is = [&](auto fits) {
        if (at >= text.size() || !fits(text[at])) return false;
        ++at;
        return true;
    };
    auto exactly = [&](char wanted) { return is([wanted](char c) { return c == wanted; }); };
    auto blanks = [&] {
        if (!exactly(' ')) return false;
        while (exactly(' ')) {}
        return true;
    };
    auto digits = [&](std::size_t least, std::size_t most) {
        const std::size_t count = DigitsAt(text, at, most);
        at += count;
        return count >= least;
    };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const bool fits = is(upper) && is(lower) && is(lower) && blanks() && digits(1, 2) && exactly(',') &&
                      exactly(' ') && digits(4, 4) && blanks() && digits(1, 2) && exactly(':') && digits(2, 2) &&
                      exactly(' ') && is([](char c) { return c == 'A' || c == 'P'; }) && exactly('M');
    return fits ? at - start : 0;
}

// The text with each stretch that `length` finds, from the left, put as one blank.
std::string Blanked(std::string_view text, std::size_t (*length)(std::string_view, std::size_t)) {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t found = length(text, at)) {
            kept += ' ';
            at += found;
        } else {
            kept += text[at++];
        }
    }
    return kept;
}

// The length of a number written at `at` (a sign, digits with a point
// among or before them, an exponent), 0 where none starts there.
std::size_t NumberAt(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (const std::size_t whole = DigitsAt(text, at)) {
        at += whole;
        if (at < text.size() && text[at] == '.') at += 1 + DigitsAt(text, at + 1);
    } else if (at < text.size() && text[at] == '.' && DigitsAt(text, at + 1) > 0) {
        at += 1 + DigitsAt(text, at + 1);
    } else {
        return 0;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t power = at + 1;
        if (power < text.size() && (text[power] == '-' || text[power] == '+')) ++power;
        if (const std::size_t digits = DigitsAt(text, power)) at = power + digits;
    }
    return at - start;
}

// A number is one only where it stands apart from a name or another number
// ("x2", "1.2.3" hold none past their first).
bool Apart(char c) {
    return !(Digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.');
}

}  // namespace

// The numbers of a text, in order, as they are written, the window's
// captions taken out first.
std::vector<std::string> NumbersIn(std::string text, const std::vector<std::string>& captions) {
    for (const std::string& caption : captions)
        for (std::size_t at = text.find(caption); at != std::string::npos; at = text.find(caption, at))
            text.replace(at, caption.size(), " ");
    // A report's date and time is no result, nor the date a program writes
    // into the files it makes ("Dec 13, 2026  11:34 PM").
    text = Blanked(Blanked(text, StampAt), WrittenDateAt);
    // Nor is the time a run took: its lines go.
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Time used") == std::string::npos && line.find("seconds") == std::string::npos) kept += line + "\n";
    std::vector<std::string> numbers;
    // The text's first number needs nothing before it.
    std::size_t at = 0;
    if (const std::size_t first = NumberAt(kept, 0)) {
        numbers.push_back(kept.substr(0, first));
        at = first;
    }
    while (at < kept.size()) {
        const std::size_t length = Apart(kept[at]) ? NumberAt(kept, at + 1) : 0;
        if (length) numbers.push_back(kept.substr(at + 1, length));
        at += 1 + length;
    }
    return numbers;
}

namespace {

// One unit of the last digit a number is written with: 0.0095 has 1e-4.
double LastDigitUnit(const std::string& number) {
    const std::size_t exponent = number.find_first_of("eE");
    const std::string digits = number.substr(0, exponent);
    const std::size_t point = digits.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    const int power = exponent == std::string::npos ? 0 : std::stoi(number.substr(exponent + 1));
    return std::pow(10.0, power - decimals);
}

// Two written numbers alike: equal, or, where the sweep allows a tolerance,
// apart by no more than it (relative) and a unit of the last digit written,
// as a value near the middle of two digits rounds to either.
bool Close(const std::string& u, const std::string& v, double tolerance) {
    const double x = std::stod(u), y = std::stod(v);
    if (tolerance == 0) return x == y;
    return std::fabs(x - y) <=
           tolerance * std::max(std::fabs(x), std::fabs(y)) + std::max(LastDigitUnit(u), LastDigitUnit(v));
}

}  // namespace

// The same numbers in the same order, within the tolerance, leaving out the
// echoes of the changed control's value.
bool SameNumbers(const RunEnd& a, const RunEnd& b, const std::set<double>& echoes, double tolerance) {
    if (a.sequences != b.sequences) return false;
    auto kept = [&](const std::vector<std::string>& numbers) {
        std::vector<std::string> left;
        for (const std::string& n : numbers)
            if (!echoes.contains(std::stod(n))) left.push_back(n);
        return left;
    };
    return std::ranges::equal(kept(a.numbers), kept(b.numbers),
                              [tolerance](const std::string& u, const std::string& v) { return Close(u, v, tolerance); });
}

// Where two runs' numbers part, for the log.
std::string FirstDifference(const RunEnd& a, const RunEnd& b, double tolerance) {
    const auto [at, other] = std::ranges::mismatch(a.numbers, b.numbers, [tolerance](const std::string& u, const std::string& v) {
        return Close(u, v, tolerance);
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

namespace {

// The cells of a table, row by row.
std::string TableText(const QTableWidget& table) {
    std::string text;
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c)
            if (const QTableWidgetItem* cell = table.item(r, c)) text += cell->text().toStdString() + " ";
        text += "\n";
    }
    return text;
}

// The display without the lines of the data file it begins with.
std::string WithoutShownFile(const std::string& display, const std::string& file) {
    if (file.empty()) return display;
    std::istringstream data(test::ReadWholeFile(file));
    std::size_t at = 0;
    for (std::string line; std::getline(data, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t end = std::min(display.find('\n', at), display.size());
        if (at >= display.size() || display.compare(at, end - at, line) != 0) return display;
        at = end + 1;
    }
    return at >= display.size() ? "" : display.substr(at);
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

// The press brought up a box that only tells (no question whose answer
// could start the run after all) and the window still waits for its
// options: the user read the refusal and closes it, as the watchdog would
// once the window had lingered a while, each run of the sweep waiting for it.
bool RefusedAndWaiting(const QWidget& window, const WatchedHost& ui, std::size_t boxesBefore) {
    if (!window.isVisible() || ui.messages.size() == boxesBefore) return false;
    const MsgButtons buttons = ui.messages.back().buttons;
    return buttons == MsgButtons::OK || buttons == MsgButtons::AbortRetryIgnore;
}

}  // namespace

void OpenSweepData(const Sweep& sweep, CaseRun& run, const test::TempFolder& beside) {
    if (!sweep.file.empty()) run.data.file = sweep.file;
    if (sweep.made) run.data.file = sweep.made(run.folder);
    const std::string copy = beside / std::filesystem::path(run.data.file).filename().string();
    std::filesystem::copy_file(run.data.file, copy, std::filesystem::copy_options::overwrite_existing);
    run.data.file = copy;
    test::OpenCaseData(run);
}

// Runs the sweep's command once, `change` working its options window after
// what the window needs, on a fresh main window with the data just opened.
// The data is read from a copy in `beside`, where a program may write its
// files next to it, out of the source tree and out of the files counted.
RunEnd RunOnce(const Sweep& sweep, const test::TempFolder& folder, const test::TempFolder& beside,
               const std::function<void(QWidget&, RunEnd&)>& change) {
    RunEnd end;
    std::string tableText;
    WatchedHost ui;
    CommandWatchdog dog;
    frmStart window;
    window.show();
    ui.setSaveFolder(folder.path());
    CaseRun run{ui, dog, window, folder, test::FileOf(sweep.kind)};
    OpenSweepData(sweep, run, beside);
    if (::testing::Test::HasFatalFailure()) return end;
    // A command that draws its chart straight into the program's graph
    // window shows it modally: its data are read before it closes.
    std::string graphed;
    dog.drive("frmGraphics", [&graphed](QWidget& w) {
        graphed += static_cast<stats::charts::frmGraphics&>(w).DataTable();
        w.close();
    });
    if (sweep.prepare) sweep.prepare(run);
    dog.drive(sweep.window, [&](QWidget& w) {
        ++end.windowShows;
        if (end.windowShown) return CommandWatchdog::PressDefault(w);
        end.windowShown = true;
        if (sweep.ready) sweep.ready(w);
        end.captions = CaptionsOf(w);
        change(w, end);
        const std::size_t boxesBefore = ui.messages.size();
        CommandWatchdog::PressDefault(w);
        if (!sweep.table.empty()) tableText = TableText(*test::Control<QTableWidget>(w, QString::fromStdString(sweep.table)));
        if (RefusedAndWaiting(w, ui, boxesBefore)) w.close();
    });
    const QString loaded = window.RichTextBox1()->toPlainText();
    const std::vector<std::string> sequencesBefore = BufferSequences();
    const std::size_t messagesBefore = ui.messages.size();
    const std::size_t shownBefore = ui.shownData.size();
    const test::FolderState filesBefore = test::FilesIn(folder.path());
    Random::global().seed(kSeed);
    window.runCommand(sweep.command);
    dog.settle();

    end.display = WithoutShownFile(window.RichTextBox1()->toPlainText().toStdString(), sweep.shownFirst);
    end.reported = !end.display.empty() && end.display != loaded.toStdString();
    end.shown = ui.shownData.size() > shownBefore;
    end.numbers = NumbersIn(end.display, end.captions);
    for (auto shown = ui.shownData.begin() + static_cast<long>(shownBefore); shown != ui.shownData.end(); ++shown)
        std::ranges::copy(NumbersIn(*shown, {}), std::back_inserter(end.numbers));
    for (const std::string* text : std::initializer_list<const std::string*>{&tableText, &graphed}) {
        const std::vector<std::string> numbers = NumbersIn(*text, {});
        end.shown = end.shown || !numbers.empty();
        std::ranges::copy(numbers, std::back_inserter(end.numbers));
    }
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

// A FASTA file in the run's folder of the first records of `from`, one a
// length, each cut to its length.
std::function<std::string(const test::TempFolder&)> CutEach(std::string from, std::vector<std::size_t> lengths,
                                                            std::string name) {
    return [=](const test::TempFolder& folder) {
        std::string text;
        const auto records = Records(from);
        for (std::size_t k = 0; k < std::min(lengths.size(), records.size()); ++k)
            text += records[k].first + "\n" + records[k].second.substr(0, lengths[k]) + "\n";
        const std::string path = folder / name;
        test::WriteWholeFile(path, text);
        return path;
    };
}

std::string SweepData(const std::string& name) { return std::string(KORVI_TEST_DATA) + "/sweep/" + name; }

}  // namespace korvi::app::sweep

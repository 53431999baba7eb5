/*
 * Builds the program's main window afresh for each test and checks its state after loading, its
 * menus and commands, the text display, and what exiting leaves behind. Tests reach controls by
 * object name and run commands through the menu items or the command table, as a user's choice
 * would. Message boxes go to a scripted host, which hands out answers queued beforehand and keeps
 * the requests for inspection. The sequence buffers, tracked temporary files, working directory
 * and settings folder belong to the whole process, not to the window, so tests that touch them
 * must consider the tests that follow.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "app/frmStart.h"
#include "app/frmStartMenu.h"
#include "foundation/Host.h"
#include "foundation/RichText.h"
#include "foundation/TempFiles.h"
#include "foundation/clsIni.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/RichTextBox.h"
#include "foundation/ui/WinAPI.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

using namespace korvi;
using namespace korvi::app;

namespace {

// The fixture's members are constructed before SetUp runs, so the scripted host is already in
// place when the window is built and catches whatever the window asks while loading.
class frmStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is made, so this must come before
        // the window.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
    }
    // The window goes while the host is still in use, so anything it reports while closing down
    // still reaches the script.
    void TearDown() override { window.reset(); }

    // The captions of the shown entries of a menu, "-" for separators.
    std::vector<std::string> shownCaptions(const std::string& menu) {
        // Hidden entries are skipped, separators among them, so a "-" in an expected list stands
        // for a line the user really sees.
        std::vector<std::string> captions;
        for (QAction* a : window->menuItem(menu)->menu()->actions())
            if (a->isVisible()) captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return captions;
    }

    // The order of these members matters: `use` refers to `host`, and destruction runs backwards,
    // so the window goes first, then `use`, and the host last.
    test::ScriptedHost host;
    test::UseHost use{host};
    std::unique_ptr<frmStart> window;
};

// Compared whole with the display's plain text, where a newline stands between paragraphs. The 16
// lines each end in one, which makes 17 paragraphs with the last one empty; the paragraph numbers
// used further down count from 0 on these lines.
const std::string kIntroText =
    "Ulvo: Procrustes analysis of 2D and 3D landmark configurations\n"
    "Ulvo uses Procrustes analysis to characterize differences between 2D or 3D configurations (e.g., digitized "
    "human facial landmarks or \n"
    "3D structure of homologous proteins).\n"
    "1. Data:\n"
    "1) 2D data (e.g., facial landmarks for frontal image): each person is represented by a series of points each "
    "in the form of (x,y).\n"
    "2) 3D data (e.g., strcture of homologous proteins with the same number of amino acids): each protein is "
    "represented by a series of \n"
    "    points each in the form of (x,y,z).\n"
    "2. Save data for each person/protein in a single text file with each point taking up a line. You should save "
    "N files for N persons in one \n"
    "    directory for convenience. All files should have the same number of points in the same order.\n"
    "    You should name files with unique ID. For family-structured data, I use F_ID1.dat, M_ID1.dat, C1_ID1.dat, "
    "C2_ID1.dat, etc., for \n"
    "    father, mother, and children.\n"
    "3. KORVI will\n"
    "1) open these files\n"
    "2) perform pairwise Procrustes analysis to match these facial landmark points\n"
    "3) compute residual sum of squares (RSS) and\n"
    "4) Use Dist = Sqrt(RSS) to build a genealogical tree.\n";

TEST_F(frmStartTest, StatusBarAfterLoad) {
    EXPECT_EQ(window->panelText(1), "File: No file in buffer");
    EXPECT_EQ(window->panelText(2), "");
    EXPECT_EQ(window->panelText(3), "Info");
    EXPECT_EQ(window->panelText(4), "000000");
    QProgressBar* bar = window->findChild<QProgressBar*>("ProgressBar1");
    ASSERT_NE(bar, nullptr);
    // The bar is a child of the second status panel, not of the status bar itself, so it moves and
    // resizes with that panel.
    EXPECT_EQ(bar->parentWidget(), StatusPanel(window->sbStatusBar(), 2));
    // The window has not been shown, so isVisible would be false here; isVisibleTo asks whether
    // the bar would appear once the window does.
    EXPECT_TRUE(bar->isVisibleTo(window.get()));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(frmStartTest, DisplayShowsTheIntroduction) {
    QTextEdit* box = window->findChild<QTextEdit*>("RichTextBox1");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(DrawsAtFixedPitch(box->font()));
    EXPECT_EQ(box->toPlainText().toStdString(), kIntroText);

    QTextBlock title = box->document()->begin();
    // A paragraph may be split into several runs, so every fragment of the title has to be red and
    // 14 points, while only the first fragment of the next paragraph is looked at.
    for (auto it = title.begin(); !it.atEnd(); ++it) {
        EXPECT_EQ(it.fragment().charFormat().foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(it.fragment().charFormat().fontPointSize(), 14);
    }
    QTextBlock body = title.next();
    EXPECT_NE(body.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(body.begin().fragment().charFormat().fontPointSize(), 11);

    // The display holds exactly the runs and paragraph formats of the RTF.
    RichDocument shown = RichDocumentOf(*box->document());
    // Reading the RTF directly gives the reference: the comparison shows that nothing was lost or
    // altered between the reader, the text box and the conversion back.
    RichDocument intro = ReadRtf(IntroductionRtf());
    EXPECT_EQ(shown, intro);
    ASSERT_EQ(intro.paragraphs.size(), 17u);
    EXPECT_EQ(intro.paragraphs[0].runs[0].format.font, "Times New Roman");
    EXPECT_EQ(intro.paragraphs[3].format.leftIndent, 0);    // "1. Data:"
    EXPECT_EQ(intro.paragraphs[4].format.leftIndent, 284);  // "1) 2D data ..."
    EXPECT_EQ(intro.paragraphs[7].format.leftIndent, 0);    // "2. Save data ..."
    EXPECT_EQ(intro.paragraphs[15].format.leftIndent, 284);  // "4) Use Dist ..."
    // Stops before paragraph 16, the empty one after the final newline, which keeps the default
    // paragraph format.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(intro.paragraphs[i].format.spaceAfter, 160) << i;
        EXPECT_EQ(intro.paragraphs[i].format.lineSpacing, 252) << i;
    }
    // An empty paragraph has no run to carry a font, so the font is held by its mark: Courier at
    // 20 half-points, which is 10 points.
    const RichParagraph& last = intro.paragraphs[16];
    EXPECT_TRUE(last.runs.empty());
    EXPECT_EQ(last.format, RichParaFormat{});
    EXPECT_EQ(last.markFormat.font, "Courier");
    EXPECT_EQ(last.markFormat.halfPoints, 20);

    // Written and read again, the introduction is the same document.
    EXPECT_EQ(ReadRtf(WriteRtf(intro)), intro);
}

TEST_F(frmStartTest, MenuBarShowsFourMenus) {
    std::vector<std::string> shown;
    // The bar also holds the analysis menus, which are hidden, so only visible actions are
    // collected.
    for (QAction* a : window->menuBar()->actions())
        if (a->isVisible()) shown.push_back(a->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"&File", "&Edit", "&Tools", "&Help"}));

    EXPECT_EQ(shownCaptions("FileMnu"),
              (std::vector<std::string>{"&Open files for analysis", "-", "Load text file into display", "-",
                                        "&Save Display Buffer (not sequences)", "-", "Print Preview", "Print", "-",
                                        "&Exit"}));
    // The keys in these captions are plain text set off by a run of spaces, so the exact number of
    // spaces is part of what is compared.
    EXPECT_EQ(shownCaptions("Edit"),
              (std::vector<std::string>{"Undo" + std::string(53, ' ') + "Ctrl-Z", "Cut" + std::string(56, ' ') + "Ctrl-X",
                                        "Copy" + std::string(53, ' ') + "Ctrl-C", "Copy to Excel",
                                        "Copy N rightmost cols to EXCEL", "Paste" + std::string(52, ' ') + "Ctrl-V",
                                        "Paste text only", "-", "&Select All" + std::string(44, ' ') + "Ctrl-A", "-",
                                        "&Find", "Find Next", "Find All", "-", "Change font", "Change color"}));
    EXPECT_EQ(shownCaptions("Tool"), (std::vector<std::string>{"KORVI home page", "-", "Calculator", "Align columns", "-",
                                                               "Options"}));
    EXPECT_EQ(shownCaptions("Help"),
              (std::vector<std::string>{"&General Help", "-", "&About Ulvo", "Acknowledgement"}));

    struct Shortcut {
        const char* item;
        const char* keys;
    } shortcuts[] = {{"FileLoadTextFile", "Ctrl+L"}, {"EditFind", "Ctrl+F"}, {"EditFindNext", "F3"},
                     {"HelpGeneral", "F1"},       {"FileTest", "Ctrl+T"}, {"EditUndo", ""},
                     // The desktop's keys where nothing else is given.
                     {"FileOpen", "Ctrl+O"},      {"FileSaveBuffer", "Ctrl+S"}, {"FilePrint", "Ctrl+P"},
                     {"FileExit", "Ctrl+Q"}};
    for (const Shortcut& s : shortcuts)
        EXPECT_EQ(window->menuItem(s.item)->shortcut(), QKeySequence(s.keys)) << s.item;
    EXPECT_FALSE(window->menuItem("FileTest")->isVisible());
    EXPECT_TRUE(window->menuItem("FilePrint")->isEnabled());
    EXPECT_FALSE(window->menuEnabled("PhylMPAA"));
}

// Every control of the table is there under its name, with its caption;
// the analysis menus exist with all their items and are hidden.
TEST_F(frmStartTest, EveryMenuControlExistsByName) {
    // A std::function, since the lambda calls itself for the items of each submenu. ASSERT_NE
    // returns from the lambda alone: a missing control ends the check of its own level, and the
    // levels above go on.
    std::function<void(const std::vector<MenuEntry>&)> check = [&](const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            QAction* a = window->findChild<QAction*>(QString::fromStdString(e.name));
            ASSERT_NE(a, nullptr) << e.name;
            EXPECT_EQ(a->isSeparator(), e.isSeparator()) << e.name;
            if (!e.isSeparator()) {
                EXPECT_EQ(a->text().toStdString(), e.caption);
            }
            // Enabled and visible are separate states: the items of the hidden analysis menus
            // count as enabled too, and PhylMPAA is the single entry that starts disabled.
            EXPECT_EQ(window->menuEnabled(e.name), e.name != "PhylMPAA") << e.name;
            check(e.items);
        }
    };
    check(MainMenuTable());
    for (const char* menu : {"SeqAlignBegin", "Sequence", "Analysis", "Tree", "Struct", "Bioinfo", "Genomics", "Graphics"}) {
        QMenu* m = window->findChild<QMenu*>(menu);
        ASSERT_NE(m, nullptr) << menu;
        // A QMenu is hidden through its action in the bar; the menu widget's own visibility only
        // tells whether it is popped up.
        EXPECT_FALSE(m->menuAction()->isVisible()) << menu;
        EXPECT_FALSE(m->actions().isEmpty()) << menu;
    }
    // In a Qt caption "&N" underlines the N and "&&" shows one ampersand, so the user reads
    // "Nucleotide & di-nuc Frequency".
    EXPECT_EQ(window->menuItem("AnaNucFreq")->text(), "&Nucleotide && di-nuc Frequency");
}

TEST_F(frmStartTest, CommandsWithoutHandlerSaySo) {
    // The answer is queued first because the command asks for it before runCommand returns.
    host.answerMessage(MsgResult::OK);
    window->runCommand("NoSuchCommand");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "\"NoSuchCommand\" is not available in this build yet.");

    int calls = 0;
    // Once a handler is added under the same name it is called instead of the message; no second
    // answer is queued, and the count of messages stays at 1.
    window->commands().add("NoSuchCommand", [&](frmStart&) { ++calls; });
    window->runCommand("NoSuchCommand");
    EXPECT_EQ(calls, 1);

    // These three names must run without any message, so the count below is still the one from the
    // first call.
    for (const char* quiet : {"FileTest", "PhyDistFace", "PhylMPAA"}) window->runCommand(quiet);
    EXPECT_EQ(host.messages.size(), 1u);

    // Menu items still without a handler answer with their own caption.
    for (QAction* item : window->findChildren<QAction*>()) {
        const std::string name = item->objectName().toStdString();
        // Leaves out whatever would not give the message: separators, submenus, actions that are
        // not the menu item of their name, and recent files, which have a handler of their own.
        // Commands with a handler must be skipped as well, since triggering them would do their
        // real work.
        if (name.empty() || item->isSeparator() || item->menu() || item->text().isEmpty() ||
            window->menuItem(name) != item || window->commands().find(name) || name.rfind("mnuFileList", 0) == 0)
            continue;
        host.answerMessage(MsgResult::OK);
        item->trigger();
        const std::string suffix = "\" is not available in this build yet.";
        // The suffix starts with the closing quote, so a text longer than the suffix plus one
        // opening quote has at least one character of caption. The reference is taken anew in each
        // round, because a later message may move the stored ones.
        const std::string& text = host.messages.back().text;
        EXPECT_TRUE(text.size() > suffix.size() + 1 && text.front() == '"' && text.ends_with(suffix)) << text;
    }
}

// A misspelt name in an area's registration would leave its menu item
// answering "not available".
TEST_F(frmStartTest, EveryRegisteredCommandIsAMenuItem) {
    const std::vector<std::string> names = window->commands().names();
    // The lower bound also keeps the loop below from passing on an empty list.
    EXPECT_GE(names.size(), 28u);  // the commands this build answers
    for (const std::string& name : names) {
        QAction* item = window->menuItem(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FALSE(item->menu()) << name << " is a menu, not a command";
    }
}

TEST_F(frmStartTest, DataMenusEnableAndDisable) {
    const std::vector<std::string>& names = DataMenusToEnable();
    // Counts afresh at each call, so the same lambda shows the state after every step.
    auto enabledCount = [&] {
        return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return window->menuEnabled(n); });
    };
    EXPECT_EQ(enabledCount(), 9);
    window->DisableDataMenus();
    EXPECT_EQ(enabledCount(), 0);
    // With true the menus stay disabled after DisableDataMenus, and with false all nine come back.
    window->EnableDataMenus(true);
    EXPECT_EQ(enabledCount(), 0);
    window->EnableDataMenus(false);
    EXPECT_EQ(enabledCount(), 9);
    // Enabling does not show a menu: Sequence is still hidden after the calls above.
    EXPECT_FALSE(window->menuItem("Sequence")->isVisible());
}

TEST_F(frmStartTest, RecentFileItems) {
    RecentMenu& recent = window->recentMenu();
    EXPECT_EQ(recent.itemCount(), 1);
    // Item 0 exists from the start; item 1 has to be loaded before its caption can be set.
    recent.loadItem(1);
    recent.setItem(0, "1. /data/a&b.fas", true, true);
    recent.setItem(1, "2. /data/c.fas", true, true);
    QAction* second = window->findChild<QAction*>("mnuFileList(1)");
    ASSERT_NE(second, nullptr);
    // The ampersand of a file name is doubled in the caption, or Qt would take it as the mark of
    // an access key and not show it.
    EXPECT_EQ(window->menuItem("mnuFileList(0)")->text(), "1. /data/a&&b.fas");
    QList<QAction*> file = window->menuItem("FileMnu")->menu()->actions();
    // The loaded item stands directly before the separator FileBeforeExit, so the recent files
    // stay together at the end of the menu.
    EXPECT_EQ(file.indexOf(second) + 1, file.indexOf(window->menuItem("FileBeforeExit")));

    // Starts at -1, which is no item's index, so a handler that was not called cannot pass for
    // item 0.
    int chosen = -1;
    window->commands().setRecentFile([&](frmStart&, int index) { chosen = index; });
    second->trigger();
    EXPECT_EQ(chosen, 1);
    window->menuItem("mnuFileList(0)")->trigger();
    EXPECT_EQ(chosen, 0);
}

TEST_F(frmStartTest, FontAndColourApplyToSelectionOrAll) {
    QTextEdit* box = window->RichTextBox1();
    box->setPlainText("alpha beta");
    auto sizeAt = [&](int pos) {
        QTextCursor c(box->document());
        // charFormat describes the character before the cursor, so the cursor goes one past the
        // character asked about: for character 7 it stands at 8.
        c.setPosition(pos + 1);
        return c.charFormat().fontPointSize();
    };
    auto colorAt = [&](int pos) {
        QTextCursor c(box->document());
        c.setPosition(pos + 1);
        return c.charFormat().foreground().color();
    };
    // The choosers are replaced by functions that return at once, since a real font or colour
    // dialog would wait for a user.
    window->chooseFont = [](const QFont&) { return std::optional<QFont>(QFont("Courier", 20)); };
    window->chooseColor = [](const QColor&) { return std::optional<QColor>(QColor(0, 128, 0)); };

    QTextCursor c = box->textCursor();
    // Positions 6 to 10 of "alpha beta" select "beta": character 7 must take the new size, and
    // character 1, in "alpha", must not.
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    window->menuItem("EditChangeFont")->trigger();
    EXPECT_EQ(sizeAt(7), 20);
    EXPECT_NE(sizeAt(1), 20);
    // The command drops the selection and leaves the cursor at its start, which is why the colour
    // command that follows finds nothing selected.
    EXPECT_FALSE(box->textCursor().hasSelection());
    EXPECT_EQ(box->textCursor().position(), 6);

    window->menuItem("EditChangeColor")->trigger();  // no selection now: the whole display
    EXPECT_EQ(colorAt(0), QColor(0, 128, 0));
    EXPECT_EQ(colorAt(9), QColor(0, 128, 0));

    // An empty optional is a dismissed dialog. Nothing is selected, so a font applied here would
    // reach character 1 as well.
    window->chooseFont = [](const QFont&) { return std::optional<QFont>(); };
    window->menuItem("EditChangeFont")->trigger();
    EXPECT_NE(sizeAt(1), 20);
}

TEST_F(frmStartTest, DoubleClickRefontsFromTheWordToTheEnd) {
    // The click is aimed at a place computed from the text's layout, so the window is shown first.
    window->show();
    QTextEdit* box = window->RichTextBox1();
    box->setPlainText("first second third");
    QTextCursor c(box->document());
    // In "first second third" the second word takes characters 6 to 11, so position 8 lies inside
    // it.
    c.setPosition(8);
    QPoint inSecond = box->cursorRect(c).center();
    // The mouse events go to the viewport, the child widget in which a scroll area such as
    // QTextEdit receives them, and cursorRect gives its coordinates.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, inSecond);
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, inSecond);
    QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, inSecond);
    auto formatAt = [&](int pos) {
        QTextCursor at(box->document());
        at.setPosition(pos + 1);
        return at.charFormat();
    };
    // Character 2 is in "first" and keeps its size; 6 is the start of the clicked word and 17 the
    // last character of the text, so the change covers the word and all after it.
    EXPECT_NE(formatAt(2).fontPointSize(), 8);
    EXPECT_EQ(formatAt(6).fontPointSize(), 8);
    EXPECT_EQ(formatAt(17).fontPointSize(), 8);
    EXPECT_EQ(formatAt(17).fontFamilies().toStringList(), QStringList{"Courier"});
    EXPECT_FALSE(box->textCursor().hasSelection());
}

// Exit removes the program's own temporary files only, never a user's file
// that merely has such a name, and unloading empties the sequence buffer.
TEST_F(frmStartTest, ExitRemovesOnlyOwnTempFilesAndClearsTheBuffer) {
    namespace fs = std::filesystem;
    test::TempFolder temp;
    fs::path folder = temp.path();
    fs::path own = folder / "qelown.tmp";
    fs::path users = folder / "qel1.tmp";
    std::ofstream(own) << "x";
    std::ofstream(users) << "x";
    // Only this file is registered as the program's own; qel1.tmp differs from it in nothing but
    // name and that registration.
    TrackTempFile(own.string());
    fs::path previous = fs::current_path();
    // With the folder as working directory, a clean-up that went by name pattern there would find
    // the user's file too.
    fs::current_path(folder);

    // The buffer and its undo copy are filled so that the zeros checked later can only come from
    // the exit.
    sequence::tSeq().sSeq = {"ACGU"};
    sequence::tSeq().lNumSeq = 1;
    sequence::tSeqUndo1().lNumSeq = 1;
    window->show();
    window->menuItem("FileExit")->trigger();

    // The working directory is process-wide, so it is put back before the checks and before the
    // temporary folder is removed.
    fs::current_path(previous);
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(users));
    EXPECT_TRUE(TrackedTempFiles().empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->RichTextBox1()->toPlainText().isEmpty());
    EXPECT_EQ(sequence::tSeq().lNumSeq, 0);
    EXPECT_TRUE(sequence::tSeq().sSeq.empty());
    EXPECT_EQ(sequence::tSeqUndo1().lNumSeq, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(frmStartTest, ResizeKeepsTheMinimumWidth) {
    window->show();
    window->resize(100, 400);
    // The 100 pixels asked for are refused. At 96 dots per inch a pixel is 15 twips, so 6950 twips
    // come to about 463 pixels.
    EXPECT_EQ(window->width(), TwipsToPixelsX(window.get(), 6950));
}

TEST_F(frmStartTest, ToolsOptionsShowsTheOptionsWindow) {
    test::TempFolder config;  // the settings record of this test
    // The settings record is closed on both sides of the change of folder, so that one opened
    // under the old folder is not carried over to the new.
    CloseIni();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text getenv points to; afterwards `old` serves only
    // to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    QString shown;
    // Arranged before the trigger, which does not return until the modal window is closed; the
    // click on Cancel is what ends it.
    test::WhenModal([&](QWidget& dialog) {
        shown = dialog.objectName();
        dialog.findChild<QPushButton*>("cmdCancel")->click();
    });
    window->menuItem("ToolOption")->trigger();
    EXPECT_EQ(shown, "frmOption");
    CloseIni();
    // A variable that was not set is removed again rather than left pointing at this test's
    // temporary folder.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

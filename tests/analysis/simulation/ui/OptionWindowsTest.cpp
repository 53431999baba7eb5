// The frequency grid and the three option windows that hold it (random
// sequences, random codon sequences, shotgun sequencing), driven through
// their controls with the scripted Host.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "analysis/simulation/ui/FreqGrid.h"
#include "analysis/simulation/ui/frmRandCodSeq.h"
#include "analysis/simulation/ui/frmRandSeq.h"
#include "analysis/simulation/ui/frmSeqLabSimulation.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::simulation {
namespace {

using test::Click;
using test::Control;

std::string BoxText(QWidget& w, const char* name) { return Control<QLineEdit>(w, name)->text().toStdString(); }
void TypeIn(QWidget& w, const char* name, const QString& text) { Control<QLineEdit>(w, name)->setText(text); }
// Column 1 holds the value beside its row label. The text goes straight into the item without
// opening the cell editor, so a test can also put in values whose sum is off and leave the check
// to the window's button.
void SetCell(QWidget& w, int row, const char* text) { Control<FreqGrid>(w, "lstFreq")->item(row, 1)->setText(text); }
std::vector<std::string> Cells(QWidget& w) { return Control<FreqGrid>(w, "lstFreq")->valueTexts(); }
void Press(QWidget& w, const char* name) { Control<QPushButton>(w, name)->click(); }

// The open cell editor (closed ones wait for deletion beside it).
QLineEdit* OpenEditor(QWidget& grid) {
    // Editors closed a moment ago are still children of the grid until Qt deletes them, so a
    // search by name alone could return a stale one. The result is null when no cell is being
    // edited, which is why callers assert on it before typing.
    for (auto* editor : grid.findChildren<QLineEdit*>("txtEdit"))
        if (editor->isVisible()) return editor;
    return nullptr;
}

// `ui` has to be declared before `use`: the second takes the first by reference, and members are
// destroyed in reverse order, so the scripted host outlives its registration.
class OptionWindows : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

TEST_F(OptionWindows, GridEditsWithKeysAndRefusesBadValues) {
    FreqGrid grid;
    grid.setRows({"A", "C", "G", "T"}, {"0.25", "0.25", "0.25", "0.25"});
    grid.resize(200, 200);
    grid.show();
    // Row 0 is opened, given 0.4 and left with Return, which stores the text and moves the editor
    // down to row 1. Pending events are run before the grid is read, so that whatever the key
    // press queued has happened.
    grid.editRow(0);
    auto* editor = OpenEditor(grid);
    ASSERT_NE(editor, nullptr);
    editor->setText("0.4");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid.valueTexts()[0], "0.4");
    EXPECT_EQ(grid.currentRow(), 1);  // the editor opened on the next row
    // Row 1 is tried with a value above 1, one below 0, a text that is no number and an empty one.
    // Leaving the cell with the Up key must drop each of them and keep 0.25. As that key moves
    // away from the row, the loop ends by opening row 1 again for the next text.
    for (const char* bad : {"1.5", "-0.1", "abc", ""}) {
        editor = OpenEditor(grid);
        ASSERT_NE(editor, nullptr);
        editor->setText(bad);
        QTest::keyClick(editor, Qt::Key_Up);
        QApplication::processEvents();
        EXPECT_EQ(grid.valueTexts()[1], "0.25") << bad;
        grid.editRow(1);
    }
    grid.editRow(3);
    editor = OpenEditor(grid);
    ASSERT_NE(editor, nullptr);
    editor->setText("0.1");
    QTest::keyClick(editor, Qt::Key_Return);  // last row: stored, the editor stays
    QApplication::processEvents();
    EXPECT_EQ(grid.valueTexts()[3], "0.1");
    EXPECT_EQ(grid.currentRow(), 3);
    // The numbers agree with the texts: row 0 took 0.4, row 1 kept its 0.25 through the four
    // refusals, row 2 was not touched and row 3 took 0.1.
    EXPECT_EQ(grid.values(), (std::vector<double>{0.4, 0.25, 0.25, 0.1}));

    // The answer is queued before the click, because the message comes up while the click is being
    // handled. The rectangle of an item is in viewport coordinates, so the mouse event goes to the
    // viewport and not to the grid itself.
    ui.answerMessage(MsgResult::OK);
    const QRect cell = grid.visualItemRect(grid.item(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cell.center());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You may edit the cell by left-clicking on the cell.");
}

TEST_F(OptionWindows, RandomSequencesWithoutData) {
    // The flags start out opposite to what is expected back, and the numbers at 0, so the checks
    // after the call can pass only if the window wrote its results. A count of 0 also stands for
    // having no loaded sequences.
    long n = 0, len = 0;
    bool same = true, nuc = false, add = true;
    std::vector<double> freq;
    // The driver is handed over before the call, since `GetRndSeqParam` returns only once its
    // window has been closed, and it is the driver that presses the button closing it.
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) {
        EXPECT_EQ(BoxText(w, "txtNumSeq"), "10");
        EXPECT_EQ(BoxText(w, "txtSeqLen"), "1000");
        EXPECT_TRUE(Control<QRadioButton>(w, "optSeqType0")->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(w, "optFreq0")->isChecked());
        EXPECT_EQ(Cells(w), (std::vector<std::string>(4, "0.25")));
        EXPECT_FALSE(Control<QCheckBox>(w, "chkAdd")->isChecked());
        // With a count of 0 passed in, the add box and the same-as-input choice are not just off
        // but disabled, so the user cannot turn them on.
        EXPECT_FALSE(Control<QCheckBox>(w, "chkAdd")->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(w, "optSameAsInput")->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(w, "optSameAsInput")->isEnabled());
        Press(w, "cmdGo");
    });
    ASSERT_TRUE(frmRandSeq::GetRndSeqParam(n, same, len, nuc, freq, add));
    EXPECT_EQ(n, 10);
    EXPECT_EQ(len, 1000);
    EXPECT_TRUE(nuc);
    EXPECT_FALSE(same);
    EXPECT_FALSE(add);
    EXPECT_EQ(freq, std::vector<double>(4, 0.25));

    // Number box texts: a whole number of at least 1, or refused naming the box.
    const struct {
        const char* typed;
        // For a refused text the 0 doubles as the expected value of `n`: it is set to 0 before the
        // call and a refusal must leave it there. Blanks around a number are accepted, so " 12 "
        // gives 12, but "12abc" is not cut down to 12.
        long expected;  // 0: refused
    } numbers[] = {{"0", 0}, {"-3", 0}, {"", 0}, {"abc", 0}, {"2.5", 0}, {"12abc", 0}, {"0x1A", 0}, {" 12 ", 12}};
    for (const auto& c : numbers) {
        n = 0;
        // An answer is queued only for texts that raise a message, so that none is left over for a
        // later case.
        if (c.expected == 0) ui.answerMessage(MsgResult::OK);
        test::WhenShown<frmRandSeq>([&c](frmRandSeq& w) {
            TypeIn(w, "txtNumSeq", c.typed);
            Press(w, "cmdGo");
            // A refusal leaves the window open, and the call would not return unless it were
            // cancelled here. After an accepted text the window has already closed and there is
            // nothing to press.
            if (w.isVisible()) Press(w, "cmdCancel");
        });
        EXPECT_EQ(frmRandSeq::GetRndSeqParam(n, same, len, nuc, freq, add), c.expected != 0) << c.typed;
        EXPECT_EQ(n, c.expected) << c.typed;
    }
    // The last message belongs to "0x1A", because " 12 ", the case after it, is accepted without
    // one.
    EXPECT_EQ(ui.messages.back().text,
              "The box \"Number of sequences\" holds \"0x1A\", which is not a whole number from 1 to 2147483647.");
}

TEST_F(OptionWindows, RandomSequencesFromLoadedData) {
    // A count above 0 stands for loaded sequences. The box proposes only 1000 of the 1500, and the
    // question answered with Yes raises the result to 1500. Both flags go in as false and must
    // come back true, so they are taken from the window's choices for loaded data.
    long n = 1500, len = 700;
    bool same = false, nuc = true, add = false;
    std::vector<double> freq{0.1, 0.2, 0.3, 0.4};
    ui.answerMessage(MsgResult::Yes);
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) {
        EXPECT_EQ(BoxText(w, "txtNumSeq"), "1000");
        EXPECT_TRUE(Control<QRadioButton>(w, "optFreq1")->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(w, "chkAdd")->isChecked());
        EXPECT_EQ(Cells(w)[3], "0.40000");
        // Changing the sequence type swaps the grid to twenty even rows of 1/20 = 0.05000.
        // Changing back must bring the loaded frequencies again, 0.10000 in the first row, and not
        // four even ones.
        Click(w, "optSeqType1");
        EXPECT_EQ(Cells(w), (std::vector<std::string>(20, "0.05000")));
        Click(w, "optSeqType0");
        EXPECT_EQ(Cells(w)[0], "0.10000");
        Press(w, "cmdGo");
    });
    ASSERT_TRUE(frmRandSeq::GetRndSeqParam(n, same, len, nuc, freq, add));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("i.e., 1500. Do you want to set the number of random sequences to 1500?"),
              std::string::npos);
    EXPECT_EQ(n, 1500);
    EXPECT_TRUE(same);
    EXPECT_EQ(len, 700);
    EXPECT_TRUE(add);

    // Sums off by 0.005 pass, by 0.02 or 0.1 not.
    const struct {
        // The value typed into the last row. The other three hold 0.1 + 0.2 + 0.3 = 0.6, so 0.405
        // makes 1.005 and 0.395 makes 0.995, both accepted, while 0.42 makes 1.02 and 0.3 makes
        // 0.9. An accepted run writes `freq`, but the last row is typed anew each time, so the
        // other three still add up to 0.6.
        const char* last;
        const char* shown;  // "" when accepted
    } sums[] = {{"0.405", ""}, {"0.395", ""}, {"0.42", "1.0200"}, {"0.3", "0.9000"}};
    for (const auto& s : sums) {
        if (*s.shown) ui.answerMessage(MsgResult::OK);
        test::WhenShown<frmRandSeq>([&s](frmRandSeq& w) {
            Click(w, "optSameLen");
            SetCell(w, 3, s.last);
            Press(w, "cmdGo");
            if (w.isVisible()) Press(w, "cmdCancel");
        });
        // The count is set again before each call because an accepted run writes it. With 1500 a
        // question about the count came up above; 4 keeps the message about the sum the one to
        // look at.
        n = 4;
        EXPECT_EQ(frmRandSeq::GetRndSeqParam(n, same, len, nuc, freq, add), !*s.shown) << s.last;
        if (*s.shown) {
            EXPECT_EQ(ui.messages.back().text,
                      std::string("The frequencies add up to ") + s.shown + " which is different from 1");
        }
    }

    // Cancel changes nothing.
    n = 5, len = 9, freq = {0.25, 0.25, 0.25, 0.25};
    test::WhenShown<frmRandSeq>([](frmRandSeq& w) { Press(w, "cmdCancel"); });
    EXPECT_FALSE(frmRandSeq::GetRndSeqParam(n, same, len, nuc, freq, add));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(len, 9);
}

// The first `stops` labels are dashes, which mark stop codons, and the others are made up as "C3",
// "C4" and so on. Callers must pass a count of sense codons that fits: 61 with 3 stops, 62 with 2.
std::array<std::string, 64> Codons(int stops) {
    std::array<std::string, 64> codons;
    for (int i = 0; i < 64; ++i) codons[i] = i < stops ? "---" : "C" + std::to_string(i);
    return codons;
}

TEST_F(OptionWindows, RandomCodonSequences) {
    long n = 0, len = 0;
    bool same = true, add = true;
    // 9 is none of the choices the window can return and 7 is no possible frequency, so later
    // checks can tell whether either was written. Choice 0 must set `option` and leave `freq`
    // alone.
    std::uint8_t option = 9;
    std::array<double, 64> freq{};
    freq[5] = 7;
    test::WhenShown<frmRandCodSeq>([](frmRandCodSeq& w) {
        EXPECT_EQ(BoxText(w, "txtNumSeq"), "10");
        EXPECT_EQ(BoxText(w, "txtSeqLen"), "999");
        EXPECT_TRUE(Control<QRadioButton>(w, "optFreq0")->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(w, "optFreq2")->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(w, "optSameAsInput")->isChecked());
        // A stop row shows dashes in the value column too, while a sense row shows 1/61 = 0.01639
        // rounded to four decimals. The 61 rounded values add up to 1.0004, close enough to 1 to
        // be accepted.
        EXPECT_EQ(Cells(w)[0], "---");
        EXPECT_EQ(Cells(w)[63], "0.0164");
        Press(w, "cmdGo");
    });
    ASSERT_TRUE(frmRandCodSeq::GetRndCodSeqParam(n, same, len, Codons(3), freq, 61, option, add));
    EXPECT_EQ(option, 0);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(len, 999);
    EXPECT_FALSE(same);
    EXPECT_FALSE(add);
    EXPECT_EQ(freq[5], 7);  // untouched

    // 62 sense codons: 0.0161 each sums to 0.9982 and passes.
    n = 0;
    // The count was put back to 0, since the call before wrote 10 into it and the window would
    // otherwise open as it does for loaded sequences.
    test::WhenShown<frmRandCodSeq>([](frmRandCodSeq& w) { Press(w, "cmdGo"); });
    EXPECT_TRUE(frmRandCodSeq::GetRndCodSeqParam(n, same, len, Codons(2), freq, 62, option, add));

    // Loaded codons: their frequencies, and a value typed into a stop row is returned.
    n = 2000, len = 300;
    // The three stop rows get 0 and the 61 others share 1 evenly. The value typed into row 0 later
    // brings the sum to about 1.0014, still within the tolerance.
    for (int i = 0; i < 64; ++i) freq[i] = i < 3 ? 0 : 1.0 / 61;
    test::WhenShown<frmRandCodSeq>([](frmRandCodSeq& w) {
        EXPECT_EQ(BoxText(w, "txtNumSeq"), "1000");
        EXPECT_TRUE(Control<QRadioButton>(w, "optFreq2")->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(w, "optSameAsInput")->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(w, "chkAdd")->isChecked());
        EXPECT_EQ(Cells(w)[10], "0.0164");
        SetCell(w, 0, "0.001");
        Press(w, "cmdGo");
    });
    ASSERT_TRUE(frmRandCodSeq::GetRndCodSeqParam(n, same, len, Codons(3), freq, 61, option, add));
    EXPECT_EQ(option, 2);
    EXPECT_EQ(n, 1000);
    EXPECT_TRUE(same);
    EXPECT_DOUBLE_EQ(freq[0], 0.001);
    // What comes back is the number shown in the cell, 0.0164, and not the 1/61 = 0.01639... that
    // went in: with this choice the frequencies pass through the grid's rounded text.
    EXPECT_DOUBLE_EQ(freq[10], 0.0164);

    // "Frequencies at 3 codon sites" checks the sum but returns nothing; 0.98 is refused.
    ui.answerMessage(MsgResult::OK);
    // Setting two rows to 0 leaves 59 × 0.0164 = 0.9676, which is refused with the window still
    // open. Putting both back gives 1.0004, and the second press is accepted in the same showing.
    test::WhenShown<frmRandCodSeq>([](frmRandCodSeq& w) {
        Click(w, "optFreq1");
        SetCell(w, 10, "0");
        SetCell(w, 11, "0");
        Press(w, "cmdGo");
        EXPECT_TRUE(w.isVisible());
        SetCell(w, 10, "0.0164");
        SetCell(w, 11, "0.0164");
        Press(w, "cmdGo");
    });
    for (int i = 0; i < 64; ++i) freq[i] = i < 3 ? 0 : 1.0 / 61;
    // The driver types 0.0164 into this row, so getting 0.5 back shows that choice 1 does not copy
    // the grid into `freq`.
    freq[10] = 0.5;
    ASSERT_TRUE(frmRandCodSeq::GetRndCodSeqParam(n, same, len, Codons(3), freq, 61, option, add));
    EXPECT_EQ(option, 1);
    EXPECT_EQ(freq[10], 0.5);
    EXPECT_EQ(ui.messages.back().text, "The frequencies add up to 0.9676 which is different from 1");
}

TEST_F(OptionWindows, ShotgunSequencing) {
    // All the numbers go in as 0, so the 10000, 50, 100 and 500 checked below are the window's own
    // defaults.
    long len = 0, genomes = 0, clones = 0, fragment = 0;
    std::vector<double> freq;
    test::WhenShown<frmSeqLabSimulation>([](frmSeqLabSimulation& w) {
        EXPECT_EQ(BoxText(w, "txtSeqLen"), "10000");
        EXPECT_EQ(Cells(w), (std::vector<std::string>(4, "0.25")));
        Press(w, "cmdDone");
    });
    ASSERT_TRUE(frmSeqLabSimulation::GenLabSimulationParam(len, genomes, clones, fragment, freq));
    EXPECT_EQ(len, 10000);
    EXPECT_EQ(genomes, 50);
    EXPECT_EQ(clones, 100);
    EXPECT_EQ(fragment, 500);
    EXPECT_EQ(freq, std::vector<double>(4, 0.25));

    // A length above 0 closes the frequency grid and leaves it empty. The vector {1, 2} is no
    // distribution of four bases, so its coming back unchanged shows that it was neither checked
    // nor replaced.
    len = 4000;
    freq = {1, 2};
    test::WhenShown<frmSeqLabSimulation>([](frmSeqLabSimulation& w) {
        EXPECT_EQ(BoxText(w, "txtSeqLen"), "4000");
        EXPECT_FALSE(Control<QGroupBox>(w, "frFreq")->isEnabled());
        EXPECT_TRUE(Cells(w).empty());
        TypeIn(w, "txtSeqLen", "8000");
        Press(w, "cmdDone");
    });
    ASSERT_TRUE(frmSeqLabSimulation::GenLabSimulationParam(len, genomes, clones, fragment, freq));
    EXPECT_EQ(len, 8000);
    EXPECT_EQ(freq, (std::vector<double>{1, 2}));

    const struct {
        // Each row gives a box, a text it refuses and the full message. The first two texts are
        // not whole numbers of at least 1. The last two are, but are too small for the simulation:
        // 2 clones and fragments of 9 are refused, while 10 is accepted in either box.
        const char* box;
        const char* value;
        const char* message;
    } refusals[] = {
        {"txtNumGenome", "0",
         "The box \"Number of genomic copies\" holds \"0\", which is not a whole number from 1 to 2147483647."},
        {"txtMeanFragLen", "500.5",
         "The box \"Mean fragment length\" holds \"500.5\", which is not a whole number from 1 to 2147483647."},
        {"txtNumClone", "2", "'Number of clone' = 2? Should do a bit of more work, don't you agree?"},
        {"txtMeanFragLen", "9", "You should choose a method, e.g., sonication or nebulization, that will shear DNA "
                                "into larger pieces."},
    };
    for (const auto& r : refusals) {
        ui.answerMessage(MsgResult::OK);
        // Each accepted run writes the length, so it is put back to 0 for the window to open with
        // its frequency grid in use, as in the first call.
        len = 0;
        test::WhenShown<frmSeqLabSimulation>([&r](frmSeqLabSimulation& w) {
            TypeIn(w, r.box, r.value);
            Press(w, "cmdDone");
            // The refused window stays and is corrected in place. That is why the call below still
            // returns true although a message was shown.
            EXPECT_TRUE(w.isVisible());
            TypeIn(w, r.box, "10");
            Press(w, "cmdDone");
        });
        EXPECT_TRUE(frmSeqLabSimulation::GenLabSimulationParam(len, genomes, clones, fragment, freq));
        EXPECT_EQ(ui.messages.back().text, r.message);
    }
    EXPECT_EQ(fragment, 10);

    ui.answerMessage(MsgResult::OK);
    len = 0;
    // The four cells add up to 0.3 + 0.3 + 0.2 + 0.1 = 0.9, so Done is refused. Cancel then has to
    // leave `len` at the 0 it was given.
    test::WhenShown<frmSeqLabSimulation>([](frmSeqLabSimulation& w) {
        SetCell(w, 0, "0.3");
        SetCell(w, 1, "0.3");
        SetCell(w, 2, "0.2");
        SetCell(w, 3, "0.1");
        Press(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        Press(w, "cmdCancel");
    });
    EXPECT_FALSE(frmSeqLabSimulation::GenLabSimulationParam(len, genomes, clones, fragment, freq));
    EXPECT_EQ(ui.messages.back().text, "The frequencies add up to 0.9000 which is different from 1");
    EXPECT_EQ(len, 0);
}

}  // namespace
}  // namespace korvi::analysis::simulation

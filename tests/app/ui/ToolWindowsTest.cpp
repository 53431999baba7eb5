/*
 * Drives the program's tool windows through their widgets and handlers and checks what a user
 * would meet: labels, dialogs, files on disk and the main window's display. Each test runs on a
 * fixture with a scripted host, which hands out queued answers to message, input and file dialogs
 * and records each request, and with a temporary folder for its files. An answer is queued before
 * the click or call that raises its dialog, and the recorded requests are read afterwards. The
 * sequence buffer and the environment belong to the whole process, so the tests that change them
 * keep the old values to put back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/LargeTextView.h"
#include "app/commands/ToolCommands.h"
#include "app/frmStart.h"
#include "app/tools/frmAlignArray.h"
#include "app/tools/frmFileAssociation.h"
#include "app/tools/frmFileUtil.h"
#include "app/tools/frmViewer.h"
#include "calc/ui/Calculator.h"
#include "sequence/SeqBuffer.h"
#include "support/LocaleSwitch.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/SilentFifo.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

using namespace korvi;
using namespace korvi::app;
namespace fs = std::filesystem;

namespace {

class ToolWindows : public ::testing::Test {
protected:
    // gtest constructs the fixture's members before it calls SetUp, and Qt needs its application
    // object before any QWidget is made. Windows are therefore made in the test bodies and not
    // held as members here.
    void SetUp() override { test::EnsureQApplication(); }

    test::ScriptedHost ui;
    // Built from ui, so it has to be declared after it: members are constructed in order and
    // destroyed in reverse, which keeps ui alive for as long as this one.
    test::UseHost use{ui};
    test::TempFolder folder;
};

TEST_F(ToolWindows, FileUtilitiesStartWithTheSafeSearchJob) {
    frmFileUtil window;
    EXPECT_EQ(window.cboWhatToDo->count(), 5);
    EXPECT_EQ(window.cboWhatToDo->currentIndex(), 0);
    EXPECT_TRUE(window.optCopy->isChecked());
    EXPECT_FALSE(window.optMove->isChecked());
    EXPECT_EQ(window.txtFileType->text(), "gbk");
    EXPECT_EQ(window.lblSource->text(), "Source directory");
    EXPECT_TRUE(window.txtInfo->toPlainText().startsWith("This function will copy files"));

    window.cboWhatToDo->setCurrentIndex(1);
    window.cboWhatToDo_Click();
    EXPECT_EQ(window.lblSource->text(), "Source file");
    // Going back to the first job shows that the handler sets the labels anew for the chosen job,
    // not only on the first change.
    window.cboWhatToDo->setCurrentIndex(0);
    window.cboWhatToDo_Click();
    EXPECT_EQ(window.lblString->text(), "Enter a landmark string");
    EXPECT_EQ(window.lblSource->text(), "Source directory");
    // The browse button follows the label's width.
    EXPECT_GT(window.cmdBrowseSource->x(), window.lblSource->x() + window.lblSource->width());

    // The conversion of many sequence files asks for them first; Cancel ends it.
    ui.answerFile("");
    window.cboWhatToDo->setCurrentIndex(2);
    window.cboWhatToDo_Click();
    // The index change and the handler call together may raise one dialog only, so setting the
    // index from code must not start the job a second time.
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].kind, test::FileDialogKind::OpenMultiple);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ToolWindows, SearchJobChecksItsFoldersAndCopies) {
    const std::string source = folder / "src", destination = folder / "dst";
    // The inner folder really exists, so the refusal of it as a destination further down can only
    // come from where it lies, not from its being missing.
    fs::create_directories(source + "/inner");
    fs::create_directories(destination);
    test::WriteWholeFile(source + "/a.gbk", "ORGANISM  Homo sapiens\n");
    test::WriteWholeFile(source + "/b.gbk", "ORGANISM  Mus musculus\n");

    frmFileUtil window;
    // The window is shown so that isVisible can tell the runs apart: a refused run leaves it open
    // for another try, a finished one closes it.
    window.show();
    window.txtSource->setText(QString::fromStdString(folder / "missing"));
    window.txtDestinationDir->setText(QString::fromStdString(destination));
    ui.answerMessage(MsgResult::OK);
    QTest::mouseClick(window.cmdRun, Qt::LeftButton);
    EXPECT_EQ(ui.messages.back().text, "Directory: " + (folder / "missing") + " does not exist.");
    EXPECT_TRUE(window.isVisible());

    window.txtSource->setText(QString::fromStdString(source));
    window.txtDestinationDir->setText(QString::fromStdString(source + "/inner"));
    ui.answerMessage(MsgResult::OK);
    QTest::mouseClick(window.cmdRun, Qt::LeftButton);
    EXPECT_NE(ui.messages.back().text.find("inside the source"), std::string::npos);
    EXPECT_TRUE(window.isVisible());

    window.txtDestinationDir->setText(QString::fromStdString(destination));
    // The blank lines after the landmark must not count as search strings. An empty string is
    // found in any text, so b.gbk would be copied as well and the message would say 2 files
    // instead of 1.
    window.txtSpec->setPlainText("Homo sapiens\n\n");
    ui.answerMessage(MsgResult::OK);
    QTest::mouseClick(window.cmdRun, Qt::LeftButton);
    EXPECT_EQ(ui.messages.back().text, "1 files has been copied to " + destination);
    EXPECT_TRUE(fs::exists(destination + "/a.gbk"));
    // The source file must still be there, because the copy option is the one checked when the
    // window opens.
    EXPECT_TRUE(fs::exists(source + "/a.gbk"));
    EXPECT_FALSE(fs::exists(destination + "/b.gbk"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ToolWindows, ChopAsksForThePieceSize) {
    const std::string file = folder / "big.fas";
    test::WriteWholeFile(file, ">a\nACGT\n>b\nGGCC\n");
    frmFileUtil window;
    window.show();
    window.cboWhatToDo->setCurrentIndex(1);
    window.cboWhatToDo_Click();
    window.txtSource->setText(QString::fromStdString(file));
    window.txtDestinationDir->setText(QString::fromStdString(folder.path()));
    window.txtSpec->setPlainText(">");

    // No message answer is queued here: a size of 0 is expected to end the run quietly with the
    // window still open, whereas the word typed next gets a message box.
    ui.answerInput("0");
    QTest::mouseClick(window.cmdRun, Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ui.inputs.back().title, "Chopped file size");
    // The file has 16 bytes, about 0.000016 MB, which four decimals write as 0.0000.
    EXPECT_EQ(ui.inputs.back().prompt, "The file length is 0.0000 MB. Input the size of the chopped file in MB");
    ui.answerInput("lots");
    ui.answerMessage(MsgResult::OK);
    QTest::mouseClick(window.cmdRun, Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());

    // The 16 bytes fit into a single piece of 0.5 MB, so the first numbered piece, big1.fas, is
    // the one looked for.
    ui.answerInput("0.5");
    ui.answerMessage(MsgResult::OK);  // the chop's closing message
    QTest::mouseClick(window.cmdRun, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(fs::exists(folder / "big1.fas"));
}

// The extension decides in either case, also under a locale whose "i" and
// "I" are no case pair.
TEST_F(ToolWindows, ViewerChoosesByExtensionUnderATurkishLocale) {
    test::LocaleSwitch turkish(test::kTurkishLocale);
    // Without the locale in force the cases below would pass under ordinary case rules and prove
    // nothing, so the test stops here.
    ASSERT_TRUE(turkish.Taken());
    const struct {
        const char* path;
        ViewerRoad road;
    } cases[] = {
        {"/d/exon.introns", ViewerRoad::Text}, {"/d/OPTIONS.INI", ViewerRoad::Text}, {"/d/options.ini", ViewerRoad::Text},
        {"/d/logo.GIF", ViewerRoad::Picture}, {"/d/logo.gif", ViewerRoad::Picture}, {"/d/icon.ico", ViewerRoad::Picture},
        {"/d/tree.nhm", ViewerRoad::Ask},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewerRoadOf(c.path), c.road) << c.path;
}

TEST_F(ToolWindows, ViewerChoosesTextOrPicture) {
    EXPECT_EQ(ViewerRoadOf("/d/report.txt"), ViewerRoad::Text);
    EXPECT_EQ(ViewerRoadOf("/d/logo.JPG"), ViewerRoad::Picture);
    EXPECT_EQ(ViewerRoadOf("/d/tree.nhm"), ViewerRoad::Ask);
    EXPECT_EQ(ViewerRoadOf("/d/README"), ViewerRoad::Ask);
    EXPECT_EQ(ViewerRoadOf("/d/odd.mf"), ViewerRoad::Ask);
    // The folder's name has a dot too. The extension must be read after the last dot: read after
    // the first one it would be "x/intron.introns" and match nothing.
    EXPECT_EQ(ViewerRoadOf("/d.x/intron.introns"), ViewerRoad::Text);

    const std::string tree = folder / "tree.nhm", tiff = folder / "scan.tif";
    test::WriteWholeFile(tree, "(a,b);\n");
    // ImageMagick reads its own keywords in the locale's case: it is given C.
    ASSERT_EQ(std::system(("LC_ALL=C convert -size 30x20 xc:red '" + tiff + "'").c_str()), 0);
    frmViewer viewer;
    // The .nhm extension decides nothing, so the viewer asks, and the answer has to be waiting
    // before the file is opened.
    ui.answerInput("1");
    viewer.File1_Click(tree);
    EXPECT_EQ(ui.inputs.back().prompt, "Unrecognized file type: " + tree + ". Is it a text file (1) or a graphic file (2)?");
    EXPECT_EQ(viewer.RichTextBox1->toPlainText(), "(a,b);\n");

    ui.answerInput("2");
    viewer.File1_Click(tiff);
    // The viewer itself is never shown, so isVisible would be false for any of its children.
    // isVisibleTo asks whether the box would show if the viewer did.
    EXPECT_FALSE(viewer.RichTextBox1->isVisibleTo(&viewer));
    ASSERT_FALSE(viewer.Picture1->pixmap().isNull());
    // The picture was made 30 pixels wide, so this width means it was loaded from the file and not
    // scaled.
    EXPECT_EQ(viewer.Picture1->pixmap().width(), 30);

    // A text answered as a picture gets the error box.
    ui.answerInput("2");
    ui.answerMessage(MsgResult::Abort);
    viewer.File1_Click(tree);
    // Input questions are recorded apart from messages, so a count of one also shows that the two
    // earlier openings raised no box.
    EXPECT_EQ(ui.messages.size(), 1u);
}

// A text file too large for the text box's layout is shown by the large
// view, read where it is looked at, as the display shows it; a small file
// after it goes into the text box whole, and the view goes.
TEST_F(ToolWindows, TheViewerShowsALargeFileInTheLargeView) {
    std::string large;
    // Whole records are added until the limit is reached, so the text ends at kLargeReportBytes or
    // a little above it, never below. The first record, ">read0" and "ACGT" with their line ends,
    // takes 12 bytes.
    for (int k = 0; large.size() < kLargeReportBytes; ++k) large += ">read" + std::to_string(k) + "\nACGT\n";
    const std::string largePath = folder / "large.fas", smallPath = folder / "small.fas";
    test::WriteWholeFile(largePath, large);
    test::WriteWholeFile(smallPath, ">one\nACGT\n");
    frmViewer viewer;
    viewer.File1_Click(largePath);
    LargeTextView* view = LargeViewOf(*viewer.RichTextBox1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), large.size());
    EXPECT_EQ(view->line(1), "ACGT");
    EXPECT_TRUE(viewer.RichTextBox1->toPlainText().isEmpty());

    viewer.File1_Click(smallPath);
    // An object given to deleteLater goes only when its DeferredDelete event is handled, and no
    // event loop runs here. Sending the posted events by hand lets the old view go before it is
    // looked for.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LargeViewOf(*viewer.RichTextBox1), nullptr);
    EXPECT_EQ(viewer.RichTextBox1->toPlainText(), ">one\nACGT\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ToolWindows, ColumnJoinFromTheDisplayAndFromFiles) {
    frmStart window;
    QTextEdit& display = *window.RichTextBox1();
    // The numbers in the heading name the key columns: column 1 of the first table is matched with
    // column 2 of the second. Only g2 stands in both, so its two rows are joined as "g2 6" and "x
    // g2", and g1, which has no partner, is dropped.
    display.setPlainText("AlignColumn 1 2\ng1 5\ng2 6\nAlignColumn\nx g2\n");
    window.runCommand("ToolAlignCol");
    EXPECT_EQ(display.toPlainText(), "g2\t6\tx\tg2\n");

    test::WriteWholeFile(folder / "one.txt", "k1\t1\nk2\t2\n");
    test::WriteWholeFile(folder / "two.txt", "k2\tB\n");
    // A display without AlignColumn tables makes the command ask for two files in its window
    // instead.
    display.setPlainText("report");
    // The steps are handed over before the command runs, because the modal window holds runCommand
    // until it closes.
    test::WhenModal<frmAlignArray>([&](frmAlignArray& options) {
        options.txtFile1->setText(QString::fromStdString(folder / "one.txt"));
        options.txtFile2->setText(QString::fromStdString(folder / "two.txt"));
        QTest::mouseClick(options.cmdRun, Qt::LeftButton);
    });
    window.runCommand("ToolAlignCol");
    EXPECT_EQ(display.toPlainText(), "k2\t2\tk2\tB\n");

    display.setPlainText("report");
    test::WhenModal<frmAlignArray>([](frmAlignArray& options) { options.close(); });
    window.runCommand("ToolAlignCol");
    EXPECT_EQ(display.toPlainText(), "report");
}

TEST_F(ToolWindows, ColoredViewsShowTheBuffer) {
    frmStart window;
    sequence::SeqBuffer& b = sequence::tSeq();
    // tSeq gives a reference to the one shared buffer, so a full copy is kept. The checks that
    // follow are EXPECTs, which go on after a failure, so the line that puts the copy back is
    // still reached.
    const sequence::SeqBuffer saved = b;
    b.sSeq = {"ACGU", "ACGA"};
    b.sSeqName = {"one", "two"};
    // The count and the length are plain fields set by hand and have to agree with the vectors:
    // two sequences of four bases.
    b.lNumSeq = 2;
    b.lSeqLen = 4;
    b.bAligned = true;
    b.bIsRNA = true;
    b.sSeqType = "NonProtein";
    window.runCommand("SeqViewBuffer");
    // The buffer holds ACGU for this sequence, so the view writes its U as T although bIsRNA is
    // set.
    EXPECT_TRUE(window.RichTextBox1()->toPlainText().contains("one ACGT"));
    window.runCommand("SeqViewPretty");
    EXPECT_TRUE(window.RichTextBox1()->toPlainText().contains("two ACGA"));
    b = saved;
    b.lNumSeq = 0;
    window.runCommand("SeqViewBuffer");
    EXPECT_EQ(window.RichTextBox1()->toPlainText(), "No sequence in memory.");
    b = saved;
}

TEST_F(ToolWindows, CalculatorIsOneWindowAndStartFileIsShown) {
    Calc_Click();
    Calc_Click();
    int calculators = 0;
    // Calc_Click returns no window, so the calculators are counted among the application's
    // top-level widgets. Hidden ones are left out.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<calc::Calculator*>(w) && w->isVisible()) ++calculators;
    EXPECT_EQ(calculators, 1);
    // The calculator does not belong to the test and would stay open for the tests after it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<calc::Calculator*>(w)) w->close();

    frmStart window;
    test::WriteWholeFile(folder / "seqs.fas", ">a\r\nACGT\r\n");
    OpenStartFile(window, folder / "seqs.fas");
    // Each CR LF pair becomes one line end, and the one that closes the file is not shown.
    EXPECT_EQ(window.RichTextBox1()->toPlainText(), ">a\nACGT");
    EXPECT_EQ(window.panelText(1).toStdString(), folder / "seqs.fas");
}

// A start file that is a FIFO without a writer or a device without an end is
// refused in a plain box before it is opened; the display keeps what it
// showed.
TEST_F(ToolWindows, AStartFileThatIsNoFileIsRefusedInWords) {
    const test::SilentFifo silent(folder / "fifo");
    ASSERT_TRUE(silent.ok());
    const std::string& fifo = silent.path();
    frmStart window;
    window.RichTextBox1()->setPlainText("kept");
    // Opening a FIFO for reading waits for a writer, and reading /dev/zero never ends, so a check
    // made too late would hang the test instead of failing it.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        ui.answerMessage(MsgResult::OK);
        // Messages pile up over both turns of the loop, so the count is taken anew each time: 0
        // before the first path, 1 before the second.
        const std::size_t before = ui.messages.size();
        OpenStartFile(window, path);
        ASSERT_EQ(ui.messages.size(), before + 1);
        EXPECT_EQ(ui.messages.back().buttons, MsgButtons::OK);
        EXPECT_NE(ui.messages.back().text.find("The path " + path + " names "), std::string::npos)
            << ui.messages.back().text;
        EXPECT_EQ(window.RichTextBox1()->toPlainText(), "kept");
    }
}

TEST_F(ToolWindows, AssociationWindowRegistersOneExtension) {
    // The desktop entry is written below XDG_DATA_HOME. Pointing both variables into the temporary
    // folder keeps the registration out of the user's own settings.
    const char* keys[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    // An optional tells a variable that was unset, which is removed again at the end, from one
    // that was set but empty. The value is copied because setenv may overwrite the text getenv
    // points to.
    std::optional<std::string> saved[2];
    for (int i = 0; i < 2; ++i) {
        if (const char* old = std::getenv(keys[i])) saved[i] = old;
        setenv(keys[i], (folder / keys[i]).c_str(), 1);
    }
    frmFileAssociation window;
    EXPECT_TRUE(window.optRegisterAll->isChecked());
    EXPECT_FALSE(window.txtFileExtension->isVisibleTo(&window));
    window.optInputFileExtension->setChecked(true);
    EXPECT_TRUE(window.txtFileExtension->isVisibleTo(&window));
    window.txtFileExtension->setText("FAS");
    ui.answerMessage(MsgResult::OK);
    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The file association has been created successfully.");
    EXPECT_TRUE(fs::exists(folder / "XDG_DATA_HOME/applications/korvi.desktop"));
    for (int i = 0; i < 2; ++i) saved[i] ? setenv(keys[i], saved[i]->c_str(), 1) : unsetenv(keys[i]);
}

}  // namespace

// Drops on the main window: files open as File > Open files for analysis
// opens the files picked in its dialog (its options window asks, its
// refusals stand); anything else is refused in a sentence; the display's
// text never changes by a drop, wherever on the window it lands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <cstdlib>
#include <optional>

#include "app/FileDrop.h"
#include "app/frmStart.h"
#include "foundation/clsIni.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

QMimeData* Urls(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

QMimeData* Text(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

TEST(FilesOfDrop, LocalFilesAreTakenAndAnythingElseIsRefused) {
    test::EnsureQApplication();
    const struct {
        const char* what;
        std::unique_ptr<QMimeData> data;
        std::vector<std::string> files;
        const char* refusalSays;
    } cases[] = {
        {"two files", std::unique_ptr<QMimeData>(Urls({QUrl::fromLocalFile("/data/a b.txt"), QUrl::fromLocalFile("/d/c.dat")})),
         {"/data/a b.txt", "/d/c.dat"}, ""},
        {"text", std::unique_ptr<QMimeData>(Text("file:///data/a.txt")), {}, "What was dropped is text"},
        {"a web address", std::unique_ptr<QMimeData>(Urls({QUrl("https://example.org/a.txt")})), {},
         "https://example.org/a.txt is no file on this computer"},
        {"a file and a web address", std::unique_ptr<QMimeData>(Urls({QUrl::fromLocalFile("/data/a.txt"), QUrl("ftp://h/b")})),
         {}, "ftp://h/b is no file"},
        {"nothing", std::make_unique<QMimeData>(), {}, "What was dropped is no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DroppedFiles dropped = FilesOfDrop(*c.data);
        EXPECT_EQ(dropped.files, c.files);
        if (c.files.empty()) {
            EXPECT_NE(dropped.refusal.find(c.refusalSays), std::string::npos) << dropped.refusal;
        } else {
            EXPECT_EQ(dropped.refusal, "");
        }
    }
}

class FileDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) previousConfig = old;
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        CloseIni();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText(kShown);
    }
    void TearDown() override {
        window.reset();
        CloseIni();
        if (previousConfig)
            ::setenv("XDG_CONFIG_HOME", previousConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    // Drops `data` on `where` as the window system would, and lets what the
    // drop started run, the options window answered by `options` if it
    // comes. Whether the drop was accepted.
    bool Drop(QWidget& where, QMimeData* data, const std::function<void(QWidget&)>& options = {}) {
        std::unique_ptr<QMimeData> owned(data);
        optionsShown = false;
        const test::WindowWatch answer([] { return test::ModalNamed("frmFaceTool"); },
                                       [&](QWidget& w) {
                                           optionsShown = true;
                                           if (options) options(w);
                                       });
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&where, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&where, &drop);
        for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
        EXPECT_TRUE(enter.isAccepted()) << "the drag was turned away before it could be dropped or refused";
        if (drop.isAccepted()) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "a drop moved the source's file";
        }
        return drop.isAccepted();
    }

    std::string Shown() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    const QString kShown = "FIRST text shown, line 1\nFIRST text shown, line 2";
    std::optional<std::string> previousConfig;
    test::TempFolder home, data;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    bool qtReady = (test::EnsureQApplication(), true);
    std::unique_ptr<frmStart> window;
    bool optionsShown = false;
};

// Text and addresses dropped on the display, on its viewport or on the
// status bar are refused in a plain box that names what was dropped.
TEST_F(FileDropTest, AnythingButFilesIsRefusedInWordsAndTheTextStays) {
    QTextEdit& display = *window->RichTextBox1();
    QWidget* const places[] = {&display, display.viewport(), window->statusBar(), window.get()};
    for (QWidget* where : places) {
        SCOPED_TRACE(where->metaObject()->className());
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        EXPECT_FALSE(Drop(*where, Text("file://" + QString::fromStdString(data / "dropped.txt"))));
        EXPECT_FALSE(optionsShown);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK) << "the refusal came as an error to report";
        EXPECT_NE(ui.messages[0].text.find("Only files can be dropped"), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(Shown(), kShown.toStdString());
    }
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(Drop(display, Urls({QUrl("https://example.org/x.txt")})));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("https://example.org/x.txt"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(Shown(), kShown.toStdString());
}

// A file dropped on the display is opened as the command opens it: its
// options window asks first, and the command's own refusal of one file
// stands; the display's text is not touched. Closing the options window
// ends it as Cancel there does.
TEST_F(FileDropTest, AFileDroppedOpensAsFileOpenWithItsQuestionsAndRefusals) {
    const std::string dropped = data / "print-dropped.txt";
    test::WriteWholeFile(dropped, "DROPPED file, line 1\nDROPPED file, line 2\n");
    QTextEdit& display = *window->RichTextBox1();

    EXPECT_TRUE(Drop(*display.viewport(), Urls({QUrl::fromLocalFile(QString::fromStdString(dropped))})));
    EXPECT_TRUE(optionsShown) << "the options window did not ask";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Shown(), kShown.toStdString());

    ui.answerMessage(MsgResult::Yes);  // the question of the data's layout that Run asks
    ui.answerMessage(MsgResult::OK);
    EXPECT_TRUE(Drop(display, Urls({QUrl::fromLocalFile(QString::fromStdString(dropped))}), [](QWidget& options) {
        QTest::mouseClick(options.findChild<QPushButton*>("cmdRun"), Qt::LeftButton);
    }));
    EXPECT_TRUE(optionsShown);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Please choose at least two landmark files: the analysis compares the files in pairs.");
    EXPECT_EQ(Shown(), kShown.toStdString());
}

}  // namespace
}  // namespace korvi::app

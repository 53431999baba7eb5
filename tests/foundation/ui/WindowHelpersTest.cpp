#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QProgressBar>
#include <QStatusBar>
#include <QValidator>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "foundation/ui/NamedControls.h"
#include "foundation/ui/WinAPI.h"
#include "support/QtApp.h"

using namespace korvi;

TEST(WindowHelpers, ProgressBarMovesIntoTheStatusPanelAndBack) {
    test::EnsureQApplication();
    QMainWindow window;
    auto* container = new QWidget(&window);
    auto* bar = new QProgressBar(container);
    bar->setValue(50);
    QLabel* panels[4];
    for (QLabel*& panel : panels) {
        panel = new QLabel("panel");
        window.statusBar()->addPermanentWidget(panel);
    }
    ShowProgressInStatusBar(true, bar, window.statusBar(), 2);
    EXPECT_EQ(bar->parentWidget(), panels[1]);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->value(), 0);

    ShowProgressInStatusBar(false, bar, window.statusBar(), 2);
    EXPECT_EQ(bar->parentWidget(), container);
    EXPECT_TRUE(bar->isHidden());

    ShowProgressInStatusBar(true, bar, window.statusBar(), 9);  // no such panel: appended
    EXPECT_EQ(bar->parentWidget(), window.statusBar());
}

TEST(WindowHelpers, UndoLineAndColumnOfTextBoxes) {
    test::EnsureQApplication();
    QTextEdit edit;
    edit.setPlainText("ab\ncd\nef");
    edit.insertPlainText("X");  // at the start: "Xab"
    UndoTextBox(&edit);
    EXPECT_EQ(edit.toPlainText(), "ab\ncd\nef");

    struct Case { int caret; long line, column; };
    // a0 b1 \n2 c3 d4 \n5 e6 f7; the character after the caret decides.
    for (const Case& c : {Case{0, 1, 0}, Case{4, 2, 1}, Case{5, 3, -1}, Case{8, 3, 2}}) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(c.caret);
        edit.setTextCursor(cursor);
        EXPECT_EQ(CurrentLineNumber(&edit), c.line) << c.caret;
        EXPECT_EQ(CurrentColumnNumber(&edit), c.column) << c.caret;
    }

    QLineEdit line;
    line.insert("123");
    UndoTextBox(&line);
    EXPECT_EQ(line.text(), "");
}

TEST(WindowHelpers, NumericTextBoxTakesDigitsOnly) {
    test::EnsureQApplication();
    QLineEdit box;
    MakeNumericTextBox(&box);
    ASSERT_NE(box.validator(), nullptr);
    for (const char* typed : {"12a", "-3", "3.4", " 1"}) {
        QString text = typed;
        int pos = 0;
        EXPECT_EQ(box.validator()->validate(text, pos), QValidator::Invalid) << typed;
    }
    QString digits = "0123456789";
    int pos = 0;
    EXPECT_EQ(box.validator()->validate(digits, pos), QValidator::Acceptable);
}

TEST(WindowHelpers, CharFromPosConvertsTwipsToPixels) {
    EXPECT_EQ(TwipsToPixelPoint(1500, 300, 15, 15), QPoint(100, 20));
    EXPECT_EQ(TwipsToPixelPoint(1514.6, 300, 15.2, 15), QPoint(101, 20));
    test::EnsureQApplication();
    QTextEdit edit;
    edit.setPlainText("hello");
    edit.resize(200, 100);
    EXPECT_EQ(CharFromPos(&edit, 0, 0), 0);
}

TEST(WindowHelpers, ShellTargetsBecomeUrls) {
    EXPECT_EQ(ShellTargetUrl("https://www.ncbi.nlm.nih.gov/").toString(), "https://www.ncbi.nlm.nih.gov/");
    EXPECT_EQ(ShellTargetUrl("/tmp/korvi data").toLocalFile(), "/tmp/korvi data");
    EXPECT_EQ(ShellFileUrl("/opt/korvi/korvi help.html").toLocalFile(), "/opt/korvi/korvi help.html");
    EXPECT_TRUE(ShellFileUrl("korvi.html").isLocalFile());
    EXPECT_TRUE(QUrl(ShellFileUrl("korvi.html")).path().startsWith("/"));
}

namespace {

// A window of a button above a box of the given least size.
QDialog* WindowNeeding(const QSize& least) {
    auto* window = new QDialog;
    auto* layout = new QVBoxLayout(window);
    auto* box = new QTextEdit(window);
    box->setMinimumSize(least);
    layout->addWidget(box);
    layout->addWidget(named::Named(new QPushButton("OK", window), "cmdOK"), 0, Qt::AlignRight);
    return window;
}

bool FitsItsScreen(const QWidget& window) {
    // With the least frame a desktop puts round it.
    const QRect frame(window.pos(), window.size() + QSize(16, 40));
    return window.screen()->availableGeometry().contains(frame);
}

}  // namespace

// Shown in the window as it is, without scrolling: outside every scroll area.
bool InViewUnscrolled(QWidget& window, QWidget& control) {
    const auto* scroll = window.findChild<QScrollArea*>();
    return !(scroll && scroll->isAncestorOf(&control)) &&
           window.rect().contains(QRect(control.mapTo(&window, QPoint(0, 0)), control.size()));
}

// Every window shown is fitted on its screen: one larger than the screen
// scrolls its content (a main window its central part) and keeps the
// buttons at its foot in view; one that fits is shown as it was laid out.
TEST(WindowHelpers, AWindowShownFitsItsScreenAndOneThatFitsIsLeftAsItIs) {
    test::EnsureQApplication();
    const QSize screen = QApplication::primaryScreen()->availableGeometry().size();
    const QSize small(screen.width() / 3, screen.height() / 3);

    std::unique_ptr<QDialog> fitting(WindowNeeding(small));
    fitting->adjustSize();
    const QSize laidOut = fitting->size();
    fitting->show();
    EXPECT_EQ(fitting->size(), laidOut);
    EXPECT_EQ(fitting->findChild<QScrollArea*>(), nullptr);

    const struct {
        const char* what;
        QSize least;
        QPoint at;
    } cases[] = {{"taller than the screen", {small.width(), screen.height() * 2}, {0, 0}},
                 {"wider than the screen", {screen.width() * 2, small.height()}, {0, 0}},
                 {"fitting, but moved past the screen's corner", small, {screen.width() - 20, screen.height() - 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> window(WindowNeeding(c.least));
        window->move(c.at);
        for (int shown = 0; shown < 2; ++shown) {  // shown again, it is fitted once
            window->hide();
            window->show();
            EXPECT_TRUE(FitsItsScreen(*window)) << window->size().width() << "x" << window->size().height();
        }
        EXPECT_EQ(window->findChildren<QScrollArea*>().size(), c.least == small ? 0 : 1);
        EXPECT_TRUE(InViewUnscrolled(*window, *window->findChild<QPushButton*>("cmdOK")));
    }

    // A main window scrolls its central part and keeps its menu where it is;
    // a window of fixed size takes the room there is.
    QMainWindow main;
    main.menuBar()->addMenu("&File");
    auto* central = new QTextEdit;
    central->setMinimumSize(screen * 2);
    main.setCentralWidget(central);
    main.show();
    EXPECT_TRUE(FitsItsScreen(main));
    auto* scroll = qobject_cast<QScrollArea*>(main.centralWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isVisible()) << "the scroll area put in while the window showed was left hidden";
    EXPECT_EQ(scroll->widget(), central);
    EXPECT_EQ(main.findChildren<QScrollArea*>().size(), 1);
    EXPECT_EQ(main.menuBar()->parentWidget(), &main);

    QDialog fixed;
    fixed.setFixedSize(screen + QSize(100, 100));
    fixed.show();
    EXPECT_TRUE(FitsItsScreen(fixed));

    // A layout that needs exactly the room on the screen is shown as laid
    // out; one pixel more, and it scrolls.
    for (const int over : {0, 1}) {
        SCOPED_TRACE(over);
        QDialog edge;
        auto* layout = new QVBoxLayout(&edge);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QWidget(&edge);
        box->setMinimumSize(RoomOnScreen(edge) + QSize(0, over));
        layout->addWidget(box);
        edge.show();
        const QList<QScrollArea*> scrolls = edge.findChildren<QScrollArea*>();
        EXPECT_EQ(scrolls.size(), over);
        for (const QScrollArea* scroll : scrolls) EXPECT_TRUE(scroll->isVisible());
    }
}

// A window that scrolls keeps the rows of push buttons at the foot of its
// layout (a button, a row of them spaced, a button box) below the scrolled
// part, in their order; anything else at its foot scrolls with the rest.
TEST(WindowHelpers, AScrolledWindowKeepsTheButtonRowsAtItsFootInView) {
    test::EnsureQApplication();
    const QSize tall(200, QApplication::primaryScreen()->availableGeometry().height() * 2);
    const auto buttonRow = [](QDialog& window, const char* name) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(named::Named(new QPushButton(name, &window), name));
        return row;
    };
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* body = new QWidget(&window);
    body->setMinimumSize(tall);
    layout->addWidget(body);
    auto* option = named::Named(new QCheckBox("An option", &window), "chkOption");
    layout->addWidget(option);
    auto* lone = named::Named(new QPushButton("Load", &window), "cmdLoad");
    layout->addWidget(lone);
    layout->addLayout(buttonRow(window, "cmdRun"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    layout->addWidget(box);
    window.show();
    ASSERT_EQ(window.findChildren<QScrollArea*>().size(), 1);
    EXPECT_FALSE(InViewUnscrolled(window, *option)) << "an option at the foot stayed out of the scrolled part";
    const std::vector<QWidget*> foot = {lone, window.findChild<QPushButton*>("cmdRun"), box};
    for (QWidget* control : foot) EXPECT_TRUE(InViewUnscrolled(window, *control)) << control->objectName().toStdString();
    for (std::size_t i = 1; i < foot.size(); ++i)
        EXPECT_LT(foot[i - 1]->mapTo(&window, QPoint(0, 0)).y(), foot[i]->mapTo(&window, QPoint(0, 0)).y());

    // A row that holds anything but buttons scrolls.
    QDialog mixed;
    auto* column = new QVBoxLayout(&mixed);
    auto* tallBody = new QWidget(&mixed);
    tallBody->setMinimumSize(tall);
    column->addWidget(tallBody);
    QHBoxLayout* row = buttonRow(mixed, "cmdGo");
    row->addWidget(new QLabel("status", &mixed));
    column->addLayout(row);
    mixed.show();
    EXPECT_FALSE(InViewUnscrolled(mixed, *mixed.findChild<QPushButton*>("cmdGo")));

    // A window of nothing but a row of buttons, too tall for the screen,
    // still fits: the row is all there is to scroll.
    QDialog buttonsOnly;
    auto* only = new QVBoxLayout(&buttonsOnly);
    QHBoxLayout* tallRow = buttonRow(buttonsOnly, "cmdTall");
    buttonsOnly.findChild<QPushButton*>("cmdTall")->setMinimumSize(tall);
    only->addLayout(tallRow);
    buttonsOnly.show();
    EXPECT_TRUE(FitsItsScreen(buttonsOnly));
    const auto* scrolled = buttonsOnly.findChild<QScrollArea*>();
    ASSERT_NE(scrolled, nullptr);
    EXPECT_TRUE(scrolled->isAncestorOf(buttonsOnly.findChild<QPushButton*>("cmdTall")))
        << "the window's only row was kept out of the scrolled part, where it cannot be reached";
}

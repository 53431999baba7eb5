/*
 * Builds the calculator window and carries text between the user and one cCalc engine. Key presses
 * in the expression box arrive through the event filter: Enter sends the line to the engine and
 * appends the answer to the display, while Up and Down fetch history lines into the box. The help
 * commands park the display's text in the engine before replacing it, and the restore command
 * swaps it back. The engine is created by Form_Load, at the end of construction, and dropped on
 * closing, so key handling and menu commands that use it first test for null.
 */
#include "calc/ui/Calculator.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextEdit>

#include "calc/cCalc.h"
#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::calc {

namespace {

// The engine's lines end with CR LF; the display keeps paragraphs.
QString DisplayText(const std::string& text) {
    QString q = toQString(text);
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return q;
}

}  // namespace

Calculator::Calculator(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Calculator");
    setWindowTitle("Calculator");
    // Leaves out the minimize and maximize buttons. The dialog hint affects only Windows; the
    // fixed sizes set below hold on every platform.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    QMenu* calcMenu = menuBar()->addMenu("Calc");
    calcMenu->setObjectName("Calc");
    QMenu* helpMenu = menuBar()->addMenu("Help");
    helpMenu->setObjectName("Help");
    const struct {
        QMenu* menu;
        const char* name;
        const char* caption;
        void (Calculator::*handler)();
    } items[] = {
        {calcMenu, "CalcRes", "Restore previous screen", &Calculator::CalcRes_Click},
        {calcMenu, "CalcExit", "Exit", &Calculator::CalcExit_Click},
        {helpMenu, "HelpMath", "Help with mathematical expression", &Calculator::HelpMath_Click},
        {helpMenu, "HelpAssign", "Help with variable assignment", &Calculator::HelpAssign_Click},
        {helpMenu, "HelpFun", "Help with function", &Calculator::HelpFun_Click},
    };
    for (const auto& item : items) {
        QAction* action = item.menu->addAction(item.caption);
        action->setObjectName(item.name);
        // Copied so that the lambda owns its handler: the items array is gone once the constructor
        // returns, but the menu action can fire long after.
        auto handler = item.handler;
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }

    auto* surface = new QWidget(this);
    setCentralWidget(surface);
    // Positions are in twips, 1440 to the inch: at 96 dots per inch 15 twips make a pixel, so a
    // width of 7650 is 510 pixels.
    auto place = [surface](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(TwipsToPixelsX(surface, left), TwipsToPixelsY(surface, top), TwipsToPixelsX(surface, width),
                       TwipsToPixelsY(surface, height));
    };
    rtfDisplay_ = new QTextEdit(surface);
    rtfDisplay_->setObjectName("rtfDisplay");
    rtfDisplay_->setAcceptRichText(false);
    place(rtfDisplay_, 0, 0, 7650, 3372);
    lblExpr_ = new QLabel("Type in a valid mathematical expression and press the ENTER key:", surface);
    lblExpr_->setObjectName("lblExpr");
    place(lblExpr_, 120, 3480, 7000, 252);
    txtExpr_ = new QLineEdit(surface);
    txtExpr_->setObjectName("txtExpr");
    place(txtExpr_, 120, 3840, 7410, 288);
    // The line edit receives its key presses itself, so the window must filter them to see Enter,
    // Up and Down.
    txtExpr_->installEventFilter(this);

    surface->setFixedSize(TwipsToPixelsX(this, 7650), TwipsToPixelsY(this, 4200));
    // The menu bar takes its height from the main window, so it is added to the surface's height;
    // otherwise the box at the bottom would be cut off.
    setFixedSize(surface->width(), surface->height() + menuBar()->sizeHint().height());
    // Must come after the widgets are made, because loading writes the opening text to the
    // display.
    GuardCommand([this] { Form_Load(); });
}

// Defined here because unique_ptr needs the complete cCalc to delete it, and the header only
// declares the class.
Calculator::~Calculator() = default;

void Calculator::Form_Load() {
    // A second call while loaded keeps the current engine with its variables and history. The flag
    // is set last, so a load that fails midway can be tried again.
    if (loaded_) return;
    engine_ = std::make_unique<cCalc>();
    rtfDisplay_->setPlainText(DisplayText(engine_->InitText()));
    loaded_ = true;
}

bool Calculator::eventFilter(QObject* watched, QEvent* event) {
    // A true result stops the event before the line edit sees it; for other keys false lets normal
    // typing go on.
    if (watched == txtExpr_ && event->type() == QEvent::KeyPress)
        return txtExpr_KeyDown(static_cast<QKeyEvent*>(event)->key());
    return QMainWindow::eventFilter(watched, event);
}

bool Calculator::txtExpr_KeyDown(int key) {
    if (!engine_) return false;
    switch (key) {
        case Qt::Key_Up: GuardCommand([this] { txtExpr_->setText(toQString(engine_->PreviousEntry())); }); return true;
        case Qt::Key_Down: GuardCommand([this] { txtExpr_->setText(toQString(engine_->NextEntry())); }); return true;
        // Return is the main key, Enter the one on the numeric keypad.
        case Qt::Key_Return:
        case Qt::Key_Enter: GuardCommand([this] { EvaluateLine(); }); return true;
        default: return false;
    }
}

// A line the engine abandons (an arithmetic fault) gets the error box:
// Retry evaluates it again, Ignore drops it, Abort keeps it in the box.
void Calculator::EvaluateLine() {
    // Read before the guarded step, so a retry evaluates the same text.
    const std::string line = fromQString(txtExpr_->text().trimmed());
    std::string answer;
    const StepResult step = GuardStep([&] { answer = engine_->fqjVALStr(line); });
    // Leaves before the clear at the end, so the user can correct the line. An ignored line skips
    // the output but is still cleared.
    if (step == StepResult::Aborted) return;
    if (step == StepResult::Done) {
        // The user may have clicked anywhere in the display, so the insertion point is moved to
        // the end. The empty format keeps an answer that follows a help text from turning blue.
        QTextCursor end = rtfDisplay_->textCursor();
        end.movePosition(QTextCursor::End);
        end.insertText(DisplayText("\r\n" + answer), QTextCharFormat());
        rtfDisplay_->setTextCursor(end);
        rtfDisplay_->ensureCursorVisible();
    }
    txtExpr_->clear();
}

void Calculator::ShowHelp(HelpText text) {
    GuardCommand([&] {
        if (!engine_) return;
        // Parking comes before the display is emptied. The engine holds a single parked text, so
        // opening a second help parks the first one.
        engine_->setBackupText(fromQString(rtfDisplay_->toPlainText()));
        rtfDisplay_->setPlainText(QString());
        QTextCharFormat blue;
        blue.setForeground(QColor(0, 0, 255));
        rtfDisplay_->textCursor().insertText(DisplayText((engine_.get()->*text)()), blue);
    });
}

void Calculator::HelpMath_Click() { ShowHelp(&cCalc::MathHelpText); }
void Calculator::HelpAssign_Click() { ShowHelp(&cCalc::AssignHelpText); }
void Calculator::HelpFun_Click() { ShowHelp(&cCalc::FuncHelpText); }

void Calculator::CalcRes_Click() {
    GuardCommand([this] {
        if (!engine_) return;
        // Taken first because the display is about to be overwritten. Parking it afterwards makes
        // the command a toggle: a second click brings the help text back, without its blue colour.
        const std::string shown = fromQString(rtfDisplay_->toPlainText());
        rtfDisplay_->setPlainText(DisplayText(engine_->BackupText()));
        engine_->setBackupText(shown);
    });
}

void Calculator::CalcExit_Click() {
    loaded_ = false;
    engine_.reset();
    close();
}

void Calculator::closeEvent(QCloseEvent* event) {
    // Whoever closes the window, its engine goes with it.
    loaded_ = false;
    // With loaded_ false, Form_Load can start a fresh engine if the window object outlives its
    // closing. After CalcExit_Click the engine is already gone and this reset does nothing.
    engine_.reset();
    event->accept();
}

}  // namespace korvi::calc

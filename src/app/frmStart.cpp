/*
 * Builds the main window from tables and routes menu choices to handlers held in a command table.
 * The constructor creates the display, status panels and progress bar, then the menus, then
 * registers the commands, and ends with Form_Load, which fills the display and status bar.
 * Choosing an item looks its handler up at that moment, so handlers can be bound or replaced after
 * the menus exist. The actions_ map ties control names to actions and serves the enabling,
 * disabling and lookup methods. Closing passes through FileExit_Click and closeEvent, where
 * exiting_ and unloaded_ keep the work from being repeated.
 */
#include "app/frmStart.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextEdit>

#include "app/commands/AllCommands.h"
#include "app/FileDrop.h"
#include "app/LargeTextView.h"
#include "app/commands/DisplayFileCommands.h"
#include "app/frmStartMenu.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/TempFiles.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/QtHost.h"
#include "foundation/ui/PrintDialog.h"
#include "foundation/ui/ProgressStop.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/frmOption.h"
#include "foundation/ui/RichTextBox.h"
#include "foundation/ui/WinAPI.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

// The display reports its double click after the platform has selected the
// clicked word.
class DisplayBox : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    // May stay empty; the double click then does just what the base class does.
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // The base class goes first so that the word is already selected when the callback reads
        // the cursor.
        QTextEdit::mouseDoubleClickEvent(event);
        if (onDoubleClick) onDoubleClick();
    }
};

QString Caption(const std::string& caption) { return toQString(caption); }

// The caption as the user reads it: mnemonic marks removed.
std::string PlainCaption(const std::string& caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips one mark and copies the character after it unseen, so "&Open" gives "Open" and
        // "A&&B" gives "A&B". An "&" at the very end has nothing to mark and is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

constexpr int kMinWidthTwips = 6950;

}  // namespace

// No style hint: runs in other fonts (the introduction's Times New Roman)
// that are matched by substitution would inherit it and turn fixed-pitch.
// Where the machine matches Courier with a proportional face, the desktop's
// fixed-width family is named instead, still without a hint.
QFont DisplayFont() {
    QFont font("Courier");
    font.setPointSizeF(9.75);
    // Replaces just the family, so the 9.75 points set above stay in force.
    if (!DrawsAtFixedPitch(font)) font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return font;
}

std::string IntroductionRtf() {
    // The order is fixed: the first piece opens the RTF group and the font table, the second gives
    // the colour table that \cf1 refers to, and the last closes the group. A piece added in
    // between must keep its braces balanced.
    const char* const pieces[] = {
        "{\\rtf1\\fbidis\\ansi\\ansicpg1252\\deff0\\deflang4105\\deflangfe2052{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 "
        "Times New Roman;}{\\f1\\fnil\\fcharset0 Courier;}}",
        "{\\colortbl ;\\red255\\green0\\blue0;}",
        "\\viewkind4\\uc1\\pard\\ltrpar\\sa160\\sl252\\slmult1\\cf1\\lang1033\\f0\\fs28 "
        "Ulvo: Procrustes analysis of 2D and 3D landmark configurations",
        "\\par \\cf0\\fs22 Ulvo uses Procrustes analysis to characterize differences between 2D or 3D configurations "
        "(e.g., digitized human facial landmarks or ",
        "\\par 3D structure of homologous proteins).",
        "\\par 1. Data:",
        "\\par \\pard\\ltrpar\\li284\\sa160\\sl252\\slmult1 1) 2D data (e.g., facial landmarks for frontal image): each "
        "person is represented by a series of points each in the form of (x,y).",
        "\\par 2) 3D data (e.g., strcture of homologous proteins with the same number of amino acids): each protein is "
        "represented by a series of ",
        "\\par     points each in the form of (x,y,z).",
        "\\par \\pard\\ltrpar\\sa160\\sl252\\slmult1 2. Save data for each person/protein in a single text file with each "
        "point taking up a line. You should save N files for N persons in one ",
        "\\par     directory for convenience. All files should have the same number of points in the same order.",
        "\\par     You should name files with unique ID. For family-structured data, I use F_ID1.dat, M_ID1.dat, "
        "C1_ID1.dat, C2_ID1.dat, etc., for ",
        "\\par     father, mother, and children.",
        "\\par 3. KORVI will",
        "\\par \\pard\\ltrpar\\li284\\sa160\\sl252\\slmult1 1) open these files",
        "\\par 2) perform pairwise Procrustes analysis to match these facial landmark points",
        "\\par 3) compute residual sum of squares (RSS) and",
        "\\par 4) Use Dist = Sqrt(RSS) to build a genealogical tree.",
        "\\par \\pard\\ltrpar\\lang4105\\f1\\fs20 ",
        "\\par }",
    };
    std::string rtf;
    for (const char* piece : pieces) {
        rtf += piece;
        // RTF readers ignore raw line ends, so this break does not show; visible paragraphs come
        // from \par.
        rtf += "\r\n";
    }
    return rtf;
}

// The recent-file items mnuFileList(0), (1), ... of the File menu.
class frmStart::RecentFileList : public korvi::RecentMenu {
public:
    // The list starts with the item the menu table already made, so items_ is not empty and
    // loadItem can copy its text. That first item is connected in addEntries, the later ones in
    // loadItem.
    RecentFileList(QMenu* fileMenu, QAction* first, QAction* after) : menu_(fileMenu), after_(after) {
        items_.push_back(first);
    }
    std::function<void(int)> onChoose;

    int itemCount() const override { return static_cast<int>(items_.size()); }

    void loadItem(int index) override {
        // Fills any gap up to the index: with one item present, loadItem(3) creates 1, 2 and 3. An
        // index already loaded changes nothing. Each new item goes in just before after_, which
        // keeps the items in ascending order.
        while (itemCount() <= index) {
            int i = itemCount();
            auto* item = new QAction(items_.front()->text(), menu_);
            item->setObjectName(QStringLiteral("mnuFileList(%1)").arg(i));
            menu_->insertAction(after_, item);
            // i is captured by value, so each item keeps its own number after the loop has moved
            // on.
            QObject::connect(item, &QAction::triggered, [this, i] { choose(i); });
            items_.push_back(item);
        }
    }

    void setItem(int index, const std::string& caption, bool visible, bool enabled) override {
        // An index that was not loaded is ignored, not created.
        if (index < 0 || index >= itemCount()) return;
        QString text = toQString(caption);
        text.replace(QLatin1Char('&'), QLatin1String("&&"));  // a path's "&" is no mnemonic
        items_[index]->setText(text);
        items_[index]->setVisible(visible);
        items_[index]->setEnabled(enabled);
    }

    void choose(int index) {
        if (onChoose) GuardCommand([&] { onChoose(index); });
    }

private:
    QMenu* menu_;
    QAction* after_;
    std::vector<QAction*> items_;
};

frmStart::frmStart(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmStart");
    setWindowTitle("KORVI");
    move(TwipsToPixelsX(this, 810), TwipsToPixelsY(this, 945));
    resize(TwipsToPixelsX(this, 12300), TwipsToPixelsY(this, 8775));
    setMinimumWidth(TwipsToPixelsX(this, kMinWidthTwips));

    // Kept as a DisplayBox until the callback is set, since richTextBox1_ is a plain QTextEdit
    // pointer without onDoubleClick.
    auto* box = new DisplayBox(this);
    box->setObjectName("RichTextBox1");
    box->setFont(DisplayFont());
    box->setAcceptRichText(true);
    box->onDoubleClick = [this] { RichTextBox1_DblClick(); };
    richTextBox1_ = box;
    setCentralWidget(box);
    TakeFileDrops(*this);
    ProgressStop::ScrollsDuringRuns(*box);  // a long view laid out can be looked at meanwhile

    sbStatusBar_ = new QStatusBar(this);
    sbStatusBar_->setObjectName("sbStatusBar");
    sbStatusBar_->setSizeGripEnabled(false);
    sbStatusBar_->setFont(QFont("Times New Roman", 9));
    sbStatusBar_->setFixedHeight(TwipsToPixelsY(this, 255) + 6);
    // The order of these calls gives the panels their numbers, counted from 1: Form_Load writes
    // the file text to panel 1 and puts the progress bar into panel 2.
    AddStatusPanel(sbStatusBar_, "File: ", 5000);
    AddStatusPanel(sbStatusBar_, "", 2400);
    AddStatusPanel(sbStatusBar_, "Info", 2000);
    AddStatusPanel(sbStatusBar_, "000000", 700);
    setStatusBar(sbStatusBar_);

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName("ProgressBar1");
    progressBar1_->setTextVisible(false);
    progressBar1_->hide();

    buildMenus();
    RegisterAllCommands(commands_);

    // The choosers are plain function members, so a caller can replace them after construction. An
    // empty result means cancelled, and the edit commands then leave both the text and the
    // remembered choice alone.
    chooseFont = [this](const QFont& last) -> std::optional<QFont> {
        bool ok = false;
        QFont font = QFontDialog::getFont(&ok, last, this);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    chooseColor = [this](const QColor& last) -> std::optional<QColor> {
        QColor color = QColorDialog::getColor(last, this);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };
    choosePrinter = [this](QPrinter& printer, bool hasSelection) {
        return ShowPrintDialog(printer, hasSelection, this);
    };
    lastFont_ = DisplayFont();
    lastColor_ = Qt::black;

    Form_Load();
}

frmStart::~frmStart() = default;

void frmStart::Form_Load() {
    // loaded_ is set at the very end, so an aborted load leaves it false and another call starts
    // again from the first step.
    if (loaded_) return;
    if (GuardStep([this] { SetRtf(*richTextBox1_, IntroductionRtf()); }) == StepResult::Aborted) return;
    if (GuardStep([this] { setPanelText(1, "File: No file in buffer"); }) == StepResult::Aborted) return;
    if (GuardStep([this] { ShowProgressInStatusBar(true, progressBar1_, sbStatusBar_, 2); }) == StepResult::Aborted)
        return;
    // Long routines reach this bar through the Host.
    if (auto* qtHost = dynamic_cast<QtHost*>(&host())) qtHost->setProgressBar(progressBar1_);
    loaded_ = true;
}

QString frmStart::panelText(int panel) const {
    QLabel* label = StatusPanel(sbStatusBar_, panel);
    // A panel number that has no label reads as an empty string; writing to it in setPanelText
    // does nothing.
    return label ? label->text() : QString();
}

void frmStart::setPanelText(int panel, const QString& text) {
    if (QLabel* label = StatusPanel(sbStatusBar_, panel)) label->setText(text);
}

void frmStart::buildMenus() {
    for (const MenuEntry& entry : MainMenuTable()) {
        QMenu* menu = menuBar()->addMenu(Caption(entry.caption));
        menu->setObjectName(toQString(entry.name));
        menu->menuAction()->setObjectName(toQString(entry.name));
        menu->menuAction()->setVisible(entry.shown);
        // Has to precede setMenuEnabled, which finds the action with at() and would throw
        // std::out_of_range for a name not yet stored.
        actions_[entry.name] = menu->menuAction();
        setMenuEnabled(entry.name, entry.enabled);
        addEntries(menu, entry.items);
    }
    // Runs after the loop because the three names looked up here enter actions_ during it. If the
    // table lacks one of them, at() throws and the window is not constructed.
    QMenu* fileMenu = actions_.at("FileMnu")->menu();
    recentFiles_ = std::make_unique<RecentFileList>(fileMenu, actions_.at("mnuFileList(0)"), actions_.at("FileBeforeExit"));
    recentFiles_->onChoose = [this](int index) {
        const CommandTable::RecentFileHandler* bound = commands_.recentFile();
        // Tested at each choice, so a handler bound later is found without rebuilding the menu.
        if (!bound) {
            notAvailable("mnuFileList(" + std::to_string(index) + ")");
            return;
        }
        const CommandTable::RecentFileHandler handler = *bound;  // the handler may rebind commands
        handler(*this, index);
    };
}

void frmStart::addEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        QAction* action = nullptr;
        // Items are tested first: an entry with children becomes a submenu whatever its caption,
        // then "-" gives a separator, and the rest become commands.
        if (!entry.items.empty()) {
            QMenu* sub = menu->addMenu(Caption(entry.caption));
            sub->setObjectName(toQString(entry.name));
            action = sub->menuAction();
            addEntries(sub, entry.items);
        } else if (entry.isSeparator()) {
            action = menu->addSeparator();
        } else {
            action = menu->addAction(Caption(entry.caption));
            // The desktop's own keys win, and there may be several for one item. keyBindings is
            // empty for UnknownKey, the default, so such entries fall through to the table's
            // shortcut text.
            if (!QKeySequence::keyBindings(entry.desktopKey).isEmpty())
                action->setShortcuts(entry.desktopKey);
            else if (!entry.shortcut.empty())
                action->setShortcut(QKeySequence(toQString(entry.shortcut)));
            const std::string name = entry.name;
            // recentFiles_ does not exist yet while the menus are built. The lambda reads it when
            // the item is chosen, which comes after buildMenus has set it.
            if (name == "mnuFileList(0)")
                connect(action, &QAction::triggered, this, [this] { recentFiles_->choose(0); });
            else
                connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
        action->setObjectName(toQString(entry.name));
        action->setVisible(entry.shown);
        // Submenus and separators are stored too, so they can be shown, hidden or looked up by
        // name. If a name occurs twice, the later action replaces the earlier one here.
        actions_[entry.name] = action;
        setMenuEnabled(entry.name, entry.enabled);
    }
}

QAction* frmStart::menuItem(const std::string& name) const {
    auto it = actions_.find(name);
    // An unknown name gives null here, whereas menuEnabled and setMenuEnabled throw for it.
    return it == actions_.end() ? nullptr : it->second;
}

// Dynamic property that holds the wanted state apart from QAction::isEnabled(), which is false for
// a hidden item.
constexpr const char* kEnabled = "korviEnabled";

bool frmStart::menuEnabled(const std::string& name) const { return actions_.at(name)->property(kEnabled).toBool(); }

void frmStart::setMenuEnabled(const std::string& name, bool enabled) {
    QAction* action = actions_.at(name);
    // Both writes belong together: menuEnabled reads the property, while the user sees the
    // action's state. Calling setEnabled directly on an action would let the two drift apart.
    action->setProperty(kEnabled, enabled);
    action->setEnabled(enabled);
}

void frmStart::runCommand(const std::string& name) {
    const CommandTable::Handler* bound = commands_.find(name);
    if (!bound) {
        notAvailable(name);
        return;
    }
    const CommandTable::Handler handler = *bound;  // the handler may rebind commands
    // The guard surrounds the handler alone; a missing handler is answered above without it.
    GuardCommand([&] { handler(*this); });
}

// The one place that answers for every command still without its handler.
void frmStart::notAvailable(const std::string& name) {
    QAction* action = menuItem(name);
    // A name without an action is shown as it stands, so the message still has something to quote.
    std::string caption = action ? PlainCaption(fromQString(action->text())) : name;
    host().message("\"" + caption + "\" is not available in this build yet.", MsgButtons::OK, MsgIcon::Information);
}

korvi::RecentMenu& frmStart::recentMenu() { return *recentFiles_; }

void frmStart::setDataMenus(const std::vector<std::string>& names, bool enabled) {
    // Each item is a guarded step of its own. If the third of five is aborted, the first two keep
    // their new state and the last two are not touched.
    for (const std::string& name : names)
        if (GuardStep([&] { setMenuEnabled(name, enabled); }) == StepResult::Aborted) return;
}

void frmStart::EnableDataMenus(bool bTransTableOnly) {
    // With bTransTableOnly set, the menus keep the state they have.
    if (bTransTableOnly) return;
    setDataMenus(DataMenusToEnable(), true);
}

// Uses its own list, so the items disabled here need not be the same as those enabled above.
void frmStart::DisableDataMenus() { setDataMenus(DataMenusToDisable(), false); }

void frmStart::FileExit_Click() {
    if (GuardStep([this] { richTextBox1_->clear(); }) == StepResult::Aborted) return;
    // Every window goes, the main window among them; its close does not come
    // back here.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Goes through the list from its end. exiting_ is set just before this window's own turn, so
    // that its closeEvent does not start the exit a second time.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* window = *it;
        if (window == this) exiting_ = true;
        if (GuardStep([window] { window->close(); }) == StepResult::Aborted) return;
    }
    // Comes after the windows have been closed; an abort in an earlier step returns before the
    // temporary files are removed.
    GuardStep([] { RemoveTrackedTempFiles(); });
}

void frmStart::closeEvent(QCloseEvent* event) {
    // spontaneous() is true when the window system sent the event, as for the close box, and false
    // for a close() call from the program. Just the first kind has to start the full exit from
    // here.
    if (!exiting_ && event->spontaneous()) {
        exiting_ = true;  // the close box is File > Exit
        FileExit_Click();
    }
    Form_Unload();
    event->accept();
}

void frmStart::Form_Unload() {
    // closeEvent may run more than once for a window; the flag lets ClearSeqUndo run just the
    // first time.
    if (unloaded_) return;
    unloaded_ = true;
    using namespace korvi::sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
}

void frmStart::EditChangeFont_Click() {
    GuardCommand([this] {
        std::optional<QFont> font = chooseFont(lastFont_);
        if (!font) return;
        // Remembered before the text is formatted, so the next dialog opens with this font
        // whichever branch is taken.
        lastFont_ = *font;
        // The large view has one font for its whole text.
        if (LargeTextView* view = LargeViewOf(*richTextBox1_)) return view->setFont(*font);
        // Holds just the properties set here. The merge leaves others, such as the text colour, as
        // they were.
        QTextCharFormat f;
        f.setFontPointSize(font->pointSizeF());
        f.setFontFamilies(QStringList{font->family()});
        f.setFontWeight(font->bold() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(font->italic());
        formatSelectionOrAll(f);
    });
}

void frmStart::EditChangeColor_Click() {
    GuardCommand([this] {
        std::optional<QColor> color = chooseColor(lastColor_);
        if (!color) return;
        lastColor_ = *color;
        // A large view takes one colour for its text, and the selection in the text box is not
        // consulted.
        if (LargeTextView* view = LargeViewOf(*richTextBox1_)) return view->setTextColor(*color);
        QTextCharFormat f;
        f.setForeground(*color);
        formatSelectionOrAll(f);
    });
}

// Without a selection the whole display is formatted; the selection then
// collapses to its start.
void frmStart::formatSelectionOrAll(const QTextCharFormat& format) {
    // textCursor() returns a copy, so the collapsed position reaches the display through
    // setTextCursor at the end. A selection from 10 to 25 leaves the cursor at 10; with no
    // selection the whole document is taken and the cursor goes to 0.
    QTextCursor c = richTextBox1_->textCursor();
    if (!c.hasSelection()) c.select(QTextCursor::Document);
    c.mergeCharFormat(format);
    c.setPosition(c.selectionStart());
    richTextBox1_->setTextCursor(c);
}

void frmStart::ToolOption_Click() {
    GuardCommand([this] {
        frmOption options(this);
        // exec() blocks until the dialog is closed, so the local object lives long enough.
        options.exec();
    });
}

void frmStart::RichTextBox1_DblClick() {
    QTextCursor c = richTextBox1_->textCursor();
    // Sets everything from the start of the clicked word to the end of the document in Courier at
    // 8 points. With a word selected from 120 to 126, the text before 120 keeps its format and the
    // cursor ends at 120 with nothing selected.
    int start = c.selectionStart();
    c.setPosition(start);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontPointSize(8);
    f.setFontFamilies(QStringList{"Courier"});
    c.mergeCharFormat(f);
    c.setPosition(start);
    richTextBox1_->setTextCursor(c);
}

}  // namespace korvi::app

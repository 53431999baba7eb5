#pragma once
// The main window: the report display, the status bar with the progress bar
// in its second panel, and the menu bar of every command.

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/CommandTable.h"
#include "foundation/clsIni.h"

class QAction;
class QFont;
class QMenu;
class QPrinter;
class QProgressBar;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;

namespace korvi::app {

struct MenuEntry;

// The introduction written into the display at load, as RTF.
std::string IntroductionRtf();

// The display's font: Courier at 9.75 points where the machine draws it at a
// fixed pitch, else the desktop's fixed-width family. A report is written in
// it too, so that a file looks the same before a report and after one.
QFont DisplayFont();

class frmStart : public QMainWindow {
    Q_OBJECT
public:
    explicit frmStart(QWidget* parent = nullptr);
    ~frmStart() override;

    QTextEdit* RichTextBox1() const { return richTextBox1_; }
    QStatusBar* sbStatusBar() const { return sbStatusBar_; }
    QProgressBar* ProgressBar1() const { return progressBar1_; }
    // Status panels, numbered from 1.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

    // The menu item (or menu) of that control name, or null.
    QAction* menuItem(const std::string& name) const;
    // The Enabled state of a menu item. A hidden item keeps its own state
    // (Qt reports every hidden action as disabled).
    bool menuEnabled(const std::string& name) const;
    void setMenuEnabled(const std::string& name, bool enabled);
    // The handlers of the menu items; items without one say that they are
    // not available in this build.
    CommandTable& commands() { return commands_; }
    // Runs the command of a menu item, as choosing it does.
    void runCommand(const std::string& name);
    // The recent-file items, for the settings record's refresh; choosing
    // element i runs the command table's recent-file handler with i.
    korvi::RecentMenu& recentMenu();

    void EnableDataMenus(bool bTransTableOnly);
    void DisableDataMenus();

    // Event procedures.
    void FileExit_Click();
    void FileTest_Click() {}
    void EditChangeFont_Click();
    void EditChangeColor_Click();
    void ToolOption_Click();
    void RichTextBox1_DblClick();

    // The font and colour dialogs, preset with their last choice; nothing
    // when cancelled. Tests put scripted choosers here.
    std::function<std::optional<QFont>(const QFont& last)> chooseFont;
    std::function<std::optional<QColor>(const QColor& last)> chooseColor;
    // The print dialog: sets up the printer, false when cancelled.
    std::function<bool(QPrinter& printer, bool hasSelection)> choosePrinter;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class RecentFileList;

    void Form_Load();
    void Form_Unload();
    void buildMenus();
    void addEntries(QMenu* menu, const std::vector<MenuEntry>& entries);
    void notAvailable(const std::string& name);
    void setDataMenus(const std::vector<std::string>& names, bool enabled);
    void formatSelectionOrAll(const QTextCharFormat& format);

    QTextEdit* richTextBox1_;
    QStatusBar* sbStatusBar_;
    QProgressBar* progressBar1_;
    std::map<std::string, QAction*> actions_;
    CommandTable commands_;
    std::unique_ptr<RecentFileList> recentFiles_;
    QFont lastFont_;
    QColor lastColor_;
    bool loaded_ = false;
    bool exiting_ = false;
    bool unloaded_ = false;
};

}  // namespace korvi::app

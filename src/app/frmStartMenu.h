#pragma once
// The main window's menu bar as one table: every command of the program is an
// item here, named as its click handler is named (FileOpen -> FileOpen_Click).

#include <QKeySequence>

#include <string>
#include <vector>

namespace korvi::app {

struct MenuEntry {
    std::string name;      // the control's name; the QAction's objectName
    std::string caption;   // "-" for a separator
    std::string shortcut;  // a real accelerator ("Ctrl+L"), or empty
    bool shown = true;
    bool enabled = true;
    std::vector<MenuEntry> items;  // a menu or submenu when not empty
    // The desktop's own key for what the item does; `shortcut` where the
    // desktop has none.
    QKeySequence::StandardKey desktopKey = QKeySequence::UnknownKey;

    bool isSeparator() const { return caption == "-"; }
};

// The twelve menus, left to right.
const std::vector<MenuEntry>& MainMenuTable();

// The items that need data in the sequence buffer, in the order the enabling
// and the disabling go through them.
const std::vector<std::string>& DataMenusToEnable();
const std::vector<std::string>& DataMenusToDisable();

}  // namespace korvi::app

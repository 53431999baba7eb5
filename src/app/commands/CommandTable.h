#pragma once
// The handlers of the menu bar, by the control name of their menu item. Each
// area of the program registers its own handlers in one call from its file in
// this folder (RegisterEditCommands, RegisterHelpCommands, ...), and
// RegisterAllCommands makes every call, so a new area adds one file and one
// line there. An item without a handler (every item of the hidden analysis
// menus until its area is built) answers that it is not available.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvi::app {

class frmStart;

class CommandTable {
public:
    // A handler runs on the main window whose menu item was chosen.
    using Handler = std::function<void(frmStart& window)>;

    // Binds the handler to the item `name`, in place of an earlier one.
    void add(const std::string& name, Handler handler);
    // The handler of the item, or null when it has none.
    const Handler* find(const std::string& name) const;
    // The items that have a handler, in the order of their names.
    std::vector<std::string> names() const;

    // The recent-file items of the File menu, mnuFileList(0), (1), ...: one
    // handler, given the item's index. Without one they are not available.
    using RecentFileHandler = std::function<void(frmStart& window, int index)>;
    void setRecentFile(RecentFileHandler handler);
    const RecentFileHandler* recentFile() const;

private:
    std::map<std::string, Handler> handlers_;
    RecentFileHandler recentFile_;
};

}  // namespace korvi::app

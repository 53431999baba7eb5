#pragma once
// A scripted Host for a save that meets a full disk: every save dialog picks
// the user's file, and the disk fills up as the dialog closes, so the
// program's own working files written before it are spared. Each message box
// notes the user's file and its folder as they stand; the error box gets
// Retry once the disk has room again (a user freeing space), every question
// Yes and every other box OK.
//
//     test::FullDiskHost ui(path);         // path holds the user's old file
//     test::UseHost use(ui);
//     ui.fillDiskAtSave = true;
//     RunTheSave();
//     ui.messages[0] is the error box; ui.fileAtBox[0] the old file

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "support/ScriptedHost.h"

namespace korvi::test {

class FullDiskHost : public ScriptedHost {
public:
    explicit FullDiskHost(std::string usersFile) : usersFile_(std::move(usersFile)) {}

    // Whether the first save dialog fills the disk (a few bytes left).
    bool fillDiskAtSave = false;
    int saveDialogs = 0;
    // For every box, in order: the user's file and the names in its folder.
    std::vector<std::string> fileAtBox;
    std::vector<std::vector<std::string>> folderAtBox;

    MsgResult messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;

    const std::string& usersFile() const { return usersFile_; }

private:
    std::string usersFile_;
    std::optional<PlannedFileFault> fault_;
};

}  // namespace korvi::test

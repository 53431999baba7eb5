/*
 * Plays the user during a save: the first save dialog can plant a write fault, and a box that
 * offers Retry lifts it. Each box first records the file and its folder, so the records show the
 * state before the answer takes effect.
 */
#include "support/FullDiskHost.h"

#include <cerrno>

#include "support/MendingHost.h"
#include "support/TempFolder.h"

namespace korvi::test {

MsgResult FullDiskHost::messageBox(const MessageBoxRequest& request) {
    messages.push_back(request);
    fileAtBox.push_back(ReadWholeFile(usersFile_));
    folderAtBox.push_back(MendingHost::Names(std::filesystem::path(usersFile_).parent_path()));
    switch (request.buttons) {
        case MsgButtons::AbortRetryIgnore:
        case MsgButtons::RetryCancel:
            // The fault must be gone before Retry is returned, or the repeated save would meet it
            // again.
            fault_.reset();
            return MsgResult::Retry;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgResult::Yes;
        default:
            return MsgResult::OK;
    }
}

std::optional<std::string> FullDiskHost::saveFile(const FileDialogRequest& request) {
    fileDialogs.push_back({FileDialogKind::Save, request});
    if (++saveDialogs == 1 && fillDiskAtSave) fault_.emplace(FileFault{FileStep::Write, ENOSPC, 3});
    return usersFile_;
}

}  // namespace korvi::test

#pragma once
// A scripted Host for saves that meet a planned file fault (a full disk, a
// folder refusing new files). Whenever a message box comes up it notes the
// watched file and its folder as they stand; when the box offers Retry it
// then mends the cause (the fault ends), as a user freeing disk space before
// pressing Retry would.
//
//     test::MendingHost ui;
//     test::UseHost use(ui);
//     ui.watched = path;
//     ui.fault.emplace(FileFault{FileStep::Write, ENOSPC, 8192});
//     ui.answerMessage(MsgResult::Retry);
//     Save();   // the box comes, the disk has room again, Retry writes

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::test {

class MendingHost : public ScriptedHost {
public:
    std::optional<PlannedFileFault> fault;
    std::string watched;
    // For every box, in order: the watched file's bytes and the names in its folder.
    std::vector<std::string> fileAtBox;
    std::vector<std::vector<std::string>> folderAtBox;

    MsgResult messageBox(const MessageBoxRequest& request) override {
        if (!watched.empty()) {
            fileAtBox.push_back(ReadWholeFile(watched));
            folderAtBox.push_back(Names(std::filesystem::path(watched).parent_path()));
        }
        if (request.buttons == MsgButtons::AbortRetryIgnore || request.buttons == MsgButtons::RetryCancel)
            fault.reset();
        return ScriptedHost::messageBox(request);
    }

    static std::vector<std::string> Names(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace korvi::test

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

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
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

// The faults a save meets most, with the error number each gives.
struct SaveFault {
    const char* what;
    FileFault fault;
    int number;
};

inline const std::vector<SaveFault>& SaveFaults() {
    static const std::vector<SaveFault> faults = {
        {"full disk", {FileStep::Write, ENOSPC, 16}, errnum::DiskFull},
        {"read-only folder", {FileStep::Create, EACCES, 0}, errnum::PermissionDenied},
    };
    return faults;
}

// A save of the watched file that met the fault and was written by Retry:
// the first box was the fault's error box naming the file, while it was up
// the file held `old` and its folder nothing else, and in the end the folder
// holds the names `left` (the file alone when none are given).
inline void ExpectRetriedSave(const MendingHost& ui, const SaveFault& fault, const std::string& old,
                              std::vector<std::string> left = {}) {
    ASSERT_FALSE(ui.messages.empty()) << "the save met no fault";
    EXPECT_EQ(ui.messages[0].title, ErrorBoxFor(fault.number, nullptr).title);
    EXPECT_NE(ui.messages[0].text.find("File: " + ui.watched), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(ui.fileAtBox[0], old);
    const std::filesystem::path watched(ui.watched);
    const std::vector<std::string> alone = {watched.filename()};
    EXPECT_EQ(ui.folderAtBox[0], alone);
    if (left.empty()) left = alone;
    EXPECT_EQ(MendingHost::Names(watched.parent_path()), left);
}

}  // namespace korvi::test

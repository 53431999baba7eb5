/*
 * Plays the user for code that talks to a Host: each prompt is recorded first, then takes the
 * front answer of its queue, or fails the test when there is none. The three file dialogs go
 * through nextFiles and so share one queue. The progress bar counts value updates and polls in its
 * owner, which decides from them when Stop is pressed. The destructor settles the account, so the
 * host must end while its test is still running for failures to count there.
 */
#include "support/ScriptedHost.h"
#include "foundation/HostRequests.h"

#include <gtest/gtest.h>

namespace korvi::test {

ScriptedHost::~ScriptedHost() {
    const std::size_t unused =
        messageAnswers_.size() + inputAnswers_.size() + fileAnswers_.size() + folderAnswers_.size();
    if (unused > 0)
        ADD_FAILURE() << "ScriptedHost: " << unused << " scripted answer(s) never asked for (" << messageAnswers_.size()
                      << " message, " << inputAnswers_.size() << " input, " << fileAnswers_.size() << " file, "
                      << folderAnswers_.size() << " folder)";
    // Noticed means that a poll was answered with true; reaching the update count alone is not
    // enough.
    if (cancelAtUpdate_ && !cancelSeen_)
        ADD_FAILURE() << "ScriptedHost: the Stop requested at progress update " << *cancelAtUpdate_
                      << " was never noticed (" << valueUpdates_ << " updates, " << cancelPolls << " polls)";
}

// Counts from the updates made so far: after 5 updates, a request for 3 sets the mark at 8. A new
// request replaces the earlier one and must be noticed in its turn.
void ScriptedHost::requestCancelAfter(int updates) {
    cancelAtUpdate_ = valueUpdates_ + updates;
    cancelSeen_ = false;
}

// An empty path is stored as an empty list, which openFile and saveFile turn into std::nullopt and
// openFiles returns as it is.
void ScriptedHost::answerFile(const std::string& path) {
    fileAnswers_.push_back({path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path}});
}

void ScriptedHost::answerFile(const std::string& path, int filterIndex) {
    fileAnswers_.push_back({{path}, filterIndex});
}

MsgResult ScriptedHost::messageBox(const MessageBoxRequest& request) {
    // Recorded before the queue is looked at, so an unanswered box is listed too.
    messages.push_back(request);
    if (messageAnswers_.empty()) {
        ADD_FAILURE() << "ScriptedHost: unanswered message box \"" << request.title << "\": " << request.text;
        // ADD_FAILURE does not stop the test, so the code under test still needs an answer to go
        // on with.
        return silentHost().messageBox(request);
    }
    const MsgResult pressed = messageAnswers_.front();
    messageAnswers_.pop_front();
    return pressed;
}

std::optional<std::string> ScriptedHost::inputBox(const InputBoxRequest& request) {
    inputs.push_back(request);
    if (inputAnswers_.empty()) {
        ADD_FAILURE() << "ScriptedHost: unanswered input box \"" << request.title << "\": " << request.prompt;
        return silentHost().inputBox(request);
    }
    // A copy, because pop_front destroys the element that front() refers to.
    auto typed = inputAnswers_.front();
    inputAnswers_.pop_front();
    return typed;
}

// Returns std::nullopt when no answer was scripted and an empty list for a scripted Cancel; the
// three callers treat both as Cancel.
std::optional<std::vector<std::string>> ScriptedHost::nextFiles(FileDialogKind kind,
                                                                const FileDialogRequest& request) {
    fileDialogs.push_back({kind, request});
    if (fileAnswers_.empty()) {
        ADD_FAILURE() << "ScriptedHost: unanswered file dialog \"" << request.title << "\" in " << request.initialDir;
        return std::nullopt;
    }
    auto [paths, filterIndex] = fileAnswers_.front();
    fileAnswers_.pop_front();
    // The index goes back through the pointer in the request. A dialog without that pointer fails
    // the test but still gets its paths.
    if (filterIndex) {
        if (!request.chosenFilterIndex)
            ADD_FAILURE() << "ScriptedHost: the file dialog \"" << request.title << "\" asks no filter back";
        else
            *request.chosenFilterIndex = *filterIndex;
    }
    return paths;
}

std::optional<std::string> ScriptedHost::openFile(const FileDialogRequest& request) {
    auto paths = nextFiles(FileDialogKind::Open, request);
    if (!paths || paths->empty()) return std::nullopt;
    return paths->front();
}

std::vector<std::string> ScriptedHost::openFiles(const FileDialogRequest& request) {
    return nextFiles(FileDialogKind::OpenMultiple, request).value_or(std::vector<std::string>{});
}

std::optional<std::string> ScriptedHost::saveFile(const FileDialogRequest& request) {
    auto paths = nextFiles(FileDialogKind::Save, request);
    if (!paths || paths->empty()) return std::nullopt;
    return paths->front();
}

std::optional<std::string> ScriptedHost::browseFolder(const std::string& title, const std::string& startFolder) {
    folders.push_back({title, startFolder});
    if (folderAnswers_.empty()) {
        ADD_FAILURE() << "ScriptedHost: unanswered folder browser \"" << title << "\" at " << startFolder;
        return std::nullopt;
    }
    std::string path = folderAnswers_.front();
    folderAnswers_.pop_front();
    if (path.empty()) return std::nullopt;
    return path;
}

void ScriptedHost::Progress::setRange(double minimum, double maximum) {
    owner_.progressCalls.push_back({ProgressCall::Range, minimum, maximum});
}

void ScriptedHost::Progress::setValue(double value) {
    owner_.progressCalls.push_back({ProgressCall::Value, value, 0});
    // Only values move the Stop nearer; setRange is recorded but not counted.
    ++owner_.valueUpdates_;
}

bool ScriptedHost::Progress::cancelRequested() {
    ++owner_.cancelPolls;
    // The mark is not cleared once reached, so later polls also return true until a new request
    // moves it.
    if (!owner_.cancelAtUpdate_ || owner_.valueUpdates_ < *owner_.cancelAtUpdate_) return false;
    owner_.cancelSeen_ = true;
    return true;
}

}  // namespace korvi::test

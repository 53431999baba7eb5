#pragma once
// The Host: every interaction with the user that plain code needs (message
// boxes, input boxes, file and folder dialogs, progress, busy cursor, and the
// windows of higher layers such as the tree window). Plain code never includes
// Qt; it talks to the Host. The executable installs a Qt implementation at
// start-up, tests install a scripted one (tests/support/ScriptedHost.h).

#include <optional>
#include <string>
#include <vector>

namespace korvi {

// Button sets of a message box, with the classic numeric values.
enum class MsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
// The button pressed, with the classic numeric values (3 Abort, 4 Retry, 5 Ignore).
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The records of each request (HostRequests.h); callers that fill one include it.
struct MessageBoxRequest;
struct InputBoxRequest;
struct FileDialogRequest;
struct TreeShowRequest;
struct ChartShowRequest;

// A progress bar seen from plain code: long routines set only its range and
// value, and poll whether the user has asked them to stop.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setRange(double minimum, double maximum) = 0;
    virtual void setValue(double value) = 0;
    // True once the user has asked the running work to stop (the Stop button
    // beside the Host's bar, or Esc). Cheap enough to ask on every step; long
    // loops ask through ThrowIfCancelled (foundation/CancelRequest.h). A bar
    // without a Stop never asks to stop.
    virtual bool cancelRequested() { return false; }
    // A command begins and ends (its outermost guard says so): a run is known
    // by these, not by a pause between its polls, and a request to stop ends
    // with the command it stopped.
    virtual void beginRun() {}
    virtual void endRun() {}
};

class Host {
public:
    virtual ~Host() = default;

    virtual MsgResult messageBox(const MessageBoxRequest& request) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<std::string> inputBox(const InputBoxRequest& request) = 0;

    // Full paths of the chosen files; empty when cancelled.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::vector<std::string> openFiles(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
    // Full path of the chosen folder, or nothing when cancelled.
    virtual std::optional<std::string> browseFolder(const std::string& title, const std::string& startFolder) = 0;

    // The main window's progress bar.
    virtual ProgressSink& progress() = 0;
    // Lets pending window events run (long loops that must stay responsive).
    virtual void yieldEvents() = 0;
    virtual void setBusy(bool busy) = 0;

    // Windows of higher layers.
    virtual void showTree(const TreeShowRequest& request) = 0;
    virtual void showChart(const ChartShowRequest& request) = 0;

    // Convenience: a message box from its parts.
    MsgResult message(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                      MsgIcon icon = MsgIcon::None, const std::string& title = "KORVI");
};

// The installed Host. Before anything is installed, a Host that answers every
// prompt with its default (OK, Cancel, no file) and shows nothing is in place.
Host& host();
// Installs a Host (not owned); nullptr restores the silent default.
void setHost(Host* newHost);
// The Host installed with setHost, or nullptr while the silent default serves.
Host* installedHost();
// The silent default itself: answers every prompt as a user who presses the
// default button or Cancel, and shows nothing.
Host& silentHost();

// Tells the user something through the installed Host: an information box
// with OK.
void Inform(const std::string& text);

}  // namespace korvi

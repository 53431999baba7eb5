/*
 * Turns whatever a step throws into a RunError, makes it the thread's current error, and shows a
 * box whose button decides what happens next. GuardStep drives this: ToRunError converts,
 * ErrorScope publishes the error, the optional onError extends it, and HandleError builds the text
 * from it and asks the user. Refusals branch off to a plain OK box. GuardCommand wraps the same
 * path for whole commands and lets no exception out. The box texts are chosen by number in
 * StandardBoxFor, and ErrorBoxFor then adds what the current error knows beyond them.
 */
#include "foundation/ErrHandler.h"
#include "foundation/RunError.h"

#include <initializer_list>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>

#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/HostRequests.h"

namespace korvi {

namespace {
// Null outside a handler. It does not own the error: it points at an object in the handler's own
// frame, set and restored by ErrorScope. Being per thread, a failure on one thread never shows up
// in another thread's box.
thread_local RunError* currentError = nullptr;
}

namespace {

constexpr const char* kEmptyLine = "\r\n\r\n";
constexpr const char* kSupportAddress = "korvi-support@example.org";

// The two requests to report an error, each line but the last ending its line.
std::string ReportRequest1() {
    return std::string("Please write down the number and message \r\n") + "and email me at " + kSupportAddress +
           "\r\n" + " to report the error. Please include the\r\n" + "keystrokes and mouse clicks that have\r\n" +
           "led to the error. Thank you.";
}

// The last line can be replaced so that a box can ask for one more detail, as the one for printer
// number 486 does.
std::string ReportRequest2(const std::string& lastLine = "Thank you.") {
    return std::string("To report the error, please write down the number \r\n") + "and message, and email me at " +
           kSupportAddress + "\r\n" + lastLine;
}

std::string NumberLine(int number) {
    return "Error number: " + std::to_string(number) + ", " + StandardErrorText(number);
}

std::string UnexpectedCondition(int number, const std::string& request) {
    return "An unexpected error condition has occurred." + std::string(kEmptyLine) + NumberLine(number) + kEmptyLine +
           request;
}

bool In(int number, int lo, int hi) { return number >= lo && number <= hi; }

bool IsOneOf(int number, std::initializer_list<int> numbers) {
    for (int n : numbers)
        if (n == number) return true;
    return false;
}

// Boxes of the network and internet-transfer numbers (32755 and up), or
// nothing when the number has none of its own.
std::optional<ErrorBox> NetworkBoxFor(int number) {
    const auto line = [](const char* text) { return std::string(text) + kCrLf; };
    if (number == 32755) return ErrorBox{"Error", line("You have cancelled the file operation.")};
    if (number == 35761)
        return ErrorBox{"Error", line("Request time out. Make sure that your computer is properly connected to internet.")};
    if (number == 35764)
        return ErrorBox{"Error", line("Please be patient. The network is a bit slow. I am busy requesting information "
                                      "from the host.")};
    // The range stops short of 35761 and 35764, which have their own boxes above, so 35762 and
    // 35763 are named singly.
    if (In(number, 35750, 35760) || number == 35762 || number == 35763)
        return ErrorBox{"Network Error!", "An unexpected network error has occurred." + std::string(kEmptyLine) +
                                              NumberLine(number) + kEmptyLine + ReportRequest2()};
    if (In(number, 35896, 35904)) return ErrorBox{"Gopher Error!", line("Error accessing the gopher site.")};
    if (In(number, 35916, 35922)) return ErrorBox{"HTTP Error!", line("Error accessing the gopher site.")};
    static const std::map<int, const char*> single = {
        {35923, "Security channel error."},
        {35924, "Unable to cache file."},
        {35927, "You must confirm a server-supplied cookie before the download can proceed."},
        {35928, "A cookie supplied by the server was not accepted."},
        {35930, "The requested server was unable to be connected to. This was determined by receipt of a "
                "WSAEHOSTUNREACH error from WinSock."},
        {35931, "The requested proxy server was unable to be reached."},
        {35932, "There is an error in the proxy auto-configuration script, so the script cannot be run."},
        {35933, "The required proxy auto-configuration file could not be retrieved."},
        {35934, "You must confirm a protocol-level redirection before the download can proceed."},
        {35935, "The certificate is invalid."},
        {35936, "The certificate has been revoked."},
        {35937, "The operation you attempted failed because it could not pass the security check."},
    };
    // The table is built once, at the first number that gets this far. Returning nothing lets
    // StandardBoxFor fall back to its general box.
    if (auto it = single.find(number); it != single.end()) return ErrorBox{"Network Error!", line(it->second)};
    return std::nullopt;
}

// Boxes of the printer numbers. They open with the number and its standard
// text, as the network box does, rather than the standard text twice.
std::optional<ErrorBox> PrinterBoxFor(int number) {
    const std::string opening = NumberLine(number) + kEmptyLine;
    switch (number) {
        case 482: return ErrorBox{"Check printer.", opening + ReportRequest2()};
        case 483:
            return ErrorBox{"Warning", StandardErrorText(number) + kEmptyLine +
                                           "Some printer properties were not set properly."};
        case 484:
            return ErrorBox{"Make sure that the printer is installed properly. Try printing from other programs.",
                            opening + ReportRequest2()};
        case 486:
            return ErrorBox{"Printer Error.",
                            opening + ReportRequest2("Thank you. (Let me know what printer you have.)")};
        default: return std::nullopt;
    }
}

}  // namespace

namespace {

// The first matching test returns, and each number belongs to one test, so a new number must be
// taken out of any range that already covers it. `current` is read for number 1 only; ErrorBoxFor
// adds the details for the others.
ErrorBox StandardBoxFor(int number, const RunError* current) {
    const std::string n = std::to_string(number);
    if (number == 1) {
        const std::string description = current ? current->description() : "";
        const std::string source = current ? current->source() : "";
        return {"Erorr!", "An unexpected error has occurred." + std::string(kEmptyLine) + "Error number: " + n + ", " +
                              description + kCrLf + "Error source: " + source + kEmptyLine + ReportRequest1()};
    }
    if (number == 6)
        return {"System error!", "Overflow!" + std::string(kEmptyLine) + "An unexpected error condition has occurred." +
                                     kEmptyLine + ReportRequest1()};
    // The gaps in these ranges matter: 6, 7, 10 and 13 have their own boxes, while 8 and 12 match
    // nothing and reach the last return.
    if (In(number, 2, 5) || number == 9 || number == 11 || In(number, 14, 49) || IsOneOf(number, {59, 90, 94}))
        return {"Erorr!", UnexpectedCondition(number, ReportRequest1())};
    if (number == 7)
        return {"Out of memory!", "Not enough memory to complete the operation!" + std::string(kCrLf) +
                                      "Save your work! Then close any open programs and try again."};
    if (number == 10)
        return {"Error!", "The computer has been disconnected from the network." + std::string(kCrLf) +
                              "Try internet function latter."};
    if (number == 13)
        return {"Error!", "Type mismatch." + std::string(kEmptyLine) + NumberLine(number) + kEmptyLine +
                              ReportRequest1()};
    if (number == 51) return {"Warning!", "Report error to system administrator (or to yourself)......"};
    // Left out of 52 to 76 are 59, handled above, and 57, 61, 67, 68, 71 and 72, whose boxes
    // follow.
    if (In(number, 52, 56) || IsOneOf(number, {58, 60}) || In(number, 62, 66) || IsOneOf(number, {69, 70}) ||
        In(number, 73, 76))
        return {"System file error number " + n + "!", StandardErrorText(number)};
    if (number == 61)
        return {"System disk error!",
                "Disk is full!" + std::string(kEmptyLine) + "Change disks or delete " + kCrLf + "unwanted files!"};
    if (IsOneOf(number, {57, 68, 71, 72}))
        return {"System disk error!",
                "Disk not ready or unavailable!" + std::string(kEmptyLine) + "Check the disk before continuing."};
    if (number == 67)
        return {"File handles error!", "Not enough file handles to complete the operation! " + std::string(kCrLf) +
                                           "Increase the FILES = number in your config.sys file."};
    if (In(number, 281, 297)) return {"System DDE error!", StandardErrorText(number)};
    if (In(number, 340, 344)) return {"Control array error!", StandardErrorText(number)};
    if (number == 380)
        return {"Warning",
                StandardErrorText(number) + kEmptyLine + "An object does not fully support my functions."};
    if (auto box = PrinterBoxFor(number)) return *box;
    if (auto box = NetworkBoxFor(number)) return *box;
    return {"Hmmm.. Something has gone wrong.", UnexpectedCondition(number, ReportRequest2())};
}

}  // namespace

namespace {

// Puts one blank line between paragraphs whether or not the text already ends its last line: "A"
// and "A" with a line break both give "A", a blank line, then the paragraph. An empty text gets no
// leading break, and an empty paragraph changes nothing.
void AppendParagraph(std::string& text, const std::string& paragraph) {
    if (paragraph.empty()) return;
    if (!text.empty() && !text.ends_with(kCrLf)) text += kCrLf;
    if (!text.empty()) text += kCrLf;
    text += paragraph;
}

// PropagateError ends each addition with a line break. Without removing it, the comparison with
// the standard text could fail and the source line would be pushed away from the description.
std::string WithoutTrailingLineBreak(std::string text) {
    while (text.ends_with(kCrLf)) text.resize(text.size() - 2);
    return text;
}

// The description and source of an error whose box (of a number other than
// 1) does not show its description already; the box of 1 shows both.
std::string UnshownDescription(int number, const RunError& error, const std::string& shown) {
    const std::string description = WithoutTrailingLineBreak(error.description());
    // A bad_alloc arrives with the standard text as its description, so nothing is added. An
    // out_of_range arrives with the library's own message, which is added unless the box already
    // contains it.
    if (number == 1 || description.empty() || description == StandardErrorText(number) ||
        shown.find(description) != std::string::npos)
        return "";
    return "Description: " + description + kCrLf + "Error source: " + WithoutTrailingLineBreak(error.source());
}

}  // namespace

ErrorBox ErrorBoxFor(int number, const RunError* current) {
    ErrorBox box = StandardBoxFor(number, current);
    if (current) {
        // The context is joined on for the search only, since it is about to be appended itself: a
        // description that the context repeats is then not shown twice.
        AppendParagraph(box.text, UnshownDescription(number, *current, box.text + current->context()));
        AppendParagraph(box.text, current->context());
    }
    return box;
}

ErrorBox RefusalBoxFor(const RunError& refusal) {
    ErrorBox box{"KORVI", refusal.description()};
    AppendParagraph(box.text, refusal.context());
    return box;
}

namespace {

void ShowRefusal(const RunError& refusal) {
    const ErrorBox box = RefusalBoxFor(refusal);
    host().messageBox({box.text, MsgButtons::OK, MsgIcon::Exclamation, box.title, 1});
}

}  // namespace

ErrorAction HandleError(int number) {
    // The details come from the current error, not from the number, so a call outside an
    // ErrorScope shows the box for the number alone.
    const ErrorBox box = ErrorBoxFor(number, currentError);
    const MsgResult pressed =
        host().messageBox({box.text, MsgButtons::AbortRetryIgnore, MsgIcon::Critical, box.title, 1});
    switch (pressed) {
        case MsgResult::Retry: return ErrorAction::Retry;
        case MsgResult::Ignore: return ErrorAction::Ignore;
        // Any result other than Retry or Ignore counts as Abort, so an unexpected answer never
        // repeats or skips the step.
        default: return ErrorAction::Abort;
    }
}

void PropagateError(const std::string& source, const std::string& description) {
    // With no current error this does not return. Inside a handler it does, and the caller carries
    // on, which is why onError can use it to add a procedure's name before the box is built.
    if (!currentError) throw RunError(errnum::UserDefined, source, description);
    currentError->appendSource(", " + source + "\r\n");
    currentError->appendDescription(", " + description + "\r\n");
}

RunError* CurrentError() { return currentError; }

// Scopes nest like a stack: each remembers the error it covers, so a failure handled inside
// another handler gives the outer error back afterwards. The error must outlive the scope, so
// declare it first.
ErrorScope::ErrorScope(RunError& error) : previous_(currentError) { currentError = &error; }

ErrorScope::~ErrorScope() { currentError = previous_; }

// Rethrowing is how the type behind an exception_ptr is found, so `thrown` must not be null. The
// specific types have to stay ahead of std::exception, their common base, or they would all become
// error 1. A filesystem_error has no entry of its own and does end there.
RunError ToRunError(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const RunError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return RunError(errnum::OutOfMemory, "KORVI", StandardErrorText(errnum::OutOfMemory));
    } catch (const std::out_of_range& e) {
        return RunError(errnum::SubscriptOutOfRange, "KORVI", e.what());
    } catch (const std::overflow_error& e) {
        return RunError(errnum::Overflow, "KORVI", e.what());
    } catch (const std::invalid_argument& e) {
        return RunError(errnum::InvalidCall, "KORVI", e.what());
    } catch (const std::domain_error& e) {
        return RunError(errnum::InvalidCall, "KORVI", e.what());
    } catch (const std::exception& e) {
        return RunError(errnum::UserDefined, "KORVI", e.what());
    } catch (...) {
        return RunError(errnum::UserDefined, "KORVI", "Unknown error");
    }
}

// Retry has no limit and runs the whole step again from its start, so a step must cope with
// whatever its failed attempt left behind. An exception from onError or from showing the box is
// not caught here and goes to the caller.
StepResult GuardStep(const std::function<void()>& step, const GuardOptions& options) {
    for (;;) {
        // Declared outside the try because it is read after the handler has ended. By then the
        // error and its scope are gone, so a retry starts with the previous current error
        // restored.
        ErrorAction action;
        try {
            step();
            return StepResult::Done;
        } catch (...) {
            RunError error = ToRunError(std::current_exception());
            ErrorScope scope(error);
            // Tested before onError, so a quiet cancel is neither extended nor shown. Without
            // quietCancel it goes on like any other error and gets a box.
            if (options.quietCancel && error.number() == errnum::DialogCancelled) return StepResult::Cancelled;
            // Must come after the scope is set and before either box: what it appends then lands
            // in this error and is shown.
            if (options.onError) options.onError(error);
            if (error.isRefusal()) {
                ShowRefusal(error);
                return StepResult::Aborted;
            }
            action = HandleError(error.number());
        }
        if (action == ErrorAction::Ignore) return StepResult::Ignored;
        if (action == ErrorAction::Abort) return StepResult::Aborted;
    }
}

// The step's result is dropped, so the caller cannot tell a finished command from an aborted one.
void GuardCommand(const std::function<void()>& handler) noexcept {
    try {
        host().progress().beginRun();
        // A run the user stopped ends as the user asked, without a box.
        GuardOptions options;
        options.quietCancel = true;
        GuardStep(handler, options);
    } catch (...) {
        // The box itself failed (no memory left to show it): nothing more can
        // be done safely, and the program must go on.
    }
    // Outside the try so that it runs after success, failure and a failed box alike. An exception
    // thrown here would end the program, because the function is noexcept.
    host().progress().endRun();
}

}  // namespace korvi

/*
 * Follows an error from the place that raises it to the box the user answers. PropagateError
 * throws a new error or, within an ErrorScope, extends the one being handled; ErrorBoxFor turns a
 * number and an optional error into a title and a text. HandleError shows such a box through the
 * Host, and GuardStep and GuardCommand run a body and act on the button pressed. Tests that expect
 * a box put a ScriptedHost in place and queue their answers before the guarded code runs, in the
 * order the boxes will come. Afterwards they read the recorded boxes from its messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/CatchError.h"
#include "foundation/ErrHandler.h"
#include "foundation/RunError.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

using namespace korvi;

TEST(PropagateError, RaisesErrorOneOutsideAHandler) {
    try {
        PropagateError("MatMultTranspose", "Can't do AB' because ColDimA <> ColDimB");
        // The checks stand in the catch block, so without this line a PropagateError that merely
        // returned would let the test pass.
        FAIL() << "no error raised";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.source(), "MatMultTranspose");
        EXPECT_EQ(e.description(), "Can't do AB' because ColDimA <> ColDimB");
    }
}

TEST(PropagateError, AppendsAndReturnsInsideAHandler) {
    RunError error(53, "GetFileText", "File not found");
    {
        // Makes error the current one until the block closes. PropagateError then has something to
        // append to and returns instead of throwing, and the block has to end before CurrentError
        // can be expected to be null.
        ErrorScope scope(error);
        PropagateError("ReadLandmarks", "Can't read the file");
    }
    // The number stays 53, although the same call outside a handler raises number 1. Source and
    // description each grow by a comma, a space, the new text and a line break.
    EXPECT_EQ(error.number(), 53);
    EXPECT_EQ(error.source(), "GetFileText, ReadLandmarks\r\n");
    EXPECT_EQ(error.description(), "File not found, Can't read the file\r\n");
    EXPECT_EQ(CurrentError(), nullptr);
}

// ---------------------------------------------------------------------------
// The boxes of every group of numbers.

namespace {

// The two closing requests, told apart by their wording and line breaks. The boxes are compared as
// whole strings, so even the space before a line break counts.
const std::string R1 =
    "Please write down the number and message \r\n"
    "and email me at korvi-support@example.org\r\n"
    " to report the error. Please include the\r\n"
    "keystrokes and mouse clicks that have\r\n"
    "led to the error. Thank you.";
const std::string R2 =
    "To report the error, please write down the number \r\n"
    "and message, and email me at korvi-support@example.org\r\n"
    "Thank you.";

// One expected box: the number handed to ErrorBoxFor, then the exact title and text it has to
// give.
struct BoxCase {
    int number;
    std::string title;
    std::string text;
};

// Builds the text shared by the boxes for unexpected errors. The caller joins number and message
// itself, so "9, Subscript out of range" lands straight after "Error number: ", and the request
// follows after one blank line.
std::string Unexpected(const std::string& numberAndText, const std::string& request) {
    return "An unexpected error condition has occurred.\r\n\r\nError number: " + numberAndText + "\r\n\r\n" + request;
}

}  // namespace

TEST(ErrorBoxFor, EveryGroupGivesItsTitleAndText) {
    // Differs from the opening in Unexpected by the word "network", so the three rows that use it
    // would fail if those numbers fell through to the general box.
    const std::string network = "An unexpected network error has occurred.\r\n\r\nError number: ";
    // The rows also pin where groups end. 35764 has its own text while 35765 gets the last row's,
    // and 35925 falls in a gap between 35924 and 35927. A box need not repeat the standard text of
    // its number: 57 speaks of a disk that is not ready, whereas StandardErrorText gives "Device
    // I/O error".
    const std::vector<BoxCase> cases = {
        {6, "System error!", "Overflow!\r\n\r\nAn unexpected error condition has occurred.\r\n\r\n" + R1},
        {2, "Erorr!", Unexpected("2, Application-defined or object-defined error", R1)},
        {5, "Erorr!", Unexpected("5, Invalid procedure call or argument", R1)},
        {9, "Erorr!", Unexpected("9, Subscript out of range", R1)},
        {11, "Erorr!", Unexpected("11, Division by zero", R1)},
        {28, "Erorr!", Unexpected("28, Out of stack space", R1)},
        {49, "Erorr!", Unexpected("49, Bad DLL calling convention", R1)},
        {59, "Erorr!", Unexpected("59, Bad record length", R1)},
        {90, "Erorr!", Unexpected("90, Application-defined or object-defined error", R1)},
        {94, "Erorr!", Unexpected("94, Invalid use of Null", R1)},
        {7, "Out of memory!",
         "Not enough memory to complete the operation!\r\nSave your work! Then close any open programs and try again."},
        {10, "Error!", "The computer has been disconnected from the network.\r\nTry internet function latter."},
        {13, "Error!", "Type mismatch.\r\n\r\nError number: 13, Type mismatch\r\n\r\n" + R1},
        {51, "Warning!", "Report error to system administrator (or to yourself)......"},
        {52, "System file error number 52!", "Bad file name or number"},
        {53, "System file error number 53!", "File not found"},
        {56, "System file error number 56!", "Application-defined or object-defined error"},
        {58, "System file error number 58!", "File already exists"},
        {62, "System file error number 62!", "Input past end of file"},
        {70, "System file error number 70!", "Permission denied"},
        {75, "System file error number 75!", "Path/File access error"},
        {76, "System file error number 76!", "Path not found"},
        {61, "System disk error!", "Disk is full!\r\n\r\nChange disks or delete \r\nunwanted files!"},
        {57, "System disk error!", "Disk not ready or unavailable!\r\n\r\nCheck the disk before continuing."},
        {72, "System disk error!", "Disk not ready or unavailable!\r\n\r\nCheck the disk before continuing."},
        {67, "File handles error!",
         "Not enough file handles to complete the operation! \r\nIncrease the FILES = number in your config.sys file."},
        {286, "System DDE error!", "Timeout while waiting for DDE response"},
        {341, "Control array error!", "Invalid control array index"},
        {380, "Warning", "Invalid property value\r\n\r\nAn object does not fully support my functions."},
        {482, "Check printer.", "Error number: 482, Printer error\r\n\r\n" + R2},
        {483, "Warning",
         "Printer driver does not support specified property\r\n\r\nSome printer properties were not set properly."},
        {484, "Make sure that the printer is installed properly. Try printing from other programs.",
         "Error number: 484, Problem getting printer information from the system. Make sure the printer is set up "
         "correctly\r\n\r\n" + R2},
        {486, "Printer Error.",
         "Error number: 486, Can't print form image to this type of printer\r\n\r\n"
         "To report the error, please write down the number \r\n"
         "and message, and email me at korvi-support@example.org\r\n"
         "Thank you. (Let me know what printer you have.)"},
        {32755, "Error", "You have cancelled the file operation.\r\n"},
        {35761, "Error", "Request time out. Make sure that your computer is properly connected to internet.\r\n"},
        {35764, "Error",
         "Please be patient. The network is a bit slow. I am busy requesting information from the host.\r\n"},
        {35750, "Network Error!", network + "35750, Application-defined or object-defined error\r\n\r\n" + R2},
        {35760, "Network Error!", network + "35760, Application-defined or object-defined error\r\n\r\n" + R2},
        {35763, "Network Error!", network + "35763, Application-defined or object-defined error\r\n\r\n" + R2},
        {35896, "Gopher Error!", "Error accessing the gopher site.\r\n"},
        {35904, "Gopher Error!", "Error accessing the gopher site.\r\n"},
        {35916, "HTTP Error!", "Error accessing the gopher site.\r\n"},
        {35923, "Network Error!", "Security channel error.\r\n"},
        {35924, "Network Error!", "Unable to cache file.\r\n"},
        {35927, "Network Error!", "You must confirm a server-supplied cookie before the download can proceed.\r\n"},
        {35928, "Network Error!", "A cookie supplied by the server was not accepted.\r\n"},
        {35930, "Network Error!",
         "The requested server was unable to be connected to. This was determined by receipt of a WSAEHOSTUNREACH "
         "error from WinSock.\r\n"},
        {35931, "Network Error!", "The requested proxy server was unable to be reached.\r\n"},
        {35932, "Network Error!",
         "There is an error in the proxy auto-configuration script, so the script cannot be run.\r\n"},
        {35933, "Network Error!", "The required proxy auto-configuration file could not be retrieved.\r\n"},
        {35934, "Network Error!", "You must confirm a protocol-level redirection before the download can proceed.\r\n"},
        {35935, "Network Error!", "The certificate is invalid.\r\n"},
        {35936, "Network Error!", "The certificate has been revoked.\r\n"},
        {35937, "Network Error!",
         "The operation you attempted failed because it could not pass the security check.\r\n"},
        // Not in any group: the last row.
        {8, "Hmmm.. Something has gone wrong.", Unexpected("8, Application-defined or object-defined error", R2)},
        {0, "Hmmm.. Something has gone wrong.", Unexpected("0, Application-defined or object-defined error", R2)},
        {-3, "Hmmm.. Something has gone wrong.", Unexpected("-3, Application-defined or object-defined error", R2)},
        {35765, "Hmmm.. Something has gone wrong.",
         Unexpected("35765, Application-defined or object-defined error", R2)},
        {35925, "Hmmm.. Something has gone wrong.",
         Unexpected("35925, Application-defined or object-defined error", R2)},
    };
    for (const auto& c : cases) {
        // With no error object the box can draw on the number alone. Number 1 takes its message
        // and source from the error itself, so it has a test of its own below.
        const ErrorBox box = ErrorBoxFor(c.number, nullptr);
        EXPECT_EQ(box.title, c.title) << "number " << c.number;
        EXPECT_EQ(box.text, c.text) << "number " << c.number;
    }
}

TEST(ErrorBoxFor, ErrorOneShowsTheWholeSourceChain) {
    RunError error(1, "MatMultTranspose", "Can't do AB' because ColDimA <> ColDimB");
    // Written the way PropagateError appends within a handler, with the comma in front and the
    // line break at the end.
    error.appendSource(", RunProcrustes\r\n");
    const ErrorBox box = ErrorBoxFor(1, &error);
    EXPECT_EQ(box.title, "Erorr!");
    // Three line breaks come before the request: the source chain brings its own, and the box adds
    // two more.
    EXPECT_EQ(box.text,
              "An unexpected error has occurred.\r\n\r\n"
              "Error number: 1, Can't do AB' because ColDimA <> ColDimB\r\n"
              "Error source: MatMultTranspose, RunProcrustes\r\n\r\n\r\n" +
                  R1);
}

TEST(StandardErrorText, ClassicTextsAndAGenericOne) {
    // 12345 stands for a number without a text of its own. It gets the generic sentence, the same
    // one the boxes above show for 2, 90 and 8.
    const std::vector<std::pair<int, std::string>> cases = {
        {5, "Invalid procedure call or argument"}, {6, "Overflow"},
        {7, "Out of memory"},                      {9, "Subscript out of range"},
        {11, "Division by zero"},                  {13, "Type mismatch"},
        {52, "Bad file name or number"},           {53, "File not found"},
        {54, "Bad file mode"},                     {55, "File already open"},
        {57, "Device I/O error"},                  {58, "File already exists"},
        {61, "Disk full"},                         {62, "Input past end of file"},
        {70, "Permission denied"},                 {75, "Path/File access error"},
        {76, "Path not found"},                    {94, "Invalid use of Null"},
        {12345, "Application-defined or object-defined error"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(StandardErrorText(number), text) << number;
}

// ---------------------------------------------------------------------------
// The box through the Host, and the guards.

TEST(HandleError, ShowsAbortRetryIgnoreWithTheCriticalIconAndReturnsThePress) {
    // ui is declared before use and is therefore destroyed after it, so the host object is still
    // alive when use goes out of scope.
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Retry);
    ui.answerMessage(MsgResult::Ignore);
    ui.answerMessage(MsgResult::Abort);
    // The answers are used up in the order they were queued, so the same number gives three
    // different actions: the result depends on the button and not on the error.
    EXPECT_EQ(HandleError(53), ErrorAction::Retry);
    EXPECT_EQ(HandleError(53), ErrorAction::Ignore);
    EXPECT_EQ(HandleError(53), ErrorAction::Abort);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].title, "System file error number 53!");
    EXPECT_EQ(ui.messages[0].text, "File not found");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui.messages[0].defaultButton, 1);
}

TEST(GuardStep, RetryRunsTheStepAgainIgnoreSkipsItAbortEndsTheProcedure) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Retry);
    ui.answerMessage(MsgResult::Ignore);
    ui.answerMessage(MsgResult::Abort);

    // A procedure of three steps whose first step fails twice, then succeeds.
    std::vector<std::string> ran;
    const auto procedure = [&] {
        // The count lives outside the step, so it survives a retry. Declared inside the lambda it
        // would start from zero on each run, and the step would fail every time.
        int attempts = 0;
        // Only Aborted leaves the procedure. A step that was ignored goes on to the next one just
        // as a step that succeeded does.
        if (GuardStep([&] {
                ran.push_back("read");
                // Runs one and two fail and a third would succeed, but the second box is answered
                // with Ignore, so the third never happens.
                if (++attempts < 3) RaiseError(errnum::FileNotFound);
            }) == StepResult::Aborted)
            return;
        if (GuardStep([&] {
                ran.push_back("fit");
                RaiseError(errnum::DivisionByZero);
            }) == StepResult::Aborted)
            return;
        ran.push_back("report");
    };
    procedure();
    // Retry ran "read" again; it failed once more and Ignore went on with
    // "fit", whose failure Abort answered: "report" never ran.
    EXPECT_EQ(ran, (std::vector<std::string>{"read", "read", "fit"}));
    // Two boxes belong to "read" and one to "fit", which is why the title for the division by zero
    // is looked up at index 2.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].title, "System file error number 53!");
    EXPECT_EQ(ui.messages[2].title, "Erorr!");
}

TEST(GuardStep, ReportsIgnoredAndPassesTheErrorToOnErrorInsideTheHandler) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Ignore);
    GuardOptions options;
    // The callback runs while the error is current, so this call appends to it and returns. It
    // also runs before the box is built, since the box already shows the appended words.
    options.onError = [](RunError&) { PropagateError("ReadLandmarks", "Can't read the file"); };
    // A standard exception carries neither number nor source. It is reported as number 1 with the
    // source KORVI, and its what() text becomes the description.
    EXPECT_EQ(GuardStep([] { throw std::runtime_error("No data"); }, options), StepResult::Ignored);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Error number: 1, No data, Can't read the file\r\n\r\n"), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("Error source: KORVI, ReadLandmarks\r\n\r\n"), std::string::npos);
}

TEST(GuardStep, ARefusalShowsItsSentenceInAPlainBoxAndLeaves) {
    // Three ways to make a refusal: Refuse with a sentence, Refuse with a further detail, and
    // throwing RunError::Refusal directly. The detail follows the sentence after a blank line.
    const struct {
        std::function<void()> refuse;
        std::string text;
    } cases[] = {
        {[] { Refuse(errnum::SubscriptOutOfRange, "ReadTable", "The header announces 60 rows."); },
         "The header announces 60 rows."},
        {[] { Refuse(errnum::Overflow, "ReadValue", "The value is too large.", "Line 3 of a.txt: 1e999"); },
         "The value is too large.\r\n\r\nLine 3 of a.txt: 1e999"},
        {[] { throw RunError::Refusal(errnum::UserDefined, "ReadTree", "The tree has no leaves."); },
         "The tree has no leaves."},
    };
    for (const auto& c : cases) {
        // A new host for each case, so that its messages hold the box of this case alone and index
        // 0 is the right one.
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::OK);
        int runs = 0;
        // OK is the only button offered, yet the result is Aborted: the caller has to leave its
        // procedure, as it does after Abort.
        EXPECT_EQ(GuardStep([&] {
                      ++runs;
                      c.refuse();
                  }),
                  StepResult::Aborted);
        // One run shows that a refusal is not tried again, as its box has no Retry button.
        EXPECT_EQ(runs, 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The whole text is compared, so an error number, a source or a request to report the
        // error would make this fail.
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(ui.messages[0].title, "KORVI");
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    }
}

TEST(GuardStep, AnUnexpectedErrorKeepsItsBoxAndShowsAWrittenDescription) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Abort);
    ui.answerMessage(MsgResult::Abort);
    // Both errors end up as number 9, one by its number and the other because std::out_of_range is
    // mapped to it. They differ only in that the second brings words of its own.
    EXPECT_EQ(GuardStep([] { RaiseError(errnum::SubscriptOutOfRange, "Fit"); }), StepResult::Aborted);
    EXPECT_EQ(GuardStep([] { throw std::out_of_range("vector::at: 5 >= 2"); }), StepResult::Aborted);
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const MessageBoxRequest& box : ui.messages) {
        EXPECT_EQ(box.title, "Erorr!");
        EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore);
        EXPECT_NE(box.text.find("Error number: 9, Subscript out of range"), std::string::npos);
    }
    // The first error was raised without a description, and its standard text already stands
    // beside the number, so no description line appears. The second shows the text given to the
    // exception.
    EXPECT_EQ(ui.messages[0].text.find("Description:"), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[1].text.find("Description: vector::at: 5 >= 2"), std::string::npos) << ui.messages[1].text;
}

// Whatever its description says, an error raised without Refuse is
// unexpected: the box of its number with the description and the source,
// each once, the request to report it, and Retry running the step again.
TEST(GuardStep, ADescribedErrorIsNeverTakenForARefusal) {
    // Each entry of once has to be found exactly one time in the box, so a piece that is missing
    // and a piece that is repeated both fail.
    const struct {
        std::function<void()> raise;
        std::string title;
        std::vector<std::string> once;
    } cases[] = {
        {[] { RaiseError(errnum::InvalidCall, "CodonProbMatrix", "The eigen-decomposition of the codon rates failed."); },
         "Erorr!",
         {"Error number: 5, Invalid procedure call or argument",
          "Description: The eigen-decomposition of the codon rates failed.", "Error source: CodonProbMatrix"}},
        {[] { PropagateError("MatMultTranspose", "Can't do A'B because RowDimA <> RowDimB"); },
         "Erorr!",
         {"Error number: 1, Can't do A'B because RowDimA <> RowDimB", "Error source: MatMultTranspose"}},
        // A description that is the box's own text is not said again.
        {[] { RaiseError(errnum::FileNotFound, "Open", "File not found", "File: /data/a.fas"); },
         "System file error number 53!",
         {"File not found", "File: /data/a.fas"}},
        // What a handler appended ends its line; the box does not leave it hanging.
        {[] {
             // The appended text ends in a line break, and the expected piece has exactly one
             // break between "Save" and "Error source". A box that added its own break without
             // trimming would leave an empty line there and no longer match.
             RunError error(errnum::DiskFull, "WriteReport", "The report could not be saved");
             error.appendDescription(", Save\r\n");
             throw error;
         },
         "System disk error!",
         {"Description: The report could not be saved, Save\r\nError source: WriteReport"}},
    };
    for (const auto& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        // Retry comes first to prove that the step is run again. The second run raises the same
        // error, and Abort then ends it, which makes two runs and two boxes.
        ui.answerMessage(MsgResult::Retry);
        ui.answerMessage(MsgResult::Abort);
        int runs = 0;
        EXPECT_EQ(GuardStep([&] {
                      ++runs;
                      c.raise();
                  }),
                  StepResult::Aborted);
        EXPECT_EQ(runs, 2);
        ASSERT_EQ(ui.messages.size(), 2u);
        // The first box is enough for the wording, because both runs raise the same error.
        const MessageBoxRequest& box = ui.messages[0];
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore);
        for (const std::string& piece : c.once) EXPECT_TRUE(test::SaysOnce(box.text, piece));
    }
}

TEST(RaiseAgain, KeepsTheKindOfTheCaughtError) {
    // Raises an error, catches it, raises it again and returns the kind of the second one, so the
    // answer shows what survived the round trip.
    const auto again = [](const std::function<void()>& raise) {
        try {
            // The result of CatchRunError is dereferenced without a check, so each raise passed in
            // has to throw.
            RaiseAgain(*CatchRunError(raise));
        } catch (const RunError& e) {
            return e.isRefusal();
        }
        // Reached only if RaiseAgain returned without throwing; the refusal case then fails.
        return false;
    };
    // The first two calls share number, source and sentence and differ only in the function that
    // raises them, so the kind cannot be worked out from the text. The last one gives the standard
    // text as its description and is still no refusal.
    EXPECT_TRUE(again([] { Refuse(errnum::InvalidCall, "Read", "The file is empty."); }));
    EXPECT_FALSE(again([] { RaiseError(errnum::InvalidCall, "Read", "The file is empty."); }));
    EXPECT_FALSE(again([] { RaiseError(errnum::FileNotFound, "Read"); }));
    EXPECT_FALSE(again([] { RaiseError(errnum::FileNotFound, "Read", StandardErrorText(errnum::FileNotFound)); }));
}

TEST(GuardStep, QuietCancelLeavesWithoutABox) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    GuardOptions options;
    // No answer is queued, because no box is expected: with this option a cancelled dialog gives
    // Cancelled and stays silent.
    options.quietCancel = true;
    EXPECT_EQ(GuardStep([] { RaiseError(errnum::DialogCancelled); }, options), StepResult::Cancelled);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(GuardCommand, TurnsWhateverIsThrownIntoABox) {
    struct Case {
        std::function<void()> body;
        std::string title;
    };
    // One row for each kind of thrown thing: a RunError, a failed allocation, a standard exception
    // from vector::at, and an int that has no what() at all. Even the int has to end in a box and
    // not escape the guard.
    const std::vector<Case> cases = {
        {[] { RaiseError(errnum::PathNotFound); }, "System file error number 76!"},
        {[] { throw std::bad_alloc(); }, "Out of memory!"},
        {[] { (void)std::vector<int>(2).at(5); }, "Erorr!"},
        {[] { throw 42; }, "Erorr!"},
    };
    for (const auto& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::Abort);
        // Nothing is returned to check here, so the recorded box is the evidence that the
        // exception was caught and classified.
        GuardCommand(c.body);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, c.title);
    }
    // The subscript error shows number 9.
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Ignore);
    // Several numbers share the title "Erorr!", so the table cannot tell which one was used. The
    // text looked for below settles that it is 9.
    GuardCommand([] { (void)std::vector<int>(2).at(5); });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Error number: 9, Subscript out of range"), std::string::npos);
}

TEST(GuardCommand, RetryRunsTheHandlerAgain) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::Retry);
    // Counted outside the handler so that the second run can tell itself from the first. Run one
    // throws and is answered with Retry, and run two returns normally, so a single queued answer
    // is enough.
    int runs = 0;
    GuardCommand([&] {
        if (++runs == 1) throw std::out_of_range("index");
    });
    EXPECT_EQ(runs, 2);
}

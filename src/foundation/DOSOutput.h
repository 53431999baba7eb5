#pragma once
// The console-program runner: runs one companion command-line program
// (BLAST+, MAFFT, MUSCLE, PAML, PHYLIP, PhyML, ...) as a child process and
// captures what it prints.
//
// How a run goes:
//   - The program reads the command's standard-input file, or nothing
//     (/dev/null) when none is named. Its standard output and
//     standard error share one pipe, so both arrive interleaved in the order the
//     program wrote them.
//   - The program is given as an argument list, never through a shell: a path
//     with blanks, quotes, "$" or ";" in it is passed to the program as it is.
//     A program name without "/" is looked up on PATH; a relative path with "/"
//     is taken relative to the caller's current folder (not the working folder).
//   - While the program runs, its output goes to the ReceiveOutputs handler as
//     it arrives, in blocks of at most 256 bytes, on the calling thread; after
//     the pipe closes the handler gets one last call with an empty block. The
//     output is also kept, bounded: its first kKeptOutputHead and its last
//     kKeptOutputTail bytes, with a note of how much between them was left
//     out, so that a program printing without end cannot exhaust the memory.
//   - The call blocks until the program and every descendant holding the pipe
//     have closed it, and the program has ended. With a time limit, the program
//     and its descendants (its process group) are killed when the limit passes.
//     Stop beside the progress bar kills them the same way and leaves with the
//     cancel error (foundation/CancelRequest.h).
//   - A signal that ends this program kills them too (foundation/SignalCleanup.h).
//
// Typical use by a companion-program adapter:
//
//     DOSOutput dos;
//     ConsoleCommand cmd{{"/usr/lib/phylip/bin/dnaml"}, workFolder, std::chrono::minutes(30)};
//     std::string err, out;
//     if (!dos.ExecuteCommand(cmd, err, true, out))
//         ...report err...                       // not started, crashed or timed out
//     else if (dos.lastRun().exitCode != 0)
//         ...the program ran but reported a failure; out holds its messages...
//
// A window that shows the output as it comes sets a handler first:
//
//     objDOS.ReceiveOutputs = [&](std::string_view block) { appendToConsole(block); };

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi {

struct ConsoleCommand {
    // The program first, then its arguments, each passed as it stands.
    std::vector<std::string> arguments;
    // The folder the program runs in; empty: the caller's current folder.
    std::string workingFolder{};
    // Zero: no limit.
    std::chrono::milliseconds timeLimit{0};
    // The file the program reads as its standard input; empty: none.
    std::string standardInput{};
    // The file that receives the program's standard output (created or
    // emptied; give a full path); empty: it joins standard error in the pipe.
    std::string standardOutput{};
    // Runs on worker threads must not ask the Host: there this flag, set by
    // the thread that watches Stop, takes the place of Stop.
    const std::atomic<bool>* stopWhen = nullptr;
};

// What a run keeps of its output: a head that holds the whole of what the
// programs print in their reports and tables, and a tail that holds their
// last words, which the messages quote.
inline constexpr std::size_t kKeptOutputHead = 32 * 1024 * 1024;
inline constexpr std::size_t kKeptOutputTail = 64 * 1024;

// A program's output as it is kept: whole up to kKeptOutputHead +
// kKeptOutputTail bytes; beyond that the head and the tail with the note
// "[... N bytes left out ...]" on a line of its own between them.
class KeptOutput {
public:
    void append(std::string_view block);
    void clear();
    std::string text() const;

private:
    std::string head_;
    std::string tail_;
    std::size_t dropped_ = 0;
};

// How the last run ended.
enum class ProgramEnd {
    NotStarted,  // empty command, missing program or folder, no pipe
    Exited,      // ended on its own; exitCode holds its status
    Signalled,   // killed by a signal it did not handle (a crash); signal holds it
    TimedOut     // stopped by the runner when the time limit passed
};

struct ConsoleRunResult {
    ProgramEnd end = ProgramEnd::NotStarted;
    int exitCode = -1;  // valid when end is Exited
    int signal = 0;     // valid when end is Signalled
    // Ran to its own end with exit status 0.
    bool succeeded() const { return end == ProgramEnd::Exited && exitCode == 0; }
};

class DOSOutput {
public:
    // Called with each block of output while the program runs (see above).
    std::function<void(std::string_view block)> ReceiveOutputs;

    // Runs the program. True when it was started and ended on its own (whatever
    // its exit status: see lastRun()). False with a message in sErrStr when the
    // command is empty ("Command Line empty"), the program or working folder
    // cannot be found ("File or command not found", "Working folder not found:
    // <folder>"), the pipe cannot be made, the program was killed by a signal,
    // or it was stopped at the time limit. With bGetOutput, sOutput receives the
    // kept output (also when the run failed after starting).
    bool ExecuteCommand(const ConsoleCommand& command, std::string& sErrStr, bool bGetOutput,
                        std::string& sOutput);

    // The kept output of the last run (cleared when a run starts).
    std::string output() const { return output_.text(); }
    const ConsoleRunResult& lastRun() const { return lastRun_; }

private:
    void deliver(std::string_view block);

    KeptOutput output_;
    ConsoleRunResult lastRun_;
};

// The last three lines a program printed, blanks and line breaks trimmed
// from both ends: enough to say why it stopped. Messages quote these, never
// the whole printout: longer lines are cut to their last kLastWordsBytes
// bytes, after "...".
inline constexpr std::size_t kLastWordsBytes = 2048;
std::string LastWords(const std::string& printed);

// A program's output file that is cut short or is not what the program
// writes: a true error (62) naming the program, the file and what is wrong,
// raised before anything of the output is shown.
[[noreturn]] void RaiseUnreadableOutput(const std::string& program, const std::string& file, const std::string& what);

// One number of a program's output file (on line `line`), read whole:
// anything else is the error of RaiseUnreadableOutput naming the line and
// what stands there.
double ProgramOutputNumber(const std::string& program, std::string_view text, const std::string& file, long line);

// A kind of row in a program's output, declared as a constant beside its
// reader (`constexpr OutputRow kName{"program", "what the row is", fields}`),
// so that every reader of rows can be found in the code. `fields` 0: as many
// as the output itself states elsewhere.
struct OutputRow {
    const char* program;
    const char* row;
    std::size_t fields;
};

// Whether a row split into `held` fields holds exactly the `wanted` ones (by
// default the row's own count). A field too many is no more the row the
// program writes than a field too few: either way every field after the odd
// one would be read in the wrong place.
bool HoldsOutputFields(const OutputRow& row, std::size_t held, std::size_t wanted = 0);

// The error of RaiseUnreadableOutput naming the row's program, the file and
// the line, and how many fields the line holds, unless HoldsOutputFields.
void RequireOutputFields(const OutputRow& row, std::size_t held, const std::string& file, long line,
                         std::size_t wanted = 0);

// One program of a concurrent batch, as it ended.
struct ConcurrentRun {
    ConsoleRunResult result;
    // Why it did not run to its own end (as ExecuteCommand's sErrStr).
    std::string error;
    // What it printed, kept as ExecuteCommand keeps it.
    std::string output;
};

// Runs the commands, at most atOnce of them at a time, each as ExecuteCommand
// runs one (no standard input, output captured, time limit), and waits for
// them all; one entry per command, in the order of the commands. The calling
// thread does all the waiting, so Stop is seen as in ExecuteCommand: it kills
// every program still running and leaves with the cancel error.
std::vector<ConcurrentRun> ExecuteConcurrently(const std::vector<ConsoleCommand>& commands, std::size_t atOnce);

}  // namespace korvi

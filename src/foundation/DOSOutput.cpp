#include "foundation/DOSOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "foundation/CancelRequest.h"
#include "foundation/RaiseError.h"
#include "foundation/SignalCleanup.h"
#include "foundation/StrUtil.h"

extern char** environ;

namespace korvi {

namespace {

// Owners get the output in blocks of at most this size; the pipe is read in
// larger gulps so that a program printing megabytes costs few system calls.
constexpr size_t kBlockSize = 256;
constexpr size_t kReadSize = 64 * 1024;

using Clock = std::chrono::steady_clock;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Outside programs read and write their files in the C locale whatever the
// user's: a shell-script aligner sorts its sequences by the locale's collation,
// and a program that honours the locale would print decimal commas.
std::vector<std::string> EnvironmentInTheCLocale() {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) environment.emplace_back(*e);
    environment.emplace_back("LC_ALL=C.UTF-8");
    return environment;
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// A relative path with "/" means the caller's current folder, whatever the
// working folder of the child.
std::string resolveProgram(const std::string& program) {
    if (program.find('/') == std::string::npos || program.front() == '/') return program;
    return std::filesystem::absolute(program).string();
}

// The wait asks this often whether the user has pressed Stop.
constexpr int kCancelPollMs = 100;

// Milliseconds for one poll(): until the next look at Stop, or the limit.
int waitMs(bool limited, Clock::time_point deadline) {
    if (!limited) return kCancelPollMs;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, kCancelPollMs)) : 0;
}

// The child leads its own process group, so that a time-out can also stop the
// descendants that hold the pipe.
void killGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

// Waits for the child; with a limit, kills it when the deadline passes.
int reap(pid_t pid, bool limited, Clock::time_point deadline, bool& timedOut) {
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, limited ? WNOHANG : 0);
        if (done == pid || (done < 0 && errno != EINTR)) {
            ForgetChildAtSignal(pid);
            return status;
        }
        if (limited && done == 0) {
            if (Clock::now() >= deadline) {
                timedOut = true;
                killGroup(pid);
                limited = false;  // the next wait blocks until the kill lands
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// Locale-independent, so the message reads the same under any regional setting.
std::string secondsText(std::chrono::milliseconds span) {
    char text[32];
    auto done = std::to_chars(text, text + sizeof text, span.count() / 1000.0);
    return std::string(text, done.ptr);
}

// Spawns the program with its standard output and error on writeFd and its
// standard input from the command's file (none when it names none); 0 with a
// message in sErrStr when it cannot start.
pid_t startProgram(const ConsoleCommand& command, int writeFd, std::string& sErrStr) {
    if (command.arguments.empty() || command.arguments.front().empty()) {
        sErrStr = "Command Line empty";
        return 0;
    }
    if (!command.workingFolder.empty() && !std::filesystem::is_directory(command.workingFolder)) {
        sErrStr = "Working folder not found: " + command.workingFolder;
        return 0;
    }
    if (!command.standardInput.empty() && !std::filesystem::is_regular_file(command.standardInput)) {
        sErrStr = "Input file not found: " + command.standardInput;
        return 0;
    }
    SpawnSetup setup;
    const std::string& input = command.standardInput.empty() ? std::string("/dev/null") : command.standardInput;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (command.standardOutput.empty())
        posix_spawn_file_actions_adddup2(&setup.actions, writeFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, command.standardOutput.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&setup.actions, writeFd, STDERR_FILENO);
    if (!command.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, command.workingFolder.c_str());
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    // The child starts with default signal handling, whatever the parent ignores.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigmask(&setup.attributes, &noneBlocked);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> args = command.arguments;
    args.front() = resolveProgram(args.front());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = EnvironmentInTheCLocale();
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), envp.data()) != 0) {
        sErrStr = "File or command not found";
        return 0;
    }
    KillAtSignal(pid);
    return pid;
}

// How a reaped program ended, with the message of a run that did not end on its own.
ConsoleRunResult runEnd(int status, bool timedOut, std::chrono::milliseconds timeLimit, std::string& sErrStr) {
    ConsoleRunResult result;
    if (timedOut) {
        result.end = ProgramEnd::TimedOut;
        sErrStr = "Time limit of " + secondsText(timeLimit) + " s exceeded: the program was stopped";
    } else if (WIFSIGNALED(status)) {
        result.end = ProgramEnd::Signalled;
        result.signal = WTERMSIG(status);
        sErrStr = "The program ended with signal " + std::to_string(result.signal);
    } else {
        result.end = ProgramEnd::Exited;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

// One program of a concurrent batch while it runs.
struct RunningProgram {
    std::size_t index = 0;
    pid_t pid = 0;
    FileDescriptor readEnd;
    bool limited = false;
    Clock::time_point deadline;
    bool timedOut = false;
    KeptOutput output;
};

}  // namespace

void KeptOutput::append(std::string_view block) {
    const std::size_t intoHead = std::min(block.size(), kKeptOutputHead - head_.size());
    head_.append(block.substr(0, intoHead));
    tail_.append(block.substr(intoHead));
    // Trimmed in large steps, so that a long output costs few moves.
    if (tail_.size() > 2 * kKeptOutputTail) {
        const std::size_t excess = tail_.size() - kKeptOutputTail;
        tail_.erase(0, excess);
        dropped_ += excess;
    }
}

void KeptOutput::clear() {
    head_.clear();
    tail_.clear();
    dropped_ = 0;
}

std::string KeptOutput::text() const {
    const std::size_t excess = tail_.size() > kKeptOutputTail ? tail_.size() - kKeptOutputTail : 0;
    if (dropped_ + excess == 0) return head_ + tail_;
    return head_ + "\n[... " + std::to_string(dropped_ + excess) + " bytes left out ...]\n" + tail_.substr(excess);
}

void RaiseUnreadableOutput(const std::string& program, const std::string& file, const std::string& what) {
    RaiseError(errnum::InputPastEnd, program,
               "The output of " + program + " cannot be read or is incomplete: " + what + ".", "File: " + file);
}

double ProgramOutputNumber(const std::string& program, std::string_view text, const std::string& file, long line) {
    const std::optional<double> value = FiniteNumber(TrimWhiteSpace(text));
    if (!value)
        RaiseUnreadableOutput(program, file,
                              "line " + std::to_string(line) + " holds " + QuotedValue(text) +
                                  " where a number must stand");
    return *value;
}

bool HoldsOutputFields(const OutputRow& row, std::size_t held, std::size_t wanted) {
    return held == (wanted == 0 ? row.fields : wanted);
}

void RequireOutputFields(const OutputRow& row, std::size_t held, const std::string& file, long line,
                         std::size_t wanted) {
    if (HoldsOutputFields(row, held, wanted)) return;
    RaiseUnreadableOutput(row.program, file,
                          "line " + std::to_string(line) + " holds " + std::to_string(held) + " fields, not " +
                              std::to_string(wanted == 0 ? row.fields : wanted));
}

void DOSOutput::deliver(std::string_view block) {
    output_.append(block);
    if (ReceiveOutputs) ReceiveOutputs(block);
}

bool DOSOutput::ExecuteCommand(const ConsoleCommand& command, std::string& sErrStr, bool bGetOutput,
                               std::string& sOutput) {
    lastRun_ = ConsoleRunResult{};
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        sErrStr = "CreatePipe failed. Error: " + std::to_string(errno);
        return false;
    }
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    const pid_t pid = startProgram(command, writeEnd.get(), sErrStr);
    if (pid == 0) return false;

    // Reading ends only when every writer has closed its end: drop ours now.
    writeEnd.reset();
    output_.clear();

    const bool limited = command.timeLimit.count() > 0;
    const auto deadline = Clock::now() + command.timeLimit;
    bool timedOut = false;
    std::vector<char> buffer(kReadSize);
    try {
        for (;;) {
            // Stop kills the program and its descendants like the time limit
            // does (below), then leaves with the cancel error.
            if (command.stopWhen) {
                if (command.stopWhen->load()) RaiseError(errnum::DialogCancelled, "ExecuteCommand");
            } else {
                ThrowIfCancelled("ExecuteCommand");
            }
            pollfd waitFor{readEnd.get(), POLLIN, 0};
            int ready = ::poll(&waitFor, 1, waitMs(limited, deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                if (!limited || Clock::now() < deadline) continue;
                timedOut = true;
                killGroup(pid);
                break;
            }
            ssize_t got = ::read(readEnd.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            for (size_t from = 0; from < static_cast<size_t>(got); from += kBlockSize)
                deliver(std::string_view(buffer.data() + from, std::min(kBlockSize, static_cast<size_t>(got) - from)));
        }
        deliver({});
    } catch (...) {
        // The owner's handler failed, or the user pressed Stop: leave no
        // program running behind us.
        killGroup(pid);
        bool ignored = false;
        reap(pid, false, deadline, ignored);
        throw;
    }
    readEnd.reset();

    int status = reap(pid, limited && !timedOut, deadline, timedOut);
    lastRun_ = runEnd(status, timedOut, command.timeLimit, sErrStr);
    if (bGetOutput) sOutput = output_.text();
    return lastRun_.end == ProgramEnd::Exited;
}

std::vector<ConcurrentRun> ExecuteConcurrently(const std::vector<ConsoleCommand>& commands, std::size_t atOnce) {
    std::vector<ConcurrentRun> runs(commands.size());
    std::vector<std::unique_ptr<RunningProgram>> running;
    std::size_t next = 0;
    auto startMore = [&] {
        while (running.size() < std::max<std::size_t>(atOnce, 1) && next < commands.size()) {
            const std::size_t index = next++;
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0) {
                runs[index].error = "CreatePipe failed. Error: " + std::to_string(errno);
                continue;
            }
            auto program = std::make_unique<RunningProgram>();
            program->readEnd.reset(ends[0]);
            FileDescriptor writeEnd(ends[1]);
            program->pid = startProgram(commands[index], writeEnd.get(), runs[index].error);
            if (program->pid == 0) continue;
            program->index = index;
            program->limited = commands[index].timeLimit.count() > 0;
            program->deadline = Clock::now() + commands[index].timeLimit;
            running.push_back(std::move(program));
        }
    };
    auto finish = [&](std::size_t slot) {
        RunningProgram& program = *running[slot];
        program.readEnd.reset();
        const int status = reap(program.pid, program.limited && !program.timedOut, program.deadline, program.timedOut);
        const ConsoleCommand& command = commands[program.index];
        runs[program.index].result = runEnd(status, program.timedOut, command.timeLimit, runs[program.index].error);
        runs[program.index].output = program.output.text();
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(slot));
    };

    std::vector<char> buffer(kReadSize);
    try {
        startMore();
        while (!running.empty()) {
            ThrowIfCancelled("ExecuteConcurrently");
            std::vector<pollfd> waitFor;
            int pollMs = kCancelPollMs;
            for (const auto& program : running) {
                waitFor.push_back({program->readEnd.get(), POLLIN, 0});
                pollMs = std::min(pollMs, waitMs(program->limited, program->deadline));
            }
            if (::poll(waitFor.data(), waitFor.size(), pollMs) < 0 && errno != EINTR) break;
            for (std::size_t slot = running.size(); slot-- > 0;) {
                RunningProgram& program = *running[slot];
                if (waitFor[slot].revents != 0) {
                    const ssize_t got = ::read(program.readEnd.get(), buffer.data(), buffer.size());
                    if (got > 0) program.output.append(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
                    else if (got == 0 || errno != EINTR) finish(slot);
                } else if (program.limited && Clock::now() >= program.deadline) {
                    program.timedOut = true;
                    killGroup(program.pid);
                    finish(slot);
                }
            }
            startMore();
        }
    } catch (...) {
        for (const auto& program : running) {
            killGroup(program->pid);
            bool ignored = false;
            reap(program->pid, false, program->deadline, ignored);
        }
        throw;
    }
    return runs;
}

std::string LastWords(const std::string& printed) {
    const std::string tail = TrimWhiteSpace(printed);
    std::size_t from = tail.size();
    for (int lines = 0; lines < 3 && from != std::string::npos && from > 0; ++lines) from = tail.rfind('\n', from - 1);
    const std::string words = from == std::string::npos ? tail : TrimWhiteSpace(std::string_view(tail).substr(from));
    if (words.size() <= kLastWordsBytes) return words;
    // Cut before a whole character, never inside one.
    std::size_t cut = words.size() - kLastWordsBytes;
    while (cut < words.size() && (static_cast<unsigned char>(words[cut]) & 0xC0) == 0x80) ++cut;
    return "..." + words.substr(cut);
}

}  // namespace korvi

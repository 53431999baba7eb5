// A signal that ends the program while it saves a file, or while an outside
// program runs in its working folder, leaves no temporary file, no working
// folder and no running program behind. Each case runs in a child process
// that says when it has reached the moment and is then killed from outside.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/SignalCleanup.h"
#include "foundation/WinAPI.h"
#include "support/ProcessTree.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

// Tells the waiting test that the moment has come (with a number it needs),
// then waits for the signal that ends the process.
[[noreturn]] void ReadyToBeKilled(int readyPipe, long value) {
    if (::write(readyPipe, &value, sizeof value) != sizeof value) ::_exit(98);
    for (;;) ::pause();
}

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Runs `work` in a child process with the clean-up installed; once the work
// says it is ready, the child gets `signal`. The number the work sent, and
// how the child ended (its wait status).
struct Ending {
    long value = 0;
    int status = 0;
};

Ending KilledWhile(int signal, const std::function<void(int readyPipe)>& work) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // The clean-up leaves alone a signal the process was started ignoring,
        // as a shell's background job starts with SIGINT; the child stands for
        // a program started from a desktop or a terminal.
        for (const int ending : kEndingSignals) ::signal(ending, SIG_DFL);
        InstallSignalCleanup();
        try {
            work(ends[1]);
        } catch (...) {
        }
        ::_exit(99);  // the work never said it was ready
    }
    ::close(ends[1]);
    Ending ending;
    const bool ready = ::read(ends[0], &ending.value, sizeof ending.value) == sizeof ending.value;
    ::close(ends[0]);
    EXPECT_TRUE(ready) << "the child ended before its moment";
    if (ready) ::kill(child, signal);
    ending.status = test::WaitForChild(child);
    return ending;
}

// A child that is killed as soon as it starts: it ends with what this
// process has marked.
Ending KilledAtOnce(int signal) {
    return KilledWhile(signal, [](int ready) { ReadyToBeKilled(ready, 0); });
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Whether the process still runs (a zombie waiting for its parent does not).
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(SignalCleanup, ASaveEndedBySignalLeavesTheOldFileAndNoTemporaryFile) {
    for (const int signal : kEndingSignals) {
        SCOPED_TRACE(::strsignal(signal));
        test::TempFolder folder;
        const std::string target = folder / "report.txt";
        test::WriteWholeFile(target, "the old report\r\n");
        const Ending ending = KilledWhile(signal, [&](int ready) {
            ReplaceFileContent(target, [&](const PieceSink& put) {
                put(std::string(5 << 20, 'x'));  // more than one block, so that some of it is on the disk
                ReadyToBeKilled(ready, 0);
            });
        });
        EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == signal) << ending.status;
        EXPECT_EQ(Names(folder.path()), std::set<std::string>{"report.txt"});
        EXPECT_EQ(test::ReadWholeFile(target), "the old report\r\n");
    }
}

TEST(SignalCleanup, ARunEndedBySignalLeavesNoWorkingFolderNoTemporaryFileAndNoProgram) {
    for (const int signal : kEndingSignals) {
        SCOPED_TRACE(::strsignal(signal));
        test::TempFolder folder;
        const std::string work = folder / "qelwork";
        const std::string taken = folder / "qeltaken";
        const Ending ending = KilledWhile(signal, [&](int ready) {
            fs::create_directories(work + "/inner/deeper");
            test::WriteWholeFile(work + "/infile", "input");
            test::WriteWholeFile(work + "/inner/deeper/outfile", "output");
            fs::create_symlink(folder.path(), work + "/link-out");
            RemoveAtSignal(work);
            std::string tempFolder = folder.path(), prefix = "qel";
            GetTempFileNameEx(tempFolder, prefix);
            // A marked name that another file has taken since is not ours.
            test::WriteWholeFile(taken, "ours");
            RemoveAtSignal(taken);
            fs::rename(taken, folder / "moved-away");
            test::WriteWholeFile(taken, "someone else's");

            DOSOutput runner;
            runner.ReceiveOutputs = [&](std::string_view block) {
                long pid = 0;
                if (std::from_chars(block.data(), block.data() + block.size(), pid).ec == std::errc())
                    ReadyToBeKilled(ready, pid);
            };
            std::string error, output;
            runner.ExecuteCommand({{"/bin/sh", "-c", "echo $$; exec sleep 600"}, work}, error, false, output);
        });
        EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == signal) << ending.status;
        EXPECT_FALSE(Running(static_cast<pid_t>(ending.value))) << "the program run is still running";
        EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"moved-away", "qeltaken"}));
        EXPECT_EQ(test::ReadWholeFile(taken), "someone else's");
    }
}

// Runs started side by side mark and forget their files and programs at
// the same moments. Each thread's entries stay its own: what a thread left
// marked goes at the signal, and nothing it forgot.
TEST(SignalCleanup, ThreadsMarkingAndForgettingAtOnceKeepTheirOwnEntries) {
    constexpr int kThreads = 4, kTurns = 5000;
    // Above the largest process number the system hands out (2^22): a
    // group no program has, should the handler ever kill it.
    constexpr pid_t kNoGroup = 1 << 23;
    test::TempFolder folder;
    const auto name = [&](const char* kind, int t) { return folder / (kind + std::to_string(t)); };
    for (int t = 0; t < kThreads; ++t) {
        test::WriteWholeFile(name("kept-", t), "marked at the end");
        test::WriteWholeFile(name("forgotten-", t), "marked and forgotten");
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::string forgotten = name("forgotten-", t);
            for (int turn = 0; turn < kTurns; ++turn) {
                RemoveAtSignal(forgotten);
                KillAtSignal(kNoGroup + t);
                ForgetChildAtSignal(kNoGroup + t);
                ForgetAtSignal(forgotten);
            }
            RemoveAtSignal(name("kept-", t));
        });
    for (std::thread& thread : threads) thread.join();
    const Ending ending = KilledAtOnce(SIGTERM);
    for (int t = 0; t < kThreads; ++t) ForgetAtSignal(name("kept-", t));
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGTERM) << ending.status;
    std::set<std::string> forgotten;
    for (int t = 0; t < kThreads; ++t) forgotten.insert("forgotten-" + std::to_string(t));
    EXPECT_EQ(Names(folder.path()), forgotten);
}

}  // namespace
}  // namespace korvi

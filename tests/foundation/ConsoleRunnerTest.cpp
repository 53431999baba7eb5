/*
 * Runs real programs through DOSOutput and ExecuteConcurrently and checks what comes back: the
 * error text, the kept output, the blocks handed to the handler, and the way the program ended.
 * The helpers gather all of these from one run so that a test can compare them with each other.
 * Programs that wait, crash, print without end or outlive their limit are started on purpose; the
 * runner must end them and still deliver what they printed. These tests need a POSIX shell and the
 * usual small tools.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/DOSOutput.h"
#include "foundation/RunError.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;
using namespace std::chrono_literals;

namespace {

// What one run left behind. ok and result are kept apart because a program that exits with code 3
// is ok, having run to its own end, but has not succeeded.
struct Outcome {
    bool ok = false;
    std::string error;
    std::string output;
    std::vector<std::string> blocks;
    ConsoleRunResult result;
};

// The handler has to be set before the call, and lastRun read after it while dos still exists.
// Each block is copied into a string, since a string_view owns no bytes.
Outcome run(const ConsoleCommand& command) {
    DOSOutput dos;
    Outcome r;
    dos.ReceiveOutputs = [&](std::string_view block) { r.blocks.emplace_back(block); };
    r.ok = dos.ExecuteCommand(command, r.error, true, r.output);
    r.result = dos.lastRun();
    return r;
}

// Hands the script to /bin/sh as a single argument; with the default limit of 0 the run is not
// timed out.
Outcome shell(const std::string& script, std::chrono::milliseconds limit = 0ms) {
    return run(ConsoleCommand{{"/bin/sh", "-c", script}, "", limit});
}

std::string joined(const std::vector<std::string>& blocks) {
    std::string all;
    for (const auto& b : blocks) all += b;
    return all;
}

}  // namespace

TEST(ConsoleRunner, CommandsThatCannotStartReportWhy) {
    Outcome empty = run(ConsoleCommand{});
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, "Command Line empty");
    // A program that never started gives no block at all, not even the empty one that closes other
    // runs.
    EXPECT_TRUE(empty.blocks.empty());
    EXPECT_EQ(empty.result.end, ProgramEnd::NotStarted);

    Outcome missing = run(ConsoleCommand{{"korvi-no-such-program-xyz", "-v"}, ""});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "File or command not found");
    EXPECT_TRUE(missing.blocks.empty());

    Outcome missingPath = run(ConsoleCommand{{"/nonexistent/dir/prog"}, ""});
    EXPECT_EQ(missingPath.error, "File or command not found");

    Outcome badFolder = run(ConsoleCommand{{"/bin/true"}, "/nonexistent/korvi-folder"});
    EXPECT_FALSE(badFolder.ok);
    EXPECT_EQ(badFolder.error, "Working folder not found: /nonexistent/korvi-folder");
}

TEST(ConsoleRunner, OutputArrivesInBlocksOfAtMost256ThenOneEmptyBlock) {
    Outcome r = shell("printf '%0600d' 7");
    ASSERT_TRUE(r.ok) << r.error;
    // 600 bytes in blocks of at most 256 need at least three, and the closing empty block makes
    // four.
    ASSERT_GE(r.blocks.size(), 4u);
    EXPECT_EQ(r.blocks.back(), "");
    // The condition adds 1 to i rather than subtracting from the unsigned size, and leaves out the
    // last block, the only one allowed to be empty.
    for (size_t i = 0; i + 1 < r.blocks.size(); ++i) {
        EXPECT_LE(r.blocks[i].size(), 256u);
        EXPECT_FALSE(r.blocks[i].empty());
    }
    EXPECT_EQ(joined(r.blocks), std::string(599, '0') + "7");
    EXPECT_EQ(r.output, joined(r.blocks));
}

TEST(ConsoleRunner, NoOutputGivesOneEmptyBlock) {
    Outcome r = shell("true");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.blocks, std::vector<std::string>{""});
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(r.result.succeeded());
}

TEST(ConsoleRunner, StandardErrorIsInterleavedWithStandardOutput) {
    Outcome r = shell("echo out1; echo err1 >&2; echo out2; echo err2 >&2");
    ASSERT_TRUE(r.ok);
    // This order can be relied on only if both streams share one channel; two separate pipes would
    // lose the order between them.
    EXPECT_EQ(r.output, "out1\nerr1\nout2\nerr2\n");
}

TEST(ConsoleRunner, StandardInputIsEmpty) {
    // cat would wait for ever on an inherited terminal.
    Outcome r = run(ConsoleCommand{{"cat"}, "", 20s});
    // cat ends at once when its input is at its end. If it waited instead, the 20 s limit would
    // stop it and ok would be false.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, "");
}

TEST(ConsoleRunner, ExitStatusAndCrashesAreReported) {
    Outcome failed = shell("echo oops >&2; exit 3");
    EXPECT_TRUE(failed.ok);  // ran to its own end ...
    EXPECT_EQ(failed.result.end, ProgramEnd::Exited);
    EXPECT_EQ(failed.result.exitCode, 3);  // ... but says it failed
    EXPECT_FALSE(failed.result.succeeded());
    EXPECT_EQ(failed.output, "oops\n");

    // The shell sends the signal to itself after echo has written, so the output from before the
    // crash must still arrive.
    Outcome crashed = shell("echo before; kill -SEGV $$");
    EXPECT_FALSE(crashed.ok);
    EXPECT_EQ(crashed.result.end, ProgramEnd::Signalled);
    EXPECT_EQ(crashed.result.signal, 11);
    EXPECT_EQ(crashed.error, "The program ended with signal 11");
    EXPECT_EQ(crashed.output, "before\n");
}

TEST(ConsoleRunner, ProgramPastItsTimeLimitIsStopped) {
    // The limit leaves a loaded machine time to start the shell and let it echo.
    Outcome r = shell("echo started; sleep 30", 2s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.result.end, ProgramEnd::TimedOut);
    EXPECT_EQ(r.error, "Time limit of 2 s exceeded: the program was stopped");
    EXPECT_EQ(r.output, "started\n");
    EXPECT_EQ(r.blocks.back(), "");

    // A descendant that keeps the pipe open after the program ended is stopped too.
    Outcome orphan = shell("sleep 30 & echo parent done", 2s);
    // The shell itself exits at once, but the background sleep has inherited its output, so the
    // run counts as unfinished until the limit ends it.
    EXPECT_EQ(orphan.result.end, ProgramEnd::TimedOut);
    EXPECT_EQ(orphan.output, "parent done\n");
}

// The owner's handler sees every byte; the runner keeps only both ends, with
// a note of what it left out, so that a program printing without end cannot
// exhaust the memory.
TEST(ConsoleRunner, FiftyMegabytesArriveWholeAndAreKeptBounded) {
    // The lines up to this number take 52,488,896 bytes, just above the 52,428,800 asked for
    // below; a smaller last number can easily miss that bound.
    const int last = 6700000;
    std::string expected;
    expected.reserve(60u << 20);
    for (int i = 1; i <= last; ++i) (expected += std::to_string(i)) += '\n';
    ASSERT_GT(expected.size(), 50u << 20);

    DOSOutput dos;
    size_t total = 0, largest = 0, empties = 0;
    dos.ReceiveOutputs = [&](std::string_view block) {
        total += block.size();
        largest = std::max(largest, block.size());
        empties += block.empty();
    };
    std::string error, output;
    ASSERT_TRUE(dos.ExecuteCommand(ConsoleCommand{{"seq", "1", std::to_string(last)}, ""}, error, true, output));
    EXPECT_EQ(total, expected.size());
    EXPECT_LE(largest, 256u);
    EXPECT_EQ(empties, 1u);
    // Only the middle is left out, so the note's figure is the whole size less the kept head and
    // tail.
    const std::size_t dropped = expected.size() - kKeptOutputHead - kKeptOutputTail;
    EXPECT_TRUE(output == expected.substr(0, kKeptOutputHead) + "\n[... " + std::to_string(dropped) +
                              " bytes left out ...]\n" + expected.substr(expected.size() - kKeptOutputTail));
    EXPECT_EQ(dos.output(), output);

    // The same for each program of a batch.
    const auto runs = ExecuteConcurrently({ConsoleCommand{{"seq", "1", std::to_string(last)}, ""}}, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].output == output);
}

TEST(ConsoleRunner, OutputUpToBothEndsIsKeptWhole) {
    KeptOutput kept;
    const std::string whole(kKeptOutputHead + kKeptOutputTail, 'x');
    // substr shortens the last piece by itself if the whole is no multiple of 4096.
    for (std::size_t at = 0; at < whole.size(); at += 4096) kept.append(std::string_view(whole).substr(at, 4096));
    EXPECT_TRUE(kept.text() == whole);
    // One byte too many pushes out the oldest byte of the tail, not of the head: the note says 1,
    // and the tail ends in y.
    kept.append("y");
    EXPECT_TRUE(kept.text() == std::string(kKeptOutputHead, 'x') + "\n[... 1 bytes left out ...]\n" +
                                   std::string(kKeptOutputTail - 1, 'x') + "y");
    kept.clear();
    EXPECT_EQ(kept.text(), "");
}

TEST(ConsoleRunner, ArgumentsReachTheProgramUntouchedByAnyShell) {
    // A shell on the way would run the echo, strip the quotes and expand the asterisk.
    const std::string tricky = "a b;$(echo x) 'q' \"d\" *|&";
    Outcome r = run(ConsoleCommand{{"printf", "%s|%s", tricky, ""}, ""});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.output, tricky + "|");
}

TEST(ConsoleRunner, RunsInTheGivenWorkingFolder) {
    const test::TempFolder temp;
    const std::filesystem::path folder = temp / "korvi runner $dir";
    std::filesystem::create_directory(folder);
    Outcome r = run(ConsoleCommand{{"/bin/sh", "-c", "pwd -P"}, folder.string()});
    ASSERT_TRUE(r.ok) << r.error;
    // pwd -P prints the path with symbolic links resolved, so the expected path must be made
    // canonical as well.
    EXPECT_EQ(r.output, std::filesystem::canonical(folder).string() + "\n");
}

TEST(ConsoleRunner, WithoutGetOutputTheOutputArgumentIsLeftAlone) {
    DOSOutput dos;
    std::string error, output = "untouched";
    ASSERT_TRUE(dos.ExecuteCommand(ConsoleCommand{{"echo", "hi"}, ""}, error, false, output));
    EXPECT_EQ(output, "untouched");
    EXPECT_EQ(dos.output(), "hi\n");
}

TEST(ConsoleRunner, AFailingOutputHandlerStopsTheProgramAndPassesTheErrorOn) {
    DOSOutput dos;
    dos.ReceiveOutputs = [](std::string_view block) {
        // The empty closing block is let through, so the error comes from the first real output,
        // while the program is still sleeping.
        if (!block.empty()) throw std::runtime_error("display full");
    };
    std::string error, output;
    // Without the stop this would wait for the sleep.
    EXPECT_THROW(dos.ExecuteCommand(ConsoleCommand{{"/bin/sh", "-c", "echo x; exec sleep 60"}, ""}, error, true, output),
                 std::runtime_error);
    // The same object must be usable after the failure; the handler is removed first, or it would
    // throw again on "again".
    dos.ReceiveOutputs = nullptr;
    EXPECT_TRUE(dos.ExecuteCommand(ConsoleCommand{{"echo", "again"}, ""}, error, true, output));
    EXPECT_EQ(output, "again\n");
}

TEST(ConsoleRunner, ConcurrentProgramsEachKeepTheirOwnOutputAndEnd) {
    std::vector<ConsoleCommand> commands;
    for (int i = 0; i < 5; ++i)
        commands.push_back({{"/bin/sh", "-c", "sleep 0.1; echo run " + std::to_string(i) + "; exit " + std::to_string(i)}, ""});
    commands.push_back({{"/no/such/program"}, ""});
    // The limit leaves a loaded machine time to start the shell and let it echo.
    commands.push_back({{"/bin/sh", "-c", "echo slow; sleep 30"}, "", 2s});
    // Seven commands are run with 3 as the bound, and each result stands at the index of its
    // command, whichever program ends first.
    const std::vector<ConcurrentRun> runs = ExecuteConcurrently(commands, 3);
    ASSERT_EQ(runs.size(), commands.size());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(runs[i].output, "run " + std::to_string(i) + "\n");
        EXPECT_EQ(runs[i].result.end, ProgramEnd::Exited);
        EXPECT_EQ(runs[i].result.exitCode, i);
    }
    // A command that cannot start is reported in its own entry; it neither throws nor keeps the
    // others from running.
    EXPECT_EQ(runs[5].result.end, ProgramEnd::NotStarted);
    EXPECT_EQ(runs[5].error, "File or command not found");
    EXPECT_EQ(runs[6].result.end, ProgramEnd::TimedOut);
    EXPECT_EQ(runs[6].output, "slow\n");
}

TEST(ConsoleRunner, StopEndsEveryConcurrentProgram) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // With 0 the stop is already requested at the first poll, so no program gets to finish its
    // sleep.
    ui.requestCancelAfter(0);
    const auto started = std::chrono::steady_clock::now();
    std::vector<ConsoleCommand> commands(4, ConsoleCommand{{"/bin/sh", "-c", "exec sleep 60"}, ""});
    EXPECT_THROW(ExecuteConcurrently(commands, 4), RunError);
    // Half the sleep's 60 s leaves room for a slow machine and still shows that the programs were
    // not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST(ConsoleRunner, LastWordsAreTheLastThreeLinesTrimmed) {
    struct Case {
        const char* printed;
        const char* words;
    };
    // The end is trimmed before lines are counted, so trailing blank lines use up none of the
    // three. Only the outer ends are trimmed: in the case with indented lines, "b" loses its
    // indent while "c" and "d" keep theirs.
    const Case cases[] = {
        {"", ""},
        {"  one\r\n", "one"},
        {"a\nb\nc\nd\n  \n", "b\nc\nd"},
        {"\nx\ny\nz", "x\ny\nz"},
        {"  a\n  b\n  c\n  d", "b\n  c\n  d"},
        {"start\r\nError: no file\r\n\r\n", "start\r\nError: no file"},
    };
    for (const Case& c : cases) EXPECT_EQ(LastWords(c.printed), c.words) << c.printed;
}

// A program that prints one endless line (or a few) is quoted by the end of
// it, cut before a whole character.
TEST(ConsoleRunner, LastWordsAreBoundedAndCutBetweenCharacters) {
    std::string endless;
    // In UTF-8 this character takes two bytes, so the line grows to 6000 bytes and a cut at an
    // arbitrary byte could split one.
    for (int i = 0; i < 3000; ++i) endless += "\u00fc";
    endless += "z\n";
    for (const std::string& printed : {endless, "start\n" + endless + endless, endless + "\n\n"}) {
        const std::string words = LastWords(printed);
        // The 3 extra bytes are the dots put in front of a shortened text.
        EXPECT_LE(words.size(), kLastWordsBytes + 3);
        // After a cut inside a character, a stray second byte would follow the dots.
        EXPECT_EQ(words.rfind("...\u00fc\u00fc", 0), 0u) << words.substr(0, 10);
        EXPECT_EQ(words.back(), 'z');
    }
}

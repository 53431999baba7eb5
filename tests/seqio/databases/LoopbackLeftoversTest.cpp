// The loopback servers of the network tests end with the test program that
// started them, however it ends: on its own, by its watchdog's immediate exit,
// or killed by a time limit (SIGTERM, then SIGKILL). A server left behind
// holds its port and its folder for ever.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServers.h"
#include "support/TempFolder.h"

namespace korvi::test {
namespace {

using namespace std::chrono_literals;

// How the stand-in for a test program ends once its servers run.
enum class HowItEnds { OnItsOwn, ImmediateExit, Terminated, Killed };

const char* Name(HowItEnds end) {
    switch (end) {
        case HowItEnds::OnItsOwn: return "ends on its own";
        case HowItEnds::ImmediateExit: return "leaves at once, as its watchdog does";
        case HowItEnds::Terminated: return "gets SIGTERM";
        case HowItEnds::Killed: break;
    }
    return "gets SIGKILL";
}

// Alive and not yet a zombie.
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
        if (!Running(pid)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return !Running(pid);
}

// The child: starts both kinds of server, says their process ids, then ends
// as told. Never returns.
[[noreturn]] void StandInProgram(HowItEnds end, int say, const std::string& served, const std::string& log) {
    {
        const LoopbackFTP ftp(served);
        const LoopbackEUtilities eutils(log);
        const pid_t pids[] = {ftp.pid(), eutils.pid()};
        if (::write(say, pids, sizeof pids) != sizeof pids) ::_exit(2);
        if (end == HowItEnds::ImmediateExit) std::_Exit(3);
        if (end != HowItEnds::OnItsOwn)
            for (;;) ::pause();
    }
    ::_exit(0);
}

// The server ids the child said, or none when it said nothing in time (its
// two servers are given a minute each to start).
std::vector<pid_t> ServersSaid(int heard) {
    pollfd wait{heard, POLLIN, 0};
    pid_t pids[2] = {0, 0};
    if (::poll(&wait, 1, 150000) != 1 || ::read(heard, pids, sizeof pids) != sizeof pids) return {};
    return {pids[0], pids[1]};
}

TEST(LoopbackServers, NoServerOutlivesTheProgramThatStartedItHoweverItEnds) {
    for (const HowItEnds end : {HowItEnds::OnItsOwn, HowItEnds::ImmediateExit, HowItEnds::Terminated,
                                 HowItEnds::Killed}) {
        SCOPED_TRACE(Name(end));
        TempFolder served, logs;
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) StandInProgram(end, channel[1], served.path(), logs / "requests.log");
        ::close(channel[1]);
        const std::vector<pid_t> servers = ServersSaid(channel[0]);
        ::close(channel[0]);
        EXPECT_EQ(servers.size(), 2u) << "the servers did not start";
        if (end == HowItEnds::Terminated) ::kill(program, SIGTERM);
        if (end == HowItEnds::Killed) ::kill(program, SIGKILL);
        const bool programEnded = EndsWithin(program, 20s);
        EXPECT_TRUE(programEnded) << "the program did not end: stopping a server hangs";
        if (!programEnded) ::kill(program, SIGKILL);
        ::waitpid(program, nullptr, 0);
        for (const pid_t server : servers) {
            const bool ended = EndsWithin(server, 5s);
            EXPECT_TRUE(ended) << "server " << server << " still runs after its program ended";
            // This test leaves nothing behind either.
            if (!ended) ::kill(server, SIGKILL);
        }
    }
}

}  // namespace
}  // namespace korvi::test

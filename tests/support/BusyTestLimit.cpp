#include "support/BusyTestLimit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/MachinePace.h"

namespace korvi::test {

namespace {

// What the alarm's handler needs, set before the alarm can go off: it may
// not allocate or take a lock.
double referenceSeconds = kBusyTestSeconds;
pid_t owner = 0;  // a child forked by a test inherits the handler, not the alarm
timer_t alarm{};
double startedAt = 0;
char testName[512] = "";

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Goes off once the process has used `seconds` more of processor time.
void SetAlarm(double seconds) {
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(seconds);
    when.it_value.tv_nsec = static_cast<long>((seconds - static_cast<double>(when.it_value.tv_sec)) * 1e9) + 1;
    timer_settime(alarm, 0, &when, nullptr);
}

void StopAlarm() {
    const itimerspec never{};
    timer_settime(alarm, 0, &never, nullptr);
}

void Say(const char* text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

void SaySeconds(double seconds) {
    char digits[24];
    int n = 0;
    auto whole = static_cast<unsigned long>(seconds);
    do digits[n++] = static_cast<char>('0' + whole % 10);
    while ((whole /= 10) != 0);
    char text[24];
    for (int k = 0; k < n; ++k) text[k] = digits[n - 1 - k];
    text[n] = '\0';
    Say(text);
}

// The reference limit is reached: the machine's pace, measured now, says
// whether the test has used its limit here, or how much is left. In a child
// the signal is the kernel's own limit's, with its own ending.
void OnAlarm(int signal) {
    if (::getpid() != owner) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const double used = ProcessSeconds() - startedAt;
    const double limit = referenceSeconds * PaceNow() * kBuildSlowness;
    if (used < limit) {
        SetAlarm(limit - used);
        return;
    }
    Say("\nHANG (busy): the test ");
    Say(testName);
    Say(" used ");
    SaySeconds(used);
    Say(" s of processor time without ending (its limit ");
    SaySeconds(limit);
    Say(" s at this machine's pace)\n");
    _exit(3);
}

class BusyTestLimit : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        std::strncpy(testName, name.c_str(), sizeof testName - 1);
        startedAt = ProcessSeconds();
        SetAlarm(referenceSeconds);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { StopAlarm(); }
};

}  // namespace

void LimitEachTestsProcessorTime() {
    if (const char* seconds = std::getenv("KORVI_TEST_BUSY_SECONDS")) referenceSeconds = std::atof(seconds);
    owner = ::getpid();
    struct sigaction action{};
    action.sa_handler = OnAlarm;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &alarm) != 0) {
        std::perror("the limit on each test's processor time");
        std::exit(2);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new BusyTestLimit);
}

}  // namespace korvi::test

#include "support/LoopbackServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/ProcessTree.h"

namespace korvi::test {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(probe);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// Whether the child has ended (it is reaped then).
bool Ended(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; }

}  // namespace

LoopbackServer::LoopbackServer(std::vector<std::string> arguments) : port_(FreePort()) {
    for (std::string& a : arguments) {
        if (a == "{port}") a = std::to_string(port_);
    }
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server dies with the test program, however that ends: killed,
        // stopped by its watchdog or a time limit, none of which runs the
        // destructor below. The mark outlives exec; a parent already gone
        // before it was set is caught by the second look.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        // Quiet servers: their logs would only clutter the test output.
        std::freopen("/dev/null", "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Python and its modules may take seconds to load on a loaded machine:
    // the server is given a minute, and one that ended is given up at once.
    for (int k = 0; k < 1200 && !Accepts(port_) && !Ended(pid_); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Accepts(port_)) throw std::runtime_error("the loopback server did not start: " + arguments[0]);
}

LoopbackServer::~LoopbackServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        WaitForChild(pid_);
    }
}

LoopbackFTP::LoopbackFTP(const std::string& folder, const std::string& user, const std::string& password,
                         bool writable)
    : LoopbackServer([&] {
          std::vector<std::string> a{"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "{port}", "-d",
                                     folder};
          if (writable) a.push_back("-w");
          if (!user.empty()) a.insert(a.end(), {"-u", user, "-P", password});
          return a;
      }()) {}

std::string LoopbackFTP::server() const { return "127.0.0.1:" + std::to_string(port()); }

LoopbackEUtilities::LoopbackEUtilities(const std::string& logFile)
    : LoopbackServer({"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) + "/tests/support/eutils_server.py", "{port}", logFile}),
      log_(logFile) {}

std::string LoopbackEUtilities::base() const { return "http://127.0.0.1:" + std::to_string(port()); }

std::vector<std::string> LoopbackEUtilities::requests() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace korvi::test

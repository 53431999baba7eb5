#pragma once
// Servers on 127.0.0.1 that network tests start and stop: Debian's
// pyftpdlib as the FTP server, and a small Python HTTP server with canned
// answers of the sequence-retrieval service that logs every request's path.
// Each runs on a free port for the lifetime of the object.

#include <string>
#include <vector>


namespace korvi::test {

// A child process on a free port of 127.0.0.1, ready once the port accepts.
// It is stopped when the object ends, and dies with the test program when
// that is stopped first: the thread that starts it must outlive the object.
class LoopbackServer {
public:
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();
    int port() const { return port_; }
    int pid() const { return pid_; }

protected:
    // Starts `arguments` (the port is appended by the caller's arguments via
    // the placeholder "{port}") and waits until the port accepts.
    explicit LoopbackServer(std::vector<std::string> arguments);

private:
    int port_ = 0;
    int pid_ = -1;
};

// The FTP server on `folder`; with a user, anonymous login is off.
class LoopbackFTP : public LoopbackServer {
public:
    explicit LoopbackFTP(const std::string& folder, const std::string& user = {}, const std::string& password = {},
                         bool writable = true);
    // "127.0.0.1:port", as the FTP window's server box takes it.
    std::string server() const;
};

// The canned retrieval service; requests are logged in a file of its own.
class LoopbackEUtilities : public LoopbackServer {
public:
    // Every request's path goes to logFile, a line each.
    explicit LoopbackEUtilities(const std::string& logFile);
    // "http://127.0.0.1:port".
    std::string base() const;
    // The paths (with their queries) asked for so far, in order.
    std::vector<std::string> requests() const;

private:
    std::string log_;
};

}  // namespace korvi::test

#pragma once
// One road for every network request of the program (HTTP GET and the FTP
// commands) over libcurl. Each request runs on the calling thread, hands its
// progress to the caller's state callback and polls the caller about every
// 20 ms, so a window stays live and can stop the request; a server that sends
// nothing for the time-out ends the request with a clear message. Downloads
// go to a temporary file beside the target and replace it only when complete.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korvi {

// The states a request passes through, with the classic numbers the windows
// show their texts for.
enum class TransferState : int {
    ResolvingHost = 1,
    HostResolved = 2,
    Connecting = 3,
    Connected = 4,
    Requesting = 5,
    RequestSent = 6,
    ReceivingResponse = 7,
    ResponseReceived = 8,
    Disconnecting = 9,
    Disconnected = 10,
    Error = 11,
    ResponseCompleted = 12
};

struct TransferOptions {
    // A request that receives and sends nothing for this long is given up;
    // so is a connection not made within it.
    long timeoutSeconds = 30;
    // "host:port" of an HTTP proxy; empty: no proxy of our own.
    std::string proxy;
    // FTP login; empty user: anonymous.
    std::string userName;
    std::string password;
    // Answers kept in memory (listings, web answers) stop beyond this size.
    std::uint64_t maxAnswerBytes = 256ull << 20;
    // Told of every change of state.
    std::function<void(TransferState)> onState;
    // Asked about every 20 ms while a request runs (a window lets its events
    // run here); false stops the request.
    std::function<bool()> keepGoing;
};

enum class TransferOutcome { Done, Failed, Cancelled, TimedOut, TooLarge };

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Failed;
    long responseCode = 0;  // HTTP status or the last FTP reply code
    std::string message;    // why it failed, in words for the user
    std::string body;       // the answer of fetch()
    bool ok() const { return outcome == TransferOutcome::Done; }
};

// A connection kept between requests (an FTP session logs in once).
class TransferSession {
public:
    explicit TransferSession(TransferOptions options = {});
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    TransferOptions& options();

    // The answer to a GET (HTTP) or a listing (an FTP folder URL ending in
    // "/"); `listCommand` replaces the FTP listing command (e.g. "MLSD").
    // An HTTP status of 400 or more is a failure.
    TransferResult fetch(const std::string& url, const std::string& listCommand = {});
    // Stores the answer at localPath; an existing file there stays as it was
    // unless the whole answer arrived.
    TransferResult download(const std::string& url, const std::string& localPath);
    // Sends the local file to the URL (FTP).
    TransferResult upload(const std::string& localPath, const std::string& url);
    // Drops the connection.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The text with every byte outside A-Z, a-z, 0-9 and "-._~" (and outside
// `keep`) written as %XX.
std::string PercentEncode(std::string_view text, std::string_view keep = {});

}  // namespace korvi

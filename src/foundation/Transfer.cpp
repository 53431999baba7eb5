/*
 * Runs HTTP, HTTPS and FTP transfers through libcurl, blocking the caller until each one ends, and
 * percent-encodes text for URLs. fetch, download and upload take the same path: prepare resets the
 * handle and sets the common options, the method adds its own and chooses where the answer goes,
 * perform drives curl, and judge turns curl's code into an outcome and a message. While perform
 * runs, curl calls OnWrite with the answer's bytes and OnDebug with its log, from which the
 * progress states are derived.
 */
#include "foundation/Transfer.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>


namespace korvi {

namespace {

// The longest wait for network activity before options.keepGoing is asked again.
constexpr int kPollMilliseconds = 20;

// libcurl's global set-up belongs to the whole process, so it is done once, however many sessions
// are created and from whichever threads.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Whole units of 1048576 bytes, rounded down: 5000000 bytes gives "4 MB".
std::string MegabytesText(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

// The curl handles and the state shared by one session's transfers. curl keeps a pointer to this
// object as callback data and writes into errorText, so the object must stay at its address while
// a transfer runs.
struct TransferSession::Impl {
    TransferOptions options;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // The state reported last; reach compares with it to leave out repeats.
    TransferState last = TransferState::Disconnected;
    char errorText[CURL_ERROR_SIZE] = {};
    bool busy = false;

    // Where the answer goes: memory (with its cap) or an open file.
    std::string* memory = nullptr;
    // Lets judge tell an answer above the cap from a failed file write, since curl reports
    // CURLE_WRITE_ERROR for both.
    bool tooLarge = false;
    std::FILE* file = nullptr;

    Impl() {
        InitCurlOnce();
        multi = curl_multi_init();
        easy = curl_easy_init();
    }
    ~Impl() {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    // Reports changes only, so the many header and data blocks of an answer give one
    // ReceivingResponse. The new state is stored before the callback is called.
    void reach(TransferState state) {
        if (state == last) return;
        last = state;
        if (options.onState) options.onState(state);
    }

    // Returning fewer bytes than were passed makes curl abort the transfer with CURLE_WRITE_ERROR;
    // a short fwrite does this by itself.
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t bytes = size * count;
        if (self->file) return std::fwrite(data, 1, bytes, self->file);
        // The cap applies to answers kept in memory only. With a cap of 100 and 90 bytes held, a
        // block of 20 is refused whole and the 90 stay.
        if (self->memory->size() + bytes > self->options.maxAnswerBytes) {
            self->tooLarge = true;
            return 0;
        }
        self->memory->append(data, bytes);
        return bytes;
    }

    // curl's own account of the request, turned into states; the data (which
    // holds the FTP password) is read for its kind only and never kept.
    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        auto* self = static_cast<Impl*>(user);
        const std::string_view text(data, size);
        switch (type) {
        case CURLINFO_TEXT:
            // These two states hang on the wording of curl's log lines. If the wording differs
            // they are not reported, but the result of the transfer does not change. Each further
            // address curl tries reports HostResolved and Connecting again.
            if (text.find("Trying") != std::string_view::npos) {
                self->reach(TransferState::HostResolved);
                self->reach(TransferState::Connecting);
            } else if (StartsWith(text, "Connected to")) {
                self->reach(TransferState::Connected);
            }
            break;
        case CURLINFO_HEADER_OUT:
            self->reach(TransferState::Requesting);
            self->reach(TransferState::RequestSent);
            break;
        case CURLINFO_HEADER_IN:
        case CURLINFO_DATA_IN:
            self->reach(TransferState::ReceivingResponse);
            break;
        default:
            break;
        }
        // libcurl requires 0 from a debug callback.
        return 0;
    }

    // Must come before the options of a single transfer, because the reset wipes them all,
    // including an upload flag or a list command left from the transfer before. Open connections
    // survive the reset and can be used again.
    void prepare(const std::string& url) {
        curl_easy_reset(easy);
        // judge prefers this text to curl's general one, so it must not hold a message from an
        // earlier transfer.
        errorText[0] = '\0';
        tooLarge = false;
        // Zero would not mean "no wait" to curl: it selects the default connect timeout and turns
        // the low-speed check off.
        const long timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : 1;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Keeps curl from using signals for its timeouts, which would affect the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
        // Narrower than the list above: a redirect cannot lead to an ftp address.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
        // There is no limit on the total time, so a large file may take as long as it needs. A
        // transfer is given up once it stays below 1 byte per second for the timeout: with 30,
        // after 30 seconds of near silence.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
        // Local addresses are reached directly, whether the proxy comes from the options or from
        // the environment variables curl reads.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        if (!options.proxy.empty()) curl_easy_setopt(easy, CURLOPT_PROXY, options.proxy.c_str());
        if (!options.userName.empty()) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, options.userName.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, options.password.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // curl calls the debug function only in verbose mode; the function then takes the place of
        // the log on stderr.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Impl::OnDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    }

    // Drives the prepared handle to its end on the calling thread, so onState and keepGoing are
    // called from inside this method.
    TransferResult perform() {
        TransferResult result;
        if (busy) {
            result.message = "Still executing the previous command.";
            return result;
        }
        busy = true;
        last = TransferState::Disconnected;
        reach(TransferState::ResolvingHost);
        curl_multi_add_handle(multi, easy);
        int running = 1;
        bool cancelled = false;
        CURLcode code = CURLE_OK;
        while (true) {
            curl_multi_perform(multi, &running);
            if (!running) break;
            // Returns early when a socket becomes active, so the wait does not slow down a running
            // transfer.
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
            if (options.keepGoing && !options.keepGoing()) {
                cancelled = true;
                break;
            }
        }
        int pending = 0;
        // The messages must be read before the handle is removed, as removal discards them. A
        // cancelled transfer has none and leaves code at CURLE_OK, which is why judge looks at
        // cancelled first.
        while (CURLMsg* msg = curl_multi_info_read(multi, &pending)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) code = msg->data.result;
        }
        curl_multi_remove_handle(multi, easy);
        busy = false;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
        judge(result, cancelled, code);
        if (!result.ok()) {
            reach(TransferState::Error);
        } else {
            reach(TransferState::ResponseReceived);
            reach(TransferState::ResponseCompleted);
        }
        return result;
    }

    // Branches that set only a message leave the outcome as TransferResult initialises it.
    void judge(TransferResult& result, bool cancelled, CURLcode code) const {
        const std::string detail = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
        if (cancelled) {
            result.outcome = TransferOutcome::Cancelled;
            result.message = "The transfer was stopped.";
            return;
        }
        switch (code) {
        case CURLE_OK:
            // curl counts an answer with an error status as a completed transfer, so a 404 arrives
            // here as CURLE_OK. The address after redirects decides whether the code is an HTTP
            // status; FTP reply codes are not judged here.
            if (StartsWith(effectiveURL(), "http") && result.responseCode >= 400) {
                result.message = "The server answered with HTTP status " + std::to_string(result.responseCode) + ".";
                return;
            }
            result.outcome = TransferOutcome::Done;
            return;
        case CURLE_OPERATION_TIMEDOUT:
            result.outcome = TransferOutcome::TimedOut;
            result.message = "The server did not answer within " + std::to_string(options.timeoutSeconds) +
                             " seconds.";
            return;
        case CURLE_WRITE_ERROR:
            if (tooLarge) {
                result.outcome = TransferOutcome::TooLarge;
                result.message = "The answer is larger than " + MegabytesText(options.maxAnswerBytes) +
                                 " and was not read.";
                return;
            }
            result.message = "The file could not be written (" + detail + ").";
            return;
        case CURLE_LOGIN_DENIED:
            result.message = "The server refused the login (" + detail + ").";
            return;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            result.message = "The connection closed before the whole answer arrived (" + detail + ").";
            return;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            result.message = "Could not connect to the server (" + detail + ").";
            return;
        default:
            result.message = "The server rejected this operation (" + detail + ").";
            return;
        }
    }

    std::string effectiveURL() const {
        char* url = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
        // The text belongs to the curl handle, so a copy is returned.
        return url ? std::string(url) : std::string();
    }
};

TransferSession::TransferSession(TransferOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

// Defined here because std::unique_ptr needs the complete Impl to delete it.
TransferSession::~TransferSession() = default;

// Gives access to the live options: address, proxy, login and timeout settings are handed to curl
// by the next prepare, while the callbacks and the size cap are read during the transfer.
TransferOptions& TransferSession::options() { return impl_->options; }

TransferResult TransferSession::fetch(const std::string& url, const std::string& listCommand) {
    std::string answer;
    impl_->prepare(url);
    // Replaces the command curl would send, such as LIST for an FTP directory. Set after prepare,
    // whose reset would remove it.
    if (!listCommand.empty()) curl_easy_setopt(impl_->easy, CURLOPT_CUSTOMREQUEST, listCommand.c_str());
    impl_->memory = &answer;
    impl_->file = nullptr;
    TransferResult result = impl_->perform();
    // answer is a local variable, so the pointer to it must not outlive this call.
    impl_->memory = nullptr;
    // Filled after a failure too: the body may be a server's error page or the part that arrived
    // before an abort.
    result.body = std::move(answer);
    return result;
}

// Writes to a neighbour of the target, "a.txt.part" for "a.txt", and renames it only after the
// whole answer has arrived. Until then an existing target keeps its content, and an error page
// never replaces it.
TransferResult TransferSession::download(const std::string& url, const std::string& localPath) {
    namespace fs = std::filesystem;
    const fs::path target(localPath);
    fs::path partial = target;
    partial += ".part";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) {
        TransferResult refused;
        refused.message = "The file " + partial.string() + " could not be created.";
        return refused;
    }
    impl_->prepare(url);
    impl_->file = out;
    TransferResult result = impl_->perform();
    impl_->file = nullptr;
    // fclose writes out what is still buffered, so a full disk may show only here. The file must
    // also be closed before it is renamed.
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (result.ok() && !closed) {
        result.outcome = TransferOutcome::Failed;
        result.message = "The file " + partial.string() + " could not be written.";
    }
    if (result.ok()) fs::rename(partial, target, ec);
    if (result.ok() && ec) {
        result.outcome = TransferOutcome::Failed;
        result.message = "The file " + localPath + " could not be replaced (" + ec.message() + ").";
    }
    // After a successful rename there is nothing left to remove, which is no error; otherwise this
    // drops the incomplete file.
    fs::remove(partial, ec);
    return result;
}

TransferResult TransferSession::upload(const std::string& localPath, const std::string& url) {
    std::FILE* in = std::fopen(localPath.c_str(), "rb");
    if (!in) {
        TransferResult refused;
        refused.message = "The file " + localPath + " could not be read.";
        return refused;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(localPath, ec);
    // OnWrite needs a place for the server's answer, which is then dropped. The size cap holds for
    // it as well.
    std::string ignored;
    impl_->prepare(url);
    curl_easy_setopt(impl_->easy, CURLOPT_UPLOAD, 1L);
    // No read function is set, so curl reads from this FILE itself with fread; it must stay open
    // until perform returns.
    curl_easy_setopt(impl_->easy, CURLOPT_READDATA, in);
    // When the size could not be found out, curl is not told one and sends the file without
    // announcing its length.
    if (!ec) curl_easy_setopt(impl_->easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    impl_->memory = &ignored;
    impl_->file = nullptr;
    TransferResult result = impl_->perform();
    impl_->memory = nullptr;
    std::fclose(in);
    return result;
}

// The multi handle owns the open connections, so replacing it ends them. The options stay, and the
// session can be used again at once. Call it between transfers only, as it frees the handles
// perform works with.
void TransferSession::close() {
    impl_->reach(TransferState::Disconnecting);
    curl_easy_cleanup(impl_->easy);
    curl_multi_cleanup(impl_->multi);
    impl_->multi = curl_multi_init();
    impl_->easy = curl_easy_init();
    impl_->reach(TransferState::Disconnected);
}

// Leaves letters, digits, "-", ".", "_", "~" and the characters in keep as they are: with "/" in
// keep, "a b/c" becomes "a%20b/c". A "%" is encoded as well unless kept, so encoding a text twice
// changes it again.
std::string PercentEncode(std::string_view text, std::string_view keep) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative and index outside kHex. As
        // unsigned, the UTF-8 bytes C3 A9 become "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           keep.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace korvi

#include "seqio/databases/GBIndex.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/WideText.h"
#include "foundation/WinAPI.h"
#include "foundation/WorkerLease.h"

namespace korvi::seqio {

namespace {

constexpr const char* kSource = "IndexGenBankFile";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

[[noreturn]] void RefuseChanged(const std::string& sFile, const std::string& source = kSource) {
    Refuse(errnum::PathFileAccessError, source,
           "The GenBank file " + sFile +
               " has changed since it was indexed (written over, replaced or removed): open it again once it is "
               "written whole.",
           "File: " + sFile);
}

// Bytes carried over from the previous chunk: the longest pattern and the
// byte before it, so that a pattern cut by a border is found whole and its
// line start can be checked.
constexpr std::int64_t kOverlap = 14;

struct FlagSearch {
    std::string_view key;
    bool GBIndex::*flag;
};

const std::array<FlagSearch, 6> kFlags = {{{kKeyCDS, &GBIndex::bHasCDS},
                                           {kKeyExon, &GBIndex::bHasExonInFeature},
                                           {kKeyIntron, &GBIndex::bHasIntronInFeature},
                                           {kKeymRNA, &GBIndex::bHasmRNA},
                                           {kKeyrRNA, &GBIndex::bHasrRNA},
                                           {kKeytRNA, &GBIndex::bHastRNA}}};

// Scans one window of the file that starts at file offset `base`, line start
// by line start; only occurrences that end past `fresh` (the first byte not
// seen before) count.
void ScanWindow(std::string_view window, std::int64_t base, std::int64_t fresh, GBIndex& index) {
    const char lineBreak = window.find('\n') != std::string_view::npos ? '\n' : '\r';
    std::size_t pos = 0;
    if (base > 0) {
        const void* next = std::memchr(window.data(), lineBreak, window.size());
        pos = next ? static_cast<std::size_t>(static_cast<const char*>(next) - window.data()) + 1 : window.size();
    } else if (window.starts_with(kUtf8Mark)) {
        pos = kUtf8Mark.size();
    }
    while (pos < window.size()) {
        const std::string_view line = window.substr(pos);
        const auto ends = [&](std::size_t len) { return base + static_cast<std::int64_t>(pos + len) > fresh; };
        if (line.substr(0, kKeyLocus.size()) == kKeyLocus && ends(kKeyLocus.size())) {
            index.lLocusPos.push_back(base + static_cast<std::int64_t>(pos));
        } else if (line.size() > 5 && line[5] != ' ' && line.substr(0, 5) == "     ") {
            for (const FlagSearch& search : kFlags)
                if (!(index.*search.flag) && line.substr(0, search.key.size()) == search.key && ends(search.key.size()))
                    index.*search.flag = true;
        }
        const void* next = std::memchr(window.data() + pos, lineBreak, window.size() - pos);
        if (!next) break;
        pos = static_cast<std::size_t>(static_cast<const char*>(next) - window.data()) + 1;
    }
}

// Below this many chunks starting threads costs more than it saves.
constexpr std::int64_t kChunksForHelpers = 64;

// The chunks are scanned on the lease's workers, each chunk with its own
// file handle and window; what each chunk finds is kept apart and joined in
// file order. The calling thread scans too, moves the progress and polls the
// Stop.
class ChunkScan {
public:
    ChunkScan(const std::string& file, std::int64_t length, std::int64_t chunk)
        : file_(file), length_(length), chunk_(chunk), finds_(static_cast<std::size_t>((length + chunk - 1) / chunk)) {}

    void run(GBIndex& index, ProgressSink& progress) {
        const auto chunks = static_cast<std::int64_t>(finds_.size());
        progress.setRange(0, static_cast<double>(chunks));
        constexpr std::size_t kMostScanners = 4;
        RunParts(
            finds_.size(),
            [&](std::size_t i, bool onCaller) {
                if (onCaller) ThrowIfCancelled("IndexGenBankFile");
                scanChunk(static_cast<std::int64_t>(i));
                const std::int64_t done = ++done_;
                if (onCaller) progress.setValue(static_cast<double>(done));
            },
            chunks >= kChunksForHelpers ? kMostScanners : 1);
        for (const GBIndex& found : finds_) {
            index.lLocusPos.insert(index.lLocusPos.end(), found.lLocusPos.begin(), found.lLocusPos.end());
            for (const FlagSearch& search : kFlags) index.*search.flag = index.*search.flag || found.*search.flag;
        }
    }

private:
    void scanChunk(std::int64_t i) {
        const std::int64_t fresh = i * chunk_;
        const std::int64_t base = std::max<std::int64_t>(0, fresh - kOverlap);
        const std::int64_t end = std::min(length_, fresh + chunk_);
        std::string window(static_cast<std::size_t>(end - base), '\0');
        readWindow(base, window);
        ScanWindow(window, base, fresh, finds_[static_cast<std::size_t>(i)]);
    }

    // The window's bytes from `offset`: a failed read is the platform's error,
    // a file that ends sooner has changed since its size was taken.
    void readWindow(std::int64_t offset, std::string& window) const {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) RaiseFileErrorAt(kSource, file_, errno);
        std::size_t got = 0;
        while (got < window.size()) {
            const ssize_t read = ::pread(fd, window.data() + got, window.size() - got,
                                         static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) {
                const int err = errno;
                ::close(fd);
                if (read < 0) RaiseFileErrorAt(kSource, file_, err);
                RefuseChanged(file_);
            }
            got += static_cast<std::size_t>(read);
        }
        ::close(fd);
    }

    const std::string& file_;
    std::int64_t length_;
    std::int64_t chunk_;
    std::vector<GBIndex> finds_;
    std::atomic<std::int64_t> done_{0};
};

void ScanChunks(const std::string& sFile, std::int64_t length, std::int64_t chunk, GBIndex& index,
                ProgressSink& progress) {
    ChunkScan(sFile, length, chunk).run(index, progress);
}

// `length` bytes of the file from the 1-based `start`; a file that cannot be
// read raises its error (naming the file), never passes for a short one.
std::string FilePart(const std::string& sFile, long start, long length) {
    std::optional<CaughtError> failure;
    std::string part = GetFileTextPart(sFile, start, length, &failure);
    if (failure) RaiseAgain(*failure);
    return part;
}

void ReadFirstLine(std::string_view head, std::int64_t& lFirstSeqLen, bool& bFirstCircular) {
    if (head.starts_with(kUtf8Mark)) head.remove_prefix(kUtf8Mark.size());
    head = head.substr(0, 80);
    std::size_t p = head.find(' ', std::min<std::size_t>(13, head.size()));
    if (p == std::string::npos) p = head.size();
    std::size_t k = p;
    while (k < head.size() && head[k] == ' ') ++k;
    lFirstSeqLen = 0;
    for (; k < head.size() && head[k] >= '0' && head[k] <= '9' && lFirstSeqLen < (std::int64_t{1} << 50); ++k)
        lFirstSeqLen = lFirstSeqLen * 10 + (head[k] - '0');
    bFirstCircular = head.find("circular", p) != std::string::npos;
}

bool EndsWithClosing(const std::string& sFile, std::int64_t length) {
    const std::int64_t tail = std::min<std::int64_t>(200, length);
    return FilePart(sFile, static_cast<long>(length - tail + 1), static_cast<long>(tail)).find("//") !=
           std::string::npos;
}

}  // namespace

std::int64_t GenBankChunkSize(std::int64_t freeMemory) {
    // A buffer that stays in the processor's caches reads faster than a large
    // one whose every page must first be mapped.
    constexpr std::int64_t kFastest = std::int64_t{1} << 20;
    return freeMemory > 0 ? std::clamp<std::int64_t>(freeMemory / 40, kOverlap * 4, kFastest) : kFastest;
}

std::int64_t LocusEnd(const GBIndex& tIndex, std::int64_t i) {
    return i + 1 < tIndex.lNumLocus ? tIndex.lLocusPos[i + 1] - 1 : tIndex.lFileLen - 1;
}

void RequireIndexedFile(const GBIndex& tIndex, const std::string& source) {
    if (IdentityAtPath(source, tIndex.sFileName) != tIndex.identity) RefuseChanged(tIndex.sFileName, source);
}

bool IndexGenBankFile(const std::string& sFile, GBIndex& tIndex, ProgressSink& oProgressBar,
                      std::int64_t& lFirstSeqLen, bool& bFirstCircular, std::int64_t chunkSize) {
    RequireRegularFile(sFile);
    const std::optional<FileIdentity> identity = IdentityAtPath(kSource, sFile);
    if (!identity) RaiseFileErrorAt(kSource, sFile, ENOENT);
    const auto length = static_cast<std::int64_t>(identity->size);
    tIndex = GBIndex{};
    tIndex.sFileName = sFile;
    tIndex.identity = *identity;
    tIndex.lFileLen = length;
    const std::string head = FilePart(sFile, 1, static_cast<long>(kWideHeadBytes));
    if (const std::optional<WideForm> wide = WideFormOf(head)) {
        host().message("The file " + sFile + " is " + WideEncodingName(wide->encoding) +
                           " text, not the plain text of a GenBank file: please save it as plain (ASCII or UTF-8) "
                           "text and open that.",
                       MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    ReadFirstLine(head, lFirstSeqLen, bFirstCircular);
    if (length == 0 || !EndsWithClosing(sFile, length)) {
        host().message("The file " + sFile + " is incomplete: missing '//' at the end", MsgButtons::OK,
                       MsgIcon::Information);
        return false;
    }
    const std::int64_t chunk = chunkSize > 0 ? std::max(chunkSize, kOverlap) : GenBankChunkSize(GetFreeMemory());
    ScanChunks(sFile, length, chunk, tIndex, oProgressBar);
    RequireIndexedFile(tIndex, kSource);
    tIndex.lNumLocus = static_cast<std::int64_t>(tIndex.lLocusPos.size());
    oProgressBar.setValue(0);
    if (tIndex.lNumLocus == 0) {
        host().message("The file " + sFile + " holds no LOCUS line: it is not a GenBank file.", MsgButtons::OK,
                       MsgIcon::Information);
        return false;
    }
    return true;
}

}  // namespace korvi::seqio

/*
 * Asks the system for the temp folder, a new temporary file, the available memory and a running
 * network, and passes the folder chooser on to the host. GetTempFileNameEx falls back on
 * GetTempDir for its folder, and GetFreeMemory leaves the parsing to FreeMemoryFromMeminfo. When
 * the system gives no answer, the queries return an empty text, 0 or false, while
 * GetTempFileNameEx raises an error.
 */
#include "foundation/WinAPI.h"

#include "foundation/TempFiles.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi {

namespace {

// Where the search for a free name starts; it moves on with every name tried
// so that names made one after another differ at once.
unsigned NextCandidate() {
    // Mixing the process id with the clock makes it likely that programs running side by side
    // start at different numbers.
    static unsigned next = static_cast<unsigned>(::getpid()) ^
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    return next++;
}

}  // namespace

std::string GetTempDir() {
    std::error_code ec;
    // With ec passed, a TMPDIR that names no folder ends in the empty answer below instead of an
    // exception.
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    if (ec || dir.empty()) return "";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string GetTempFileNameEx(std::string& folder, std::string& prefix) {
    folder = TrimBlanks(folder);
    prefix = TrimBlanks(prefix);
    if (folder.empty()) folder = GetTempDir();
    if (folder.empty())
        RaiseError(errnum::InvalidCall, "GetTempFileNameEx", StandardErrorText(errnum::InvalidCall),
                   "No temporary folder can be found (the folder TMPDIR names, else /tmp).");
    if (prefix.empty()) prefix = "qel";

    const std::string stem = prefix.substr(0, 3);
    // A "/" in the stem would move the file to another folder, and a NUL would cut the path short
    // at c_str().
    if (folder.empty() || stem.find('/') != std::string::npos || folder.find('\0') != std::string::npos ||
        stem.find('\0') != std::string::npos)
        RaiseError(errnum::InvalidCall, "GetTempFileNameEx");
    const std::string base = folder.back() == '/' ? folder : folder + '/';

    // Like the classic naming: up to 0xFFFF numbers, the first free one wins.
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        // The result lies between 1 and 0xFFFF, so four hexadecimal digits always hold it.
        const unsigned number = NextCandidate() % 0xFFFF + 1;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", number);
        const std::string path = base + stem + hex + ".tmp";
        // O_EXCL makes the test for a free name and the creation one step, so no other process can
        // take the name in between.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            TrackTempFile(path);  // Exit removes what is left of it
            return path;
        }
        // Only a name already taken is worth another number; a missing folder or a denied right
        // would fail again.
        if (errno != EEXIST) break;
    }
    RaiseError(errnum::InvalidCall, "GetTempFileNameEx", StandardErrorText(errnum::InvalidCall),
               "No new file can be made in the folder " + folder);
}

std::int32_t FreeMemoryFromMeminfo(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    std::size_t at = meminfo.find(key);
    // The key must begin a line, so a longer name that ends in the same letters is not read.
    if (at == std::string_view::npos || (at > 0 && meminfo[at - 1] != '\n')) return 0;
    at = meminfo.find_first_not_of(" \t", at + key.size());
    if (at == std::string_view::npos) return 0;
    std::uint64_t kilobytes = 0;
    const auto [end, error] = std::from_chars(meminfo.data() + at, meminfo.data() + meminfo.size(), kilobytes);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<std::int32_t>::max();
    if (error != std::errc() || end == meminfo.data() + at) return 0;
    constexpr std::uint64_t cap = std::numeric_limits<std::int32_t>::max();
    // The limit is 2097152 kB, which times 1024 would be 2147483648, one too many; 2097151 kB
    // still fits as 2147482624.
    return kilobytes >= cap / 1024 + 1 ? static_cast<std::int32_t>(cap) : static_cast<std::int32_t>(kilobytes * 1024);
}

std::int32_t GetFreeMemory() {
    std::ifstream file("/proc/meminfo");
    if (!file) return 0;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return FreeMemoryFromMeminfo(text);
}

std::string BrowseForFolder(const std::string& title, const std::string& startFolder) {
    return host().browseFolder(title, startFolder).value_or("");
}

bool NetworkPresent() {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool present = false;
    // The walk stops at the first interface that qualifies.
    for (const ifaddrs* i = interfaces; i && !present; i = i->ifa_next)
        present = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    ::freeifaddrs(interfaces);
    return present;
}

}  // namespace korvi

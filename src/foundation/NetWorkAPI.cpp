/*
 * Asks the operating system for the user name, the host name and an IPv4 address through its C
 * calls, and hands each back as a std::string. The three lookups share no state and can be called
 * in any order.
 */
#include "foundation/NetWorkAPI.h"

#include "foundation/StrUtil.h"

#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/RaiseError.h"

namespace korvi {

namespace {

// The text up to the first zero byte of a buffer the system filled.
std::string untilZero(const std::vector<char>& buffer) {
    return std::string(buffer.data(), std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
}

}  // namespace

std::string GetLoginUserName() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fixed size to fall back on.
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return of 0 with found left null, so both are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        RaiseError(errnum::InvalidCall, "GetLoginUserName", "Invalid procedure call or argument");
    return TrimBlanks(found->pw_name);
}

std::string GetLocalHostName() {
    std::vector<char> buffer(256, '\0');
    // The last byte is never offered to the call, so a cut-off name still ends in a zero.
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return "<Error>";
    return TrimBlanks(untilZero(buffer));
}

bool GetHostIP(const std::string& hostName, std::string& address) {
    addrinfo wanted{};
    wanted.ai_family = AF_INET;
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (hostName.empty() || ::getaddrinfo(hostName.c_str(), nullptr, &wanted, &found) != 0 || !found) {
        address = hostName + ": Error in receiving IP Address from gethostbyname";
        return true;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, ::freeaddrinfo);
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The address lies in memory in network order, first part first on any machine: 127, 0, 0, 1
    // gives "127.0.0.1." and pop_back drops the last dot.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&ipv4->sin_addr.s_addr);
    for (int k = 0; k < 4; ++k) address += std::to_string(bytes[k]) + ".";
    address.pop_back();
    return true;
}

}  // namespace korvi

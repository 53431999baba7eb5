/*
 * Checks the reported login and host names against what the commands id and hostname print, and
 * the address lookup against a numeric address, localhost and two names that do not resolve.
 */
#include <gtest/gtest.h>

#include "foundation/DOSOutput.h"
#include "foundation/NetWorkAPI.h"

using namespace korvi;

namespace {

// Trailing newlines and blanks are cut, since a command ends its line with a newline that the
// tested functions do not return.
std::string commandOutput(const std::vector<std::string>& arguments) {
    DOSOutput dos;
    std::string error, output;
    EXPECT_TRUE(dos.ExecuteCommand(ConsoleCommand{arguments, ""}, error, true, output)) << error;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

}  // namespace

TEST(NetWorkAPI, UserAndHostNamesAreThoseTheSystemReports) {
    EXPECT_EQ(GetLoginUserName(), commandOutput({"id", "-un"}));
    std::string host = GetLocalHostName();
    EXPECT_EQ(host, commandOutput({"hostname"}));
    EXPECT_EQ(host.find('\0'), std::string::npos);
    EXPECT_FALSE(host.empty());
    EXPECT_NE(host.front(), ' ');
    EXPECT_NE(host.back(), ' ');
}

TEST(NetWorkAPI, HostAddressInDottedDecimal) {
    std::string address;
    EXPECT_TRUE(GetHostIP("127.0.0.1", address));
    EXPECT_EQ(address, "127.0.0.1");
    // Emptied so that the first lookup's result cannot pass for the second's.
    address.clear();
    EXPECT_TRUE(GetHostIP("localhost", address));
    EXPECT_EQ(address, "127.0.0.1");
}

TEST(NetWorkAPI, UnresolvedHostIsReportedInTheAddressText) {
    std::string address;
    // The .invalid domain is reserved and never resolves; the lookup still returns true, so only
    // the text tells of the failure.
    EXPECT_TRUE(GetHostIP("no-such-host.invalid", address));
    EXPECT_EQ(address, "no-such-host.invalid: Error in receiving IP Address from gethostbyname");
    address.clear();
    EXPECT_TRUE(GetHostIP("", address));
    EXPECT_EQ(address, ": Error in receiving IP Address from gethostbyname");
}

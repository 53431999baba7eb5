#pragma once
// Who and where the program runs: the login name, the host name and the
// host's first IPv4 address. The sequence-retrieval window joins the user
// name and the address into the contact address it sends with its requests.

#include <string>

namespace korvi {

// The login name of the user running the program, trimmed of blanks.
// Throws RunError 5 when the system knows no name for the user.
std::string GetLoginUserName();

// The computer's host name, trimmed of blanks, or "<Error>".
std::string GetLocalHostName();

// Appends the first IPv4 address of hostName in dotted decimal to address
// (which callers pass empty). When the name does not resolve, address becomes
// hostName followed by ": Error in receiving IP Address from gethostbyname".
// Always true: callers tell the error text from an address by its content.
bool GetHostIP(const std::string& hostName, std::string& address);

}  // namespace korvi

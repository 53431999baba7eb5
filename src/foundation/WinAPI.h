#pragma once
// Helpers over the operating system: the temp folder, unique temporary file
// names, the free physical memory, the folder chooser and the presence of a
// network. (The window helpers of the same family are in foundation/ui/WinAPI.h.)

#include <cstdint>
#include <string>
#include <string_view>

namespace korvi {

// The temp folder with a trailing "/"; empty when there is none.
std::string GetTempDir();

// Creates a new, empty file with a unique name and returns its full path:
// the folder, the first three characters of the prefix, a hexadecimal number
// and ".tmp". Both arguments are trimmed of blanks and default to the temp
// folder and "qel"; the caller's variables receive the values used. A folder
// where no file can be made raises error 5 and makes nothing.
std::string GetTempFileNameEx(std::string& folder, std::string& prefix);

// The available physical memory in bytes, at most 2147483647; 0 when unknown.
std::int32_t GetFreeMemory();
// The same from the text of /proc/meminfo.
std::int32_t FreeMemoryFromMeminfo(std::string_view meminfo);

// The folder chooser (through the Host) with the title and the start folder
// preselected: the chosen folder's full path, or "" when the user cancels.
std::string BrowseForFolder(const std::string& title, const std::string& startFolder);

// True when the system reports a network: an interface other than the
// loopback is up and running.
bool NetworkPresent();

}  // namespace korvi

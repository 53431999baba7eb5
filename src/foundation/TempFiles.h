#pragma once
// The temporary files this program made. Exit removes exactly these, never
// other files that merely look like temporary files (a user's "qel1.tmp" in
// the data folder stays).

#include <string>
#include <vector>

namespace korvi {

// Remembers a temporary file (full path) made by the program.
void TrackTempFile(const std::string& path);
// Forgets a file that its maker has already removed.
void ForgetTempFile(const std::string& path);
// The files tracked and not yet removed, oldest first.
std::vector<std::string> TrackedTempFiles();
// Removes the tracked files that still exist; a file that cannot be removed
// raises error 75 (path/file access error) and stays tracked.
void RemoveTrackedTempFiles();

}  // namespace korvi

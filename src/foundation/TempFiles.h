#pragma once
// The temporary files this program made. Exit removes exactly these, never
// other files that merely look like temporary files (a user's "qel1.tmp" in
// the data folder stays), nor a file that has taken the name of one of ours
// after ours was removed (another program's, or a second instance's, file).

#include <string>
#include <vector>

namespace korvi {

// Remembers a temporary file (full path) made by the program, as the file
// that now stands under that name. A signal that ends the program removes it
// too (foundation/SignalCleanup.h).
void TrackTempFile(const std::string& path);
// Forgets a file: its maker removed it, or handed it to the user.
void ForgetTempFile(const std::string& path);
// Removes a tracked file now and forgets it; a missing file is no error.
void RemoveTempFile(const std::string& path);
// The files tracked and not yet removed, oldest first.
std::vector<std::string> TrackedTempFiles();
// Removes the tracked files that still are the files this process made;
// a name now held by another file is forgotten and the file left alone. A
// file that cannot be removed raises error 75 (path/file access error) and
// stays tracked.
void RemoveTrackedTempFiles();

}  // namespace korvi

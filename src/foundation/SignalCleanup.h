#pragma once
// A signal that ends the program (SIGTERM at logout or from the desktop,
// SIGINT from a terminal, SIGHUP when the terminal goes away) must not leave
// behind the temporary files and working folders the program was using, nor
// the programs it had started. A signal handler may neither allocate nor
// lock, so what it must clean up is kept in a fixed table, filled and emptied
// as the program goes, which the handler only reads.

#include <sys/types.h>

#include <string>

namespace korvi {

// Installs the handler of SIGTERM, SIGINT and SIGHUP (a signal the program
// was started ignoring stays ignored). The handler kills the process groups
// of the running child programs and waits for their leaders, removes the
// marked files and folders (with what they hold) that are still the ones
// marked, and then ends the program as the signal would have.
void InstallSignalCleanup();

// A file or folder this program made and still uses: removed if a signal
// ends the program. A path too long for the table, or one more than the
// table holds, is not marked.
void RemoveAtSignal(const std::string& path);
// The path is no longer the program's to remove: it was removed, or renamed
// into its place.
void ForgetAtSignal(const std::string& path);

// A running child program that leads its own process group: the group is
// killed if a signal ends the program.
void KillAtSignal(pid_t group);
// The child has ended and been waited for.
void ForgetChildAtSignal(pid_t group);

}  // namespace korvi

#pragma once
// Runs the BLAST+ programs (Debian package ncbi-blast+: makeblastdb,
// blastdbcmd, blastn, blastp on the PATH) as child processes with argument
// lists and a working folder of their own; the program's own folder never
// changes.

#include <string>
#include <vector>

namespace korvi::align {

// Runs one BLAST+ program in the folder. "" when it ran to exit status 0;
// otherwise why not: the runner's reason (a missing program names the Debian
// package) or the exit status followed by the last of what BLAST+ printed.
// With `output`, everything the program printed.
std::string RunBlastPlus(const std::vector<std::string>& arguments, const std::string& folder,
                         std::string* output = nullptr);

// RunBlastPlus, telling the user on failure: the step, the reason and
// "Will quit now.". False after a failure.
bool RunBlastProgram(const std::vector<std::string>& arguments, const std::string& folder, const std::string& step);

}  // namespace korvi::align

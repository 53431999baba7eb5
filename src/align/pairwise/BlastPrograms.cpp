#include "align/pairwise/BlastPrograms.h"

#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"

namespace korvi::align {

std::string RunBlastPlus(const std::vector<std::string>& arguments, const std::string& folder, std::string* output) {
    DOSOutput dos;
    std::string err, out;
    const bool ran = dos.ExecuteCommand(ConsoleCommand{arguments, folder, {}}, err, true, out);
    if (output) *output = out;
    if (!ran) {
        if (err == "File or command not found")
            err += " (" + arguments.front() + "; please install the Debian package ncbi-blast+)";
        return err;
    }
    if (dos.lastRun().succeeded()) return {};
    const std::string tail = out.size() > 1500 ? out.substr(out.size() - 1500) : out;
    return arguments.front() + " failed (exit status " + std::to_string(dos.lastRun().exitCode) + "):" + kCrLf + tail;
}

bool RunBlastProgram(const std::vector<std::string>& arguments, const std::string& folder, const std::string& step) {
    const std::string why = RunBlastPlus(arguments, folder);
    if (why.empty()) return true;
    Inform(step + kCrLf + kCrLf + why + kCrLf + kCrLf + "Will quit now.");
    return false;
}

}  // namespace korvi::align

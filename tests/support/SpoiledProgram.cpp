/*
 * Builds small shell scripts that run a real program and then damage its output, and checks the
 * error that follows. SpoilCommand or SpoilFileAfterOption makes the damaging text, SpoiledProgram
 * writes it into a script, and FirstOnPath can put the script's folder ahead of the real program.
 */
#include "support/SpoiledProgram.h"

#include <cstdlib>
#include <filesystem>

namespace korvi::test {

std::string SpoilCommand(Spoil spoil, const std::string& file) {
    // Reading through `<` makes wc print the size without the file name. For 101 bytes, CutInHalf
    // keeps 50 and CutInLastLine 93.
    const std::string size = "size=$(wc -c < " + file + "); ";
    switch (spoil) {
        case Spoil::CutInHalf: return size + "truncate -s $((size / 2)) " + file;
        case Spoil::CutInLastLine: return size + "truncate -s $((size - 8)) " + file;
        case Spoil::GarbageAdded: return "printf 'x7#,,garbage\\n%%%% 3.1\\n' >> " + file;
        case Spoil::ReplacedByGarbage: break;
    }
    return "printf 'x7#,,garbage\\n%%%% 3.1\\n' > " + file;
}

std::string SpoilFileAfterOption(Spoil spoil, const std::string& option) {
    // `last` trails one argument behind: with "-out f.txt", `out` is set when `a` is f.txt and
    // `last` is -out.
    return "for a; do [ \"$last\" = " + option + " ] && out=$a; last=$a; done\n" + SpoilCommand(spoil, "\"$out\"");
}

SpoiledProgram::SpoiledProgram(const std::string& name, const std::string& realProgram, const std::string& after)
    : path_(folder_ / name) {
    // A failure of the real program is passed on with its own status, before `after` can run.
    WriteWholeFile(path_, "#!/bin/sh\n\"" + realProgram + "\" \"$@\" || exit $?\n" + after + "\nexit 0\n");
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

SpoiledProgram::~SpoiledProgram() = default;

::testing::AssertionResult IsUnreadableOutput(const CaughtError& error, const std::string& program,
                                              const std::string& file, const std::string& what) {
    // The pieces may stand in either the description or the context.
    const std::string shown = error.description + "\n" + error.context;
    if (error.number != 62 || error.refusal)
        return ::testing::AssertionFailure() << "error " << error.number << (error.refusal ? " (a refusal)" : "")
                                             << ": " << shown;
    for (const std::string& piece :
         {"The output of " + program + " cannot be read or is incomplete", file, what})
        if (shown.find(piece) == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << piece << "\" is not in: " << shown;
    return ::testing::AssertionSuccess();
}

FirstOnPath::FirstOnPath(const std::string& folder) {
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "";
    setenv("PATH", (folder + ":" + saved_).c_str(), 1);
}

FirstOnPath::~FirstOnPath() { setenv("PATH", saved_.c_str(), 1); }

}  // namespace korvi::test

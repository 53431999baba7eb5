#include "support/SpoiledProgram.h"

#include <cstdlib>
#include <filesystem>

namespace korvi::test {

std::string SpoilCommand(Spoil spoil, const std::string& file) {
    const std::string size = "size=$(wc -c < " + file + "); ";
    switch (spoil) {
        case Spoil::CutInHalf: return size + "truncate -s $((size / 2)) " + file;
        case Spoil::CutInLastLine: return size + "truncate -s $((size - 8)) " + file;
        case Spoil::GarbageAdded: return "printf 'x7#,,garbage\\n%%%% 3.1\\n' >> " + file;
        case Spoil::ReplacedByGarbage: break;
    }
    return "printf 'x7#,,garbage\\n%%%% 3.1\\n' > " + file;
}

SpoiledProgram::SpoiledProgram(const std::string& name, const std::string& realProgram, const std::string& after)
    : path_(folder_ / name) {
    WriteWholeFile(path_, "#!/bin/sh\n\"" + realProgram + "\" \"$@\" || exit $?\n" + after + "\nexit 0\n");
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

SpoiledProgram::~SpoiledProgram() = default;

FirstOnPath::FirstOnPath(const std::string& folder) {
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "";
    setenv("PATH", (folder + ":" + saved_).c_str(), 1);
}

FirstOnPath::~FirstOnPath() { setenv("PATH", saved_.c_str(), 1); }

}  // namespace korvi::test
